// The reference host's data blocks, message gate, print service, output units and the
// setup API of reference_host.h.
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "electrolyte.hpp"
#include "internal.hpp"

// Block sizes: each covers every element the library reads, with room to spare.
extern "C" {
int64_t HOST_PRINT_BLOCK[64];
int64_t HOST_GLOBAL_INT[64];
int64_t HOST_GLOBAL_REAL[64];
char HOST_ERROR_TEXT[800];
int64_t HOST_ERROR_STATE[64];
int64_t HOST_WORK_ARRAY[CORVANE_HOST_WORK_WORDS];
// Offset table 1 reaches element 631 (UNIFAC checked flags).
int64_t HOST_OFFSET_TABLE_1[1024];
int64_t HOST_OFFSET_TABLE_4[256];
int64_t HOST_COMPONENT_BLOCK[64];
int64_t HOST_PROPERTY_WORK[64];
int64_t HOST_PROPERTY_TABLE[64];
int64_t HOST_PROPERTY_GLOBALS[64];
}

namespace corvane::refhost {

struct UnitRoute {
  std::FILE* file = nullptr;
  bool to_stdout = false;
};

struct State {
  int gate_policy = CORVANE_GATE_DEFAULT;
  std::vector<int64_t> script;
  std::size_t script_next = 0;
  corvane_gate_callback callback = nullptr;
  void* callback_user = nullptr;
  int64_t gate_state_value = 1;
  std::vector<corvane_gate_record> gate_records;
  std::vector<std::string> printed;
  std::vector<int64_t> print_calls;
  bool print_echo = true;
  std::map<int64_t, std::vector<std::string>> units;
  std::map<int64_t, UnitRoute> routes;
  std::map<int64_t, int64_t> locate;
  int64_t work_used = 0;
  int64_t gamma_basis = 0;
};

}  // namespace corvane::refhost

// Concurrent callers of one context. The records (gate, printed, print calls, units, the
// gate script) are the context's and every access to them holds its records_mutex, so that
// a test reads them from any thread in the order they arrived. The message buffer is one
// block per context: the writer's turn is taken by the gate when it answers non-zero, held
// while the routine formats into the buffer, and given back by HOST_ERROR_PRINT once the
// records are copied out (or by the same thread's next gate call that answers 0, or at its
// exit, for a routine that was let through and printed nothing).
struct corvane_host_context {
  crvn_host_blocks b{};
  // The blocks of a created context (the process-wide one has the HOST_* blocks): the small
  // blocks one after another, the message buffer, and the work array (zeroed pages from the
  // system, so that only the words a configuration uses take memory).
  std::vector<int64_t> small;
  std::vector<char> text;
  int64_t* work = nullptr;
  corvane::refhost::State state;
  std::mutex records_mutex;
  std::mutex writer_mutex;
  std::atomic<int64_t> check_fp_calls{0};
  std::atomic<int64_t> release_calls{0};
  std::array<std::atomic<corvane::refhost::ServiceState*>, corvane::refhost::kServiceStates>
      slots{};

  corvane_host_context() = default;
  corvane_host_context(const corvane_host_context&) = delete;
  corvane_host_context& operator=(const corvane_host_context&) = delete;
  ~corvane_host_context() {
    for (auto& slot : slots) delete slot.load();
    std::free(work);
  }
};

