// Built with the routines (not the frame objects): it refers to their tables.
#include "frame/message_catalog.hpp"

namespace corvane::msg::catalog {

std::span<const Table* const> all() {
  static const Table* const tables[] = {
      &binary_uniquac,         &binary_wagner,        &checks_chkopt,
      &chiennull_chien_null,   &cosmosac_cosmosac,    &cosmosac_electrolyte,
      &cosmosac_profile_check, &nrtlsac_check,        &nrtlsac_aqueous,
      &unifac_unifac,          &unifac_dortmund,      &unifac_lyngby,
      &unifac_psrk,
  };
  return tables;
}

std::span<const TraceTable* const> traces() {
  static const TraceTable* const tables[] = {&frame_trace, &estimate_nrtl, &estimate_uniquac,
                                             &estimate_wilson};
  return tables;
}

}  // namespace corvane::msg::catalog
