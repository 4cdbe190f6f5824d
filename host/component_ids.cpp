// Component identifiers in the work array, where the check routines read them for their
// messages: the two words of global component c at elements B + 2(c - 1) + 1 and
// B + 2(c - 1) + 2, B being element 2 of HOST_OFFSET_TABLE_4.
#include <cstdint>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "internal.hpp"

extern "C" int64_t corvane_host_set_component_ids(const char* const* names, int64_t count) {
  if (count < 0) return -1;
  const int64_t first = corvane_host_work_alloc(2 * count);
  if (first == 0 && count > 0) return -1;
  const int64_t base = first - 1;
  const crvn_host_blocks& b = corvane::refhost::blocks();  // the calling thread's context's
  for (int64_t c = 1; c <= count; ++c) {
    int64_t words[2];
    corvane_host_pack_id(names != nullptr ? names[c - 1] : nullptr, words);
    b.work_array[base + 2 * (c - 1)] = words[0];
    b.work_array[base + 2 * (c - 1) + 1] = words[1];
  }
  b.offset_table_4[1] = base;
  return base;
}
