// The tool's data commands run as a program: `corvane components` (exact output, JSON, exit
// statuses) and `corvane groups`.
#include <gtest/gtest.h>

#include "support/cli_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "corvane/components.hpp"

namespace {

namespace fs = std::filesystem;

using cli_run::Outcome;
using cli_run::slurp;

// Runs the tool with `args` (shell words) and an optional environment prefix.
Outcome run(const std::string& args, const std::string& env = "") {
  const fs::path dir = cli_run::scratch_dir("corvane_cli_data_");
  const Outcome r = cli_run::run_shell(env + " '" CORVANE_CLI "' " + args, dir);
  fs::remove_all(dir);
  return r;
}

TEST(CliComponents, ListShowAndJson) {
  const Outcome list = run("components");
  ASSERT_EQ(list.status, 0) << list.err;
  std::istringstream lines(list.out);
  std::string header, first;
  std::getline(lines, header);
  std::getline(lines, first);
  EXPECT_EQ(header, "name                    CAS         T range (K)         T_boil (K)");
  EXPECT_EQ(first, "water                   7732-18-5   273.16 - 647.096    373.124");
  EXPECT_EQ(static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n')),
            corvane::bundled_components().size() + 1);

  const Outcome one = run("components 'Methyl Ethyl Ketone'");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out,
            "methyl ethyl ketone (CAS 78-93-3)\n"
            "  also: 2-butanone, butanone, MEK\n"
            "  ln(P/Pa) = 72.698 + -6143.6/T + -7.5779 ln T + 5.6476e-06 T^2, T = 186.48 to 535.5 K\n"
            "  source: Perry's Chemical Engineers' Handbook, 8th ed. (2008), Table 2-8\n"
            "  normal boiling point: 352.75 K (CRC Handbook of Chemistry and Physics, 95th ed. "
            "(2014), Physical Constants of Organic Compounds)\n");

  const Outcome js = run("components 64-17-5 --json");
  ASSERT_EQ(js.status, 0) << js.err;
  const auto j = nlohmann::json::parse(js.out);
  EXPECT_EQ(j.at("name"), "ethanol");
  EXPECT_EQ(j.at("A").get<double>(), corvane::find_component("ethanol")->a);
  EXPECT_EQ(nlohmann::json::parse(run("components --json").out).size(),
            corvane::bundled_components().size());

  const Outcome unknown = run("components ethanl");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "corvane: no bundled component is named 'ethanl' (corvane components lists them)\n");
}

TEST(CliSigmaProfiles, CaseFilesReadProfilesAndNameTheLineOfAFault) {
  // corvane eval on a case whose profiles come from a folder beside it: the results of the
  // inline example, and a profile that does not fit named by file and line.
  const fs::path dir = fs::temp_directory_path() / ("corvane_cli_sigma_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(std::string(CORVANE_SOURCE_DIR) + "/examples/profiles", dir / "profiles");
  fs::copy(std::string(CORVANE_SOURCE_DIR) + "/examples/cosmosac_profile_files.json", dir / "case.json");
  const Outcome files = run("eval --json '" + (dir / "case.json").string() + "'");
  const Outcome inline_case =
      run("eval --json '" + std::string(CORVANE_SOURCE_DIR) + "/examples/cosmosac_illustrative_binary.json'");
  ASSERT_EQ(files.status, 0) << files.err;
  ASSERT_EQ(inline_case.status, 0) << inline_case.err;
  EXPECT_EQ(nlohmann::json::parse(files.out).at("components"),
            nlohmann::json::parse(inline_case.out).at("components"));

  std::string text = slurp(dir / "profiles" / "polar.tsv");
  const auto at = text.find("-0.015\t");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, "-0.0155");
  std::ofstream(dir / "profiles" / "polar.tsv") << text;
  const Outcome bad = run("eval '" + (dir / "case.json").string() + "'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "corvane: " + (dir / "case.json").string() + ": sigma profile of 'polar': " +
                         (dir / "profiles" / "polar.tsv").string() +
                         ":15: sigma = -0.0155 is not on the grid of the model: sigma_k = (k - 26)/1000 e/A^2\n");
  fs::remove_all(dir);
}

bool python_has_rdkit() {
  return std::system("'" CORVANE_PYTHON "' -c 'import rdkit' >/dev/null 2>&1") == 0;
}

TEST(CliGroups, SubgroupsOfASmilesString) {
  if (!python_has_rdkit()) GTEST_SKIP() << "RDKit is not installed for " CORVANE_PYTHON;
  const Outcome text = run("groups 'CC(C)=O'");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "original UNIFAC subgroups of CC(C)=O:\n"
            "  CH3       1   main group 1 CH2\n"
            "  CH3CO     1   main group 9 CH2CO\n");
  EXPECT_EQ(text.err, "");
  const Outcome js = run("groups CCO --form dortmund --json --name ethanol");
  ASSERT_EQ(js.status, 0) << js.err;
  EXPECT_EQ(js.out, "{\n  \"UFGRP\": {\n    \"ethanol\": {\n      \"CH3\": 1,\n      \"CH2\": 1,\n"
                    "      \"OH(P)\": 1\n    }\n  }\n}\n");
  // The fragment is the UFGRP of a case: evaluated, it is the case written by hand.
  const auto fragment = nlohmann::json::parse(run("groups CCO --json --name ethanol").out);
  EXPECT_EQ(fragment, nlohmann::json::parse(R"({"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}}})"));

  // The SMILES string reaches the package as one argument: no shell runs what it holds.
  const fs::path marker = fs::temp_directory_path() / ("corvane_groups_marker_" + std::to_string(::getpid()));
  const Outcome odd = run("groups 'CCO; touch " + marker.string() + "'");
  EXPECT_EQ(odd.status, 2);
  EXPECT_EQ(odd.err, "corvane: 'CCO; touch " + marker.string() + "' is not a SMILES string RDKit can read\n");
  EXPECT_FALSE(fs::exists(marker));
  const Outcome none = run("groups 'C[Se]C'");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "corvane: no original UNIFAC subgroup covers atom Se2 of 'C[Se]C'\n");
  EXPECT_EQ(run("groups CCO --form lyngby").status, 1);  // a usage error
}

TEST(CliGroups, ClearErrorsWithoutPythonOrRDKit) {
  const Outcome no_python = run("groups CCO", "CORVANE_PYTHON=/nonexistent/python3");
  EXPECT_EQ(no_python.status, 4);
  EXPECT_EQ(no_python.err, "corvane: cannot run /nonexistent/python3: No such file or directory (python3 runs "
                           "corvane groups; set CORVANE_PYTHON)\n");
  // An rdkit that cannot be imported, ahead of any real one on the path.
  const fs::path dir = fs::temp_directory_path() / ("corvane_no_rdkit_" + std::to_string(::getpid()));
  fs::create_directories(dir / "rdkit");
  std::ofstream(dir / "rdkit" / "__init__.py") << "raise ImportError('no RDKit here')\n";
  const Outcome no_rdkit = run("groups CCO", "PYTHONPATH='" + dir.string() + "'");
  fs::remove_all(dir);
  EXPECT_EQ(no_rdkit.status, 4);
  EXPECT_EQ(no_rdkit.err, "corvane: RDKit is not available to " CORVANE_PYTHON " (install python3-rdkit)\n");
}

}  // namespace
