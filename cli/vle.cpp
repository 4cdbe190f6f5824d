#include "vle.hpp"

#include "python_child.hpp"


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <exception>
#include <optional>
#include <sstream>
#include <thread>


#ifndef CORVANE_PYTHON_EXECUTABLE
#define CORVANE_PYTHON_EXECUTABLE "/usr/bin/python3"
#endif

namespace corvane::cli {
namespace {

const char* type_name(VleRequest::Type t) {
  switch (t) {
    case VleRequest::Type::bubble_T: return "bubble_T";
    case VleRequest::Type::bubble_P: return "bubble_P";
    case VleRequest::Type::txy: return "Txy";
    case VleRequest::Type::pxy: return "Pxy";
    case VleRequest::Type::dew_T: return "dew_T";
    case VleRequest::Type::dew_P: return "dew_P";
    case VleRequest::Type::azeotrope: return "azeotrope";
    case VleRequest::Type::flash: return "flash";
    case VleRequest::Type::lle: return "lle";
    case VleRequest::Type::binodal: return "binodal";
    case VleRequest::Type::tie_lines: return "tie_lines";
  }
  return "";
}

// The request is at fixed T (its "T" given and no "P"), as bubble_P, Pxy, dew_P and an
// azeotrope search at T are.
bool at_temperature(const VleRequest& q) { return q.T > 0.0 && !(q.P > 0.0); }

// A number for a table, or "-" where there is none.
std::string cell(const std::vector<double>& v, std::size_t i, int decimals, double factor = 1.0);

std::string g(double v, int digits = 10) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v + 0.0);
  return buf;
}

std::string f(double v, int decimals) {
  if (std::abs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0;  // no "-0.000000"
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v + 0.0);
  return buf;
}

std::string cell(const std::vector<double>& v, std::size_t i, int decimals, double factor) {
  return i < v.size() ? f(v[i] / factor, decimals) : "-";
}

std::string system_name(const VleOutput& r) {
  std::string s;
  for (const auto& c : r.input.model.components()) s += (s.empty() ? "" : " + ") + c;
  return s;
}

}  // namespace

