// `corvane vle`: the tool run as a user runs it (bubble and dew points, sweeps, azeotropes,
// flashes), its exact output lines, exit statuses and the plot written through the Python
// package.
#include <gtest/gtest.h>

#include "support/cli_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
const std::string kSource = CORVANE_SOURCE_DIR;

using cli_run::Outcome;
using cli_run::slurp;

class CliVle : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = cli_run::scratch_dir("corvane_cli_vle_");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool with `args` (shell words) and an optional environment prefix.
  Outcome run(const std::string& args, const std::string& env = "") {
    return cli_run::run_shell(env + " '" CORVANE_CLI "' " + args, dir_);
  }
  // A case file in the test's folder: the ethanol + water system with `vle` as the request.
  std::string write_case(const std::string& vle, const std::string& psat = kAntoine) {
    const fs::path p = dir_ / "case.json";
    std::ofstream(p) << R"({"model": "nrtl", "components": ["ethanol", "water"],
      "parameters": {"NRTLPAR": [{"pair": ["ethanol", "water"], "values": [0, -45.7436, 0.3, 0]},
                                 {"pair": ["water", "ethanol"], "values": [0, 637.1773, 0.3, 0]}]},
      "vapour_pressure": )" << psat << R"(, "vle": )" << vle << "}";
    return p.string();
  }
  static constexpr const char* kAntoine = R"({
      "ethanol": {"form": "antoine", "A": 8.1122, "B": 1592.864, "C": 226.184, "P_unit": "mmHg", "T_unit": "C"},
      "water": {"form": "antoine", "A": 8.07131, "B": 1730.63, "C": 233.426, "P_unit": "mmHg", "T_unit": "C"}})";
  fs::path dir_;
};

bool matplotlib_available() {
  return std::system(CORVANE_PYTHON " -c 'import matplotlib' >/dev/null 2>&1") == 0;
}

TEST_F(CliVle, BubbleTemperatureTable) {
  const Outcome r = run("vle '" + kSource + "/examples/vle_ethanol_water_nrtl.json'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "bubble temperature of ethanol + water at P = 1 atm (model nrtl, CRVN_GM05; ideal-gas vapour)\n"
            "\n"
            "T = 354.848527 K\n"
            "\n"
            "component           x           y      ln gamma         gamma      Psat (atm)\n"
            "ethanol      0.300000    0.583150      0.532746      1.703604        1.141012\n"
            "water        0.700000    0.416850      0.175637      1.192005        0.499579\n"
            "\n"
            "vapour pressures:\n"
            "  ethanol: DIPPR 101: ln(P/Pa) = 74.475 - 7164.3/T - 7.327 ln T + 3.134e-06 T^2 (T in K)\n"
            "  water: Antoine: log10(P/mmHg) = 8.07131 - 1730.63/(T/degC + 233.426)\n");
}

TEST_F(CliVle, SweepAsCsvAndAsTable) {
  const std::string c = write_case(R"({"type": "Pxy", "T": 343.15, "P_unit": "kPa", "x1": [0, 0.5, 1]})");
  const Outcome csv = run("vle --csv '" + c + "'");
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string header, first, middle, last, extra;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, middle);
  std::getline(lines, last);
  EXPECT_EQ(header, "x_ethanol,x_water,y_ethanol,y_water,T_K,P_kPa,ln_gamma_ethanol,ln_gamma_water,"
                    "liquid1_x_ethanol,liquid1_x_water,liquid1_fraction,liquid2_x_ethanol,liquid2_x_water,"
                    "liquid2_fraction");
  // The pure ends are the vapour pressures at 70 degC: log10(P/mmHg) = A - B/(70 + C).
  char expect[256];
  std::snprintf(expect, sizeof expect, "%.12g", 0.133322387415 * std::pow(10.0, 8.07131 - 1730.63 / (70.0 + 233.426)));
  EXPECT_EQ(first.rfind("0,1,0,1,343.15,", 0), 0u) << first;
  EXPECT_EQ(first.substr(15, first.find(',', 15) - 15), expect);
  std::snprintf(expect, sizeof expect, "%.12g", 0.133322387415 * std::pow(10.0, 8.1122 - 1592.864 / (70.0 + 226.184)));
  EXPECT_EQ(last.rfind("1,0,1,0,343.15,", 0), 0u) << last;
  EXPECT_EQ(last.substr(15, last.find(',', 15) - 15), expect);
  EXPECT_FALSE(std::getline(lines, extra));
  const Outcome table = run("vle '" + c + "'");
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out,
            "Pxy of ethanol + water at T = 343.15 K (model nrtl, CRVN_GM05; ideal-gas vapour)\n"
            "\n"
            "   x ethanol   y ethanol         T (K)         P (kPa)    ln gamma 1    ln gamma 2\n"
            "    0.000000    0.000000      343.1500       31.087220      1.718104      0.000000\n"
            "    0.500000    0.659656      343.1500       67.813398      0.213022      0.395311\n"
            "    1.000000    1.000000      343.1500       72.301755      0.000000      0.930472\n"
            "\n"
            "ln gamma 1: ethanol, ln gamma 2: water\n"
            "\n"
            "azeotrope                T (K)         P (kPa)   x ethanol     x water\n"
            "minimum boiling       343.1500       72.570194    0.916114    0.083886\n"
            "\n"
            "vapour pressures:\n"
            "  ethanol: Antoine: log10(P/mmHg) = 8.1122 - 1592.864/(T/degC + 226.184)\n"
            "  water: Antoine: log10(P/mmHg) = 8.07131 - 1730.63/(T/degC + 233.426)\n");
}

