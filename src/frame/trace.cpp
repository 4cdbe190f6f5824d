#include "frame/trace.hpp"

#include <vector>

#include "corvane/host.h"
#include "frame/message_catalog.hpp"

namespace corvane::trace {

void write_record(int64_t unit, std::string_view record) {
  const auto len = static_cast<int64_t>(record.size());
  HOST_UNIT_WRITE(&unit, record.data(), &len);
}

namespace {

// The entry header (tag halves; T and KCAL) and the exit record of one component.
enum : std::size_t { kTag, kState, kComponent };
constexpr msg::Form kForms[] = {
    {"(/,1X,2A4)", "WW"},
    {"(2X,13X,'T=',E13.5,10X,'KCAL=',I5)", "FI"},
    {"(2X,'      X(',I4,')=',E12.5,'   GAMA(',I4,')=',E12.5,'  DGAMA(',I4,')=',E12.5,"
     "'    IDX(',I4,')=',I4)",
     "IFIFIFII"},
};

}  // namespace

void write(int64_t unit, const msg::Form& form, std::span<const msg::Item> items) {
  for (const std::string& r : msg::render_any(form, items)) write_record(unit, r);
}

void header(int64_t unit, const char* tag16, double t, int64_t kcal) {
  const msg::Item tag_items[] = {std::string_view(tag16, 8), std::string_view(tag16 + 8, 8)};
  write(unit, kForms[kTag], tag_items);
  const msg::Item state_items[] = {t, kcal};
  write(unit, kForms[kState], state_items);
}

void components(int64_t unit, int64_t n, const double* x, const double* gama,
                const double* dgama, const int64_t* idx) {
  if (n <= 0) return;
  std::vector<msg::Item> items;
  items.reserve(static_cast<std::size_t>(8 * n));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t pos = i + 1;
    items.insert(items.end(), {pos, x[i], pos, gama[i], pos, dgama[i], pos, idx[i]});
  }
  write(unit, kForms[kComponent], items);
}

}  // namespace corvane::trace

namespace corvane::msg::catalog {
const TraceTable frame_trace{"frame/trace.cpp", trace::kForms};
}  // namespace corvane::msg::catalog
