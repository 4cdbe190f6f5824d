// Screening (corvane/screen.hpp): the case reader, each system's model built once per case,
// and the rows evaluated in chunks on a pool of threads.
#include "corvane/screen.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "case.hpp"
#include "corvane/model.h"

namespace corvane {

// The built models of a case, shared by its copies: one slot per system, each built once.
struct ScreenModels {
  struct Slot {
    std::once_flag once;
    std::optional<Model> model;
    std::string error;  // "system a + b: reason" when the model could not be made
    int status = CORVANE_MODEL_OK;
  };
  explicit ScreenModels(std::size_t n) : slots(n) {}
  std::vector<Slot> slots;
  std::atomic<std::size_t> built{0};
};

struct ScreenCase::Impl {
  std::string model_name;
  nlohmann::json model;  // the case without "screen", "T", "x" and "compute"
  std::vector<std::vector<std::string>> lists;
  std::vector<double> T;
  bool ln_gamma = false;
  std::vector<std::vector<double>> x;
  bool derivative = false;
  std::vector<std::vector<std::string>> systems;
  std::set<std::string> pool;  // every component of the lists
  std::shared_ptr<ScreenModels> models;

  [[nodiscard]] std::size_t per_system() const { return T.size() * x.size(); }
  [[nodiscard]] std::size_t rows() const { return systems.size() * per_system(); }
};

namespace {

using model::CaseError;

const std::set<std::string> kScreenKeys = {"components", "T", "compute", "x", "derivative"};

std::string g10(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

std::string join(const std::vector<std::string>& system) {
  std::string s;
  for (const auto& c : system) s += (s.empty() ? "" : " + ") + c;
  return s;
}

// The restriction of one parameter's value to a system (see screen.hpp).
nlohmann::json restrict_value(const nlohmann::json& v, const std::set<std::string>& pool,
                              const std::set<std::string>& inside) {
  // Keyed by component: every key names a component of the screen, or every component of
  // the screen is a key (a parameter set for more components than are screened).
  if (v.is_object() && !v.empty() &&
      (std::all_of(v.items().begin(), v.items().end(),
                   [&](const auto& kv) { return pool.count(kv.key()) != 0; }) ||
       std::all_of(pool.begin(), pool.end(), [&](const std::string& c) { return v.contains(c); }))) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& kv : v.items())
      if (inside.count(kv.key()) != 0) out[kv.key()] = kv.value();
    return out;
  }
  if (v.is_array() && !v.empty() &&
      std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) {
        return e.is_object() && e.contains("pair");
      })) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : v) {
      const nlohmann::json& p = e["pair"];
      bool in = p.is_array();
      if (in)
        for (const auto& c : p) in = in && c.is_string() && inside.count(c.get<std::string>()) != 0;
      if (in) out.push_back(e);
    }
    return out;
  }
  return v;
}

int status_of(const std::exception& e) {
  const auto* m = dynamic_cast<const ModelError*>(&e);
  if (m == nullptr) return CORVANE_MODEL_BAD_INPUT;
  switch (m->kind()) {
    case ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
    case ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
    default: return CORVANE_MODEL_BAD_INPUT;
  }
}