TEST_F(CliVle, FailuresHaveTheirExitStatusAndOneLine) {
  // No temperature reaches 1e12 Pa with these Antoine correlations.
  const Outcome none = run("vle '" + write_case(R"({"type": "bubble_T", "P": 1e12, "x": [0.5, 0.5]})") + "'");
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.err, "corvane: " + (dir_ / "case.json").string() +
                          ": no bubble temperature at P = 1e+12 Pa between 46.966 and 5000 K\n");
  EXPECT_EQ(none.out, "");
  const Outcome bad = run("vle '" + write_case(R"({"type": "bubble_T", "P": 1e5})") + "'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "corvane: " + (dir_ / "case.json").string() +
                         ": vle: missing \"x\" (the liquid's mole fractions)\n");
  const Outcome plot_bubble = run("vle '" + kSource + "/examples/vle_ethanol_water_nrtl.json' --plot x.svg");
  EXPECT_EQ(plot_bubble.status, 1);
  EXPECT_EQ(plot_bubble.err, "corvane: " + kSource +
                                 "/examples/vle_ethanol_water_nrtl.json: --plot needs a sweep, a binodal or tie lines (\"type\": \"Txy\", \"Pxy\", \"binodal\" or \"tie_lines\")\n");
}

TEST_F(CliVle, DewTemperatureTable) {
  const Outcome r = run("vle '" + kSource + "/examples/vle_propanol_water_dew.json'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "dew temperature of 1-propanol + water at P = 1 atm (model nrtl, CRVN_GM05; ideal-gas vapour)\n"
            "\n"
            "T = 364.274355 K\n"
            "\n"
            "component            x           y      ln gamma         gamma      Psat (atm)\n"
            "1-propanol    0.041887    0.300000      2.203984      9.061041        0.790434\n"
            "water         0.958113    0.700000      0.011142      1.011204        0.722507\n"
            "\n"
            "vapour pressures:\n"
            "  1-propanol: Antoine: ln(P/kPa) = 16.1154 - 3483.67/(T/degC + 205.807)\n"
            "  water: Antoine: ln(P/kPa) = 16.3872 - 3885.7/(T/degC + 230.17)\n");
  // The same vapour at the dew T as a dew_P request gives back 1 atm.
  const Outcome p = run("vle --csv '" + write_case(R"({"type": "dew_P", "T": 351.0, "P_unit": "kPa", "y": [0.3, 0.7]})") + "'");
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out.substr(0, p.out.find('\n')),
            "x_ethanol,x_water,y_ethanol,y_water,T_K,P_kPa,ln_gamma_ethanol,ln_gamma_water,liquid1_x_ethanol,"
            "liquid1_x_water,liquid1_fraction,liquid2_x_ethanol,liquid2_x_water,liquid2_fraction");
  EXPECT_NE(p.out.find(",0.3,0.7,351,"), std::string::npos) << p.out;
}

