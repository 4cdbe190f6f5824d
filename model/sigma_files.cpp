// Sigma-profile files: the text form (key-value header, rows of sigma and p(sigma)) and the
// form with a JSON header (one profile or three), checked against the 51-point grid of the
// COSMO-SAC models, and their use from a case.
#include "sigma_files.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "corvane/model.hpp"
#include "registry.hpp"

namespace corvane::model {
namespace {

constexpr int kHalf = 25;             // grid points k = -25..25, sigma = k/1000 e/A^2
constexpr double kAreaTolerance = 2e-3;  // relative: printed profiles round each value

std::string shown(double v) {
  std::ostringstream o;
  o.precision(6);
  o << v;
  return o.str();
}

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return s;
}

// A whole field as a finite or infinite double (locale-independent), or nothing.
std::optional<double> to_number(std::string_view field) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (ec != std::errc() || end != field.data() + field.size() || field.empty()) return std::nullopt;
  return v;
}

// The leading number of a header value ("70.2 A^3" -> 70.2).
std::optional<double> leading_number(const std::string& value) {
  const auto end = value.find_first_of(" \t");
  return to_number(std::string_view(value).substr(0, end));
}

std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  for (const char ch : line) {
    if (ch == '\t' || ch == ' ' || ch == ',' || ch == ';' || ch == '\r') {
      if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// A header key without its unit ("Volume [A^3]" -> "volume").
std::string key_of(std::string key) {
  std::string out;
  int depth = 0;
  for (const char ch : key) {
    if (ch == '[' || ch == '(') ++depth;
    else if (ch == ']' || ch == ')') depth = std::max(0, depth - 1);
    else if (depth == 0) out += ch;
  }
  out = lower(trim(out));
  std::string squeezed;
  for (const char ch : out)
    if (!(ch == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += ch == '_' ? ' ' : ch;
  return squeezed;
}

enum class Key { none, volume, area, name };

Key which(const std::string& raw) {
  const std::string k = key_of(raw);
  if (k == "volume" || k == "v" || k == "cavity volume" || k == "vcosmo" || k == "cosmo volume")
    return Key::volume;
  if (k == "area" || k == "a" || k == "surface area" || k == "cavity area" || k == "acosmo" ||
      k == "cosmo area")
    return Key::area;
  if (k == "name" || k == "molecule" || k == "component") return Key::name;
  return Key::none;
}

struct Header {
  std::optional<double> volume, area;
  std::size_t volume_line = 0, area_line = 0;
  std::string name;
};

[[noreturn]] void refuse(const std::string& origin, std::size_t line, const std::string& what) {
  throw CaseError(origin + ":" + std::to_string(line) + ": " + what, "sigma_profile");
}

double header_number(const std::string& origin, std::size_t line, const std::string& key,
                     const std::optional<double>& v) {
  if (!v || !std::isfinite(*v) || *v <= 0.0)
    refuse(origin, line, "the " + key + " must be a positive number");
  return *v;
}

// The text after '#' (and after "meta:" when it follows).
std::string after_hash(const std::string& line) {
  std::string s = trim(std::string_view(line).substr(1));
  if (lower(s.substr(0, 5)) == "meta:") s = trim(std::string_view(s).substr(5));
  return s;
}

void json_header(const std::string& origin, const std::vector<std::string>& lines,
                 std::size_t first, std::size_t end, Header& h) {
  // The object may span several '#' lines, and remarks may follow it: it ends at the first
  // line that completes it.
  std::string text;
  nlohmann::json j;
  for (std::size_t i = first; i < end; ++i) {
    text += after_hash(lines[i]) + "\n";
    try {
      j = parse_json_text(text);
      break;
    } catch (const CaseError& e) {
      if (i + 1 == end) refuse(origin, first + 1, std::string("the JSON header: ") + e.what());
    }
  }
  if (!j.is_object()) refuse(origin, first + 1, "the JSON header must be an object");
  for (const auto& [key, value] : j.items()) {
    const Key k = which(key);
    if (k == Key::name && value.is_string()) h.name = value.get<std::string>();
    if (k != Key::volume && k != Key::area) continue;
    const std::optional<double> v =
        value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
    const double checked = header_number(origin, first + 1, "\"" + key + "\"", v);
    (k == Key::volume ? h.volume : h.area) = checked;
    (k == Key::volume ? h.volume_line : h.area_line) = first + 1;
  }
}

void text_header_line(const std::string& origin, const std::string& raw, std::size_t line,
                      Header& h) {
  std::string s = trim(raw);
  if (!s.empty() && s.front() == '#') s = trim(std::string_view(s).substr(1));
  // "key: value", "key = value", "key<TAB>value", or else "key value" (the last word).
  auto sep = s.find_first_of(":=\t");
  if (sep == std::string::npos) sep = s.find_last_of(' ');
  if (sep == std::string::npos) return;  // a single word: a remark
  const std::string key = s.substr(0, sep), value = trim(std::string_view(s).substr(sep + 1));
  const Key k = which(key);
  if (k == Key::name) h.name = value;
  if (k != Key::volume && k != Key::area) return;
  const double v = header_number(origin, line, "'" + trim(key) + "'", leading_number(value));
  (k == Key::volume ? h.volume : h.area) = v;
  (k == Key::volume ? h.volume_line : h.area_line) = line;
}

}  // namespace

SigmaProfile parse_profile_text(std::string_view text, const std::string& origin) {
  // A byte-order mark that some editors write before the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  {
    std::string cur;
    for (const char ch : text) {
      if (ch == '\n') lines.push_back(std::move(cur)), cur.clear();
      else cur += ch;
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
  }
  auto numeric_row = [&](std::size_t i) {
    const std::string t = trim(lines[i]);
    if (t.empty() || t.front() == '#') return false;
    const auto f = fields_of(t);
    return !f.empty() && to_number(f.front()).has_value();
  };
  std::size_t data = 0;
  while (data < lines.size() && !numeric_row(data)) ++data;

  Header h;
  std::size_t first = 0;
  while (first < data && trim(lines[first]).empty()) ++first;
  const bool json = first < data && trim(lines[first]).front() == '#' &&
                    !after_hash(trim(lines[first])).empty() &&
                    after_hash(trim(lines[first])).front() == '{';
  if (json) {
    std::size_t end = first;
    while (end < data && !trim(lines[end]).empty() && trim(lines[end]).front() == '#') ++end;
    std::vector<std::string> trimmed(lines.begin(), lines.end());
    for (auto& l : trimmed) l = trim(l);
    json_header(origin, trimmed, first, end, h);
  } else {
    for (std::size_t i = 0; i < data; ++i) text_header_line(origin, lines[i], i + 1, h);
  }
  if (data == lines.size()) refuse(origin, lines.size(), "no rows of sigma and p(sigma)");

  SigmaProfile p;
  p.file = origin;
  p.name = h.name;
  p.volume = h.volume;
  std::size_t columns = 0;
  int k_prev = 0, k_first = 0;
  std::size_t first_line = 0, last_line = 0;
  std::vector<SigmaValues> sets;
  for (std::size_t i = data; i < lines.size(); ++i) {
    const std::string t = trim(lines[i]);
    if (t.empty() || t.front() == '#') continue;
    const std::size_t line = i + 1;
    const auto f = fields_of(t);
    if (columns == 0) {
      columns = f.size();
      if (columns != 2 && columns != 4)
        refuse(origin, line, "a row holds " + std::to_string(columns) +
                                 " values; rows are sigma and p(sigma), or sigma and the three "
                                 "profiles (non-hydrogen-bonding, OH, other hydrogen-bonding)");
      sets.assign(columns - 1, SigmaValues{});
    } else if (f.size() != columns) {
      refuse(origin, line, "a row holds " + std::to_string(f.size()) + " values, the first row " +
                               std::to_string(columns));
    }
    std::vector<double> v;
    for (const auto& field : f) {
      const auto n = to_number(field);
      if (!n) refuse(origin, line, "'" + excerpt_text(field) + "' is not a number");
      if (!std::isfinite(*n)) refuse(origin, line, "'" + excerpt_text(field) + "' is not finite");
      v.push_back(*n);
    }
    const double scaled = v[0] * 1000.0;
    const double k_real = std::round(scaled);
    if (std::abs(scaled - k_real) > 1e-3 || std::abs(k_real) > 1e6)
      refuse(origin, line, "sigma = " + excerpt_text(f[0]) +
                               " is not on the grid of the model: sigma_k = (k - 26)/1000 e/A^2");
    const int k = static_cast<int>(k_real);
    if (first_line == 0) {
      k_first = k;
      first_line = line;
    } else if (k != k_prev + 1) {
      refuse(origin, line, "sigma steps from " + shown(k_prev / 1000.0) + " to " + shown(k / 1000.0) +
                               "; the rows must rise by 0.001 e/A^2");
    }
    k_prev = k;
    last_line = line;
    for (std::size_t s = 1; s < v.size(); ++s) {
      if (v[s] < 0.0) refuse(origin, line, "p(sigma) = " + f[s] + " is negative");
      if (k < -kHalf || k > kHalf) {
        if (v[s] != 0.0)
          refuse(origin, line, "p(sigma) = " + f[s] + " at sigma = " + shown(k / 1000.0) +
                                   ", beyond the model's grid -0.025..0.025 e/A^2");
        continue;
      }
      sets[s - 1][static_cast<std::size_t>(k + kHalf)] = v[s];
    }
  }
  if (k_first > -kHalf || k_prev < kHalf)
    refuse(origin, k_first > -kHalf ? first_line : last_line,
           "the rows cover sigma = " + shown(k_first / 1000.0) + " to " + shown(k_prev / 1000.0) +
               "; the model's grid is -0.025 to 0.025 e/A^2 (51 points)");

  double sum = 0.0;
  for (const auto& s : sets)
    for (const double v : s) sum += v;
  if (sum <= 0.0) refuse(origin, first_line, "p(sigma) is zero everywhere: a molecule has a surface");
  const bool normalised = std::abs(sum - 1.0) <= kAreaTolerance;
  if (h.area) {
    const bool areas = std::abs(sum - *h.area) <= kAreaTolerance * *h.area;
    if (!areas && !normalised)
      refuse(origin, h.area_line,
             "the area " + shown(*h.area) + " A^2 does not fit the profile: its segment areas sum to " +
                 shown(sum) + " A^2 (and p(sigma) does not sum to 1)");
    if (!areas)
      for (auto& s : sets)
        for (double& v : s) v *= *h.area;
  } else if (normalised) {
    refuse(origin, first_line,
           "p(sigma) sums to 1 (probabilities), and the header gives no area to scale it by");
  }
  for (const auto& s : sets)
    for (std::size_t k = 0; k < sigma_points; ++k) p.total[k] += s[k];
  for (const double v : p.total) p.area += v;
  if (sets.size() == 3) p.parts = sets;
  return p;
}

SigmaProfile read_profile_file(const std::string& path) {
  std::string text;
  try {
    text = read_file_text(path);
  } catch (const CaseError& e) {
    throw CaseError(path + ": " + e.what(), "sigma_profile");
  }
  return parse_profile_text(text, path);
}

std::string find_profile_file(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec)
    throw CaseError("cannot read the folder " + folder + ": " + ec.message(), "sigma_profiles");
  std::vector<std::string> exact, folded;
  const std::string wanted = lower(name);
  for (const auto& entry : it) {
    std::error_code e2;
    if (!entry.is_regular_file(e2)) continue;
    const std::string stem = entry.path().stem().string();
    if (stem == name) exact.push_back(entry.path().string());
    else if (lower(stem) == wanted) folded.push_back(entry.path().string());
  }
  const auto& found = exact.empty() ? folded : exact;
  if (found.size() == 1) return found.front();
  if (found.empty())
    throw CaseError("no sigma profile for '" + name + "' in the folder " + folder +
                        " (no file named " + name + ".*)",
                    "sigma_profiles");
  std::vector<std::string> sorted = found;
  std::sort(sorted.begin(), sorted.end());
  std::string list;
  for (const auto& f : sorted) list += (list.empty() ? "" : ", ") + f;
  throw CaseError("more than one sigma profile for '" + name + "' in the folder " + folder + ": " +
                      list,
                  "sigma_profiles");
}

void apply_sigma_profiles(Case& c, const nlohmann::json& spec) {
  namespace fs = std::filesystem;
  const ModelAdapter* adapter = find_model(c.model);
  if (adapter == nullptr) return;  // the unknown model is refused where models are bound
  std::string param;
  if (adapter->name == "cosmosac") param = "SGPRF";
  else if (adapter->name == "cosmosac-electrolyte") param = "SGA";
  else
    throw CaseError("'sigma_profiles' is read by the COSMO-SAC models (cosmosac, "
                    "cosmosac-electrolyte); model " + c.model + " takes no sigma profiles",
                    "sigma_profiles");

  std::string folder;
  nlohmann::json files = nlohmann::json::object();
  if (spec.is_string()) {
    folder = spec.get<std::string>();
  } else if (spec.is_object()) {
    for (const auto& [key, value] : spec.items()) {
      if (key == "folder" && value.is_string()) folder = value.get<std::string>();
      else if (key == "files" && value.is_object()) files = value;
      else if (key == "folder" || key == "files")
        throw CaseError(std::string("'sigma_profiles.") + key + "' must be " +
                            (key == "folder" ? "the name of a folder" : "an object mapping component names to files"),
                        "sigma_profiles");
      else
        throw CaseError("unknown key 'sigma_profiles." + excerpt_text(key) + "' (known: folder, files)",
                        "sigma_profiles");
    }
  } else {
    throw CaseError("'sigma_profiles' must be a folder or {\"folder\": ..., \"files\": {...}}",
                    "sigma_profiles");
  }
  for (const auto& [comp, value] : files.items()) {
    if (std::find(c.components.begin(), c.components.end(), comp) == c.components.end())
      throw CaseError("sigma_profiles.files names unknown component '" + excerpt_text(comp) + "'",
                      "sigma_profiles");
    if (!value.is_string() || value.get<std::string>().empty())
      throw CaseError("sigma_profiles.files." + comp + " must be the name of a file", "sigma_profiles");
  }

  const fs::path base = fs::path(c.file).parent_path();
  auto resolve = [&](const std::string& p) {
    const fs::path path(p);
    return (path.is_absolute() || base.empty() ? path : base / path).string();
  };
  for (const char* name : {param.c_str(), "CSACVL"}) {
    if (!c.parameters.contains(name)) c.parameters[name] = nlohmann::json::object();
    if (!c.parameters.at(name).is_object())
      throw CaseError(std::string("parameter ") + name + " must map component names to values", name);
  }
  auto& profiles = c.parameters.at(param);
  auto& volumes = c.parameters.at("CSACVL");
  const nlohmann::json* charge = c.parameters.contains("CHARGE") && c.parameters.at("CHARGE").is_object()
                                     ? &c.parameters.at("CHARGE") : nullptr;
  for (const auto& comp : c.components) {
    const bool has_profile = profiles.contains(comp), has_volume = volumes.contains(comp);
    if (has_profile && has_volume) continue;  // the case's own values win
    std::string path;
    if (files.contains(comp)) {
      path = resolve(files.at(comp).get<std::string>());
    } else if (!folder.empty()) {
      // Ions of the electrolyte form have pair sets instead of a profile of their own.
      if (charge != nullptr && charge->contains(comp) && charge->at(comp).is_number() &&
          charge->at(comp).get<double>() != 0.0)
        continue;
      if (has_profile) continue;
      path = find_profile_file(resolve(folder), comp);
    } else {
      continue;
    }
    SigmaProfile p;
    try {
      p = read_profile_file(path);
    } catch (const CaseError& e) {
      throw CaseError("sigma profile of '" + comp + "': " + e.what(), "sigma_profiles");
    }
    if (!has_profile) {
      profiles[comp] = std::vector<double>(p.total.begin(), p.total.end());
      if (!p.parts.empty())
        c.warnings.push_back("the sigma profile of '" + comp + "' (" + path +
                             ") holds three profiles (non-hydrogen-bonding, OH, other "
                             "hydrogen-bonding); " + c.model + " takes one, their sum");
    }
    if (!has_volume) {
      if (!p.volume)
        throw CaseError("sigma profile of '" + comp + "': " + path +
                            " gives no cavity volume, and the case no CSACVL for it",
                        "CSACVL");
      volumes[comp] = *p.volume;
    }
  }
}

}  // namespace corvane::model

namespace corvane {

namespace {
template <class F>
auto as_model_error(F&& f) {
  try {
    return f();
  } catch (const model::CaseError& e) {
    throw ModelError(e.what(), e.key().empty() ? "sigma_profile" : e.key());
  }
}
}  // namespace

SigmaProfile read_sigma_profile(const std::string& path) {
  return as_model_error([&] { return model::read_profile_file(path); });
}

SigmaProfile parse_sigma_profile(std::string_view text, const std::string& origin) {
  return as_model_error([&] { return model::parse_profile_text(text, origin); });
}

std::string find_sigma_profile(const std::string& folder, const std::string& name) {
  return as_model_error([&] { return model::find_profile_file(folder, name); });
}

}  // namespace corvane