VleOutput run_vle(VleCase c, int threads) {
  if (!c.request) throw ModelError("no \"vle\" request in the case (see corvane/vle.hpp)", "vle");
  VleOutput r{std::move(c), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  r.request = *r.input.request;
  r.model = r.input.model.name();
  r.routine = r.input.model.routine();
  if (r.request.liquid_liquid()) {
    run_liquid_liquid(r);
    return r;
  }
  if (!r.input.system) throw ModelError("the case has no \"vapour_pressure\"", "vapour_pressure");
  const VleSystem& s = *r.input.system;
  const VleRequest& q = r.request;
  switch (q.type) {
    case VleRequest::Type::bubble_T: r.points.push_back(s.bubble_temperature(q.P, q.x)); break;
    case VleRequest::Type::bubble_P: r.points.push_back(s.bubble_pressure(q.T, q.x)); break;
    case VleRequest::Type::txy:
    case VleRequest::Type::pxy: {
      const bool txy = q.type == VleRequest::Type::txy;
      // The diagram's azeotropes; a search that fails leaves the sweep as it is, with a word.
      std::optional<std::string> no_search;
      std::exception_ptr failed;  // any other failure, thrown on this thread
      const auto search = [&] {
        try {
          r.azeotropes = (txy ? s.azeotropes_at_pressure(q.P) : s.azeotropes_at_temperature(q.T)).azeotropes;
        } catch (const ModelError& e) {
          no_search = std::string("no azeotrope search: ") + e.what();
        } catch (...) {
          failed = std::current_exception();
        }
      };
      // With more than one thread the search runs beside the sweep (both only read s).
      std::thread beside;
      if (threads != 1) beside = std::thread(search);
      struct Join {
        std::thread& t;
        ~Join() {
          if (t.joinable()) t.join();
        }
      } join{beside};
      Sweep sw = txy ? s.txy(q.P, q.x1) : s.pxy(q.T, q.x1);
      if (q.refine) sw = s.refine(sw, *q.refine);
      r.points = std::move(sw.points);
      r.warnings = std::move(sw.warnings);
      if (beside.joinable())
        beside.join();
      else
        search();
      if (failed) std::rethrow_exception(failed);
      if (no_search) r.warnings.push_back(*no_search);
      break;
    }
    case VleRequest::Type::dew_T: r.points.push_back(s.dew_temperature(q.P, q.y)); break;
    case VleRequest::Type::dew_P: r.points.push_back(s.dew_pressure(q.T, q.y)); break;
    case VleRequest::Type::azeotrope: {
      Azeotropes a = at_temperature(q) ? s.azeotropes_at_temperature(q.T) : s.azeotropes_at_pressure(q.P);
      r.azeotropes = std::move(a.azeotropes);
      r.warnings = std::move(a.warnings);
      break;
    }
    case VleRequest::Type::flash:
      r.flash = s.flash(q.T, q.P, q.z);
      r.warnings = r.flash->warnings;
      break;
    default: break;
  }
  if (!r.points.empty() && !r.sweep()) r.warnings = r.points.front().warnings;
  return r;
}

namespace {

void print_vapour_pressures(std::ostream& out, const VleOutput& r) {
  const auto& names = r.input.system->components();
  out << "\nvapour pressures:\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    out << "  " << names[i] << ": " << r.input.system->vapour_pressure(i).describe() << '\n';
}

int name_width(const std::vector<std::string>& names) {
  std::size_t w = 9;
  for (const auto& n : names) w = std::max(w, n.size());
  return static_cast<int>(w);
}

void print_azeotrope_rows(std::ostream& out, const VleOutput& r) {
  const auto& names = r.input.system->components();
  const std::string pu = r.request.pressure_unit;
  out << std::left << std::setw(18) << "azeotrope" << std::right << std::setw(12) << "T (K)"
      << std::setw(16) << ("P (" + pu + ")");
  for (const auto& n : names) out << std::setw(std::max<int>(12, static_cast<int>(n.size()) + 3)) << ("x " + n);
  out << '\n';
  for (const Azeotrope& a : r.azeotropes) {
    out << std::left << std::setw(18) << kind_name(a.kind) << std::right << std::setw(12) << f(a.T, 4)
        << std::setw(16) << f(a.P / r.request.pressure_factor, 6);
    for (std::size_t i = 0; i < names.size(); ++i)
      out << std::setw(std::max<int>(12, static_cast<int>(names[i].size()) + 3)) << f(a.x[i], 6);
    out << '\n';
    // A heterogeneous azeotrope's x is its vapour's; the two liquids under it.
    for (std::size_t k = 0; k < a.liquids.size(); ++k) {
      out << std::left << std::setw(46) << ("  liquid " + std::to_string(k + 1) + " (fraction " + f(a.liquids[k].fraction, 4) + ")")
          << std::right;
      for (std::size_t i = 0; i < names.size(); ++i)
        out << std::setw(std::max<int>(12, static_cast<int>(names[i].size()) + 3)) << f(a.liquids[k].x[i], 6);
      out << '\n';
    }
  }
}

// The liquids of a split liquid: mole fractions, fraction and ln gamma, one row each.
void print_liquids(std::ostream& out, const std::vector<std::string>& names,
                   const std::vector<SplitLiquid>& liquids, const char* fraction_of) {
  if (liquids.empty()) return;
  const int iw = name_width(names);
  // A dew point's liquids are incipient: no fractions (NaN).
  const bool fractions = !std::isnan(liquids.front().fraction);
  if (fractions) out << "\ntwo liquids (fraction of the " << fraction_of << " in each):\n";
  else out << "\ntwo liquids:\n";
  out << std::left << std::setw(iw) << "component" << std::right;
  for (std::size_t k = 0; k < liquids.size(); ++k)
    out << std::setw(12) << ("x liquid " + std::to_string(k + 1)) << std::setw(14) << "ln gamma";
  out << '\n';
  for (std::size_t i = 0; i < names.size(); ++i) {
    out << std::left << std::setw(iw) << names[i] << std::right;
    for (const SplitLiquid& l : liquids) out << std::setw(12) << f(l.x[i], 6) << std::setw(14) << f(l.ln_gamma[i], 6);
    out << '\n';
  }
  if (!fractions) return;
  out << std::left << std::setw(iw) << "fraction" << std::right;
  for (std::size_t k = 0; k < liquids.size(); ++k)
    out << std::setw(12) << f(liquids[k].fraction, 6) << (k + 1 < liquids.size() ? std::string(14, ' ') : "");
  out << '\n';
}

void print_flash_table(std::ostream& out, const VleOutput& r) {
  const Flash& fl = *r.flash;
  const auto& names = r.input.system->components();
  const std::string pu = r.request.pressure_unit;
  const double pf = r.request.pressure_factor;
  out << '\n' << phase_name(fl.phase) << ": vapour fraction " << f(fl.vapour_fraction, 6) << '\n';
  out << "bubble pressure of the feed " << f(fl.p_bubble / pf, 6) << " " << pu;
  if (std::isfinite(fl.p_dew)) out << ", dew pressure " << f(fl.p_dew / pf, 6) << " " << pu;
  out << '\n';
  const int iw = name_width(names);
  out << '\n' << std::left << std::setw(iw) << "component" << std::right << std::setw(12) << "z"
      << std::setw(12) << "x" << std::setw(12) << "y" << std::setw(14) << "ln gamma" << std::setw(14)
      << "K" << std::setw(16) << ("Psat (" + pu + ")") << '\n';
  const bool two = fl.phase == Flash::Phase::two_phase;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string k = two && fl.x[i] > 0.0 ? f(fl.y[i] / fl.x[i], 6) : "-";
    out << std::left << std::setw(iw) << names[i] << std::right << std::setw(12) << f(fl.z[i], 6)
        << std::setw(12) << cell(fl.x, i, 6) << std::setw(12) << cell(fl.y, i, 6) << std::setw(14)
        << cell(fl.ln_gamma, i, 6) << std::setw(14) << k << std::setw(16) << f(fl.p_sat[i] / pf, 6)
        << '\n';
  }
  print_liquids(out, names, fl.liquids, "feed");
}

}  // namespace