// A Txy sweep across a liquid-liquid gap: the points over two liquids and the heterogeneous
// azeotrope with its liquids, in the table and in JSON.
TEST_F(CliVle, HeterogeneousAzeotropeInTableAndJson) {
  const std::string c = kSource + "/examples/vle_water_butanol_heterogeneous.json";
  const Outcome table = run("vle '" + c + "'");
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("\n    0.700000    0.773745      367.0483      101.325000      0.021765      2.327231\n"),
            std::string::npos) << table.out;
  EXPECT_NE(table.out.find("points over two liquids (ln gamma above: liquid 1's):\n"
                           "     x water     liquid 1: x water     liquid 2: x water\n"
                           "    0.600000              0.944810              0.556997\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("heterogeneous         367.0483      101.325000    0.773745    0.226255\n"
                           "  liquid 1 (fraction 0.5589)                      0.944810    0.055190\n"
                           "  liquid 2 (fraction 0.4411)                      0.556997    0.443003\n"), std::string::npos) << table.out;
  const Outcome json = run("vle --json '" + c + "'");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"kind\": \"heterogeneous\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"split\": true"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"fraction\": 0.5588"), std::string::npos) << json.out;
  // A flash of the feed above its bubble pressure (that of its two liquids): two liquids.
  const fs::path p = dir_ / "flash.json";
  {
    std::ifstream in(c);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string request = R"({"type": "Txy", "P": 101.325, "P_unit": "kPa", "points": 21})";
    text.replace(text.find(request), std::string(request).size(),
                 R"({"type": "flash", "T": 360, "P": 1, "P_unit": "atm", "z": [0.7, 0.3]})");
    std::ofstream(p) << text;
  }
  const Outcome flash = run("vle '" + p.string() + "'");
  EXPECT_EQ(flash.status, 0) << flash.err;
  EXPECT_NE(flash.out.find("\nliquid-liquid: vapour fraction 0.000000\nbubble pressure of the feed 0.760885 atm\n"),
            std::string::npos) << flash.out;
  EXPECT_NE(flash.out.find("two liquids (fraction of the feed in each):\n"
                           "component  x liquid 1      ln gamma  x liquid 2      ln gamma\n"
                           "water        0.950065      0.018692    0.549697      0.565855\n"
                           "1-butanol    0.049935      2.425636    0.450303      0.226440\n"
                           "fraction     0.375412                  0.624588\n"), std::string::npos) << flash.out;
  // The vapour of the heterogeneous azeotrope at 360 K condenses into both liquids at once:
  // no fractions (the incipient amounts are zero).
  {
    std::ifstream in(c);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string request = R"({"type": "Txy", "P": 101.325, "P_unit": "kPa", "points": 21})";
    text.replace(text.find(request), std::string(request).size(),
                 R"({"type": "dew_P", "T": 360, "y": [0.7808682962363009, 0.21913170376369864]})");
    std::ofstream(p) << text;
  }
  const Outcome dew = run("vle '" + p.string() + "'");
  EXPECT_EQ(dew.status, 0) << dew.err;
  EXPECT_NE(dew.out.find("\nthe vapour y condenses into two liquids at once (x and ln gamma above: liquid 1's)\n\n"
                         "two liquids:\n"
                         "component  x liquid 1      ln gamma  x liquid 2      ln gamma\n"
                         "water        0.950065      0.018692    0.549697      0.565855\n"
                         "1-butanol    0.049935      2.425636    0.450303      0.226440\n\nvapour pressures:\n"),
            std::string::npos) << dew.out;
  const Outcome dew_json = run("vle --json '" + p.string() + "'");
  EXPECT_NE(dew_json.out.find("\"fraction\": null"), std::string::npos) << dew_json.out;
  const Outcome dew_csv = run("vle --csv '" + p.string() + "'");
  EXPECT_NE(dew_csv.out.find(",0.950064883436,0.0499351165644,,0.54969691131,"), std::string::npos) << dew_csv.out;
  EXPECT_EQ(dew_csv.out.substr(dew_csv.out.size() - 2), ",\n") << dew_csv.out;  // no amounts
  // CSV: the sweep's rows end with the two liquids of a split point (empty for one liquid),
  // mole fractions and the share of the liquid x in each; so do the azeotrope's and the
  // liquid-liquid flash's.
  const Outcome csv = run("vle --csv '" + c + "'");
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string header, row;
  std::getline(lines, header);
  EXPECT_EQ(header, "x_water,x_1-butanol,y_water,y_1-butanol,T_K,P_kPa,ln_gamma_water,ln_gamma_1-butanol,"
                    "liquid1_x_water,liquid1_x_1-butanol,liquid1_fraction,liquid2_x_water,liquid2_x_1-butanol,"
                    "liquid2_fraction");
  int split = 0;
  while (std::getline(lines, row)) {
    std::vector<std::string> cells;
    std::stringstream cs(row);
    for (std::string cell; std::getline(cs, cell, ',');) cells.push_back(cell);
    if (row.back() == ',') cells.emplace_back();
    ASSERT_EQ(cells.size(), 14u) << row;
    if (cells[8].empty()) {
      EXPECT_EQ(row.substr(row.size() - 6), ",,,,,,") << row;
      continue;
    }
    ++split;
    const double x = std::stod(cells[0]), xa = std::stod(cells[8]), fa = std::stod(cells[10]);
    const double xb = std::stod(cells[11]), fb = std::stod(cells[13]);
    EXPECT_NEAR(xa, 0.944810, 1e-6) << row;
    EXPECT_NEAR(xb, 0.556997, 1e-6) << row;
    EXPECT_NEAR(std::stod(cells[9]), 1.0 - xa, 1e-12) << row;
    EXPECT_NEAR(fa * xa + fb * xb, x, 1e-10) << row;
    EXPECT_NEAR(fa + fb, 1.0, 1e-12) << row;
  }
  EXPECT_EQ(split, 7);  // x water = 0.60 ... 0.90
  const Outcome flash_csv = run("vle --csv '" + [&] {
    std::ifstream in(c);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string request = R"({"type": "Txy", "P": 101.325, "P_unit": "kPa", "points": 21})";
    text.replace(text.find(request), std::string(request).size(),
                 R"({"type": "flash", "T": 360, "P": 1, "P_unit": "atm", "z": [0.7, 0.3]})");
    std::ofstream(p) << text;
    return p.string();
  }() + "'");
  EXPECT_NE(flash_csv.out.find(",0.950064883436,0.0499351165644,0.375412368508,0.54969691131,0.45030308869,"
                               "0.624587631492\n"), std::string::npos) << flash_csv.out;
  const Outcome az_csv = run("vle --csv '" + [&] {
    std::ifstream in(c);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string request = R"({"type": "Txy", "P": 101.325, "P_unit": "kPa", "points": 21})";
    text.replace(text.find(request), std::string(request).size(), R"({"type": "azeotrope", "P": 1, "P_unit": "atm"})");
    std::ofstream(p) << text;
    return p.string();
  }() + "'");
  EXPECT_EQ(az_csv.out.rfind("\nheterogeneous,367.0483"), az_csv.out.find('\n')) << az_csv.out;
  EXPECT_NE(az_csv.out.find(",0.944809"), std::string::npos) << az_csv.out;
  EXPECT_NE(az_csv.out.find(",0.558899"), std::string::npos) << az_csv.out;
  // A ternary's: the vapour on the tie line of its two liquids.
  const Outcome ternary = run("vle '" + kSource + "/examples/vle_symmetric_ternary_heterogeneous.json'");
  EXPECT_EQ(ternary.status, 0) << ternary.err;
  EXPECT_NE(ternary.out.find("heterogeneous         350.0000    84821.286885    0.426785    0.426785    0.146430\n"
                             "  liquid 1 (fraction 0.5000)                      0.832046    0.021524    0.146430\n"
                             "  liquid 2 (fraction 0.5000)                      0.021524    0.832046    0.146430\n"),
            std::string::npos) << ternary.out;
}

