// Every routine file's message table and every file's trace texts, listed for the test
// that parses and renders each text. A routine file with messages defines its table here
// and joins all(); a file with trace texts joins traces().
#pragma once

#include <span>

#include "frame/messages.hpp"

namespace corvane::msg::catalog {

extern const Table binary_uniquac;
extern const Table binary_wagner;
extern const Table checks_chkopt;
extern const Table chiennull_chien_null;
extern const Table cosmosac_cosmosac;
extern const Table cosmosac_electrolyte;
extern const Table cosmosac_profile_check;
extern const Table nrtlsac_check;
extern const Table nrtlsac_aqueous;
extern const Table unifac_unifac;
extern const Table unifac_dortmund;
extern const Table unifac_lyngby;
extern const Table unifac_psrk;

std::span<const Table* const> all();

// Trace texts.
extern const TraceTable frame_trace;
extern const TraceTable estimate_nrtl;
extern const TraceTable estimate_uniquac;
extern const TraceTable estimate_wilson;

std::span<const TraceTable* const> traces();

}  // namespace corvane::msg::catalog
