#include "corvane/corvane.h"
#include "frame/host_access.hpp"

namespace corvane::host {
namespace {
// The calling thread's copy of the set it bound.
thread_local crvn_host_blocks bound_copy{};
}  // namespace

thread_local constinit const crvn_host_blocks* bound_blocks = nullptr;

}  // namespace corvane::host

extern "C" CORVANE_API void CRVN_HBIND(const crvn_host_blocks* BLOCKS) {
  using namespace corvane::host;
  if (BLOCKS == nullptr) {
    bound_blocks = nullptr;
    return;
  }
  bound_copy = *BLOCKS;
  bound_blocks = &bound_copy;
}
