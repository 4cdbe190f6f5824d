// corvane: evaluate activity-coefficient models from case files.
//
// Exit status: 0 success; 1 a usage error (unknown command or option); 2 the case file
// cannot be used (unreadable, malformed, or a parameter refused); 3 the model was evaluated
// but the routine reported a problem, or a requested value is not finite or was not
// computed (the results are printed, the problems named on standard error), or `vle` found
// no solution (bubble or dew point, azeotrope search, flash), or `fit` failed from every
// start; 4 `vle --plot` or `fit --plot` could not write the plot (the results are printed),
// or `groups` could not run python3, the package or RDKit (2 for a SMILES string it
// refuses, or an unknown `components` name).
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include <CLI/CLI.hpp>

#include "case.hpp"
#include "data_commands.hpp"
#include "corvane/model.hpp"
#include "corvane/fit.hpp"
#include "estimate.hpp"
#include "estimate_output.hpp"
#include "eval.hpp"
#include "fit.hpp"
#include "registry.hpp"
#include "screen.hpp"
#include "states.hpp"
#include "vle.hpp"

namespace {

constexpr int kUsage = 1;
constexpr int kBadCase = 2;
constexpr int kProblems = 3;
constexpr int kNoPlot = 4;

const char* const kFooter =
    "Exit status: 0 success; 1 usage error; 2 the case file cannot be used; 3 the routine "
    "reported a problem or a requested value is not finite (results printed, problems on "
    "standard error, or no bubble point); 4 the plot could not be written.";

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane::cli;
  using namespace corvane::model;
  CLI::App app{"corvane: liquid-phase activity-coefficient models"};
  app.footer(kFooter);
  app.require_subcommand(0, 1);
  bool show_version = false;
  app.add_flag("--version", show_version, "print the version and exit");

  std::string case_file;
  bool as_json = false;
  bool with_excess = false;
  bool with_dn = false;
  CLI::App* eval = app.add_subcommand("eval", "Evaluate one model on one liquid from a case file");
  eval->add_option("case", case_file, "case file (JSON)")->required();
  eval->add_flag("--json", as_json, "print the result as JSON");
  eval->add_flag("--excess", with_excess,
                 "also print the excess properties GE/RT, GE, HE (J/mol) and SE (J/(mol K))");
  eval->add_flag("--dn", with_dn,
                 "also print the composition derivatives d ln gamma_i/d n_j (total amount 1 mol)");
  std::string states_file;
  int threads = 1;
  eval->add_option("--states", states_file,
                   "evaluate the model at every state of FILE (CSV: a header T,<component>,... "
                   "and a state per line) and print ln gamma and d ln gamma/dT as CSV (or JSON)");
  eval->add_option("--threads", threads,
                   "threads for --states (0: one per core; default 1)")
      ->check(CLI::NonNegativeNumber);

  CLI::App* list = app.add_subcommand("models", "List the models and their parameters");

  CLI::App* estimate = app.add_subcommand(
      "estimate", "Binary parameters (nrtl, wilson, uniquac) from infinite-dilution data");
  estimate->add_option("case", case_file, "case file (JSON)")->required();
  estimate->add_flag("--json", as_json, "print the result as JSON");

  bool as_csv = false;
  std::string plot_file;
  CLI::App* vle = app.add_subcommand(
      "vle", "Bubble or dew point, Txy/Pxy sweep, azeotropes or flash of a VLE case (ideal-gas "
             "vapour), or liquid-liquid split, binodal or tie lines");
  vle->add_option("case", case_file, "case file (JSON) with vle (and vapour_pressure for VLE)")->required();
  vle->add_flag("--json", as_json, "print the result as JSON");
  vle->add_flag("--csv", as_csv, "print the result as CSV");
  vle->add_option("--plot", plot_file,
                  "write the diagram of a sweep, binodal or tie lines to FILE (.svg or .png; needs "
                  "python3-matplotlib)");
  vle->add_option("--threads", threads,
                  "threads for a sweep: its azeotrope search runs beside its bubble points "
                  "(0: one per core; default 1)")
      ->check(CLI::NonNegativeNumber);

  unsigned screen_threads = 0;
  CLI::App* screen = app.add_subcommand(
      "screen", "Evaluate a model over the product of component lists and temperatures "
                "(infinite dilution or ln gamma on a grid of compositions)");
  screen->add_option("case", case_file, "screening case file (JSON)")->required();
  screen->add_flag("--json", as_json, "print the table as JSON");
  screen->add_flag("--csv", as_csv, "print the table as CSV");
  screen->add_option("--threads", screen_threads, "threads to evaluate on (default 0: every core)");