TEST_F(CliVle, AzeotropesAsTableCsvAndJson) {
  const std::string c = kSource + "/examples/vle_acetone_chloroform_azeotrope.json";
  const Outcome table = run("vle '" + c + "'");
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out,
            "azeotropes of acetone + chloroform at P = 1 atm (model unifac, CRVN_GM12R4; ideal-gas vapour)\n"
            "\n"
            "azeotrope                T (K)         P (atm)   x acetone x chloroform\n"
            "maximum boiling       337.5757        1.000000    0.376305     0.623695\n"
            "\n"
            "vapour pressures:\n"
            "  acetone: Antoine: ln(P/kPa) = 14.3145 - 2756.22/(T/degC + 228.06)\n"
            "  chloroform: Antoine: ln(P/kPa) = 13.7324 - 2548.74/(T/degC + 218.552)\n");
  const Outcome csv = run("vle --csv '" + c + "'");
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "kind,T_K,P_atm,x_acetone,x_chloroform,ln_gamma_acetone,ln_gamma_chloroform,liquid1_x_acetone,"
            "liquid1_x_chloroform,liquid1_fraction,liquid2_x_acetone,liquid2_x_chloroform,liquid2_fraction\n");
  EXPECT_EQ(csv.out.rfind("\nmaximum boiling,337.5756880", csv.out.size()), csv.out.find('\n')) << csv.out;
  const Outcome json = run("vle --json '" + c + "'");
  EXPECT_NE(json.out.find("\"kind\": \"maximum boiling\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"type\": \"azeotrope\""), std::string::npos);
  // At a fixed T; and a system without one says so.
  const Outcome at_t = run("vle '" + write_case(R"({"type": "azeotrope", "T": 343.15, "P_unit": "kPa"})") + "'");
  EXPECT_EQ(at_t.status, 0) << at_t.err;
  EXPECT_NE(at_t.out.find("azeotropes of ethanol + water at T = 343.15 K"), std::string::npos) << at_t.out;
  EXPECT_NE(at_t.out.find("\nminimum boiling       343.1500       72.570194    0.916114    0.083886\n"), std::string::npos) << at_t.out;
  const fs::path p = dir_ / "ideal.json";
  std::ofstream(p) << R"({"model": "fixed", "components": ["ethanol", "water"], "parameters": {"GAMVAL": {"ethanol": 1, "water": 1}},
      "vapour_pressure": )" << kAntoine << R"(, "vle": {"type": "azeotrope", "P": 1, "P_unit": "atm"}})";
  const Outcome none = run("vle '" + p.string() + "'");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find("\n\nno azeotrope\n\nvapour pressures:\n"), std::string::npos) << none.out;
}