void print_vle_table(std::ostream& out, const VleOutput& r) {
  if (r.request.liquid_liquid()) return print_lle_table(out, r);
  const VleRequest& q = r.request;
  const auto& names = r.input.model.components();
  const std::string pu = q.pressure_unit;
  const double pf = q.pressure_factor;
  const char* what = "";
  switch (q.type) {
    case VleRequest::Type::bubble_T: what = "bubble temperature"; break;
    case VleRequest::Type::bubble_P: what = "bubble pressure"; break;
    case VleRequest::Type::txy: what = "Txy"; break;
    case VleRequest::Type::pxy: what = "Pxy"; break;
    case VleRequest::Type::dew_T: what = "dew temperature"; break;
    case VleRequest::Type::dew_P: what = "dew pressure"; break;
    case VleRequest::Type::azeotrope: what = "azeotropes"; break;
    case VleRequest::Type::flash: what = "flash"; break;
    case VleRequest::Type::lle:
    case VleRequest::Type::binodal:
    case VleRequest::Type::tie_lines: break;  // printed above
  }
  out << what << " of " << system_name(r);
  const bool at_t = at_temperature(q);
  if (q.type == VleRequest::Type::flash)
    out << " at T = " << g(q.T) << " K, P = " << g(q.P / pf) << " " << pu;
  else if (at_t)
    out << " at T = " << g(q.T) << " K";
  else
    out << " at P = " << g(q.P / pf) << " " << pu;
  out << " (model " << r.model << ", " << r.routine << "; ideal-gas vapour)\n";
  if (q.type == VleRequest::Type::azeotrope) {
    out << '\n';
    if (r.azeotropes.empty()) out << "no azeotrope\n";
    else print_azeotrope_rows(out, r);
  } else if (q.type == VleRequest::Type::flash) {
    print_flash_table(out, r);
  } else if (!r.sweep()) {
    const BubblePoint& b = r.points.front();
    out << '\n';
    if (at_t)
      out << "P = " << f(b.P / pf, 6) << " " << pu << '\n';
    else
      out << "T = " << f(b.T, 6) << " K\n";
    std::size_t w = 9;
    for (const auto& n : names) w = std::max(w, n.size());
    const int iw = static_cast<int>(w);
    out << '\n' << std::left << std::setw(iw) << "component" << std::right << std::setw(12) << "x"
        << std::setw(12) << "y" << std::setw(14) << "ln gamma" << std::setw(14) << "gamma"
        << std::setw(16) << ("Psat (" + pu + ")") << '\n';
    for (std::size_t i = 0; i < names.size(); ++i)
      out << std::left << std::setw(iw) << names[i] << std::right << std::setw(12) << f(b.x[i], 6)
          << std::setw(12) << f(b.y[i], 6) << std::setw(14) << f(b.ln_gamma[i], 6) << std::setw(14)
          << f(std::exp(b.ln_gamma[i]), 6) << std::setw(16) << f(b.p_sat[i] / pf, 6) << '\n';
    const bool dew = q.type == VleRequest::Type::dew_T || q.type == VleRequest::Type::dew_P;
    if (b.split && dew)
      out << "\nthe vapour y condenses into two liquids at once (x and ln gamma above: liquid 1's)\n";
    else if (b.split)
      out << "\nthe liquid x splits: y is the vapour over its two liquids (ln gamma above: liquid 1's)\n";
    print_liquids(out, names, b.liquids, "liquid");
  } else {
    out << '\n'
        << std::setw(12) << ("x " + names[0]) << std::setw(12) << ("y " + names[0])
        << std::setw(14) << "T (K)" << std::setw(16) << ("P (" + pu + ")") << std::setw(14)
        << ("ln gamma " + std::to_string(1)) << std::setw(14) << ("ln gamma " + std::to_string(2))
        << '\n';
    for (const auto& b : r.points)
      out << std::setw(12) << f(b.x[0], 6) << std::setw(12) << f(b.y[0], 6) << std::setw(14)
          << f(b.T, 4) << std::setw(16) << f(b.P / pf, 6) << std::setw(14) << f(b.ln_gamma[0], 6)
          << std::setw(14) << f(b.ln_gamma[1], 6) << '\n';
    out << "\nln gamma 1: " << names[0] << ", ln gamma 2: " << names[1] << '\n';
    bool any_split = false;
    for (const auto& b : r.points) any_split = any_split || b.split;
    if (any_split) {
      out << "\npoints over two liquids (ln gamma above: liquid 1's):\n"
          << std::setw(12) << ("x " + names[0]) << std::setw(22) << ("liquid 1: x " + names[0])
          << std::setw(22) << ("liquid 2: x " + names[0]) << '\n';
      for (const auto& b : r.points)
        if (b.split)
          out << std::setw(12) << f(b.x[0], 6) << std::setw(22) << f(b.liquids[0].x[0], 6) << std::setw(22)
              << f(b.liquids[1].x[0], 6) << '\n';
    }
    out << '\n';
    if (r.azeotropes.empty()) out << "no azeotrope\n";
    else print_azeotrope_rows(out, r);
  }
  print_vapour_pressures(out, r);
}