ScreenCase::Impl parse(const nlohmann::json& whole) {
  ScreenCase::Impl c;
  nlohmann::json j = whole;
  if (!j.is_object()) throw CaseError("the screening case must be a JSON object");
  if (!j.contains("screen") || !j["screen"].is_object())
    throw CaseError("the screening case needs a \"screen\" object", "screen");
  const nlohmann::json s = j["screen"];
  for (const auto& kv : s.items())
    if (kScreenKeys.count(kv.key()) == 0)
      throw CaseError("unknown key \"" + kv.key() + "\" in \"screen\"", kv.key());
  for (const char* k : {"screen", "T", "x", "compute"}) j.erase(k);
  c.model = j;
  c.model_name = j.contains("model") && j["model"].is_string() ? j["model"].get<std::string>() : "";

  const char* const bad_lists =
      "\"components\" must be a non-empty list of non-empty lists of component names";
  const nlohmann::json lists = s.value("components", nlohmann::json());
  if (!lists.is_array() || lists.empty()) throw CaseError(bad_lists, "components");
  for (const auto& l : lists) {
    if (!l.is_array() || l.empty()) throw CaseError(bad_lists, "components");
    std::vector<std::string> names;
    for (const auto& name : l) {
      if (!name.is_string()) throw CaseError(bad_lists, "components");
      names.push_back(name.get<std::string>());
      c.pool.insert(names.back());
    }
    c.lists.push_back(std::move(names));
  }
  const std::string compute = s.contains("compute") && !s["compute"].is_null()
                                  ? (s["compute"].is_string() ? s["compute"].get<std::string>() : s["compute"].dump())
                                  : "infinite_dilution";
  if (compute != "infinite_dilution" && compute != "ln_gamma")
    throw CaseError("\"compute\" must be \"infinite_dilution\" or \"ln_gamma\", got '" + compute + "'",
                    "compute");
  c.ln_gamma = compute == "ln_gamma";
  if (s.contains("derivative") && !s["derivative"].is_null()) {
    if (!s["derivative"].is_boolean()) throw CaseError("\"derivative\" must be true or false", "derivative");
    c.derivative = s["derivative"].get<bool>();
  }
  const char* const bad_t = "\"T\" must be a non-empty list of positive, finite temperatures in K";
  nlohmann::json ts = s.value("T", nlohmann::json());
  if (ts.is_number()) ts = nlohmann::json::array({ts});
  if (!ts.is_array() || ts.empty()) throw CaseError(bad_t, "T");
  for (const auto& t : ts) {
    if (!t.is_number()) throw CaseError(bad_t, "T");
    const double v = t.get<double>();
    if (!(std::isfinite(v) && v > 0.0)) throw CaseError(bad_t, "T");
    c.T.push_back(v);
  }
  const std::size_t k = c.lists.size();
  if (!c.ln_gamma) {
    if (k != 2)
      throw CaseError("\"infinite_dilution\" screens two lists (solutes, solvents), got " +
                      std::to_string(k), "components");
    if (s.contains("x") && !s["x"].is_null())
      throw CaseError("\"x\" is for \"ln_gamma\"; \"infinite_dilution\" puts the solute at x = 0", "x");
    c.x = {{0.0, 1.0}};
  } else {
    const std::string bad_x =
        "\"x\" must be a list of compositions of " + std::to_string(k) + " mole fractions each";
    nlohmann::json xs = s.value("x", nlohmann::json());
    if (xs.is_array() && !xs.empty() && xs[0].is_number()) xs = nlohmann::json::array({xs});
    if (!xs.is_array() || xs.empty()) throw CaseError(bad_x, "x");
    for (const auto& row : xs) {
      if (!row.is_array() || row.size() != k) throw CaseError(bad_x, "x");
      std::vector<double> v;
      for (const auto& e : row) {
        if (!e.is_number()) throw CaseError(bad_x, "x");
        v.push_back(e.get<double>());
      }
      c.x.push_back(std::move(v));
    }
  }
  // The product of the lists, the first varying slowest; a choice naming a component twice
  // is left out.
  std::vector<std::size_t> at(k, 0);
  for (;;) {
    std::vector<std::string> sys;
    for (std::size_t i = 0; i < k; ++i) sys.push_back(c.lists[i][at[i]]);
    const std::set<std::string> distinct(sys.begin(), sys.end());
    if (distinct.size() == sys.size()) c.systems.push_back(std::move(sys));
    std::size_t i = k;
    while (i > 0 && ++at[i - 1] == c.lists[i - 1].size()) at[--i] = 0;
    if (i == 0) break;
  }
  if (c.systems.empty()) throw CaseError("no system: every choice names a component twice", "components");
  c.models = std::make_shared<ScreenModels>(c.systems.size());
  return c;
}

template <class Read>
ScreenCase::Impl parse_guarded(Read&& read) {
  try {
    return parse(read());
  } catch (const CaseError& e) {
    throw ModelError(e.what(), e.key());
  }
}

// Runs work(0 .. count-1) on at most `threads` threads (the calling one among them), each
// taking the next index.
template <class Work>
void on_threads(unsigned threads, std::size_t count, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto loop = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> team;
  const unsigned n = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  for (unsigned t = 1; t < n; ++t) team.emplace_back(loop);
  loop();
  for (auto& t : team) t.join();
}

}  // namespace