namespace {

using corvane::refhost::State;
using corvane::refhost::UnitRoute;

// The small blocks of a created context: eight of 64 words and the two offset tables.
constexpr std::size_t kSmallBlocks = 8 * 64 + 1024 + 256;

// The process-wide context, on the HOST_* blocks. Made on first use and never destroyed:
// threads may still call in while the process exits.
corvane_host_context& process_context() {
  static corvane_host_context* const c = [] {
    auto* p = new corvane_host_context;
    p->b = crvn_host_blocks{HOST_PRINT_BLOCK,    HOST_GLOBAL_INT,     HOST_GLOBAL_REAL,
                            HOST_ERROR_TEXT,     HOST_ERROR_STATE,    HOST_WORK_ARRAY,
                            HOST_OFFSET_TABLE_1, HOST_OFFSET_TABLE_4, HOST_COMPONENT_BLOCK,
                            HOST_PROPERTY_WORK,  HOST_PROPERTY_TABLE, HOST_PROPERTY_GLOBALS};
    return p;
  }();
  return *c;
}

thread_local corvane_host_context* bound_context = nullptr;

corvane_host_context& ctx() { return bound_context != nullptr ? *bound_context : process_context(); }

State& state() { return ctx().state; }

struct WriterTurn {
  std::mutex* held = nullptr;
  void take(std::mutex& m) {
    if (held == &m) return;
    give_back();
    m.lock();
    held = &m;
  }
  void give_back() {
    if (held != nullptr) held->unlock();
    held = nullptr;
  }
  ~WriterTurn() { give_back(); }
};
WriterTurn& writer_turn() {
  thread_local WriterTurn turn;
  return turn;
}

int64_t* block_of(char which) {
  const crvn_host_blocks& b = ctx().b;
  switch (which) {
    case 'P': return b.print_block;
    case 'I': return b.global_int;
    case 'R': return b.global_real;
    case 'S': return b.error_state;
    case 'C': return b.component_block;
    case 'W': return b.property_work;
    case 'T': return b.property_table;
    case '1': return b.offset_table_1;
    case '4': return b.offset_table_4;
    case 'G': return b.property_globals;
    default: return nullptr;
  }
}

int64_t block_size(char which) {
  if (which == '1') return 1024;
  return which == '4' ? 256 : 64;
}

int64_t* element(char which, int64_t e) {
  int64_t* b = block_of(which);
  if (b == nullptr || e < 1 || e > block_size(which)) return nullptr;
  return &b[e - 1];
}

void close_routes() {
  for (auto& [unit, route] : state().routes) {
    if (route.file != nullptr) std::fclose(route.file);
  }
  state().routes.clear();
}

int64_t real_bits(double v) { return std::bit_cast<int64_t>(v); }

}  // namespace