TEST_F(CliVle, FlashTableAndCsv) {
  const std::string c = kSource + "/examples/vle_methanol_ethanol_water_flash.json";
  const Outcome table = run("vle '" + c + "'");
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out,
            "flash of methanol + ethanol + water at T = 355 K, P = 1 atm (model nrtl, CRVN_GM05; ideal-gas vapour)\n"
            "\n"
            "two-phase: vapour fraction 0.775786\n"
            "bubble pressure of the feed 1.181444 atm, dew pressure 0.896191 atm\n"
            "\n"
            "component           z           x           y      ln gamma             K      Psat (atm)\n"
            "methanol     0.200000    0.095982    0.230063      0.235854      2.396936        1.893330\n"
            "ethanol      0.300000    0.137962    0.346832      0.778534      2.513970        1.154110\n"
            "water        0.500000    0.766056    0.423106      0.090868      0.552317        0.504342\n"
            "\n"
            "vapour pressures:\n"
            "  methanol: Antoine: ln(P/kPa) = 16.5785 - 3638.27/(T/degC + 239.5)\n"
            "  ethanol: Antoine: ln(P/kPa) = 16.8958 - 3795.17/(T/degC + 230.918)\n"
            "  water: Antoine: ln(P/kPa) = 16.3872 - 3885.7/(T/degC + 230.17)\n");
  // A liquid: the vapour's columns are empty in CSV, "-" in the table.
  const std::string liquid = write_case(R"({"type": "flash", "T": 340, "P": 2, "P_unit": "atm", "z": [0.4, 0.6]})");
  const Outcome csv = run("vle --csv '" + liquid + "'");
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  EXPECT_EQ(header, "phase,vapour_fraction,T_K,P_atm,z_ethanol,z_water,x_ethanol,x_water,y_ethanol,y_water,"
                    "ln_gamma_ethanol,ln_gamma_water,p_bubble_atm,p_dew_atm,liquid1_x_ethanol,liquid1_x_water,"
                    "liquid1_fraction,liquid2_x_ethanol,liquid2_x_water,liquid2_fraction");
  EXPECT_EQ(row.rfind("liquid,0,340,2,0.4,0.6,0.4,0.6,,,", 0), 0u) << row;
  EXPECT_EQ(row.substr(row.size() - 7), ",,,,,,,");  // no dew pressure for a liquid, one liquid
  const Outcome t = run("vle '" + liquid + "'");
  EXPECT_NE(t.out.find("\nethanol      0.400000    0.400000           -"), std::string::npos) << t.out;
}