ScreenCase::ScreenCase(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

ScreenCase ScreenCase::from_json(std::string_view text) {
  return ScreenCase(std::make_shared<const Impl>(parse_guarded([&] { return model::parse_json_text(text); })));
}

ScreenCase ScreenCase::from_file(const std::string& path) {
  return ScreenCase(std::make_shared<const Impl>(parse_guarded([&] { return model::read_json_file(path); })));
}

const std::string& ScreenCase::model_name() const { return impl_->model_name; }
bool ScreenCase::ln_gamma() const { return impl_->ln_gamma; }
bool ScreenCase::derivative() const { return impl_->derivative; }
const std::vector<std::vector<std::string>>& ScreenCase::lists() const { return impl_->lists; }
const std::vector<double>& ScreenCase::temperatures() const { return impl_->T; }
const std::vector<std::vector<double>>& ScreenCase::compositions() const { return impl_->x; }
const std::vector<std::vector<std::string>>& ScreenCase::systems() const { return impl_->systems; }
std::size_t ScreenCase::per_system() const { return impl_->per_system(); }
std::size_t ScreenCase::rows() const { return impl_->rows(); }
std::size_t ScreenCase::models_built() const { return impl_->models->built.load(); }

std::vector<std::string> ScreenCase::columns() const {
  std::vector<std::string> cols;
  const std::size_t k = impl_->lists.size();
  if (!impl_->ln_gamma) {
    cols = {"solute", "solvent", "T", "ln_gamma_inf"};
    if (impl_->derivative) cols.push_back("dln_gamma_inf_dT");
  } else {
    for (std::size_t i = 1; i <= k; ++i) cols.push_back("component_" + std::to_string(i));
    cols.push_back("T");
    for (const char* name : {"x_", "ln_gamma_", "dln_gamma_dT_"}) {
      if (std::string(name) == "dln_gamma_dT_" && !impl_->derivative) continue;
      for (std::size_t i = 1; i <= k; ++i) cols.push_back(name + std::to_string(i));
    }
  }
  cols.push_back("status");
  return cols;
}

std::string ScreenCase::description(std::size_t s) const {
  const Impl& c = *impl_;
  const std::set<std::string> inside(c.systems.at(s).begin(), c.systems.at(s).end());
  // Built entry by entry: a copy of the whole case first would copy every component's
  // parameters for each system.
  nlohmann::json d = nlohmann::json::object();
  for (const auto& kv : c.model.items()) {
    if ((kv.key() == "parameters" || kv.key() == "options") && kv.value().is_object()) {
      nlohmann::json group = nlohmann::json::object();
      for (const auto& p : kv.value().items()) group[p.key()] = restrict_value(p.value(), c.pool, inside);
      d[kv.key()] = std::move(group);
    } else {
      d[kv.key()] = kv.value();
    }
  }
  d["components"] = c.systems[s];
  return d.dump();
}

std::string ScreenCase::describe(std::size_t row) const {
  const Impl& c = *impl_;
  const std::size_t s = row / c.per_system(), r = row % c.per_system();
  const double t = c.T[r / c.x.size()];
  const std::vector<double>& xs = c.x[r % c.x.size()];
  if (!c.ln_gamma)
    return "row " + std::to_string(row) + " (solute " + c.systems[s][0] + ", solvent " +
           c.systems[s][1] + ", T = " + g10(t) + " K)";
  std::string xt;
  for (const double v : xs) xt += (xt.empty() ? "" : ", ") + g10(v);
  return "row " + std::to_string(row) + " (" + join(c.systems[s]) + ", T = " + g10(t) +
         " K, x = [" + xt + "])";
}

ScreenCase ScreenCase::with_compositions(std::vector<std::vector<double>> x) const {
  const std::size_t k = impl_->lists.size();
  if (!impl_->ln_gamma)
    throw ModelError("\"x\" is for \"ln_gamma\"; \"infinite_dilution\" puts the solute at x = 0", "x");
  if (x.empty() || std::any_of(x.begin(), x.end(), [&](const auto& r) { return r.size() != k; }))
    throw ModelError("\"x\" must be a list of compositions of " + std::to_string(k) +
                     " mole fractions each", "x");
  auto impl = std::make_shared<Impl>(*impl_);  // the same models: they do not depend on x
  impl->x = std::move(x);
  return ScreenCase(std::move(impl));
}

bool ScreenTable::is_text(std::size_t column) const { return column < case_->lists().size(); }

const std::string& ScreenTable::text(std::size_t row, std::size_t column) const {
  static const std::string none;
  if (!is_text(column)) return none;
  return case_->systems()[(first + row) / case_->per_system()][column];
}

double ScreenTable::value(std::size_t row, std::size_t column) const {
  const std::size_t k = case_->lists().size();
  const std::size_t names = k;
  if (column < names || column >= columns.size()) return std::numeric_limits<double>::quiet_NaN();
  const std::size_t rest = (first + row) % case_->per_system();
  const std::size_t nx = case_->compositions().size();
  std::size_t at = column - names;
  if (at == 0) return case_->temperatures()[rest / nx];
  --at;
  if (case_->ln_gamma()) {
    if (at < k) return case_->compositions()[rest % nx][at];
    at -= k;
  }
  if (at < width) return ln_gamma[row * width + at];
  at -= width;
  if (case_->derivative()) {
    if (at < width) return dln_gamma_dT[row * width + at];
    at -= width;
  }
  return static_cast<double>(status[row]);
}

std::size_t ScreenTable::first_failure() const {
  for (std::size_t r = 0; r < count; ++r)
    if (status[r] != 0) return r;
  return count;
}

std::vector<std::string> ScreenTable::problems() const {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < count; ++r)
    if (status[r] != 0) out.push_back(case_->describe(first + r) + ": " + error[r]);
  return out;
}

