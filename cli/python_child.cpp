#include "python_child.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace corvane::cli {

std::string python_package_dir(const char* argv0, const char* module_file) {
  if (const char* env = std::getenv("CORVANE_PYTHONPATH"); env != nullptr && *env != '\0') return env;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  const fs::path bin = exe.parent_path();
  for (const fs::path& p : {bin / ".." / "share" / "corvane" / "python", bin / ".." / "python"})
    if (fs::exists(p / "corvane" / module_file, ec)) return fs::weakly_canonical(p, ec).string();
  return {};
}

std::string python_interpreter() {
  const char* env = std::getenv("CORVANE_PYTHON");
  return env != nullptr && *env != '\0' ? env : CORVANE_PYTHON_EXECUTABLE;
}

int run_python_module(const std::string& dir, const std::string& module,
                      const std::vector<std::string>& args, const std::string& input,
                      std::string* output, std::string& why) {
  std::vector<std::string> env_store;
  const char* old_path = std::getenv("PYTHONPATH");
  env_store.push_back("PYTHONPATH=" + dir +
                      (old_path != nullptr && *old_path != '\0' ? ":" + std::string(old_path) : ""));
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PYTHONPATH=", 11) != 0) env_store.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> store = {python_interpreter(), "-m", module};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (pipe(in) != 0 || (output != nullptr && pipe(out) != 0)) {
    why = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (const int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, store[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (output != nullptr) close(out[1]);
  if (rc != 0) {
    close(in[1]);
    if (output != nullptr) close(out[0]);
    why = "cannot run " + store[0] + ": " + std::strerror(rc);
    return -1;
  }
  // A child that exits before reading all its input must not kill the tool with SIGPIPE.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  std::size_t off = 0;
  while (off < input.size()) {
    const ssize_t n = write(in[1], input.data() + off, input.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  close(in[1]);
  sigaction(SIGPIPE, &old, nullptr);
  if (output != nullptr) {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      output->append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int plot_with_python(const char* argv0, const std::string& module, const std::string& json_text,
                     const std::string& file, std::string& why) {
  // matplotlib would write NAME.png for a name without an extension (a folder's included),
  // not the file asked for.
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
  const std::string dir = python_package_dir(argv0, (module + ".py").c_str());
  if (dir.empty()) {
    why = "the Python package corvane was not found beside the tool (set CORVANE_PYTHONPATH)";
    return 1;
  }
  const int status = run_python_module(dir, "corvane." + module, {"-", file}, json_text, nullptr, why);
  if (status == 0) return 0;
  if (status < 0) return 1;
  const std::string python = python_interpreter();
  why = status == 3 ? "matplotlib is not available to " + python + " (install python3-matplotlib)"
                    : python + " -m corvane." + module + " failed (status " +
                          std::to_string(status >= 128 ? -1 : status) + ")";
  return 1;
}

}  // namespace corvane::cli
