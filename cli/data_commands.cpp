#include "data_commands.hpp"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "corvane/components.hpp"

namespace corvane::cli {
namespace {

nlohmann::json component_json(const BundledComponent& c) {
  nlohmann::json j = {{"name", c.name}, {"aliases", c.aliases}, {"CAS", c.cas}, {"form", c.form}};
  j["A"] = c.a, j["B"] = c.b, j["C"] = c.c;
  if (c.form == "antoine") {
    j["P_unit"] = "bar", j["T_unit"] = "C";
    j["T_range"] = {c.t_min - 273.15, c.t_max - 273.15};
  } else {
    j["D"] = c.d, j["E"] = c.e;
    j["T_range"] = {c.t_min, c.t_max};
  }
  j["source"] = c.source, j["T_boil"] = c.t_boil, j["T_boil_source"] = c.t_boil_source;
  return j;
}

std::string shown(double v) {
  std::ostringstream o;
  o << std::setprecision(10) << v;
  return o.str();
}

}  // namespace

int run_components(const std::string& name, bool as_json, std::ostream& out, std::ostream& err) {
  if (!name.empty()) {
    const BundledComponent* c = find_component(name);
    if (c == nullptr) {
      err << "corvane: no bundled component is named '" << name
          << "' (corvane components lists them)\n";
      return 2;
    }
    if (as_json) {
      out << component_json(*c).dump(2) << '\n';
      return 0;
    }
    out << c->name << " (CAS " << c->cas << ")\n";
    if (!c->aliases.empty()) {
      out << "  also:";
      for (std::size_t k = 0; k < c->aliases.size(); ++k) out << (k ? ", " : " ") << c->aliases[k];
      out << '\n';
    }
    if (c->form == "antoine")
      out << "  log10(P/bar) = " << shown(c->a) << " - " << shown(c->b) << "/(t/degC + " << shown(c->c)
          << "), T = " << shown(c->t_min) << " to " << shown(c->t_max) << " K\n";
    else
      out << "  ln(P/Pa) = " << shown(c->a) << " + " << shown(c->b) << "/T + " << shown(c->c)
          << " ln T + " << shown(c->d) << " T^" << shown(c->e) << ", T = " << shown(c->t_min)
          << " to " << shown(c->t_max) << " K\n";
    out << "  source: " << c->source << '\n';
    out << "  normal boiling point: " << shown(c->t_boil) << " K (" << c->t_boil_source << ")\n";
    return 0;
  }
  if (as_json) {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& c : bundled_components()) all.push_back(component_json(c));
    out << all.dump(2) << '\n';
    return 0;
  }
  out << std::left << std::setw(24) << "name" << std::setw(12) << "CAS" << std::setw(20)
      << "T range (K)" << "T_boil (K)\n";
  for (const auto& c : bundled_components())
    out << std::setw(24) << c.name << std::setw(12) << c.cas << std::setw(20)
        << (shown(c.t_min) + " - " + shown(c.t_max)) << shown(c.t_boil) << '\n';
  return 0;
}

}  // namespace corvane::cli

// ---------------------------------------------------------------------------------------
// corvane groups

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace corvane::cli {
namespace {

// The folder holding the Python package `corvane`: CORVANE_PYTHONPATH, or beside the tool as
// installed (bin/../share/corvane/python) or in the build tree (cli/../python).
std::string groups_package_dir(const char* argv0) {
  if (const char* env = std::getenv("CORVANE_PYTHONPATH"); env != nullptr && *env != '\0') return env;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  const fs::path bin = exe.parent_path();
  for (const fs::path& p : {bin / ".." / "share" / "corvane" / "python", bin / ".." / "python"})
    if (fs::exists(p / "corvane" / "groups.py", ec)) return fs::weakly_canonical(p, ec).string();
  return {};
}

// Runs `args` with PYTHONPATH led by `dir` and collects its standard output. Returns the exit
// status (-1 when it could not be started, with the reason in `why`).
int run_child(const std::vector<std::string>& args, const std::string& dir, std::string& output,
              std::string& why) {
  std::vector<std::string> env_store;
  const char* old_path = std::getenv("PYTHONPATH");
  env_store.push_back("PYTHONPATH=" + dir +
                      (old_path != nullptr && *old_path != '\0' ? ":" + std::string(old_path) : ""));
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PYTHONPATH=", 11) != 0) env_store.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> store = args;
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) {
    why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, store[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    why = "cannot run " + store[0] + ": " + std::strerror(rc);
    return -1;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int run_groups(const std::string& smiles, const std::string& form, const std::string& name,
               bool as_json, const char* argv0, std::ostream& out, std::ostream& err) {
  const std::string dir = groups_package_dir(argv0);
  if (dir.empty()) {
    err << "corvane: the Python package corvane was not found beside the tool (set "
           "CORVANE_PYTHONPATH)\n";
    return 4;
  }
  const char* py_env = std::getenv("CORVANE_PYTHON");
  const std::string python = py_env != nullptr && *py_env != '\0' ? py_env : CORVANE_PYTHON_EXECUTABLE;
  std::string output, why;
  // The SMILES string is one argument of the vector, after "--": no shell sees it.
  const int status =
      run_child({python, "-m", "corvane._groups_cli", "--form", form, "--", smiles}, dir, output, why);
  if (status < 0) {
    err << "corvane: " << why << " (python3 runs corvane groups; set CORVANE_PYTHON)\n";
    return 4;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(output);
  } catch (const nlohmann::json::exception&) {
    err << "corvane: " << python << " -m corvane._groups_cli failed (status " << status << ")\n";
    return 4;
  }
  if (j.contains("error")) {
    err << "corvane: " << j.at("error").get<std::string>() << '\n';
    return status == 3 ? 4 : 2;
  }
  const std::string title = form == "dortmund" ? "modified UNIFAC (Dortmund)" : "original UNIFAC";
  nlohmann::ordered_json counts = nlohmann::ordered_json::object();
  std::size_t width = 8;
  for (const auto& g : j.at("subgroups")) width = std::max(width, g.at("name").get<std::string>().size() + 2);
  if (!as_json) out << title << " subgroups of " << smiles << ":\n";
  for (const auto& g : j.at("subgroups")) {
    const std::string sub = g.at("name").get<std::string>();
    counts[sub] = g.at("count");
    if (!as_json)
      out << "  " << std::left << std::setw(static_cast<int>(width)) << sub << std::right << std::setw(3)
          << g.at("count").get<int>() << "   main group " << g.at("main").get<int>() << ' '
          << g.at("main_name").get<std::string>() << '\n';
  }
  if (as_json) {
    // The UFGRP entry of a case's "parameters".
    nlohmann::ordered_json fragment, entry;
    entry[name.empty() ? smiles : name] = counts;
    fragment["UFGRP"] = entry;
    out << fragment.dump(2) << '\n';
  }
  for (const auto& u : j.at("unknown")) {
    const std::string sub = u.get<std::string>();
    for (const auto& g : j.at("subgroups"))
      if (g.at("name") == sub)
        err << "corvane: warning: subgroup " << sub << " (main group " << g.at("main").get<int>() << ' '
            << g.at("main_name").get<std::string>() << ") is not in the bundled " << title
            << " table: give its parameters in the case\n";
  }
  return 0;
}

}  // namespace corvane::cli
