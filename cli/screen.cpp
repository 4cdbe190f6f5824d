#include "screen.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::cli {
namespace {

std::string g10(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// The cells of one row, as JSON values (strings, numbers, null for a value that is not finite).
nlohmann::json row_cells(const ScreenTable& t, std::size_t row) {
  const auto num = [](double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(); };
  nlohmann::json cells = nlohmann::json::array();
  const std::size_t status_at = t.columns.size() - 1;
  for (std::size_t j = 0; j < t.columns.size(); ++j) {
    if (t.is_text(j))
      cells.push_back(t.text(row, j));
    else if (j == status_at)
      cells.push_back(t.status[row]);
    else if (j < t.input().lists().size() + 1 + (t.input().ln_gamma() ? t.input().lists().size() : 0))
      cells.push_back(t.value(row, j));  // T and the mole fractions as given
    else
      cells.push_back(num(t.value(row, j)));
  }
  return cells;
}

std::string csv_cell(const nlohmann::json& v) {
  if (v.is_null()) return "nan";
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string q = "\"";
    for (const char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
  }
  if (v.is_number_float()) {  // the shortest text that reads back as the same double
    char b[32];
    const auto res = std::to_chars(b, b + sizeof b, v.get<double>());
    return std::string(b, res.ptr);
  }
  return v.dump();
}

}  // namespace

void print_screen_csv(std::ostream& out, const ScreenTable& r) {
  for (std::size_t i = 0; i < r.columns.size(); ++i) out << (i ? "," : "") << r.columns[i];
  out << '\n';
  for (std::size_t row = 0; row < r.count; ++row) {
    const nlohmann::json cells = row_cells(r, row);
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csv_cell(cells[i]);
    out << '\n';
  }
}

void print_screen_table(std::ostream& out, const ScreenTable& r) {
  const ScreenCase& c = r.input();
  std::vector<std::size_t> w(r.columns.size());
  std::vector<std::vector<std::string>> text;
  // T and the mole fractions as given; the values in scientific notation.
  const std::size_t names = c.lists().size();
  const std::size_t plain = names + 1 + (c.ln_gamma() ? c.lists().size() : 0);
  for (std::size_t row = 0; row < r.count; ++row) {
    const nlohmann::json cells = row_cells(r, row);
    std::vector<std::string> line;
    for (const auto& v : cells) {
      std::ostringstream o;
      if (line.size() >= names && line.size() < plain)
        o << g10(v.get<double>());
      else if (v.is_null())
        o << "nan";
      else if (v.is_string())
        o << v.get<std::string>();
      else if (v.is_number_integer())
        o << v.get<int64_t>();
      else
        o << std::scientific << std::setprecision(8) << v.get<double>() + 0.0;
      line.push_back(o.str());
    }
    text.push_back(std::move(line));
  }
  for (std::size_t i = 0; i < w.size(); ++i) {
    w[i] = r.columns[i].size();
    for (const auto& line : text) w[i] = std::max(w[i], line[i].size());
  }
  out << "screen of " << c.model_name() << ": " << c.systems().size()
      << " systems x " << c.temperatures().size() << " T"
      << (c.ln_gamma() ? " x " + std::to_string(c.compositions().size()) + " x" : std::string())
      << " = " << c.rows() << " rows (" << (c.ln_gamma() ? "ln gamma" : "ln gamma at infinite dilution")
      << ")\n\n";
  const auto print = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out << (i ? "  " : "");
      if (i < names)
        out << std::left << std::setw(static_cast<int>(w[i])) << cells[i] << std::right;
      else
        out << std::setw(static_cast<int>(w[i])) << cells[i];
    }
    out << '\n';
  };
  print(r.columns);
  for (const auto& line : text) print(line);
}

nlohmann::json screen_json(const ScreenTable& r) {
  const ScreenCase& c = r.input();
  nlohmann::json j;
  j["model"] = c.model_name();
  j["compute"] = c.ln_gamma() ? "ln_gamma" : "infinite_dilution";
  j["columns"] = r.columns;
  j["rows"] = nlohmann::json::array();
  for (std::size_t row = 0; row < r.count; ++row) j["rows"].push_back(row_cells(r, row));
  j["problems"] = r.problems();
  return j;
}

}  // namespace corvane::cli
