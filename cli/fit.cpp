#include "fit.hpp"

#include "python_child.hpp"


#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <sstream>
#include <vector>


namespace corvane::cli {
namespace {

std::string cell(const nlohmann::json& v, int precision = 6) {
  if (!v.is_number()) return "-";
  std::ostringstream o;
  o << std::setprecision(precision) << v.get<double>();
  return o.str();
}

}  // namespace

void print_fit_table(std::ostream& out, const nlohmann::json& r) {
  const auto& comps = r.at("components");
  out << "fit of " << r.at("model").get<std::string>() << " to " << comps[0].get<std::string>() << " (1) + "
      << comps[1].get<std::string>() << " (2): " << r.at("parameters").size() << " parameters, "
      << r.at("residuals").get<long>() << " measured values, " << r.at("starts").size() << " starts, "
      << r.at("evaluations").get<long>() << " model evaluations\n\n";
  out << std::left << std::setw(34) << "parameter" << std::right << std::setw(15) << "value" << std::setw(15)
      << "std. error" << std::setw(15) << "start" << '\n';
  for (const auto& p : r.at("parameters"))
    out << std::left << std::setw(34) << p.at("label").get<std::string>() << std::right << std::setw(15)
        << cell(p.at("value"), 8) << std::setw(15) << cell(p.at("standard_error"), 4) << std::setw(15)
        << cell(p.at("start")) << (p.at("at_bound").get<bool>() ? "  at a bound" : "") << '\n';
  out << "\ncorrelation\n";
  for (const auto& row : r.at("correlation")) {
    for (const auto& c : row) out << std::setw(10) << (c.is_number() ? cell(c, 4) : "-");
    out << '\n';
  }
  out << "\nobjective " << cell(r.at("objective")) << ", reduced chi-square " << cell(r.at("reduced_chi2"))
      << "\nmean absolute deviations:";
  const std::map<std::string, std::string> units = {{"T", " K"}, {"P", " Pa"}, {"P%", " %"}, {"HE", " J/mol"}};
  for (const auto& [k, v] : r.at("mad").items())
    out << ' ' << k << ' ' << cell(v, 4) << (units.count(k) ? units.at(k) : "") << ';';
  out << '\n';
  for (const auto& s : r.at("sets")) {
    out << '\n' << s.at("name").get<std::string>() << " (" << s.at("type").get<std::string>();
    if (s.contains("P")) out << " at P = " << cell(s.at("P")) << ' ' << s.at("P_unit").get<std::string>();
    if (s.contains("T")) out << " at T = " << cell(s.at("T")) << " K";
    out << "): " << s.at("source").get<std::string>() << '\n';
    // Columns: the quantities measured at any point, in the order they are named.
    std::vector<std::string> qs;
    for (const char* q : {"T", "P", "y1", "ln_gamma1", "ln_gamma2", "HE", "x1_I", "x1_II"})
      for (const auto& p : s.at("points"))
        if (p.contains(q) && p.at(q).is_object()) {
          qs.emplace_back(q);
          break;
        }
    out << std::setw(5) << "point" << std::setw(10) << "T/K" << std::setw(9) << "x1";
    for (const auto& q : qs) out << std::setw(13) << (q + " meas") << std::setw(13) << (q + " calc") << std::setw(11) << "dev";
    out << '\n';
    int n = 0;
    for (const auto& p : s.at("points")) {
      const nlohmann::json& t = p.at("T");
      out << std::setw(5) << ++n << std::setw(10) << cell(t.is_object() ? t.at("measured") : t, 6) << std::setw(9)
          << (p.contains("x1") ? cell(p.at("x1"), 4) : "-");
      for (const auto& q : qs) {
        if (!p.contains(q)) {
          out << std::setw(37) << "-";
          continue;
        }
        const auto& d = p.at(q);
        out << std::setw(13) << cell(d.at("measured"), 6) << std::setw(13) << cell(d.at("calculated"), 6)
            << std::setw(11) << cell(d.at("deviation"), 3);
      }
      if (p.contains("failed")) out << "  (failed)";
      out << '\n';
    }
    if (s.contains("consistency")) {
      const auto& c = s.at("consistency");
      out << "area test: " << c.at("area").at("verdict").get<std::string>() << '\n';
      out << "point-to-point test: " << c.at("point").at("verdict").get<std::string>() << '\n';
    }
  }
  if (r.at("minima").size() > 1) {
    out << "\nminima found\n";
    for (const auto& m : r.at("minima")) {
      out << "  objective " << std::setw(12) << cell(m.at("objective")) << " at";
      for (const auto& v : m.at("values")) out << ' ' << cell(v);
      out << '\n';
    }
  }
}

int plot_fit(const nlohmann::json& r, const std::string& file, const char* argv0, std::string& why) {
  return plot_with_python(argv0, "fit", r.dump(), file, why);
}

}  // namespace corvane::cli
