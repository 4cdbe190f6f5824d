// The tool's data commands run as a program: `corvane components` (exact output, JSON, exit
// statuses) and `corvane groups`.
#include <gtest/gtest.h>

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

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the tool with `args` (shell words) and an optional environment prefix.
Outcome run(const std::string& args, const std::string& env = "") {
  const fs::path dir = fs::temp_directory_path() / ("corvane_cli_data_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "out", err = dir / "err";
  const std::string cmd =
      env + " '" CORVANE_CLI "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  Outcome r;
  const int st = std::system(cmd.c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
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

}  // namespace
