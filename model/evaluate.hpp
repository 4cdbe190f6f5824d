// Evaluation of a model through the reference host and the exported routine: a model is
// bound once (its parameters read, its adapter prepared) and evaluated any number of times.
//
// Host use. Every thread evaluates on reference-host contexts of its own
// (reference_host.h): the thread keeps up to eight, each holding the configuration of one model
// (reset to its component count, its data laid out), and binds the model's for the span of
// the routine call, restoring the thread's own binding after. So threads never wait for
// each other, never lay out each other's configurations, and see only their own messages
// and error-state word; a thread that alternates between a few models keeps each one's
// configuration. A configuration is recognised by a stamp word the layer keeps in the
// context's work array: any reset of the context clears it, so a stale configuration is
// never used. The process-wide host is not touched by an evaluation.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "case.hpp"
#include "corvane/reference_host.h"
#include "registry.hpp"

namespace corvane::model {

// The value the layer puts into every output before the call: a NaN with a payload of its
// own (every bit set; arithmetic gives the default NaN), so that a value the routine did not
// write is told from a NaN the routine computed.
inline constexpr uint64_t kUnsetBits = 0xffffffffffffffffULL;
inline double unset_value() { return std::bit_cast<double>(kUnsetBits); }
inline bool is_unset(double v) { return std::bit_cast<uint64_t>(v) == kUnsetBits; }

// A query of the host's message gate during the call (the routine found a problem; the
// gate's answer says whether it was printed).
struct GateQuery {
  std::string tag;  // the 16-character routine tag, trailing blanks removed
  int64_t level = 0, number = 0, answer = 0;
};

struct EvalOutput {
  std::shared_ptr<const Case> input;  // the model's description
  std::string routine;
  bool gamma = true, derivative = true, pairs = true;  // what was asked for
  bool dn = false;  // and the composition derivatives
  Evaluation eval;
  std::vector<std::string> messages;  // records the routine printed through the host
  std::vector<std::string> trace;     // records written to the host's output units
  std::vector<GateQuery> gate;        // every gate query of the call
  std::vector<std::string> warnings;  // the case's and the parameters' (set by evaluate())
};

// One value of a result: how it reads.
enum class Value { number, not_computed, no_derivative, not_finite, not_written };

struct HostSeat;

class Bound {
 public:
  // Finds the adapter and reads the parameters. Throws CaseError.
  explicit Bound(std::shared_ptr<const Case> spec);
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;

  // Evaluates at t and x (x.size() components). Reuses out's storage; throws CaseError for
  // an unusable t or x (and for parameters a one-step adapter refuses). With dn the routine
  // is asked for the composition derivatives too (CRVN_XDGDN; they need ln gamma).
  void run(double t, std::span<const double> x, bool gamma, bool derivative, bool pairs,
           EvalOutput& out, bool dn = false) const;

  [[nodiscard]] const Case& spec() const { return *spec_; }
  [[nodiscard]] const std::shared_ptr<const Case>& spec_ptr() const { return spec_; }
  [[nodiscard]] const ModelAdapter& adapter() const { return *adapter_; }
  // Parameters that are legal but look like mistakes, found while reading them.
  [[nodiscard]] const std::vector<std::string>& warnings() const { return warnings_; }
  // The key of this model's configuration: a HostScope of it binds the calling thread's
  // context that holds it (after an evaluation on the thread).
  [[nodiscard]] uint64_t key() const { return key_; }

 private:
  void configure_host(HostSeat& seat) const;
  std::shared_ptr<const Case> spec_;
  const ModelAdapter* adapter_ = nullptr;
  Prepared prepared_;
  bool one_step_ = false;
  std::vector<std::string> warnings_;  // written while the model is made, then only read
  bool made_ = false;
  // Names this model's configuration among the contexts of every thread.
  uint64_t key_ = 0;
};

// A host context of the calling thread and the configuration it holds: the key of the
// model, and the stamp's position and value in the work array.
struct HostSeat {
  uint64_t key = 0;
  corvane_host_context* context = nullptr;
  int64_t stamp_position = 0;
  int64_t stamp_value = 0;
  uint64_t used = 0;
};

// A key for a configuration no other has had in this process.
uint64_t new_host_key();

// Binds the calling thread's context for key (the one that holds its configuration, else
// the one used longest ago, made on first need; its seat then keeps stamp 0) for the
// scope; the thread's binding before is restored at its end. Throws std::bad_alloc when no
// context can be made.
class HostScope {
 public:
  explicit HostScope(uint64_t key);
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;
  ~HostScope();
  [[nodiscard]] HostSeat& seat() const { return *seat_; }

 private:
  HostSeat* seat_;
  corvane_host_context* before_;
};

// How value i of an output array reads (is_derivative: an array of d ln gamma/dT).
Value classify(const EvalOutput& r, double v, bool is_derivative);

// A lock for code that sets up and uses the process-wide host itself; evaluations do not
// take it (they use the thread's contexts, see above).
std::mutex& host_mutex();

// Every requested value is finite (then no value is unwritten, none a problem).
bool all_finite(const EvalOutput& r);

// Binds the case and evaluates it at its own T, x and compute flags (with dn also the
// composition derivatives).
EvalOutput evaluate(const Case& c, bool dn = false);

// The problems of an evaluation, each a one-line text naming the value or the routine's
// report: the routine asked the gate (reported a problem), or a requested value is not
// finite or was not written. Empty when the result is sound. `parameter` receives the name
// of the offending parameter or value of the first problem.
std::vector<std::string> problems(const EvalOutput& r, std::string* parameter = nullptr);

}  // namespace corvane::model
