// Named access to the host's data blocks. This is the only place that knows host element
// numbers; model code asks for `ncc()` or `missing_marker()`, never for a block index.
//
// The blocks of a thread. Every block is reached through `blocks()`: the set the thread
// bound with CRVN_HBIND, or, when none is bound (the default), the host's HOST_* blocks.
// A bound set gives the thread its own print block, work array, message buffer and
// error-state word; the library itself keeps no other copy of host data.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "corvane/corvane.h"
#include "corvane/host.h"

namespace corvane::host {

// The set bound on this thread, or null (host_binding.cpp).
extern thread_local constinit const crvn_host_blocks* bound_blocks;

inline int64_t* print_block() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->print_block : HOST_PRINT_BLOCK;
}
inline int64_t* global_int() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->global_int : HOST_GLOBAL_INT;
}
inline int64_t* global_real() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->global_real : HOST_GLOBAL_REAL;
}
inline char* error_text() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->error_text : HOST_ERROR_TEXT;
}
inline int64_t* error_state_block() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->error_state : HOST_ERROR_STATE;
}
inline int64_t* work_array() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->work_array : HOST_WORK_ARRAY;
}
inline int64_t* offset_table_1() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->offset_table_1 : HOST_OFFSET_TABLE_1;
}
inline int64_t* offset_table_4() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->offset_table_4 : HOST_OFFSET_TABLE_4;
}
inline int64_t* component_block() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->component_block : HOST_COMPONENT_BLOCK;
}
inline int64_t* property_work() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->property_work : HOST_PROPERTY_WORK;
}
inline int64_t* property_table() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->property_table : HOST_PROPERTY_TABLE;
}
inline int64_t* property_globals() {
  const crvn_host_blocks* b = bound_blocks;
  return b != nullptr ? b->property_globals : HOST_PROPERTY_GLOBALS;
}

// Element e (1-based) of a block, read as an integer, a real or 8 characters.
inline int64_t int_at(const int64_t* block, int64_t e) { return block[e - 1]; }
inline double real_at(const int64_t* block, int64_t e) {
  return std::bit_cast<double>(block[e - 1]);
}
inline void set_int_at(int64_t* block, int64_t e, int64_t v) { block[e - 1] = v; }
inline void set_real_at(int64_t* block, int64_t e, double v) {
  block[e - 1] = std::bit_cast<int64_t>(v);
}
inline std::array<char, 8> chars_of(int64_t word) {
  return std::bit_cast<std::array<char, 8>>(word);
}
// Low 32 bits of a word, as a unit number.
inline int64_t low32(int64_t word) { return static_cast<int32_t>(word & 0xffffffff); }

