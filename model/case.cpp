#include "case.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "sigma_files.hpp"
#include "names.hpp"

namespace corvane::model {
namespace {

// Refuses a value nested deeper than kMaxDepth while the parser reads it, before anything
// recursive (printing, copying) can touch it.
nlohmann::json parse_limited(std::string_view text) {
  // The parser reports a container's start with the number of containers around it: 0 for
  // the outermost, which is level 1.
  const nlohmann::json::parser_callback_t depth_check =
      [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (depth >= kMaxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                   event == nlohmann::json::parse_event_t::array_start))
          throw CaseError("malformed JSON: values nested deeper than " +
                          std::to_string(kMaxDepth) + " levels");
        return true;
      };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), depth_check, true,
                                 /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    throw CaseError(std::string("malformed JSON: ") + e.what());
  } catch (const nlohmann::json::out_of_range& e) {
    // A number beyond the range of a double ("number overflow parsing '1e400'"): name it
    // and where it stands.
    const std::string what = e.what();
    const auto q1 = what.find('\'');
    const auto q2 = q1 == std::string::npos ? q1 : what.find('\'', q1 + 1);
    const std::string token =
        q2 == std::string::npos ? std::string() : what.substr(q1 + 1, q2 - q1 - 1);
    std::string where;
    const auto at = token.empty() ? std::string_view::npos : text.find(token);
    if (at != std::string_view::npos) {
      std::size_t line = 1, column = 1;
      for (std::size_t k = 0; k < at; ++k) {
        if (text[k] == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      where = " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    throw CaseError("malformed JSON: number " + excerpt_text(token) + where +
                    " is beyond the range of a double");
  } catch (const nlohmann::json::exception& e) {
    throw CaseError(std::string("malformed JSON: ") + e.what());
  }
}

bool flag(const nlohmann::json& obj, const char* key, bool fallback) {
  if (!obj.contains(key)) return fallback;
  if (!obj.at(key).is_boolean()) throw CaseError(std::string("compute.") + key + " must be true or false");
  return obj.at(key).get<bool>();
}

std::string shown_default(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

}  // namespace

std::string excerpt_text(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

std::string excerpt(const nlohmann::json& v) {
  // Containers are shown by their kind and size: printing one would walk all of it.
  if (v.is_array()) return v.empty() ? "[]" : "a list of " + std::to_string(v.size());
  if (v.is_object()) return v.empty() ? "{}" : "an object of " + std::to_string(v.size()) + " keys";
  return excerpt_text(v.dump());
}

double number(const nlohmann::json& v, const std::string& what) {
  if (!v.is_number()) throw CaseError(what + " must be a number, got " + excerpt(v), what);
  const double d = v.get<double>();
  if (!std::isfinite(d)) throw CaseError(what + " must be finite", what);
  return d;
}

int64_t integer(const nlohmann::json& v, const std::string& what) {
  // The parser keeps 2^63..2^64-1 as unsigned and integers of larger magnitude as floating
  // point; read as int64_t they would wrap, so a whole number beyond the range says so.
  bool beyond = v.is_number_unsigned() &&
                v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (v.is_number_float()) {
    const double d = v.get<double>();
    beyond = std::isfinite(d) && d == std::floor(d) && std::abs(d) >= 0x1p63;
  }
  if (beyond)
    throw CaseError(what + " must be an integer from -9223372036854775808 to " +
                        "9223372036854775807, got " + excerpt(v),
                    what);
  if (!v.is_number_integer()) throw CaseError(what + " must be an integer, got " + excerpt(v), what);
  return v.get<int64_t>();
}

namespace {

// An open descriptor, closed on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string system_error_text(int error) { return std::generic_category().message(error); }

// What a file that is not a regular one is, for messages.
std::string kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

[[noreturn]] void refuse_kind(mode_t mode) {
  if (S_ISDIR(mode)) throw CaseError("cannot read the file: it is a directory");
  throw CaseError("cannot read the file: it is " + kind_of(mode) + ", not a regular file");
}

[[noreturn]] void refuse_size(std::uintmax_t bytes, bool at_least) {
  throw CaseError("cannot read the file: it holds " + std::string(at_least ? "more than " : "") +
                  std::to_string(bytes) + " bytes; a case file may hold at most " +
                  std::to_string(kMaxFileBytes >> 20) + " MiB");
}

}  // namespace

std::string read_file_text(const std::string& path) {
  // Only a regular file is read: opening a FIFO blocks until a writer comes, and a device
  // such as /dev/zero never ends. stat() looks without opening; the descriptor is opened
  // non-blocking and checked again, in case the path was replaced in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw CaseError("cannot open the file: " + system_error_text(errno));
  if (!S_ISREG(st.st_mode)) refuse_kind(st.st_mode);
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes)
    refuse_size(static_cast<std::uintmax_t>(st.st_size), false);
  Descriptor in;
  in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in.fd < 0) throw CaseError("cannot open the file: " + system_error_text(errno));
  if (::fstat(in.fd, &st) != 0)
    throw CaseError("cannot read the file: " + system_error_text(errno));
  if (!S_ISREG(st.st_mode)) refuse_kind(st.st_mode);
  // The size stated may be stale (a growing file) or 0 (files of /proc): the limit holds
  // for what is read.
  std::string text;
  text.reserve(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), kMaxFileBytes));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CaseError("cannot read the file: " + system_error_text(errno));
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kMaxFileBytes) refuse_size(kMaxFileBytes, true);
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