namespace {

// The last columns of every VLE CSV row: the two liquids of a split point, azeotrope or
// flash (mole fractions and share of each), empty where there is one liquid or none.
void liquid_header(std::ostream& out, const std::vector<std::string>& names) {
  for (const char* l : {"liquid1_", "liquid2_"}) {
    for (const auto& n : names) out << ',' << l << "x_" << n;
    out << ',' << l << "fraction";
  }
}

void liquid_values(std::ostream& out, const std::vector<SplitLiquid>& liquids, std::size_t n) {
  for (std::size_t l = 0; l < 2; ++l) {
    const bool have = liquids.size() == 2;
    for (std::size_t i = 0; i < n; ++i) out << ',' << (have ? g(liquids[l].x[i], 12) : "");
    // A dew point's incipient liquids have no amounts (NaN): empty.
    out << ',' << (have && std::isfinite(liquids[l].fraction) ? g(liquids[l].fraction, 12) : "");
  }
}

}  // namespace

void print_vle_csv(std::ostream& out, const VleOutput& r) {
  if (r.request.liquid_liquid()) return print_lle_csv(out, r);
  const auto& names = r.input.model.components();
  const std::string pu = r.request.pressure_unit;
  const double pf = r.request.pressure_factor;
  if (r.request.type == VleRequest::Type::azeotrope) {
    out << "kind,T_K,P_" << pu;
    for (const auto& n : names) out << ",x_" << n;
    for (const auto& n : names) out << ",ln_gamma_" << n;
    liquid_header(out, names);
    out << '\n';
    for (const Azeotrope& a : r.azeotropes) {
      out << kind_name(a.kind) << ',' << g(a.T, 12) << ',' << g(a.P / pf, 12);
      for (const double v : a.x) out << ',' << g(v, 12);
      for (const double v : a.ln_gamma) out << ',' << g(v, 12);
      liquid_values(out, a.liquids, names.size());
      out << '\n';
    }
    return;
  }
  if (r.flash) {
    const Flash& fl = *r.flash;
    // One row; the values of a phase that is not present are empty.
    auto values = [&](const std::vector<double>& v) {
      for (std::size_t i = 0; i < names.size(); ++i) out << ',' << (i < v.size() ? g(v[i], 12) : "");
    };
    out << "phase,vapour_fraction,T_K,P_" << pu;
    for (const char* what : {"z_", "x_", "y_", "ln_gamma_"})
      for (const auto& n : names) out << ',' << what << n;
    out << ",p_bubble_" << pu << ",p_dew_" << pu;
    liquid_header(out, names);
    out << '\n';
    out << phase_name(fl.phase) << ',' << g(fl.vapour_fraction, 12) << ',' << g(fl.T, 12) << ','
        << g(fl.P / pf, 12);
    values(fl.z);
    values(fl.x);
    values(fl.y);
    values(fl.ln_gamma);
    out << ',' << g(fl.p_bubble / pf, 12) << ',' << (std::isfinite(fl.p_dew) ? g(fl.p_dew / pf, 12) : "");
    liquid_values(out, fl.liquids, names.size());
    out << '\n';
    return;
  }
  for (const auto& n : names) out << "x_" << n << ',';
  for (const auto& n : names) out << "y_" << n << ',';
  out << "T_K,P_" << pu;
  for (const auto& n : names) out << ",ln_gamma_" << n;
  liquid_header(out, names);
  out << '\n';
  for (const auto& b : r.points) {
    for (const double v : b.x) out << g(v, 12) << ',';
    for (const double v : b.y) out << g(v, 12) << ',';
    out << g(b.T, 12) << ',' << g(b.P / r.request.pressure_factor, 12);
    for (const double v : b.ln_gamma) out << ',' << g(v, 12);
    liquid_values(out, b.liquids, names.size());
    out << '\n';
  }
}