  std::string component_name;
  CLI::App* components = app.add_subcommand(
      "components", "List the bundled vapour pressures of common components, or show one");
  components->add_option("name", component_name, "a component's name, alias or CAS number");
  components->add_flag("--json", as_json, "print as JSON");

  std::string smiles, group_form = "original", group_name;
  CLI::App* groups = app.add_subcommand(
      "groups", "UNIFAC subgroups of a molecule from its SMILES string (needs python3-rdkit)");
  groups->add_option("smiles", smiles, "the molecule as a SMILES string (one argument)")->required();
  groups->add_option("--form", group_form, "original (default) or dortmund")
      ->check(CLI::IsMember({"original", "dortmund"}));
  groups->add_option("--name", group_name, "the component's name in the --json fragment (default: the SMILES)");
  groups->add_flag("--json", as_json, "print the UFGRP entry of a case's parameters");

  std::string eval_case_out, vle_case_out;
  CLI::App* fit = app.add_subcommand(
      "fit", "Fit model parameters to measured Txy, Pxy, activity-coefficient, HE or tie-line data");
  fit->add_option("case", case_file, "fit case (JSON) with fit and data")->required();
  fit->add_flag("--json", as_json, "print the result as JSON");
  fit->add_option("--plot", plot_file, "write the data against the fitted model to FILE (.svg or .png; needs python3-matplotlib)");
  fit->add_option("--eval-case", eval_case_out, "write the fitted model as a case for corvane eval to FILE");
  fit->add_option("--vle-case", vle_case_out, "write the fitted model as a case for corvane vle to FILE");