TEST_F(CliVle, NewRequestsFailWithTheirStatusAndOneLine) {
  struct Row {
    std::string vle;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {R"({"type": "dew_T", "P": 1e12, "P_unit": "Pa", "y": [0.5, 0.5]})", 3,
       "no dew temperature at P = 1e+12 Pa between 46.966 and 5000 K"},
      {R"({"type": "azeotrope", "T": 300, "P": 1, "P_unit": "atm"})", 2,
       "vle: give \"T\" or \"P\" for azeotrope, not both"},
      {R"({"type": "flash", "T": 300, "P": 1, "P_unit": "atm"})", 2, "vle: missing \"z\" (the feed's mole fractions)"},
      {R"({"type": "dew_P", "T": 300, "y": [0.5, 0.5], "x": [0.5, 0.5]})", 2, "vle: \"x\" is not used by dew_P"},
      {R"({"type": "bubble_T", "P": 1, "P_unit": "atm", "x": [0.5, 0.5], "refine": 0.01})", 2,
       "vle: \"refine\" is for sweeps"},
  };
  for (const Row& row : rows) {
    const Outcome r = run("vle '" + write_case(row.vle) + "'");
    EXPECT_EQ(r.status, row.status) << row.vle;
    EXPECT_EQ(r.err, "corvane: " + (dir_ / "case.json").string() + ": " + row.message + "\n") << row.vle;
    EXPECT_EQ(r.out, "") << row.vle;
  }
}

// A pressure without "P_unit" is taken in Pa and said so; one outside what a correlation
// gives over its stated range is named with that range. Exit 0: the case is solved as given.
TEST_F(CliVle, PressuresWithoutAUnitOrOutsideTheCorrelationsAreWarnedAbout) {
  const std::string bubble = R"({"type": "bubble_T", "P": 101.325, "x": [0.3, 0.7]})";
  const std::string no_unit = "vle: no \"P_unit\" given: \"P\" = 101.325 is taken in Pa\n";
  const std::string c = write_case(bubble);
  const Outcome r = run("vle '" + c + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "corvane: " + c + ": warning: " + no_unit);
  EXPECT_NE(r.out.find("\nT = 241.7"), std::string::npos) << r.out;  // a near vacuum
  // The water correlation with its range, 1 to 100 degC: its pressures written out here.
  std::string psat = kAntoine;
  psat.insert(psat.rfind('}', psat.size() - 2), R"(, "T_range": [1, 100])");
  const std::string ranged = write_case(bubble, psat);
  const Outcome w = run("vle '" + ranged + "'");
  EXPECT_EQ(w.status, 0);
  const auto water = [](double celsius) {
    return 133.322387415 * std::pow(10.0, 8.07131 - 1730.63 / (celsius + 233.426));
  };
  char range[128];
  std::snprintf(range, sizeof range, "(%.4g Pa at 274.15 K to %.4g Pa at 373.15 K)", water(1),
                water(100));
  const std::string head = "corvane: " + ranged + ": warning: ";
  const std::string lines =
      head + no_unit + head +
      "P = 101.325 Pa is outside the range of the vapour-pressure correlation of 'water' " + range +
      "\n" + head + "T = ";
  const std::string tail =
      " K is outside the range of the vapour-pressure correlation of 'water' (274.15 to 373.15 K)\n";
  ASSERT_EQ(w.err.rfind(lines, 0), 0u) << w.err;
  ASSERT_GT(w.err.size(), lines.size() + tail.size());
  EXPECT_EQ(w.err.substr(w.err.size() - tail.size()), tail) << w.err;
  // The bubble temperature of the warning is the table's.
  const double t_warned = std::stod(w.err.substr(lines.size()));
  const double t_table = std::stod(w.out.substr(w.out.find("\nT = ") + 5));
  EXPECT_NEAR(t_warned, t_table, 1e-6) << w.err;
  // Pa stated: no word.
  const Outcome pa =
      run("vle '" + write_case(R"({"type": "bubble_T", "P": 101325, "P_unit": "Pa", "x": [0.3, 0.7]})") +
          "'");
  EXPECT_EQ(pa.status, 0);
  EXPECT_EQ(pa.err, "");
}