const ScreenCase& ScreenTable::input() const { return *case_; }

ScreenTable screen(const ScreenCase& sc, unsigned threads, std::size_t first, std::size_t count) {
  const ScreenCase::Impl& c = *sc.impl_;
  const std::size_t rows = c.rows();
  if (first > rows)
    throw ModelError("first row " + std::to_string(first) + " is beyond the screen's " +
                     std::to_string(rows) + " rows", "first");
  count = std::min(count, rows - first);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());

  ScreenTable t;
  t.case_ = std::make_shared<const ScreenCase>(sc);
  t.first = first;
  t.count = count;
  t.width = c.ln_gamma ? c.lists.size() : 1;
  t.columns = sc.columns();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  t.ln_gamma.assign(count * t.width, nan);
  if (c.derivative) t.dln_gamma_dT.assign(count * t.width, nan);
  t.status.assign(count, 0);
  t.error.assign(count, std::string());
  if (count == 0) return t;

  // The models of the systems these rows touch, each built once, then the rows in chunks.
  ScreenModels& models = *c.models;
  const std::size_t s0 = first / c.per_system(), s1 = (first + count - 1) / c.per_system() + 1;
  on_threads(threads, s1 - s0, [&](std::size_t i) {
    ScreenModels::Slot& slot = models.slots[s0 + i];
    std::call_once(slot.once, [&] {
      const std::string name = "system " + join(c.systems[s0 + i]);
      try {
        slot.model.emplace(Model::from_json(sc.description(s0 + i), name));
      } catch (const std::exception& e) {
        const std::string what = e.what();
        slot.error = what.rfind(name + ": ", 0) == 0 ? what : name + ": " + what;
        slot.status = status_of(e);
      } catch (...) {
        slot.error = name + ": unknown error";
        slot.status = CORVANE_MODEL_BAD_INPUT;
      }
      models.built.fetch_add(1);
    });
  });
  for (std::size_t s = s0; s < s1; ++s)
    if (!models.slots[s].model) t.system_errors.emplace_back(s, models.slots[s].error);

  constexpr std::size_t kChunk = 64;
  const std::size_t chunks = (count + kChunk - 1) / kChunk;
  Request req;
  req.gamma = true;
  req.derivative = c.derivative;
  req.pairs = false;
  on_threads(threads, chunks, [&](std::size_t chunk) {
    Result res;
    for (std::size_t r = chunk * kChunk; r < std::min(count, (chunk + 1) * kChunk); ++r) {
      const std::size_t row = first + r;
      const std::size_t s = row / c.per_system(), rest = row % c.per_system();
      const ScreenModels::Slot& slot = models.slots[s];
      if (!slot.model) {
        t.status[r] = slot.status;
        t.error[r] = slot.error;
        continue;
      }
      try {
        slot.model->evaluate(c.T[rest / c.x.size()], c.x[rest % c.x.size()], res, req);
        for (std::size_t i = 0; i < t.width; ++i) {
          t.ln_gamma[r * t.width + i] = res.ln_gamma[i];
          if (c.derivative && res.has_derivative) t.dln_gamma_dT[r * t.width + i] = res.dln_gamma_dT[i];
        }
      } catch (const std::exception& e) {
        t.status[r] = status_of(e);
        t.error[r] = e.what();
      } catch (...) {
        t.status[r] = CORVANE_MODEL_BAD_INPUT;
        t.error[r] = "unknown error";
      }
    }
  });
  return t;
}

}  // namespace corvane