// Total number of components (print block, element 10).
inline int64_t ncc() { return int_at(print_block(), 10); }
inline const int64_t* ncc_address() { return &print_block()[9]; }
// Total number of components as the component block holds it (element 1).
inline int64_t ncc_component_block() { return int_at(component_block(), 1); }
// Missing-value marker, compared for equality (print block, element 1).
inline double missing_marker() { return real_at(print_block(), 1); }
// A small real the host keeps for a quantity that underflowed to zero (print block,
// element 2, read as a real).
inline double underflow_replacement() { return real_at(print_block(), 2); }
// Large threshold: at or above means missing (global reals, element 1).
inline double large_threshold() { return real_at(global_real(), 1); }
// Diagnostic level of trace output (global integers, element 11).
inline int64_t diagnostic_level() { return int_at(global_int(), 11); }
inline const int64_t* diagnostic_level_address() { return &global_int()[10]; }
// Trace unit of the print block (element 9, low 32 bits).
inline int64_t print_block_unit() { return low32(int_at(print_block(), 9)); }
// Unit of the other trace and console writes (global integers, element 5, low 32 bits).
inline int64_t global_unit() { return low32(int_at(global_int(), 5)); }
// Gate word of the model routines (print block, element 8) and of the parameter checks
// (global integers, element 8).
inline const int64_t* model_gate_word() { return &print_block()[7]; }
inline const int64_t* check_gate_word() { return &global_int()[7]; }
// The error-state word (error-state block, element 20). In the HOST_* blocks it is one
// word for every thread of the process and the host's gate writes it, so it is read and
// cleared atomically (relaxed: it orders nothing else); its address is what the gate is
// handed. A thread with blocks of its own bound has a word of its own.
inline int64_t* error_state_word() { return &error_state_block()[19]; }
inline int64_t error_state() {
  return std::atomic_ref<int64_t>(error_state_block()[19]).load(std::memory_order_relaxed);
}
inline void clear_error_state() {
  std::atomic_ref<int64_t>(error_state_block()[19]).store(0, std::memory_order_relaxed);
}
// Delimiter printed around identifiers: first character of error-state element 16.
inline std::string_view delimiter() {
  return std::string_view(reinterpret_cast<const char*>(&error_state_block()[15]), 1);
}
// Constant of the property-utility library (element 3): the gas constant.
inline double property_global_3() { return real_at(property_globals(), 3); }
// NRTL-SAC check skip switch (global integers, element 30).
inline int64_t nrtlsac_skip_switch() { return int_at(global_int(), 30); }

// Component identifiers in the work array: the two words of global component c are
// elements B + 2(c - 1) + 1 and B + 2(c - 1) + 2, B being element 2 of offset table 4.
struct ComponentId {
  std::array<std::array<char, 8>, 2> words;
  // Word k (0 or 1) as an 8-character item; a message prints its first 4 characters.
  [[nodiscard]] std::string_view half(std::size_t k) const {
    return std::string_view(words[k].data(), 8);
  }
};
inline int64_t component_id_base() { return int_at(offset_table_4(), 2); }
inline ComponentId component_id(int64_t c) {
  const int64_t p = component_id_base() + 2 * (c - 1) + 1;
  return ComponentId{{chars_of(work_array()[p - 1]), chars_of(work_array()[p])}};
}

// Work-array element p (1-based).
inline int64_t work_int(int64_t p) { return work_array()[p - 1]; }
inline double work_real(int64_t p) { return std::bit_cast<double>(work_array()[p - 1]); }
inline void set_work_real(int64_t p, double v) {
  work_array()[p - 1] = std::bit_cast<int64_t>(v);
}
inline void set_work_int(int64_t p, int64_t v) { work_array()[p - 1] = v; }
inline const int64_t* work_word_ptr(int64_t p) { return &work_array()[p - 1]; }

// ---- Group-contribution (UNIFAC) data ------------------------------------------------
// Number of UNIFAC groups of the simulation (component block, element 13), and its reset.
inline int64_t unifac_group_count() { return int_at(component_block(), 13); }
inline void set_unifac_group_count(int64_t ng) { set_int_at(component_block(), 13, ng); }
// Base offset B(e) of a UNIFAC array in the work array (offset table 1, element e).
inline int64_t unifac_base(int64_t e) { return int_at(offset_table_1(), e); }
// Key of the group-identifier record (property table, element 9): 0 switches the group
// checks and the calculation off; its address is what HOST_LOCATE is handed.
inline int64_t group_record_key() { return int_at(property_table(), 9); }
inline const int64_t* group_record_key_address() { return &property_table()[8]; }
// Base of the scratch regions (property work, element 1).
inline int64_t property_work_base() { return int_at(property_work(), 1); }
// Missing-value marker of the UNIFAC data: the first real of the global reals, compared
// for equality.
inline double global_real_marker() { return real_at(global_real(), 1); }
// The reals from work-array element p (1-based) on. The work array is the host's block of
// 8-byte words; a routine that keeps real vectors there reads and writes them as doubles.
inline double* work_reals(int64_t p) { return reinterpret_cast<double*>(&work_array()[p - 1]); }

}  // namespace corvane::host