// matplotlib names a file without an extension NAME.png: such a name, and a folder, are
// refused with status 4 after the results, and nothing is written.
TEST_F(CliVle, PlotNeedsAFileNameWithAnExtension) {
  const std::string c = kSource + "/examples/vle_ethanol_water_unifac.json";
  fs::create_directories(dir_ / "folder");
  struct Row {
    std::string file, why;
  };
  const Row rows[] = {
      {(dir_ / "folder").string(), " is a directory"},
      {(dir_ / "txy").string(), " has no extension (.svg, .png or .pdf names the format)"},
      {(dir_ / "new").string() + "/", " has no extension (.svg, .png or .pdf names the format)"},
      {(dir_ / ".png").string(), " has no extension (.svg, .png or .pdf names the format)"},
  };
  for (const Row& row : rows) {
    const Outcome r = run("vle '" + c + "' --plot '" + row.file + "'");
    EXPECT_EQ(r.status, 4) << row.file;
    EXPECT_EQ(r.out.rfind("Txy of ethanol + water at P = 101.325 kPa", 0), 0u) << row.file;
    EXPECT_EQ(r.err, "corvane: " + c + ": no plot written: " + row.file + row.why + "\n");
  }
  EXPECT_FALSE(fs::exists(dir_ / "folder.png"));
  EXPECT_FALSE(fs::exists(dir_ / "txy.png"));
  EXPECT_FALSE(fs::exists(dir_ / "new.png"));
  EXPECT_FALSE(fs::exists(dir_ / ".png.png"));
}

// Liquid-liquid requests need no vapour pressures. The symmetric Margules binary with
// A = ln 4/0.6 splits into x1 = 0.8 and 0.2 (ln gamma1 = A x2^2: 0.092420 and 1.478714).
TEST_F(CliVle, LiquidLiquidSplitAsTableJsonAndCsv) {
  const fs::path p = dir_ / "lle.json";
  std::ofstream(p) << R"({"model": "margules", "components": ["a", "b"],
    "parameters": {"MARGPAR": [{"pair": ["a", "b"], "values": [0, 2.3104906018664842, 0]},
                               {"pair": ["b", "a"], "values": [0, 2.3104906018664842, 0]}]},
    "vle": {"type": "lle", "T": 300, "z": [0.5, 0.5]}})";
  const Outcome table = run("vle '" + p.string() + "'");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  const std::string head = table.out.substr(0, table.out.rfind("model evaluations: "));
  EXPECT_EQ(head,
            "liquid-liquid split of a + b at T = 300 K (model margules, CRVN_GM21)\n"
            "\n"
            "two liquids\n"
            "\n"
            "component        feed         x 1         x 2    ln gamma 1    ln gamma 2\n"
            "a            0.500000    0.800000    0.200000      0.092420      1.478714\n"
            "b            0.500000    0.200000    0.800000      1.478714      0.092420\n"
            "fraction                 0.500000    0.500000\n"
            "\n");
  EXPECT_NE(table.out.find(" (stability test "), std::string::npos);
  const Outcome js = run("vle --json '" + p.string() + "'");
  ASSERT_EQ(js.status, 0) << js.err;
  EXPECT_NE(js.out.find("\"type\": \"lle\""), std::string::npos);
  EXPECT_NE(js.out.find("\"phases\": ["), std::string::npos);
  EXPECT_NE(js.out.find("\"stability_evaluations\": "), std::string::npos);
  const Outcome csv = run("vle --csv '" + p.string() + "'");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "liquid,fraction,x_a,x_b,ln_gamma_a,ln_gamma_b");
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);
  const Outcome plot = run("vle '" + p.string() + "' --plot x.svg");
  EXPECT_EQ(plot.status, 1);
  EXPECT_EQ(plot.err, "corvane: " + p.string() + ": --plot needs a sweep, a binodal or tie lines (\"type\": \"Txy\", "
                      "\"Pxy\", \"binodal\" or \"tie_lines\")\n");
  // A request that needs vapour pressures still asks for them; a bad LLE request is refused.
  std::ofstream(p) << R"({"model": "margules", "components": ["a", "b"],
    "parameters": {"MARGPAR": [{"pair": ["a", "b"], "values": [0, 2.5, 0]}, {"pair": ["b", "a"], "values": [0, 2.5, 0]}]},
    "vle": {"type": "bubble_P", "T": 300, "x": [0.5, 0.5]}})";
  const Outcome no_psat = run("vle '" + p.string() + "'");
  EXPECT_EQ(no_psat.status, 2);
  EXPECT_EQ(no_psat.err, "corvane: " + p.string() + ": missing \"vapour_pressure\" (one correlation per component)\n");
  const Outcome bad = run("vle '" + write_case(R"({"type": "lle", "T": 300, "x": [0.5, 0.5]})") + "'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "corvane: " + (dir_ / "case.json").string() + ": vle: \"x\" is not used by lle\n");
  const Outcome binary_lines = run("vle '" + write_case(R"({"type": "tie_lines", "T": 300})") + "'");
  EXPECT_EQ(binary_lines.status, 2);
  EXPECT_EQ(binary_lines.err, "corvane: " + (dir_ / "case.json").string() +
                                  ": vle: tie_lines needs a ternary; the case has 2 components\n");
}