nlohmann::json read_json_file(const std::string& path) {
  return parse_limited(read_file_text(path));
}

nlohmann::json parse_json_text(std::string_view text) { return parse_limited(text); }

Case parse_model(const nlohmann::json& j, const std::string& file) {
  Case c;
  c.file = file;
  if (!j.is_object()) throw CaseError("the case must be a JSON object");
  static const std::set<std::string> known = {"model", "T", "components", "x", "parameters",
                                              "options", "compute", "diagnostic_level",
                                              "iprint", "description", "source",
                                              "sigma_profiles"};
  for (const auto& [key, value] : j.items()) {
    if (!known.count(key))
      throw CaseError("unknown key '" + excerpt_text(key) + "'" +
                          names::hint(key, {known.begin(), known.end()}),
                      key);
  }
  if (!j.contains("model")) throw CaseError("missing 'model' (a string naming a model)", "model");
  if (!j.at("model").is_string())
    throw CaseError("'model' must be a string naming a model, got " + excerpt(j.at("model")),
                    "model");
  c.model = j.at("model").get<std::string>();
  if (!j.contains("components") || !j.at("components").is_array() || j.at("components").empty())
    throw CaseError("'components' must be a non-empty list of names", "components");
  if (j.at("components").size() > kMaxComponents)
    throw CaseError("'components' lists " + std::to_string(j.at("components").size()) +
                        " names; at most " + std::to_string(kMaxComponents) + " are supported",
                    "components");
  std::unordered_set<std::string> names;
  for (const auto& v : j.at("components")) {
    if (!v.is_string() || v.get<std::string>().empty())
      throw CaseError("component names must be non-empty strings, got " + excerpt(v),
                      "components");
    const auto name = v.get<std::string>();
    if (!names.insert(name).second)
      throw CaseError("component '" + excerpt_text(name) + "' listed twice", "components");
    c.components.push_back(name);
  }
  if (j.contains("parameters")) {
    if (!j.at("parameters").is_object()) throw CaseError("'parameters' must be an object", "parameters");
    c.parameters = j.at("parameters");
  }
  if (j.contains("options")) {
    if (!j.at("options").is_object()) throw CaseError("'options' must be an object", "options");
    c.options = j.at("options");
  }
  if (j.contains("diagnostic_level")) c.diagnostic_level = integer(j.at("diagnostic_level"), "diagnostic_level");
  if (j.contains("iprint")) c.iprint = integer(j.at("iprint"), "iprint");
  if (j.contains("sigma_profiles")) apply_sigma_profiles(c, j.at("sigma_profiles"));
  return c;
}

