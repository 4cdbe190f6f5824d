#include "frame/trace.hpp"

#include <vector>

#include "corvane/host.h"

namespace corvane::trace {

void write_record(int64_t unit, std::string_view record) {
  const auto len = static_cast<int64_t>(record.size());
  HOST_UNIT_WRITE(&unit, record.data(), &len);
}

void write(int64_t unit, const fortran_format::Format& format, std::span<const fortran_format::Item> items) {
  for (const std::string& r : format.write(items)) write_record(unit, r);
}

void header(int64_t unit, const char* tag16, double t, int64_t kcal) {
  static const fortran_format::Format tag_format("(/,1X,2A4)");
  static const fortran_format::Format state_format("(2X,13X,'T=',E13.5,10X,'KCAL=',I5)");
  const fortran_format::Item tag_items[] = {std::string_view(tag16, 8), std::string_view(tag16 + 8, 8)};
  write(unit, tag_format, tag_items);
  const fortran_format::Item state_items[] = {t, kcal};
  write(unit, state_format, state_items);
}

void components(int64_t unit, int64_t n, const double* x, const double* gama,
                const double* dgama, const int64_t* idx) {
  if (n <= 0) return;
  static const fortran_format::Format record_format(
      "(2X,'      X(',I4,')=',E12.5,'   GAMA(',I4,')=',E12.5,'  DGAMA(',I4,')=',E12.5,"
      "'    IDX(',I4,')=',I4)");
  std::vector<fortran_format::Item> items;
  items.reserve(static_cast<std::size_t>(8 * n));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t pos = i + 1;
    items.insert(items.end(), {pos, x[i], pos, gama[i], pos, dgama[i], pos, idx[i]});
  }
  write(unit, record_format, items);
}

}  // namespace corvane::trace