extern "C" {

// ---- Services imported by the library ------------------------------------------------------

int64_t HOST_ERROR_GATE(const char* tag, const int64_t* level, const int64_t* number,
                        const int64_t* print_level, const int64_t* word, const int64_t*,
                        const int64_t*, int64_t* err_state) {
  State& s = state();
  const bool state_is_word = err_state == &ctx().b.error_state[19];
  int64_t answer = 0;
  int policy = CORVANE_GATE_DEFAULT;
  corvane_gate_callback callback = nullptr;
  void* callback_user = nullptr;
  {
    const std::lock_guard<std::mutex> lock(ctx().records_mutex);
    policy = s.gate_policy;
    callback = s.callback;
    callback_user = s.callback_user;
    if (policy == CORVANE_GATE_SCRIPT)
      answer = s.script_next < s.script.size() ? s.script[s.script_next++] : 0;
  }
  switch (policy) {
    case CORVANE_GATE_ALWAYS: answer = 1; break;
    case CORVANE_GATE_NEVER: answer = 0; break;
    case CORVANE_GATE_SCRIPT: break;
    case CORVANE_GATE_CALLBACK:
      // Outside the records' lock: the callback may call into the host.
      answer = callback != nullptr
                   ? callback(tag, *level, *number, *print_level, callback_user)
                   : 0;
      break;
    default: answer = *level <= *print_level ? 1 : 0; break;
  }
  // A yes gives this thread the message buffer until its print; a no ends any turn it kept.
  if (answer != 0)
    writer_turn().take(ctx().writer_mutex);
  else
    writer_turn().give_back();
  corvane_gate_record rec{};
  std::memcpy(rec.tag, tag, 16);
  rec.tag[16] = '\0';
  rec.level = *level;
  rec.number = *number;
  rec.print_level = *print_level;
  rec.word = word != nullptr ? *word : 0;
  rec.answer = answer;
  rec.state_is_word = state_is_word ? 1 : 0;
  int64_t mark = 1;
  {
    const std::lock_guard<std::mutex> lock(ctx().records_mutex);
    s.gate_records.push_back(rec);
    mark = s.gate_state_value;
  }
  // The gate marks the error state on its own word only; a constant handed in its place
  // belongs to the caller. The word is shared by the context's threads: written atomically.
  if (state_is_word) std::atomic_ref<int64_t>(*err_state).store(mark, std::memory_order_relaxed);
  return answer;
}

void HOST_ERROR_PRINT(const int64_t* n) {
  State& s = state();
  const int64_t count = *n < 0 ? 0 : (*n > 10 ? 10 : *n);
  {
    const std::lock_guard<std::mutex> lock(ctx().records_mutex);
    s.print_calls.push_back(*n);
    for (int64_t k = 0; k < count; ++k) {
      std::string rec(ctx().b.error_text + 80 * k, 80);
      if (s.print_echo) {
        std::string line = rec;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::fprintf(stderr, "%s\n", line.c_str());
      }
      s.printed.push_back(std::move(rec));
    }
  }
  // The records are copied out: the buffer is free for the next writer.
  writer_turn().give_back();
}

int64_t HOST_LOCATE(const int64_t* key) {
  const auto& m = state().locate;
  const auto it = m.find(*key);
  return it == m.end() ? 0 : it->second;
}

void HOST_GAMMA_BASIS(int64_t* code) { *code = state().gamma_basis; }

int64_t HOST_CHECK_FP(void) {
  ++ctx().check_fp_calls;
  return 0;
}

int64_t HOST_RELEASE(int64_t* word) {
  ++ctx().release_calls;
  if (word != nullptr) corvane::refhost::release_elec_handle(*word);
  if (word != nullptr) *word = 0;
  return 0;
}

void HOST_UNIT_WRITE(const int64_t* unit, const char* record, const int64_t* length) {
  State& s = state();
  const std::string rec(record, static_cast<std::size_t>(*length < 0 ? 0 : *length));
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  const auto it = s.routes.find(*unit);
  if (it != s.routes.end()) {
    if (it->second.file != nullptr) std::fprintf(it->second.file, "%s\n", rec.c_str());
    if (it->second.to_stdout) std::printf("%s\n", rec.c_str());
  }
  s.units[*unit].push_back(rec);
}

// ---- Setup API -------------------------------------------------------------------------------

void corvane_host_reset(int64_t ncc) {
  std::memset(ctx().b.print_block, 0, sizeof HOST_PRINT_BLOCK);
  std::memset(ctx().b.global_int, 0, sizeof HOST_GLOBAL_INT);
  std::memset(ctx().b.global_real, 0, sizeof HOST_GLOBAL_REAL);
  std::memset(ctx().b.error_text, ' ', sizeof HOST_ERROR_TEXT);
  std::memset(ctx().b.error_state, 0, sizeof HOST_ERROR_STATE);
  std::memset(ctx().b.offset_table_1, 0, sizeof HOST_OFFSET_TABLE_1);
  std::memset(ctx().b.offset_table_4, 0, sizeof HOST_OFFSET_TABLE_4);
  std::memset(ctx().b.component_block, 0, sizeof HOST_COMPONENT_BLOCK);
  std::memset(ctx().b.property_work, 0, sizeof HOST_PROPERTY_WORK);
  std::memset(ctx().b.property_table, 0, sizeof HOST_PROPERTY_TABLE);
  std::memset(ctx().b.property_globals, 0, sizeof HOST_PROPERTY_GLOBALS);
  State& s = state();
  if (s.work_used > 0) {
    std::memset(ctx().b.work_array, 0, static_cast<std::size_t>(s.work_used) * sizeof(int64_t));
  }
  {
    const std::lock_guard<std::mutex> lock(ctx().records_mutex);
    close_routes();
    s = State{};
  }
  ctx().check_fp_calls = 0;
  ctx().release_calls = 0;
  corvane::refhost::reset_liquid_volumes();
  corvane::refhost::reset_electrolyte();
  corvane::refhost::reset_elec_nrtl();
  corvane::refhost::reset_elec_handles();

  ctx().b.print_block[0] = real_bits(CORVANE_HOST_DEFAULT_MISSING);
  ctx().b.print_block[7] = CORVANE_HOST_DEFAULT_PRINT_LEVEL;
  ctx().b.print_block[8] = CORVANE_HOST_DEFAULT_PRINT_UNIT;
  ctx().b.print_block[9] = ncc;
  ctx().b.global_int[4] = CORVANE_HOST_DEFAULT_GLOBAL_UNIT;
  ctx().b.global_int[7] = CORVANE_HOST_DEFAULT_PRINT_LEVEL;
  ctx().b.global_real[0] = real_bits(CORVANE_HOST_DEFAULT_LARGE);
  ctx().b.component_block[0] = ncc;
  const char delim[8] = {CORVANE_HOST_DEFAULT_DELIMITER, ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(&ctx().b.error_state[15], delim, 8);
  ctx().b.property_globals[2] = real_bits(CORVANE_HOST_DEFAULT_GAS_CONSTANT);
}

int64_t corvane_host_ncc(void) { return ctx().b.print_block[9]; }

void corvane_host_set_missing_marker(double value) { ctx().b.print_block[0] = real_bits(value); }
double corvane_host_missing_marker(void) { return std::bit_cast<double>(ctx().b.print_block[0]); }
void corvane_host_set_large_threshold(double value) { ctx().b.global_real[0] = real_bits(value); }
double corvane_host_large_threshold(void) {
  return std::bit_cast<double>(ctx().b.global_real[0]);
}
void corvane_host_set_diagnostic_level(int64_t level) { ctx().b.global_int[10] = level; }
void corvane_host_set_gate_words(int64_t model_word, int64_t check_word) {
  ctx().b.print_block[7] = model_word;
  ctx().b.global_int[7] = check_word;
}
void corvane_host_set_units(int64_t print_block_unit, int64_t global_unit) {
  ctx().b.print_block[8] = print_block_unit;
  ctx().b.global_int[4] = global_unit;
}
void corvane_host_set_delimiter(char c) {
  char d[8] = {c, ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(&ctx().b.error_state[15], d, 8);
}
void corvane_host_set_gas_constant(double r) { ctx().b.property_globals[2] = real_bits(r); }

void corvane_host_set_word(char which, int64_t e, int64_t value) {
  if (int64_t* p = element(which, e)) *p = value;
}
int64_t corvane_host_word(char which, int64_t e) {
  const int64_t* p = element(which, e);
  return p != nullptr ? *p : 0;
}
void corvane_host_set_real(char which, int64_t e, double value) {
  if (int64_t* p = element(which, e)) *p = real_bits(value);
}
double corvane_host_real(char which, int64_t e) {
  const int64_t* p = element(which, e);
  return p != nullptr ? std::bit_cast<double>(*p) : 0.0;
}

void corvane_host_pack_id(const char* name, int64_t out[2]) {
  char chars[16];
  std::memset(chars, ' ', sizeof chars);
  const std::size_t len = name != nullptr ? std::strlen(name) : 0;
  for (std::size_t k = 0; k < 8 && k < len; ++k) chars[(k / 4) * 8 + k % 4] = name[k];
  std::memcpy(out, chars, 16);
}

int64_t corvane_host_work_alloc(int64_t n) {
  State& s = state();
  if (n < 0 || n > CORVANE_HOST_WORK_WORDS - s.work_used) return 0;
  const int64_t first = s.work_used + 1;
  std::memset(&ctx().b.work_array[s.work_used], 0, static_cast<std::size_t>(n) * sizeof(int64_t));
  s.work_used += n;
  return first;
}
static bool in_work(int64_t p) { return p >= 1 && p <= CORVANE_HOST_WORK_WORDS; }
void corvane_host_set_work_real(int64_t p, double v) {
  if (in_work(p)) ctx().b.work_array[p - 1] = real_bits(v);
}
double corvane_host_work_real(int64_t p) {
  return in_work(p) ? std::bit_cast<double>(ctx().b.work_array[p - 1]) : 0.0;
}
void corvane_host_set_work_int(int64_t p, int64_t v) {
  if (in_work(p)) ctx().b.work_array[p - 1] = v;
}
int64_t corvane_host_work_int(int64_t p) { return in_work(p) ? ctx().b.work_array[p - 1] : 0; }
void corvane_host_set_locate(int64_t key, int64_t position) { state().locate[key] = position; }

void corvane_host_set_gate_policy(int policy) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  state().gate_policy = policy;
}
void corvane_host_set_gate_script(const int64_t* answers, int64_t count) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  State& s = state();
  s.script.assign(answers, answers + (count > 0 ? count : 0));
  s.script_next = 0;
  s.gate_policy = CORVANE_GATE_SCRIPT;
}
void corvane_host_set_gate_callback(corvane_gate_callback fn, void* user) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  State& s = state();
  s.callback = fn;
  s.callback_user = user;
  s.gate_policy = CORVANE_GATE_CALLBACK;
}
void corvane_host_set_gate_state_value(int64_t value) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  state().gate_state_value = value != 0 ? value : 1;
}
int64_t corvane_host_gate_count(void) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  return static_cast<int64_t>(state().gate_records.size());
}
int corvane_host_gate_record(int64_t i, corvane_gate_record* out) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  const auto& r = state().gate_records;
  if (i < 0 || i >= static_cast<int64_t>(r.size()) || out == nullptr) return 0;
  *out = r[static_cast<std::size_t>(i)];
  return 1;
}