namespace {

nlohmann::json liquids_json(const std::vector<SplitLiquid>& liquids) {
  nlohmann::json out = nlohmann::json::array();
  for (const SplitLiquid& l : liquids) out.push_back({{"x", l.x}, {"fraction", l.fraction}, {"ln_gamma", l.ln_gamma}});
  return out;
}

}  // namespace

nlohmann::json vle_json(const VleOutput& r) {
  if (r.request.liquid_liquid()) return lle_json(r);
  nlohmann::json j;
  j["type"] = type_name(r.request.type);
  j["model"] = r.model;
  j["routine"] = r.routine;
  j["components"] = r.input.model.components();
  j["P_unit"] = r.request.pressure_unit;
  const double pf = r.request.pressure_factor;
  if (r.request.T > 0.0) j["T"] = r.request.T;
  if (r.request.P > 0.0) j["P"] = r.request.P / pf;
  auto pressures = [&](const std::vector<double>& v) {
    std::vector<double> out;
    for (const double p : v) out.push_back(p / pf);
    return out;
  };
  auto or_null = [](const std::vector<double>& v) { return v.empty() ? nlohmann::json(nullptr) : nlohmann::json(v); };
  if (r.request.type == VleRequest::Type::flash) {
    const Flash& fl = *r.flash;
    j["phase"] = phase_name(fl.phase);
    j["vapour_fraction"] = fl.vapour_fraction;
    j["z"] = fl.z;
    j["x"] = or_null(fl.x);
    j["y"] = or_null(fl.y);
    j["ln_gamma"] = or_null(fl.ln_gamma);
    j["liquids"] = liquids_json(fl.liquids);
    j["p_sat"] = pressures(fl.p_sat);
    j["p_bubble"] = fl.p_bubble / pf;
    j["p_dew"] = std::isfinite(fl.p_dew) ? nlohmann::json(fl.p_dew / pf) : nlohmann::json(nullptr);
    j["evaluations"] = fl.evaluations;
    j["warnings"] = r.warnings;
    return j;
  }
  if (r.request.type == VleRequest::Type::azeotrope || r.sweep()) {
    j["azeotropes"] = nlohmann::json::array();
    for (const Azeotrope& a : r.azeotropes)
      j["azeotropes"].push_back({{"kind", kind_name(a.kind)}, {"T", a.T}, {"P", a.P / pf}, {"x", a.x},
                                 {"y", a.y}, {"ln_gamma", a.ln_gamma}, {"p_sat", pressures(a.p_sat)},
                                 {"liquids", liquids_json(a.liquids)}});
    if (!r.sweep()) {
      j["warnings"] = r.warnings;
      return j;
    }
  }
  j["points"] = nlohmann::json::array();
  for (const auto& b : r.points) {
    nlohmann::json p;
    p["T"] = b.T;
    p["P"] = b.P / r.request.pressure_factor;
    p["x"] = b.x;
    p["y"] = b.y;
    p["ln_gamma"] = b.ln_gamma;
    p["split"] = b.split;
    p["liquids"] = liquids_json(b.liquids);
    std::vector<double> ps;
    for (const double v : b.p_sat) ps.push_back(v / r.request.pressure_factor);
    p["p_sat"] = ps;
    j["points"].push_back(p);
  }
  j["warnings"] = r.warnings;
  return j;
}

int plot_sweep(const VleOutput& r, const std::string& file, const char* argv0, std::string& why) {
  return plot_with_python(argv0, "plot", vle_json(r).dump(), file, why);
}

}  // namespace corvane::cli
