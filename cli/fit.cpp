#include "fit.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <vector>

extern char** environ;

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

namespace {

// The folder holding the Python package `corvane`: CORVANE_PYTHONPATH, or beside the tool as
// installed (bin/../share/corvane/python) or in the build tree (cli/../python).
std::string package_dir(const char* argv0) {
  if (const char* env = std::getenv("CORVANE_PYTHONPATH"); env != nullptr && *env != '\0') return env;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  const fs::path bin = exe.parent_path();
  for (const fs::path& p : {bin / ".." / "share" / "corvane" / "python", bin / ".." / "python"})
    if (fs::exists(p / "corvane" / "fit.py", ec)) return fs::weakly_canonical(p, ec).string();
  return {};
}

}  // namespace

int plot_fit(const nlohmann::json& r, const std::string& file, const char* argv0, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(file, ec)) {
    why = file + " is a directory";
    return 1;
  }
  if (fs::path(file).extension().string().size() < 2) {
    why = file + " has no extension (.svg, .png or .pdf names the format)";
    return 1;
  }
  const std::string dir = package_dir(argv0);
  if (dir.empty()) {
    why = "the Python package corvane was not found beside the tool (set CORVANE_PYTHONPATH)";
    return 1;
  }
  const char* py_env = std::getenv("CORVANE_PYTHON");
  const std::string python = py_env != nullptr && *py_env != '\0' ? py_env : CORVANE_PYTHON_EXECUTABLE;
  std::vector<std::string> env_store;
  const char* old_path = std::getenv("PYTHONPATH");
  env_store.push_back("PYTHONPATH=" + dir + (old_path != nullptr && *old_path != '\0' ? ":" + std::string(old_path) : ""));
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PYTHONPATH=", 11) != 0) env_store.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {python, "-m", "corvane.fit", "-", file};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) {
    why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return 1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, python.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    why = "cannot run " + python + ": " + std::strerror(rc);
    return 1;
  }
  const std::string text = r.dump();
  // A reader that exits early must not kill the tool with SIGPIPE.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  std::size_t off = 0;
  while (off < text.size()) {
    const ssize_t n = write(fds[1], text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  why = WIFEXITED(status) && WEXITSTATUS(status) == 3
            ? "matplotlib is not available to " + python + " (install python3-matplotlib)"
            : python + " -m corvane.fit failed (status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  return 1;
}

}  // namespace corvane::cli