int64_t corvane_host_printed_count(void) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  return static_cast<int64_t>(state().printed.size());
}
// The pointer stays valid until the records are cleared or the next record is added.
const char* corvane_host_printed_record(int64_t i) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  const auto& p = state().printed;
  if (i < 0 || i >= static_cast<int64_t>(p.size())) return nullptr;
  return p[static_cast<std::size_t>(i)].c_str();
}
int64_t corvane_host_print_call_count(void) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  return static_cast<int64_t>(state().print_calls.size());
}
int64_t corvane_host_print_call_records(int64_t i) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  const auto& p = state().print_calls;
  if (i < 0 || i >= static_cast<int64_t>(p.size())) return -1;
  return p[static_cast<std::size_t>(i)];
}
void corvane_host_set_print_echo(int on) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  state().print_echo = on != 0;
}
void corvane_host_clear_records(void) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  s.gate_records.clear();
  s.printed.clear();
  s.print_calls.clear();
  s.units.clear();
  corvane::refhost::clear_liquid_volume_records();
  corvane::refhost::clear_electrolyte_records();
  corvane::refhost::clear_elec_nrtl_records();
}

int64_t corvane_host_unit_count(int64_t unit) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  const auto& u = state().units;
  const auto it = u.find(unit);
  return it == u.end() ? 0 : static_cast<int64_t>(it->second.size());
}
const char* corvane_host_unit_record(int64_t unit, int64_t i) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  const auto& u = state().units;
  const auto it = u.find(unit);
  if (it == u.end() || i < 0 || i >= static_cast<int64_t>(it->second.size())) return nullptr;
  return it->second[static_cast<std::size_t>(i)].c_str();
}
int corvane_host_route_unit(int64_t unit, const char* path, int to_stdout) {
  const std::lock_guard<std::mutex> lock(ctx().records_mutex);
  UnitRoute& r = state().routes[unit];
  if (r.file != nullptr) {
    std::fclose(r.file);
    r.file = nullptr;
  }
  r.to_stdout = to_stdout != 0;
  if (path != nullptr) {
    r.file = std::fopen(path, "a");
    if (r.file == nullptr) return 0;
  }
  return 1;
}

