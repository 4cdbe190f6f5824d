// Hooks between the reference host's files: blocks.cpp resets and clears the state the
// other services keep.
#pragma once

#include <cstdint>

namespace corvane::refhost {

// Liquid volumes (liquid_volume.cpp): back to A = B = 1 for every component, no calls.
void reset_liquid_volumes();
// Forgets the recorded calls only.
void clear_liquid_volume_records();
// The liquid-volume correlation of global component c at t, m3/kmol (as HOST_LIQUID_VOLUME
// gives it).
double liquid_volume(int64_t c, double t);

// NRTL-SAC electrolyte services (elec_nrtl.cpp): segment properties back to the documented
// values, no records; and the records only.
void reset_elec_nrtl();
void clear_elec_nrtl_records();

// Storage handles of HOST_ELEC_RN (elec_cosmo.cpp): none open, counters at 0; and the
// release of one handle (HOST_RELEASE).
void reset_elec_handles();
void release_elec_handle(int64_t handle);

}  // namespace corvane::refhost

// ---- Host contexts ---------------------------------------------------------------------
// A context is one whole host state: the data blocks, the work-array allocation, the gate
// policy and the records, and the state of every service file. The process-wide context
// owns the HOST_* blocks; corvane_host_context_create makes others with blocks of their own.
// Every setup function and service acts on the calling thread's context: the one it bound
// (corvane_host_bind), else the process-wide one.

#include <atomic>

#include "corvane/corvane.h"

struct corvane_host_context;

namespace corvane::refhost {

// The calling thread's context, and its blocks.
corvane_host_context& current();
const crvn_host_blocks& blocks_of(const corvane_host_context& c);
inline const crvn_host_blocks& blocks() { return blocks_of(current()); }

// The state a service file keeps per context: made on its first use in a context, deleted
// with the context.
struct ServiceState {
  virtual ~ServiceState() = default;
};
enum StateSlot { kLiquidVolumeState, kElectrolyteState, kElecNrtlState, kElecHandleState,
               kUnifacState, kServiceStates };
std::atomic<ServiceState*>& service_slot(corvane_host_context& c, StateSlot s);

template <class T>
T& service_state(StateSlot s) {
  std::atomic<ServiceState*>& slot = service_slot(current(), s);
  ServiceState* p = slot.load(std::memory_order_acquire);
  if (p == nullptr) {
    auto* fresh = new T();
    if (slot.compare_exchange_strong(p, fresh, std::memory_order_acq_rel))
      p = fresh;
    else
      delete fresh;  // another thread of the same context made it first
  }
  return static_cast<T&>(*p);
}

}  // namespace corvane::refhost
