// The Python package `corvane` run by the tool as a child process (the plots of `vle` and
// `fit`, `groups`): the package found beside the tool, the interpreter started with an
// argument vector (no shell sees any argument), PYTHONPATH led by the package's folder.
#pragma once

#include <string>
#include <vector>

namespace corvane::cli {

// The folder holding the package (CORVANE_PYTHONPATH, or beside the tool as installed,
// bin/../share/corvane/python, or in the build tree, cli/../python) whose corvane/ holds
// `module_file`; empty when none does.
std::string python_package_dir(const char* argv0, const char* module_file);

// The interpreter: CORVANE_PYTHON, else the one the build was configured with.
std::string python_interpreter();

// Runs `python -m module args...` with PYTHONPATH led by `dir`, `input` on its standard input
// and, when `output` is not null, its standard output collected there. Returns the exit
// status, 128 + the signal when it was killed, or -1 when it could not be started (the
// reason in `why`).
int run_python_module(const std::string& dir, const std::string& module,
                      const std::vector<std::string>& args, const std::string& input,
                      std::string* output, std::string& why);

// Writes `file` with `python -m corvane.<module> - file`, the JSON text on its standard input.
// 0 on success; otherwise 1 with the reason in `why` (a folder or a name without extension,
// the package or matplotlib missing, the interpreter failing).
int plot_with_python(const char* argv0, const std::string& module, const std::string& json_text,
                     const std::string& file, std::string& why);

}  // namespace corvane::cli