Case parse_case(const nlohmann::json& j, const std::string& file) {
  Case c = parse_model(j, file);
  if (!j.contains("T")) throw CaseError("missing 'T' (temperature in K)", "T");
  c.t = number(j.at("T"), "T");
  if (c.t <= 0.0) throw CaseError("T must be positive (K)", "T");
  if (!j.contains("x") || !j.at("x").is_array()) throw CaseError("missing 'x' (mole fractions)", "x");
  if (j.at("x").size() != c.components.size())
    throw CaseError("'x' has " + std::to_string(j.at("x").size()) + " values for " +
                    std::to_string(c.components.size()) + " components",
                    "x");
  double sum = 0.0;
  for (std::size_t i = 0; i < c.components.size(); ++i) {
    const double xi = number(j.at("x")[i], "x[" + std::to_string(i) + "]");
    if (xi < 0.0) throw CaseError("mole fraction of '" + c.components[i] + "' is negative", "x");
    c.x.push_back(xi);
    sum += xi;
  }
  if (std::abs(sum - 1.0) > 1e-9) {
    std::ostringstream w;
    w.precision(12);
    w << "mole fractions sum to " << sum << ", not 1; used as given";
    c.warnings.push_back(w.str());
  }
  if (j.contains("compute")) {
    const auto& comp = j.at("compute");
    if (!comp.is_object()) throw CaseError("'compute' must be an object");
    for (const auto& [key, value] : comp.items())
      if (key != "gamma" && key != "derivative" && key != "pairs")
        throw CaseError("unknown key 'compute." + key + "'");
    c.gamma = flag(comp, "gamma", true);
    c.derivative = flag(comp, "derivative", true);
    c.pairs = flag(comp, "pairs", true);
    if (!c.gamma && !c.derivative)
      throw CaseError("'compute' asks for nothing: set \"gamma\" or \"derivative\" to true",
                      "compute");
  }
  return c;
}

Case load_case(const std::string& path) { return parse_case(read_json_file(path), path); }

int64_t ParamReader::index_of(const std::string& component, const std::string& param) const {
  for (std::size_t i = 0; i < case_.components.size(); ++i)
    if (case_.components[i] == component) return static_cast<int64_t>(i);
  throw CaseError("parameter " + param + " names unknown component '" + excerpt_text(component) + "'",
                  param);
}

std::vector<double> ParamReader::numbers(const nlohmann::json& v, int64_t k,
                                         const std::string& what) const {
  std::vector<double> out;
  if (v.is_array()) {
    if (static_cast<int64_t>(v.size()) > k)
      throw CaseError(what + " has " + std::to_string(v.size()) + " values, at most " +
                          std::to_string(k) + " allowed",
                      what);
    if (v.empty()) throw CaseError(what + " is an empty list of values", what);
    for (std::size_t e = 0; e < v.size(); ++e)
      out.push_back(number(v[e], what + "[" + std::to_string(e) + "]"));
  } else {
    out.push_back(number(v, what));
  }
  return out;
}

bool ParamReader::has(const std::string& name) const { return case_.parameters.contains(name); }

const nlohmann::json* ParamReader::raw(const std::string& name) {
  read_.insert(name);
  return has(name) ? &case_.parameters.at(name) : nullptr;
}

std::vector<double> ParamReader::component(const std::string& name, int64_t k, double fill,
                                           bool required) {
  const int64_t n = case_.n();
  std::vector<double> out(static_cast<std::size_t>(k * n), fill);
  read_.insert(name);
  if (!has(name)) {
    if (required) throw CaseError("missing parameter " + name, name);
    return out;
  }
  const auto& obj = case_.parameters.at(name);
  if (!obj.is_object()) throw CaseError("parameter " + name + " must map component names to values", name);
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  for (const auto& [comp, value] : obj.items()) {
    const int64_t c = index_of(comp, name);
    const auto vals = numbers(value, k, name + "." + comp);
    for (std::size_t e = 0; e < vals.size(); ++e) out[static_cast<std::size_t>(c * k) + e] = vals[e];
    seen[static_cast<std::size_t>(c)] = true;
  }
  if (required) {
    for (int64_t c = 0; c < n; ++c)
      if (!seen[static_cast<std::size_t>(c)])
        throw CaseError("parameter " + name + " missing for component '" +
                            case_.components[static_cast<std::size_t>(c)] + "'",
                        name);
  }
  return out;
}

