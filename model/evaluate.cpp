#include "evaluate.hpp"

#include <array>
#include <atomic>
#include <new>
#include <cmath>
#include <mutex>
#include <sstream>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace corvane::model {
namespace {


// Stamp values: distinct for every configuration applied in this process.
int64_t next_stamp() {
  static std::atomic<int64_t> counter{0};
  return static_cast<int64_t>(0x636f72760000000LL) + counter.fetch_add(1) + 1;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string known_models() {
  std::string s;
  for (const auto& m : models()) s += (s.empty() ? "" : ", ") + m.name;
  return s;
}

std::string shown(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

}  // namespace

std::mutex& host_mutex() {
  static std::mutex m;
  return m;
}

uint64_t new_host_key() {
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// The contexts of a thread, destroyed when it ends.
struct ThreadHost {
  // Up to eight models per thread keep their configurations; the one used longest ago
  // gives its context to a ninth.
  static constexpr std::size_t kSeats = 8;
  std::array<HostSeat, kSeats> seats{};
  uint64_t clock = 0;
  ThreadHost() = default;
  ThreadHost(const ThreadHost&) = delete;
  ThreadHost& operator=(const ThreadHost&) = delete;
  ~ThreadHost() {
    for (HostSeat& s : seats) corvane_host_context_destroy(s.context);
  }
  HostSeat& seat_for(uint64_t key) {
    HostSeat* pick = &seats[0];
    for (HostSeat& s : seats) {
      if (s.key == key && s.context != nullptr) {
        pick = &s;
        break;
      }
      if (s.used < pick->used) pick = &s;
    }
    if (pick->key != key || pick->context == nullptr) {
      if (pick->context == nullptr) pick->context = corvane_host_context_create();
      if (pick->context == nullptr) throw std::bad_alloc();
      pick->key = key;
      pick->stamp_position = 0;
      pick->stamp_value = 0;
    }
    pick->used = ++clock;
    return *pick;
  }
};

ThreadHost& thread_host() {
  thread_local ThreadHost h;
  return h;
}

}  // namespace

HostScope::HostScope(uint64_t key) : seat_(&thread_host().seat_for(key)) {
  before_ = corvane_host_bind(seat_->context);
}

HostScope::~HostScope() { corvane_host_bind(before_); }

Bound::Bound(std::shared_ptr<const Case> spec) : spec_(std::move(spec)), key_(new_host_key()) {
  adapter_ = find_model(spec_->model);
  if (adapter_ == nullptr)
    throw CaseError("unknown model '" + spec_->model + "' (known: " + known_models() + ")" +
                        model_hint(spec_->model),
                    "model");
  if (adapter_->prepare) {
    ParamReader reader(*spec_);
    prepared_ = adapter_->prepare(reader);
    warnings_ = reader.warnings();
    made_ = true;
    return;
  }
  // The one-step form reads its parameters on every call; one call at a plain point here
  // refuses bad parameters when the model is made rather than at its first use.
  one_step_ = true;
  const ModelAdapter* adapter = adapter_;
  const Case* spec_raw = spec_.get();
  prepared_.call = [this, adapter, spec_raw](Evaluation& e) {
    ParamReader reader(*spec_raw);
    adapter->run(reader, e);
    if (!made_) warnings_ = reader.warnings();  // the probe below, on the making thread
  };
  EvalOutput probe;
  const std::vector<double> x(spec_->components.size(),
                              1.0 / static_cast<double>(spec_->components.size()));
  run(298.15, x, true, false, false, probe);
  made_ = true;
}

void Bound::configure_host(HostSeat& seat) const {
  const int64_t n = spec_->n();
  const bool current = !one_step_ && seat.stamp_position > 0 && seat.stamp_value != 0 &&
                       corvane_host_ncc() == n &&
                       corvane_host_work_int(seat.stamp_position) == seat.stamp_value;
  if (current) return;
  seat.stamp_value = 0;
  corvane_host_reset(n);
  corvane_host_set_print_echo(0);
  corvane_host_set_diagnostic_level(spec_->diagnostic_level);
  // The stamp is written once the configuration is complete: a configure step that throws
  // leaves it 0, so the next evaluation lays everything out again.
  seat.stamp_position = corvane_host_work_alloc(1);
  if (prepared_.configure) prepared_.configure();
  seat.stamp_value = next_stamp();
  corvane_host_set_work_int(seat.stamp_position, seat.stamp_value);
}

void Bound::run(double t, std::span<const double> x, bool gamma, bool derivative, bool pairs,
                EvalOutput& out, bool dn) const {
  const int64_t n = spec_->n();
  if (!std::isfinite(t) || t <= 0.0)
    throw CaseError("T must be a positive, finite temperature in K (got " + shown(t) + ")", "T");
  if (static_cast<int64_t>(x.size()) != n)
    throw CaseError("x has " + std::to_string(x.size()) + " values for " + std::to_string(n) +
                        " components",
                    "x");
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!std::isfinite(x[i]) || x[i] < 0.0)
      throw CaseError("mole fraction of '" + spec_->components[i] +
                          "' must be finite and not negative (got " + shown(x[i]) + ")",
                      "x");
  if (!gamma && !derivative)
    throw CaseError("nothing to compute: neither ln gamma nor its derivative is asked for",
                    "compute");
  if (dn && !gamma)
    throw CaseError("the composition derivatives need ln gamma: ask for it too", "compute");

  // A thread's reused output mostly holds this model already: no reference count to touch.
  if (out.input != spec_) {
    out.input = spec_;
    out.routine = adapter_->routine;
  }
  out.gamma = gamma;
  out.derivative = derivative;
  out.pairs = pairs;
  out.dn = dn;
  out.messages.clear();
  out.trace.clear();
  out.gate.clear();

  Evaluation& e = out.eval;
  const auto un = static_cast<std::size_t>(n);
  e.t = t;
  e.x.assign(x.begin(), x.end());
  e.n = n;
  e.iprint = spec_->iprint;
  e.kcal = (gamma ? 1 : 0) + (derivative ? 2 : 0);
  e.idx.resize(un);
  for (std::size_t i = 0; i < un; ++i) e.idx[i] = static_cast<int64_t>(i) + 1;
  if (pairs) {
    e.nrow = e.ncol = n;
    e.irow = e.idx;
    e.icol = e.idx;
  } else {
    // No pair matrix asked for: one-word arrays, no N x N storage.
    e.nrow = 1;
    e.ncol = 0;
    e.irow.assign(1, 1);
    e.icol.assign(1, 1);
  }
  // Only the arrays the call is asked to write are marked: the others are never read as
  // results (they read "not computed"), and need only their size for the routine.
  // (assign writes each word once, also where the array grows.)
  const auto prefill = [](std::vector<double>& v, std::size_t size, bool mark) {
    if (mark)
      v.assign(size, unset_value());
    else
      v.resize(size);
  };
  prefill(e.gama, un, gamma);
  prefill(e.dgama, un, derivative);
  const std::size_t np = pairs ? un * un : 1;
  prefill(e.gpair, np, gamma);
  prefill(e.dgpair, np, derivative);
  e.dn = dn;
  e.dn_status = 0;
  if (dn) e.dgdn.assign(un * un, unset_value());
  e.pairs_filled = false;
  e.has_derivative_marker = false;
  e.derivative_marker = 0.0;
  e.no_derivative = false;
  e.notes.clear();

  const HostScope scope(key_);
  HostSeat& seat = scope.seat();
  configure_host(seat);
  // The host's records are cleared only when they hold something: a call that reports
  // nothing leaves them empty for the next.
  const int64_t units[] = {corvane_host_word('P', 9), corvane_host_word('I', 5)};
  const bool two_units = units[1] != units[0];
  if (corvane_host_gate_count() != 0 || corvane_host_printed_count() != 0 ||
      corvane_host_unit_count(units[0]) != 0 || (two_units && corvane_host_unit_count(units[1]) != 0))
    corvane_host_clear_records();
  if (dn) {
    // The request is for the first model routine the adapter calls on this thread; one the
    // call did not take (an adapter that threw first) is withdrawn.
    CRVN_XDGDN(&e.n, e.dgdn.data(), &e.dn_status);
    struct Withdraw {
      ~Withdraw() { CRVN_XDGDN(nullptr, nullptr, nullptr); }
    } withdraw;
    prepared_.call(e);
  } else {
    prepared_.call(e);
  }

  const int64_t gates = corvane_host_gate_count();
  // A routine that reported a problem may have written its defaults into the host's data
  // (the UNIFAC forms mark a component without groups as having one): the next evaluation
  // lays the model's data out afresh, so that it reports the same problem again.
  if (gates > 0) seat.stamp_value = 0;
  for (int64_t k = 0; k < gates; ++k) {
    corvane_gate_record g{};
    if (corvane_host_gate_record(k, &g) == 0) continue;
    out.gate.push_back({rtrim(g.tag), g.level, g.number, g.answer});
  }
  for (int64_t k = 0; k < corvane_host_printed_count(); ++k)
    out.messages.push_back(rtrim(corvane_host_printed_record(k)));
  for (std::size_t u = 0; u < 2; ++u) {
    if (u == 1 && !two_units) break;
    for (int64_t k = 0; k < corvane_host_unit_count(units[u]); ++k)
      out.trace.emplace_back(corvane_host_unit_record(units[u], k));
  }
}

Value classify(const EvalOutput& r, double v, bool is_derivative) {
  if (is_derivative) {
    if (!r.derivative) return Value::not_computed;
    if (r.eval.no_derivative) return Value::no_derivative;
    if (r.eval.has_derivative_marker && v == r.eval.derivative_marker) return Value::no_derivative;
  } else if (!r.gamma) {
    return Value::not_computed;
  }
  if (is_unset(v)) return Value::not_written;
  if (!std::isfinite(v)) return Value::not_finite;
  return Value::number;
}

EvalOutput evaluate(const Case& c, bool dn) {
  const Bound b(std::make_shared<const Case>(c));
  EvalOutput r;
  b.run(c.t, c.x, c.gamma, c.derivative, c.pairs, r, dn);
  r.warnings = c.warnings;
  r.warnings.insert(r.warnings.end(), b.warnings().begin(), b.warnings().end());
  return r;
}

namespace {

// The first parameter of the model that a message record names (as a whole word).
std::string parameter_named(const EvalOutput& r) {
  for (const auto& rec : r.messages) {
    for (const auto& [key, value] : r.input->parameters.items()) {
      std::size_t at = rec.find(key);
      while (at != std::string::npos) {
        const auto word = [](char ch) {
          return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_';
        };
        const bool left = at == 0 || !word(rec[at - 1]);
        const std::size_t end = at + key.size();
        const bool right = end >= rec.size() || !word(rec[end]);
        if (left && right) return key;
        at = rec.find(key, at + 1);
      }
    }
  }
  return "";
}

std::string describe(double v) {
  return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
}

std::string squeeze(const std::string& s) {
  std::string out;
  bool space = false;
  for (const char ch : s) {
    if (ch == ' ') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += ch;
  }
  return out;
}

}  // namespace

namespace {

// Whether every value is finite, on the exponent bits: adding one to the lowest exponent bit
// carries into the sign bit only when the exponent is all ones (an inf or a NaN, the unset
// pattern included). The masks, adds and ors of every word are or-ed together without a
// branch, which compilers turn into vector code.
bool finite_values(const std::vector<double>& v) {
  constexpr uint64_t kExponent = 0x7ff0000000000000ULL;
  constexpr uint64_t kLowExponentBit = 0x0010000000000000ULL;
  const auto mark = [&](std::size_t i) {
    return (std::bit_cast<uint64_t>(v[i]) & kExponent) + kLowExponentBit;
  };
  // Four independent chains of ors, so that the loop is not held up by one.
  uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
  std::size_t i = 0;
  for (; i + 4 <= v.size(); i += 4) {
    a0 |= mark(i);
    a1 |= mark(i + 1);
    a2 |= mark(i + 2);
    a3 |= mark(i + 3);
  }
  for (; i < v.size(); ++i) a0 |= mark(i);
  return ((a0 | a1 | a2 | a3) >> 63) == 0;
}

}  // namespace

bool all_finite(const EvalOutput& r) {
  // A value not written is a NaN, a no-derivative marker is finite: only non-finite values
  // can be problems.
  if (r.gamma && !finite_values(r.eval.gama)) return false;
  if (r.derivative && !r.eval.no_derivative && !finite_values(r.eval.dgama)) return false;
  if (r.pairs && r.eval.pairs_filled) {
    if (r.gamma && !finite_values(r.eval.gpair)) return false;
    if (r.derivative && !r.eval.no_derivative && !finite_values(r.eval.dgpair)) return false;
  }
  if (r.dn && (r.eval.dn_status != 1 || !finite_values(r.eval.dgdn))) return false;
  return true;
}

std::vector<std::string> problems(const EvalOutput& r, std::string* parameter) {
  if (r.gate.empty() && all_finite(r)) {
    if (parameter != nullptr) parameter->clear();
    return {};
  }
  std::vector<std::string> out;
  std::string first_parameter;
  const auto note = [&](std::string text, const std::string& param) {
    if (out.empty()) first_parameter = param;
    out.push_back(std::move(text));
  };
  if (!r.gate.empty()) {
    std::string text;
    for (const auto& rec : r.messages) {
      const std::string s = squeeze(rec);
      if (!s.empty()) text += (text.empty() ? "" : " / ") + s;
    }
    const GateQuery& g = r.gate.front();
    if (text.empty())
      text = "message " + std::to_string(g.number) + " (level " + std::to_string(g.level) +
             ") of " + g.tag + ", not printed at print level " + std::to_string(r.eval.iprint);
    note(r.routine + " reported a problem: " + text, parameter_named(r));
  }
  const Case& c = *r.input;
  const auto n = static_cast<std::size_t>(r.eval.n);
  // One line per array and kind of fault, naming up to four values: name_of(i) gives a
  // value's text and its key.
  const auto check = [&](const std::vector<double>& values, std::size_t count, bool deriv,
                         const std::string& what, const std::string& key, const auto& name_of) {
    std::string non_finite, unwritten, first_nf, first_uw;
    std::size_t n_nf = 0, n_uw = 0;
    const auto add = [](std::string& list, std::size_t& k, const std::string& item) {
      if (++k <= 4) list += (list.empty() ? "" : ", ") + item;
    };
    for (std::size_t i = 0; i < count; ++i) {
      const Value kind = classify(r, values[i], deriv);
      if (kind != Value::not_finite && kind != Value::not_written) continue;
      const auto [text, id] = name_of(i);
      if (kind == Value::not_finite) {
        if (n_nf == 0) first_nf = key + "[" + id + "]";
        add(non_finite, n_nf, text + " " + describe(values[i]));
      } else {
        if (n_uw == 0) first_uw = key + "[" + id + "]";
        add(unwritten, n_uw, text);
      }
    }
    const auto more = [](std::size_t k) {
      return k > 4 ? " and " + std::to_string(k - 4) + " more" : std::string();
    };
    if (n_nf > 0) note(what + " is not finite: " + non_finite + more(n_nf), first_nf);
    if (n_uw > 0) note(what + " was not computed by " + r.routine + ": " + unwritten + more(n_uw), first_uw);
  };
  const auto component = [&](std::size_t i) {
    return std::pair<std::string, std::string>("'" + c.components[i] + "'", c.components[i]);
  };
  check(r.eval.gama, n, false, "ln gamma", "ln_gamma", component);
  check(r.eval.dgama, n, true, "d ln gamma/dT", "dln_gamma_dT", component);
  if (r.pairs && r.eval.pairs_filled) {
    // Pair (solvent l, solute h) at l + h n.
    const auto pair = [&](std::size_t k) {
      const std::string& solute = c.components[k / n];
      const std::string& solvent = c.components[k % n];
      return std::pair<std::string, std::string>("'" + solute + "' in '" + solvent + "'",
                                                 solute + " in " + solvent);
    };
    check(r.eval.gpair, n * n, false, "ln gamma at infinite dilution", "ln_gamma_inf", pair);
    check(r.eval.dgpair, n * n, true, "d ln gamma/dT at infinite dilution", "dln_gamma_inf_dT",
          pair);
  }
  if (r.dn) {
    if (r.eval.dn_status != 1) {
      note("the composition derivatives were not computed by " + r.routine +
               (r.eval.dn_status == -1 ? " (it was called for another number of components)" : ""),
           "dln_gamma_dn");
    } else {
      // Element (i, j) at i + j n: d ln gamma_i / d n_j.
      const auto element = [&](std::size_t k) {
        const std::string& i = c.components[k % n];
        const std::string& j = c.components[k / n];
        return std::pair<std::string, std::string>("of '" + i + "' in n of '" + j + "'",
                                                   i + "," + j);
      };
      check(r.eval.dgdn, n * n, false, "d ln gamma/dn", "dln_gamma_dn", element);
    }
  }
  if (!out.empty()) {
    double sum = 0.0;
    for (const double xi : r.eval.x) sum += xi;
    if (sum != 1.0 && std::abs(sum - 1.0) > 1e-9) out.front() += " (the mole fractions sum to " + shown(sum) + ")";
  }
  if (parameter != nullptr) *parameter = first_parameter;
  return out;
}

}  // namespace corvane::model
