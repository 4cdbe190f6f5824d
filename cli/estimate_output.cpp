#include "estimate_output.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

namespace corvane::cli {
namespace {

using model::EstimateCase;

std::string non_finite(double v) { return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"); }

// A table cell of the given width: fixed with the given decimals, in scientific notation
// from 1e6 on in magnitude (so that a huge ln gamma(inf) keeps its column), nan, inf or -inf
// when not finite.
std::string cell(double v, int width, int decimals) {
  std::ostringstream o;
  o << std::setw(width);
  if (!std::isfinite(v)) {
    o << non_finite(v);
  } else if (std::abs(v) >= 1e6) {
    o << std::scientific << std::setprecision(decimals) << v;
  } else {
    o << std::fixed << std::setprecision(decimals) << v;
  }
  return o.str();
}

nlohmann::json parameter_json(double v) {
  return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json({{"non_finite", non_finite(v)}});
}

}  // namespace

void print_estimate(std::ostream& out, const EstimateOutput& r) {
  const EstimateCase& c = r.input;
  for (const auto& line : r.trace) out << line << '\n';
  out << "model " << c.model << " (" << r.routine << "), component 1 " << c.components[0]
      << ", component 2 " << c.components[1] << '\n';
  if (c.model == "nrtl") out << "nonrandomness factor used: " << r.alpha_used << '\n';
  if (c.model == "uniquac") {
    out << "r = " << c.r[0] << ", " << c.r[1] << "; q = " << c.q[0] << ", " << c.q[1] << '\n';
    if (r.ierr != 0) out << "IERR = " << r.ierr << ": r or q unusable, no parameters\n";
  }
  out << '\n'
      << std::setw(10) << "T1 / K" << std::setw(10) << "T2 / K" << std::setw(14)
      << "ln g1(inf)" << std::setw(14) << "ln g2(inf)" << std::setw(16) << "B12 / K"
      << std::setw(16) << "B21 / K" << '\n';
  for (std::size_t p = 0; p < c.data.size(); ++p) {
    const auto& d = c.data[p];
    out << cell(d.t1, 10, 2) << cell(d.t2, 10, 2) << cell(d.l1, 14, 6) << cell(d.l2, 14, 6)
        << cell(r.b[p][0], 16, 4) << cell(r.b[p][1], 16, 4) << '\n';
  }
  const char* form = c.model == "nrtl"      ? "tau12 = B12/T, tau21 = B21/T"
                     : c.model == "wilson" ? "Lambda12 = exp(B12/T), Lambda21 = exp(B21/T)"
                                           : "tau12 = exp(B12/T), tau21 = exp(B21/T)";
  out << "\n(" << form << "; results are clamped to -30000..30000 K)\n";
}

nlohmann::json estimate_json(const EstimateOutput& r) {
  const EstimateCase& c = r.input;
  nlohmann::json j;
  j["model"] = c.model;
  j["routine"] = r.routine;
  j["components"] = c.components;
  if (c.model == "nrtl") j["alpha_used"] = r.alpha_used;
  if (c.model == "uniquac") j["ierr"] = r.ierr;
  j["points"] = nlohmann::json::array();
  for (std::size_t p = 0; p < c.data.size(); ++p) {
    const auto& d = c.data[p];
    j["points"].push_back({{"T", {d.t1, d.t2}},
                           {"ln_gamma_inf", {d.l1, d.l2}},
                           {"B12", parameter_json(r.b[p][0])},
                           {"B21", parameter_json(r.b[p][1])}});
  }
  j["trace"] = r.trace;
  return j;
}

}  // namespace corvane::cli
