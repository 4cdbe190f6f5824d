// The bundled component data: parsed once from the embedded data/components table.
#include "corvane/components.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

namespace corvane::model {
extern const char* const kComponentsTsv;  // generated from data/components/vapour_pressure.tsv
}  // namespace corvane::model

namespace corvane {
namespace {

std::string folded(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t");
  std::string out = b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return out;
}

std::vector<std::string> split(std::string_view line, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto at = line.find(sep, start);
    out.emplace_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

double real(const std::string& field, std::size_t line) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (ec != std::errc() || end != field.data() + field.size())
    throw std::logic_error("bundled data/components/vapour_pressure.tsv line " +
                           std::to_string(line) + ": '" + field + "' is not a number");
  return v;
}

// The table is part of the build: a malformed row is a defect of the build, found by the
// tests on first use.
std::vector<BundledComponent> parse(const char* text) {
  std::vector<BundledComponent> out;
  const std::string_view all(text);
  std::size_t start = 0, line = 0;
  bool header = true;
  while (start < all.size()) {
    const auto end = all.find('\n', start);
    const std::string_view row = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? all.size() : end + 1;
    ++line;
    if (row.empty() || row.front() == '#') continue;
    if (header) {  // the column names
      header = false;
      continue;
    }
    const auto f = split(row, '\t');
    if (f.size() != 14)
      throw std::logic_error("bundled data/components/vapour_pressure.tsv line " +
                             std::to_string(line) + ": 14 columns expected");
    BundledComponent c;
    c.name = f[0];
    if (!f[1].empty())
      for (auto& a : split(f[1], ';')) c.aliases.push_back(a);
    c.cas = f[2];
    c.form = f[3];
    if (c.form != "dippr101" && c.form != "antoine")
      throw std::logic_error("bundled data/components/vapour_pressure.tsv line " +
                             std::to_string(line) + ": unknown form '" + c.form + "'");
    c.a = real(f[4], line), c.b = real(f[5], line), c.c = real(f[6], line);
    if (c.form == "dippr101") c.d = real(f[7], line), c.e = real(f[8], line);
    c.t_min = real(f[9], line), c.t_max = real(f[10], line);
    c.source = f[11];
    c.t_boil = real(f[12], line);
    c.t_boil_source = f[13];
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

VapourPressure BundledComponent::vapour_pressure() const {
  if (form == "antoine")
    return VapourPressure::antoine(a, b, c, "bar", /*celsius=*/true).valid_between(t_min, t_max);
  return VapourPressure::dippr101(a, b, c, d, e).valid_between(t_min, t_max);
}

const std::vector<BundledComponent>& bundled_components() {
  static const std::vector<BundledComponent> all = parse(model::kComponentsTsv);
  return all;
}

const BundledComponent* find_component(std::string_view name) {
  const std::string key = folded(name);
  if (key.empty()) return nullptr;
  for (const auto& c : bundled_components()) {
    if (folded(c.name) == key || folded(c.cas) == key) return &c;
    for (const auto& a : c.aliases)
      if (folded(a) == key) return &c;
  }
  return nullptr;
}


std::string BundledComponent::json() const {
  nlohmann::json j = {{"name", name}, {"aliases", aliases}, {"CAS", cas}, {"form", form}};
  j["A"] = a, j["B"] = b, j["C"] = c;
  if (form == "antoine") {
    // A "vapour_pressure" entry gives its range in its own temperature unit.
    j["P_unit"] = "bar", j["T_unit"] = "C";
    j["T_range"] = {t_min - 273.15, t_max - 273.15};
  } else {
    j["D"] = d, j["E"] = e;
    j["T_range"] = {t_min, t_max};
  }
  j["source"] = source, j["T_boil"] = t_boil, j["T_boil_source"] = t_boil_source;
  return j.dump();
}

}  // namespace corvane