void corvane_host_set_gamma_basis(int64_t code) { state().gamma_basis = code; }
int64_t corvane_host_check_fp_count(void) { return ctx().check_fp_calls; }
int64_t corvane_host_release_count(void) { return ctx().release_calls; }

// ---- Contexts ------------------------------------------------------------------------------

corvane_host_context* corvane_host_context_create(void) {
  auto* c = new (std::nothrow) corvane_host_context;
  if (c == nullptr) return nullptr;
  try {
    c->small.assign(kSmallBlocks, 0);
    c->text.assign(sizeof HOST_ERROR_TEXT, ' ');
  } catch (...) {
    delete c;
    return nullptr;
  }
  c->work = static_cast<int64_t*>(std::calloc(CORVANE_HOST_WORK_WORDS, sizeof(int64_t)));
  if (c->work == nullptr) {
    delete c;
    return nullptr;
  }
  int64_t* w = c->small.data();
  const auto next = [&w](std::size_t words) {
    int64_t* p = w;
    w += words;
    return p;
  };
  c->b.print_block = next(64);
  c->b.global_int = next(64);
  c->b.global_real = next(64);
  c->b.error_text = c->text.data();
  c->b.error_state = next(64);
  c->b.work_array = c->work;
  c->b.offset_table_1 = next(1024);
  c->b.offset_table_4 = next(256);
  c->b.component_block = next(64);
  c->b.property_work = next(64);
  c->b.property_table = next(64);
  c->b.property_globals = next(64);
  // The defaults of a reset, set on the new context.
  corvane_host_context* const before = corvane_host_bind(c);
  corvane_host_reset(0);
  corvane_host_bind(before);
  return c;
}

void corvane_host_context_destroy(corvane_host_context* c) {
  if (c == nullptr || c == &process_context()) return;
  if (bound_context == c) corvane_host_bind(nullptr);
  {
    // Files routed from this context's units are closed with it.
    corvane_host_context* const before = corvane_host_bind(c);
    {
      const std::lock_guard<std::mutex> lock(c->records_mutex);
      close_routes();
    }
    corvane_host_bind(before);
  }
  delete c;
}

corvane_host_context* corvane_host_bind(corvane_host_context* c) {
  corvane_host_context* const before = bound_context;
  if (c == &process_context()) c = nullptr;
  // A writer's turn belongs to the context it was taken in: one a routine was let through
  // for and printed nothing is given back here rather than kept across the switch.
  if (c != before) writer_turn().give_back();
  bound_context = c;
  CRVN_HBIND(c != nullptr ? &c->b : nullptr);
  return before;
}

corvane_host_context* corvane_host_bound(void) { return bound_context; }

}  // extern "C"

namespace {
// The blocks hold the documented defaults from the moment the library is loaded.
const bool kDefaultsSet = (corvane_host_reset(0), true);
}  // namespace

namespace corvane::refhost {
corvane_host_context& current() { return ctx(); }
const crvn_host_blocks& blocks_of(const corvane_host_context& c) { return c.b; }
std::atomic<ServiceState*>& service_slot(corvane_host_context& c, StateSlot s) {
  return c.slots[static_cast<std::size_t>(s)];
}
}  // namespace corvane::refhost