std::vector<double> ParamReader::pairs(const std::string& name, int64_t k, double fill,
                                       bool required, Pairing pairing) {
  const int64_t n = case_.n();
  std::vector<double> out(static_cast<std::size_t>(k * n * n), fill);
  read_.insert(name);
  if (!has(name)) {
    if (required) throw CaseError("missing parameter " + name, name);
    return out;
  }
  const auto& list = case_.parameters.at(name);
  std::set<std::pair<int64_t, int64_t>> given;
  if (!list.is_array())
    throw CaseError("parameter " + name + " must be a list of {\"pair\": [a, b], \"values\": [...]}",
                    name);
  for (const auto& entry : list) {
    if (!entry.is_object() || !entry.contains("pair") || !entry.contains("values") ||
        !entry.at("pair").is_array() || entry.at("pair").size() != 2 ||
        !entry.at("pair")[0].is_string() || !entry.at("pair")[1].is_string())
      throw CaseError("each entry of " + name + " must be {\"pair\": [a, b], \"values\": [...]}",
                      name);
    for (const auto& [key, value] : entry.items())
      if (key != "pair" && key != "values")
        throw CaseError("unknown key '" + excerpt_text(key) + "' in " + name, name);
    const auto a = entry.at("pair")[0].get<std::string>();
    const auto b = entry.at("pair")[1].get<std::string>();
    const int64_t c1 = index_of(a, name), c2 = index_of(b, name);
    if (c1 == c2 && pairing != Pairing::with_self)
      throw CaseError("parameter " + name + " pairs '" + a + "' with itself", name);
    if (!given.insert({c1, c2}).second)
      throw CaseError("parameter " + name + " gives the pair (" + a + ", " + b + ") twice", name);
    const auto vals = numbers(entry.at("values"), k, name + "(" + a + "," + b + ")");
    for (std::size_t e = 0; e < vals.size(); ++e)
      out[static_cast<std::size_t>(k * c1 + k * n * c2) + e] = vals[e];
  }
  // The interaction parameters of a pair act in both directions; one direction alone is
  // legal (the other keeps its default) and may be meant, so it is a warning.
  if (pairing == Pairing::both_directions)
    for (const auto& [c1, c2] : given)
      if (!given.count({c2, c1}))
        warnings_.push_back("parameter " + name + " gives (" +
                            case_.components[static_cast<std::size_t>(c1)] + ", " +
                            case_.components[static_cast<std::size_t>(c2)] + ") but not (" +
                            case_.components[static_cast<std::size_t>(c2)] + ", " +
                            case_.components[static_cast<std::size_t>(c1)] +
                            "), which keeps the default " + shown_default(fill));
  return out;
}

double ParamReader::scalar(const std::string& name, double fallback, bool required) {
  read_.insert(name);
  if (!has(name)) {
    if (required) throw CaseError("missing parameter " + name, name);
    return fallback;
  }
  return number(case_.parameters.at(name), name);
}

std::vector<double> ParamReader::vector(const std::string& name, std::size_t size, double fill,
                                        bool required) {
  read_.insert(name);
  std::vector<double> out(size, fill);
  if (!has(name)) {
    if (required) throw CaseError("missing parameter " + name, name);
    return out;
  }
  const auto vals = numbers(case_.parameters.at(name), static_cast<int64_t>(size), name);
  std::copy(vals.begin(), vals.end(), out.begin());
  return out;
}

int64_t ParamReader::option(const std::string& name, int64_t fallback) {
  options_read_.insert(name);
  if (!case_.options.contains(name)) return fallback;
  return integer(case_.options.at(name), "option " + name);
}

void ParamReader::finish() const {
  for (const auto& [key, value] : case_.parameters.items())
    if (!read_.count(key))
      throw CaseError("unknown parameter '" + key + "' for model " + case_.model +
                      names::hint(key, {read_.begin(), read_.end()}));
  for (const auto& [key, value] : case_.options.items())
    if (!options_read_.count(key))
      throw CaseError("unknown option '" + key + "' for model " + case_.model +
                      names::hint(key, {options_read_.begin(), options_read_.end()}));
}

}  // namespace corvane::model