TEST_F(CliVle, BinodalAndTieLinesPrintAndPlot) {
  const std::string binary = kSource + "/examples/lle_water_butanol_nrtl.json";
  const std::string ternary = kSource + "/examples/lle_water_butanol_cyclohexane_nrtl.json";
  const Outcome b = run("vle '" + binary + "'");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out.rfind("mutual solubilities of water + 1-butanol (model nrtl, CRVN_GM05)\n\n"
                        "       T (K)  x water (lean)  x water (rich)\n"
                        "    280.0000        0.509647        0.986258\n", 0), 0u) << b.out;
  const Outcome bcsv = run("vle --csv '" + binary + "'");
  EXPECT_EQ(bcsv.out.substr(0, bcsv.out.find('\n')), "T_K,x_water_lean,x_water_rich");
  const Outcome t = run("vle --json '" + ternary + "'");
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("\"type\": \"tie_lines\""), std::string::npos);
  EXPECT_NE(t.out.find("\"binodal\": ["), std::string::npos);
  const Outcome tcsv = run("vle --csv '" + ternary + "'");
  EXPECT_EQ(tcsv.out.substr(0, tcsv.out.find('\n')),
            "feed_water,feed_1-butanol,feed_cyclohexane,a_water,a_1-butanol,a_cyclohexane,b_water,b_1-butanol,"
            "b_cyclohexane,fraction_a");
  EXPECT_EQ(std::count(tcsv.out.begin(), tcsv.out.end(), '\n'), 22);
  if (!matplotlib_available()) GTEST_SKIP() << "matplotlib is not installed for " CORVANE_PYTHON;
  for (const auto& [c, name] : {std::pair{binary, "tx.svg"}, std::pair{ternary, "ternary.svg"}}) {
    const fs::path f = dir_ / name;
    const Outcome r = run("vle '" + c + "' --plot '" + f.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(f);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << name;
    EXPECT_NE(text.find(std::string(name) == "tx.svg" ? "liquid-liquid equilibrium of water + 1-butanol"
                                                        : "tie lines of water + 1-butanol + cyclohexane at T = 298.15 K"),
              std::string::npos) << name;
  }
}

TEST_F(CliVle, PlotWritesPngAndSvgOrSaysWhyNot) {
  const std::string c = kSource + "/examples/vle_ethanol_water_unifac.json";
  // Without matplotlib (hidden by a module that refuses to import): the table is printed, no
  // file is written, the reason is the last line and the status is 4.
  const fs::path hide = dir_ / "hide" / "matplotlib";
  fs::create_directories(hide);
  std::ofstream(hide / "__init__.py") << "raise ImportError('hidden for the test')\n";
  const fs::path png = dir_ / "txy.png", svg = dir_ / "txy.svg";
  const Outcome hidden = run("vle '" + c + "' --plot '" + png.string() + "'",
                         "PYTHONPATH='" + (dir_ / "hide").string() + "'");
  EXPECT_EQ(hidden.status, 4);
  EXPECT_FALSE(fs::exists(png));
  EXPECT_EQ(hidden.out.rfind("Txy of ethanol + water at P = 101.325 kPa", 0), 0u);
  const std::string last = hidden.err.substr(hidden.err.rfind('\n', hidden.err.size() - 2) + 1);
  EXPECT_EQ(last, "corvane: " + c + ": no plot written: matplotlib is not available to " CORVANE_PYTHON
                  " (install python3-matplotlib)\n");

  if (!matplotlib_available()) GTEST_SKIP() << "matplotlib is not installed for " CORVANE_PYTHON;
  const Outcome r_png = run("vle '" + c + "' --plot '" + png.string() + "'");
  ASSERT_EQ(r_png.status, 0) << r_png.err;
  EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  const Outcome r_svg = run("vle --csv '" + c + "' --plot '" + svg.string() + "'");
  ASSERT_EQ(r_svg.status, 0) << r_svg.err;
  const std::string text = slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("Txy of ethanol + water at P = 101.325 kPa"), std::string::npos);
}

}  // namespace