  // The commands, in the order they are declared above, for the usage errors.
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  // A first word that is neither an option nor a command: say so plainly.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    bool known = false;
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == word) known = true;
    if (!known) {
      std::cerr << "corvane: unknown command '" << word << "' (commands: " << names
                << "; see corvane --help)\n";
      return kUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "corvane: " << e.what() << " (see corvane --help)\n";
    return kUsage;
  }
  if (show_version) {
    std::cout << "corvane " << corvane::version() << '\n';
    return 0;
  }
  if (app.get_subcommands().empty()) {
    std::cerr << "corvane: a command is required (" << names << "; see corvane --help)\n";
    return kUsage;
  }

  if (*list) {
    for (const auto& m : models()) {
      std::cout << m.name << "  (" << m.routine << ")";
      for (const auto& alias : m.aliases) std::cout << "  also: " << alias;
      std::cout << "\n    " << m.summary << '\n';
    }
    return 0;
  }
  if (*components) return run_components(component_name, as_json, std::cout, std::cerr);
  if (*groups) return run_groups(smiles, group_form, group_name, as_json, argv[0], std::cout, std::cerr);
  if (*vle) {
    if (as_json && as_csv) {
      std::cerr << "corvane: --json and --csv exclude each other\n";
      return kUsage;
    }
    std::optional<corvane::VleCase> vle_case;
    try {
      vle_case.emplace(corvane::load_vle_case(case_file));  // its errors name the file
    } catch (const std::exception& e) {
      std::cerr << "corvane: " << e.what() << '\n';
      return kBadCase;
    }
    try {
      VleOutput r = run_vle(std::move(*vle_case), threads);
      for (const auto& w : r.input.warnings)
        std::cerr << "corvane: " << case_file << ": warning: " << w << '\n';
      if (!plot_file.empty() && !r.plottable()) {
        std::cerr << "corvane: " << case_file
                  << ": --plot needs a sweep, a binodal or tie lines (\"type\": \"Txy\", \"Pxy\", \"binodal\" or \"tie_lines\")\n";
        return kUsage;
      }
      if (as_json)
        std::cout << vle_json(r).dump(2) << '\n';
      else if (as_csv)
        print_vle_csv(std::cout, r);
      else
        print_vle_table(std::cout, r);
      for (const auto& w : r.warnings) std::cerr << "corvane: " << case_file << ": warning: " << w << '\n';
      if (!plot_file.empty()) {
        std::cout.flush();
        std::string why;
        if (plot_sweep(r, plot_file, argv[0], why) != 0) {
          std::cerr << "corvane: " << case_file << ": no plot written: " << why << '\n';
          return kNoPlot;
        }
      }
      return 0;
    } catch (const corvane::VleNoSolution& e) {
      std::cerr << "corvane: " << case_file << ": " << e.what() << '\n';
      return kProblems;
    } catch (const corvane::ModelError& e) {
      std::cerr << "corvane: " << case_file << ": " << e.what() << '\n';
      for (const auto& m : e.messages()) std::cerr << m << '\n';
      return e.kind() == corvane::ModelError::Kind::input ? kBadCase : kProblems;
    } catch (const std::exception& e) {
      std::cerr << "corvane: " << case_file << ": " << e.what() << '\n';
      return kBadCase;
    }
  }
  if (*screen) {
    if (as_json && as_csv) {
      std::cerr << "corvane: --json and --csv exclude each other\n";
      return kUsage;
    }
    try {
      const corvane::ScreenTable r = corvane::screen(corvane::ScreenCase::from_file(case_file), screen_threads);
      if (!r.system_errors.empty()) throw std::runtime_error(r.system_errors.front().second);
      if (as_json)
        std::cout << screen_json(r).dump(2) << '\n';
      else if (as_csv)
        print_screen_csv(std::cout, r);
      else
        print_screen_table(std::cout, r);
      const std::vector<std::string> problems = r.problems();
      for (const auto& p : problems) std::cerr << "corvane: " << case_file << ": " << p << '\n';
      return problems.empty() ? 0 : kProblems;
    } catch (const std::exception& e) {
      std::cerr << "corvane: " << case_file << ": " << e.what() << '\n';
      return kBadCase;
    }
  }
  if (*fit) {
    std::optional<corvane::FitProblem> problem;
    try {
      problem.emplace(corvane::FitProblem::from_file(case_file));  // its errors name the file
    } catch (const std::exception& e) {
      std::cerr << "corvane: " << e.what() << '\n';
      return kBadCase;
    }
    try {
      const corvane::FitResult r = corvane::fit(*problem);
      const nlohmann::json j = nlohmann::json::parse(corvane::fit_json(*problem, r));
      if (as_json)
        std::cout << j.dump(2) << '\n';
      else
        print_fit_table(std::cout, j);
      for (const auto& w : r.warnings) std::cerr << "corvane: " << case_file << ": warning: " << w << '\n';
      for (const auto& [file, text] : {std::pair{eval_case_out, r.fitted_case}, std::pair{vle_case_out, r.fitted_vle_case}}) {
        if (file.empty()) continue;
        if (text.empty()) {
          std::cerr << "corvane: " << case_file << ": no case for corvane vle (no vapour pressures and no tie lines)\n";
          return kProblems;
        }
        std::ofstream out(file);
        out << text << '\n';
        if (!out.flush()) {
          std::cerr << "corvane: " << case_file << ": cannot write " << file << '\n';
          return kProblems;
        }
      }
      if (!plot_file.empty()) {
        std::cout.flush();
        std::string why;
        if (plot_fit(j, plot_file, argv[0], why) != 0) {
          std::cerr << "corvane: " << case_file << ": no plot written: " << why << '\n';
          return kNoPlot;
        }
      }
      return 0;
    } catch (const std::exception& e) {
      // Errors of the model built from the case already name the file.
      const std::string what = e.what();
      std::cerr << "corvane: " << (what.rfind(case_file + ": ", 0) == 0 ? "" : case_file + ": ") << what << '\n';
      return kProblems;
    }
  }
  try {
    if (*estimate) {
      const EstimateOutput r = run_estimate(load_estimate_case(case_file));
      for (const auto& w : r.warnings) std::cerr << "corvane: " << case_file << ": warning: " << w << '\n';
      if (as_json) {
        std::cout << estimate_json(r).dump(2) << '\n';
      } else {
        print_estimate(std::cout, r);
      }
      const std::vector<std::string> found = corvane::model::estimate_problems(r);
      for (const auto& p : found) std::cerr << "corvane: " << case_file << ": " << p << '\n';
      return found.empty() ? 0 : kProblems;
    }
    if (!states_file.empty()) {
      if (with_dn || with_excess) {
        std::cerr << "corvane: --states gives ln gamma and d ln gamma/dT only (no --dn, --excess)\n";
        return kUsage;
      }
      return run_states(case_file, states_file, threads, as_json, std::cout, std::cerr);
    }
    const Case c = load_case(case_file);
    const EvalOutput r = corvane::model::evaluate(c, with_dn);
    for (const auto& w : r.warnings) std::cerr << "corvane: " << case_file << ": warning: " << w << '\n';
    for (const auto& m : r.messages) std::cerr << m << '\n';
    if (as_json) {
      std::cout << to_json(r, with_excess).dump(2) << '\n';
    } else {
      print_table(std::cout, r);
      if (with_excess) print_excess(std::cout, r);
    }
    const std::vector<std::string> found = corvane::model::problems(r);
    for (const auto& p : found) std::cerr << "corvane: " << case_file << ": " << p << '\n';
    return found.empty() ? 0 : kProblems;
  } catch (const CaseError& e) {
    std::cerr << "corvane: " << case_file << ": " << e.what() << '\n';
    return kBadCase;
  } catch (const std::exception& e) {
    std::cerr << "corvane: " << case_file << ": " << e.what() << '\n';
    return kBadCase;
  }
}
