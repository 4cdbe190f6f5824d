// Sigma-profile files: the two file forms read exactly, every refusal with its file and line,
// the folder used as a database by name, and cases whose profiles come from files giving the
// results of the same case with the profiles written inline (bit for bit).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case.hpp"
#include "corvane/model.hpp"
#include "corvane/sigma_profile.h"
#include "corvane/sigma_profile.hpp"

namespace {

namespace fs = std::filesystem;
using corvane::Model;
using corvane::ModelError;

const std::string kSource = CORVANE_SOURCE_DIR;

// A fresh folder per test under the system's temporary folder.
class Folder {
 public:
  Folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("corvane_sigma_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string write(const std::string& name, const std::string& text) const {
    const fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Rows of the 51-point grid, sigma printed with 4 decimals; value(k) for k = 0..50.
template <class F>
std::string rows(F value, const std::string& sep = "\t") {
  std::ostringstream o;
  o.precision(17);
  for (int k = 0; k < 51; ++k) {
    char s[16];
    std::snprintf(s, sizeof s, "%.4f", (k - 25) / 1000.0);
    o << s << sep << value(k) << '\n';
  }
  return o.str();
}

TEST(SigmaFiles, TextFormAreasAndProbabilities) {
  // Segment areas as written; a profile of probabilities is scaled by the header's area.
  const std::string areas = "# name: test\n# Volume [A^3]: 55.5\n# Area [A^2] = 51\n"
                            "sigma\tp(sigma)\n" + rows([](int) { return 1.0; });
  const auto a = corvane::parse_sigma_profile(areas, "a.tsv");
  EXPECT_EQ(a.name, "test");
  ASSERT_TRUE(a.volume.has_value());
  EXPECT_EQ(*a.volume, 55.5);
  EXPECT_EQ(a.area, 51.0);
  for (const double v : a.total) EXPECT_EQ(v, 1.0);
  EXPECT_TRUE(a.parts.empty());

  // 0.25 at four points (sum 1), area 80: 20 A^2 each; no header remark needed.
  const std::string probabilities =
      "volume 60\narea\t80\n" + rows([](int k) { return k % 10 == 0 && k < 40 ? 0.25 : 0.0; }, " ");
  const auto p = corvane::parse_sigma_profile(probabilities, "p.txt");
  EXPECT_EQ(p.volume, 60.0);
  EXPECT_EQ(p.area, 80.0);
  for (int k = 0; k < 51; ++k) EXPECT_EQ(p.total[static_cast<std::size_t>(k)], k % 10 == 0 && k < 40 ? 20.0 : 0.0) << k;

  // A byte-order mark before the first header line is not part of its key.
  EXPECT_EQ(corvane::parse_sigma_profile("\xEF\xBB\xBF" + areas, "bom.tsv").volume, 55.5);

  // A grid wider than the model's with zero area outside it: the model's 51 points.
  std::string wide = "# area: 51\n-0.0270\t0\n-0.0260\t0\n" + rows([](int) { return 1.0; }) +
                     "0.0260\t0\n";
  EXPECT_EQ(corvane::parse_sigma_profile(wide, "w.tsv").area, 51.0);
}

TEST(SigmaFiles, JsonHeaderOneAndThreeProfiles) {
  // The three-profile form: non-hydrogen-bonding, OH and other segments, in 1/8 steps so the
  // sum is exact; the JSON object spans two lines and a remark follows it.
  std::ostringstream o;
  o << "# meta: {\"name\": \"three\", \"volume [A^3]\": 70.25,\n#  \"area [A^2]\": 66.625}\n"
    << "# sigma  pA(NHB)  pA(OH)  pA(OT)\n";
  double nhb = 0.0, oh = 0.0, ot = 0.0;
  for (int k = 0; k < 51; ++k) {
    const double a = 1.0 + 0.125 * (k % 4), b = k < 10 ? 0.5 : 0.0, c = k > 45 ? 0.25 : 0.0;
    nhb += a, oh += b, ot += c;
    o << (k - 25) / 1000.0 << "  " << a << "  " << b << "  " << c << '\n';
  }
  ASSERT_EQ(nhb + oh + ot, 66.625);
  const auto p = corvane::parse_sigma_profile(o.str(), "three.sigma");
  EXPECT_EQ(p.name, "three");
  EXPECT_EQ(*p.volume, 70.25);
  EXPECT_EQ(p.area, 66.625);
  ASSERT_EQ(p.parts.size(), 3u);
  for (std::size_t k = 0; k < 51; ++k) {
    EXPECT_EQ(p.parts[0][k], 1.0 + 0.125 * static_cast<double>(k % 4));
    EXPECT_EQ(p.parts[1][k], k < 10 ? 0.5 : 0.0);
    EXPECT_EQ(p.parts[2][k], k > 45 ? 0.25 : 0.0);
    EXPECT_EQ(p.total[k], p.parts[0][k] + p.parts[1][k] + p.parts[2][k]);
  }
  // One profile under a JSON header, no area: the values are the segment areas.
  const auto one = corvane::parse_sigma_profile("#{\"volume\": 40}\n" + rows([](int) { return 2.0; }),
                                                "one.txt");
  EXPECT_EQ(one.area, 102.0);
  EXPECT_TRUE(one.parts.empty());
}

TEST(SigmaFiles, RefusalsNameTheFileAndLine) {
  const std::string good = rows([](int) { return 1.0; });
  auto replace_row = [&](int k, const std::string& row) {
    std::istringstream in(good);
    std::string line, out;
    for (int i = 0; std::getline(in, line); ++i) out += (i == k ? row : line) + "\n";
    return out;
  };
  struct Case {
    std::string text, message;
  } cases[] = {
      {"# area: 51\n" + replace_row(3, "-0.0215\t1"),
       "f.tsv:5: sigma = -0.0215 is not on the grid of the model: sigma_k = (k - 26)/1000 e/A^2"},
      {"# area: 51\n" + replace_row(3, "-0.0210\t1"),
       "f.tsv:5: sigma steps from -0.023 to -0.021; the rows must rise by 0.001 e/A^2"},
      {"# area: 51\n" + good.substr(good.find('\n') + 1),
       "f.tsv:2: the rows cover sigma = -0.024 to 0.025; the model's grid is -0.025 to 0.025 e/A^2 "
       "(51 points)"},
      {"# volume: 50\n# area: 60\n" + good,
       "f.tsv:2: the area 60 A^2 does not fit the profile: its segment areas sum to 51 A^2 (and "
       "p(sigma) does not sum to 1)"},
      {good + "0.0260\t0.5\n",
       "f.tsv:52: p(sigma) = 0.5 at sigma = 0.026, beyond the model's grid -0.025..0.025 e/A^2"},
      {replace_row(10, "-0.0150\t-1"), "f.tsv:11: p(sigma) = -1 is negative"},
      {replace_row(0, "-0.0250\t1\t2"),
       "f.tsv:1: a row holds 3 values; rows are sigma and p(sigma), or sigma and the three "
       "profiles (non-hydrogen-bonding, OH, other hydrogen-bonding)"},
      {replace_row(7, "-0.0180\t1\t0\t0"), "f.tsv:8: a row holds 4 values, the first row 2"},
      {replace_row(7, "-0.0180\tx"), "f.tsv:8: 'x' is not a number"},
      {"# volume: 0\n" + good, "f.tsv:1: the 'volume' must be a positive number"},
      {"#{\"area\": \"big\"}\n" + good, "f.tsv:1: the \"area\" must be a positive number"},
      {rows([](int k) { return k == 3 ? 1.0 : 0.0; }),
       "f.tsv:1: p(sigma) sums to 1 (probabilities), and the header gives no area to scale it by"},
      {rows([](int) { return 0.0; }), "f.tsv:1: p(sigma) is zero everywhere: a molecule has a surface"},
      {"# volume: 50\nsigma p\n", "f.tsv:2: no rows of sigma and p(sigma)"},
  };
  for (const auto& c : cases) {
    try {
      (void)corvane::parse_sigma_profile(c.text, "f.tsv");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ModelError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.parameter(), "sigma_profile");
    }
  }
  // A JSON header that does not close: its first line.
  try {
    (void)corvane::parse_sigma_profile("# meta: {\"area\": 51,\n# \"volume\"\n" + good, "j.txt");
    ADD_FAILURE();
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("j.txt:1: the JSON header: malformed JSON", 0), 0u) << e.what();
  }
  // The file reader's own refusals name the file.
  Folder f;
  try {
    (void)corvane::read_sigma_profile(f.path().string());
    ADD_FAILURE();
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), f.path().string() + ": cannot read the file: it is a directory");
  }
}

TEST(SigmaFiles, FolderAsADatabaseByName) {
  Folder f;
  const std::string profile = "# area: 51\n" + rows([](int) { return 1.0; });
  const auto water = f.write("db/water.tsv", profile);
  const auto ethanol = f.write("db/Ethanol.sigma", profile);
  f.write("db/acetone.tsv", profile);
  f.write("db/acetone.json", profile);
  f.write("db/acetone/readme.tsv", profile);  // a folder named like a component: not a profile
  const std::string db = (f.path() / "db").string();
  EXPECT_EQ(corvane::find_sigma_profile(db, "water"), water);
  EXPECT_EQ(corvane::find_sigma_profile(db, "ethanol"), ethanol);  // without regard to case
  const std::pair<std::string, std::string> refused[] = {
      {"acetone", "more than one sigma profile for 'acetone' in the folder " + db + ": " + db +
                      "/acetone.json, " + db + "/acetone.tsv"},
      {"benzene", "no sigma profile for 'benzene' in the folder " + db + " (no file named benzene.*)"},
  };
  for (const auto& [name, message] : refused) {
    try {
      (void)corvane::find_sigma_profile(db, name);
      ADD_FAILURE() << name;
    } catch (const ModelError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // C: the same look-up, and a path that does not fit its buffer.
  char path[512], err[512];
  ASSERT_EQ(corvane_sigma_profile_find(db.c_str(), "water", path, sizeof path, err, sizeof err), 1) << err;
  EXPECT_EQ(std::string(path), water);
  EXPECT_EQ(corvane_sigma_profile_find(db.c_str(), "water", path, 4, err, sizeof err), 0);
  EXPECT_EQ(std::string(err), "the path " + water + " does not fit in 4 bytes");
}

// The results of two models at a few states, compared bit for bit.
void expect_same(const Model& a, const Model& b) {
  for (const double t : {280.0, 298.15, 340.0})
    for (const double x1 : {0.0, 0.3, 0.8}) {
      const std::vector<double> x = {x1, 1.0 - x1};
      const auto ra = a.evaluate(t, x), rb = b.evaluate(t, x);
      EXPECT_EQ(ra.ln_gamma, rb.ln_gamma) << t << " " << x1;
      EXPECT_EQ(ra.dln_gamma_dT, rb.dln_gamma_dT) << t << " " << x1;
    }
}

TEST(SigmaFiles, CasesReadProfilesFromFilesAndFolders) {
  // The bundled example reads both profiles of the inline example from examples/profiles/.
  const Model inline_case = Model::from_file(kSource + "/examples/cosmosac_illustrative_binary.json");
  const Model from_files = Model::from_file(kSource + "/examples/cosmosac_profile_files.json");
  expect_same(inline_case, from_files);

  // Paths relative to the case file's folder (not the working directory); a file named per
  // component wins over the folder; the case's own SGPRF and CSACVL win over both.
  Folder f;
  fs::copy(kSource + "/examples/profiles", f.path() / "db");
  fs::rename(f.path() / "db/polar.tsv", f.path() / "polar-profile.tsv");
  const std::string case_file = f.write("case.json", R"({
    "model": "cosmosac", "components": ["polar", "alcohol"],
    "sigma_profiles": {"folder": "db", "files": {"polar": "polar-profile.tsv"}}})");
  ASSERT_NE(fs::current_path(), f.path());
  expect_same(inline_case, Model::from_file(case_file));

  nlohmann::json inline_json = nlohmann::json::parse(
      std::ifstream(kSource + "/examples/cosmosac_illustrative_binary.json"), nullptr, true, true);
  nlohmann::json mixed = inline_json;
  mixed["parameters"]["SGPRF"].erase("alcohol");
  mixed["parameters"]["CSACVL"]["polar"] = 30.0;
  mixed["sigma_profiles"] = (f.path() / "db").string();
  nlohmann::json expected = inline_json;
  expected["parameters"]["CSACVL"]["polar"] = 30.0;
  expect_same(Model::from_json(expected.dump()), Model::from_json(mixed.dump()));
}

TEST(SigmaFiles, ThreeProfilesGiveTheirSumWithAWarning) {
  // The molecular model takes one profile: a three-profile file gives the sum, and says so.
  Folder f;
  const auto inline_json = nlohmann::json::parse(
      std::ifstream(kSource + "/examples/cosmosac_illustrative_binary.json"), nullptr, true, true);
  std::vector<double> polar = inline_json["parameters"]["SGPRF"]["polar"];
  // Split each value into exact binary parts: a = v with its last 10 mantissa bits dropped.
  std::ostringstream o;
  o.precision(17);
  o << "# {\"volume\": 25.7}\n";
  for (int k = 0; k < 51; ++k) {
    const double v = polar[static_cast<std::size_t>(k)];
    const double a = std::ldexp(std::floor(std::ldexp(v, 20)), -20);
    o << (k - 25) / 1000.0 << ' ' << a << ' ' << (k < 25 ? v - a : 0.0) << ' ' << (k < 25 ? 0.0 : v - a)
      << '\n';
  }
  f.write("polar.txt", o.str());
  nlohmann::json j = inline_json;
  j["parameters"]["SGPRF"].erase("polar");
  j["parameters"]["CSACVL"].erase("polar");
  j["sigma_profiles"] = {{"files", {{"polar", (f.path() / "polar.txt").string()}}}};
  const std::string case_file = f.write("case.json", j.dump());
  const auto c = corvane::model::load_case(case_file);
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_EQ(c.warnings[0], "the sigma profile of 'polar' (" + (f.path() / "polar.txt").string() +
                               ") holds three profiles (non-hydrogen-bonding, OH, other "
                               "hydrogen-bonding); cosmosac takes one, their sum");
  EXPECT_EQ(c.parameters["SGPRF"]["polar"].get<std::vector<double>>(), polar);
  expect_same(Model::from_file(kSource + "/examples/cosmosac_illustrative_binary.json"),
              Model::from_file(case_file));

  // C: the parts and their sum.
  double volume = 0, area = 0, total[51], parts[153];
  char err[256];
  ASSERT_EQ(corvane_sigma_profile_read((f.path() / "polar.txt").c_str(), &volume, &area, total, parts,
                                       err, sizeof err), 3) << err;
  EXPECT_EQ(volume, 25.7);
  for (int k = 0; k < 51; ++k) {
    EXPECT_EQ(total[k], polar[static_cast<std::size_t>(k)]);
    EXPECT_EQ(parts[k] + parts[51 + k] + parts[102 + k], total[k]);
  }
}

TEST(SigmaFiles, CaseRefusals) {
  Folder f;
  f.write("db/alcohol.tsv", "# area: 51\n" + rows([](int) { return 1.0; }));  // no volume
  f.write("db/polar.tsv", "# area: 51\n" + rows([](int k) { return k == 7 ? -1.0 : 1.0; }));
  const std::string db = (f.path() / "db").string();
  const struct {
    std::string json, message;
  } cases[] = {
      {R"({"model": "cosmosac", "components": ["alcohol"], "sigma_profiles": ")" + db + "\"}",
       "sigma profile of 'alcohol': " + db + "/alcohol.tsv gives no cavity volume, and the case no "
       "CSACVL for it"},
      {R"({"model": "cosmosac", "components": ["polar"], "sigma_profiles": ")" + db + "\"}",
       "sigma profile of 'polar': " + db + "/polar.tsv:9: p(sigma) = -1 is negative"},
      {R"({"model": "cosmosac", "components": ["water"], "sigma_profiles": ")" + db + "\"}",
       "no sigma profile for 'water' in the folder " + db + " (no file named water.*)"},
      {R"({"model": "nrtl", "components": ["a"], "sigma_profiles": "db"})",
       "'sigma_profiles' is read by the COSMO-SAC models (cosmosac, cosmosac-electrolyte); model "
       "nrtl takes no sigma profiles"},
      {R"({"model": "cosmosac", "components": ["a"], "sigma_profiles": {"files": {"b": "x"}}})",
       "sigma_profiles.files names unknown component 'b'"},
      {R"({"model": "cosmosac", "components": ["a"], "sigma_profiles": {"folders": "x"}})",
       "unknown key 'sigma_profiles.folders' (known: folder, files)"},
      {R"({"model": "cosmosac", "components": ["a"], "sigma_profiles": 3})",
       "'sigma_profiles' must be a folder or {\"folder\": ..., \"files\": {...}}"},
  };
  for (const auto& c : cases) {
    try {
      (void)corvane::model::parse_model(nlohmann::json::parse(c.json), "case");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const corvane::model::CaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(SigmaFiles, ElectrolyteFormTakesTheFirstProfileSetOfNeutralComponents) {
  // The ions keep their pair sets; the folder gives water's and ethanol's SGA and CSACVL.
  const std::string example = kSource + "/examples/cosmosac_electrolyte_illustrative_nacl.json";
  const auto j = nlohmann::json::parse(std::ifstream(example), nullptr, true, true);
  Folder f;
  for (const char* name : {"water", "ethanol"}) {
    const std::vector<double> sga = j["parameters"]["SGA"][name];
    std::ostringstream o;
    o.precision(17);
    o << "volume: " << j["parameters"]["CSACVL"][name].get<double>() << '\n';
    o << rows([&](int k) { return sga[static_cast<std::size_t>(k)]; });
    f.write(std::string("db/") + name + ".tsv", o.str());
  }
  nlohmann::json files = j;
  files["parameters"].erase("SGA");
  files["parameters"]["CSACVL"].erase("water");
  files["parameters"]["CSACVL"].erase("ethanol");
  files["sigma_profiles"] = (f.path() / "db").string();
  const Model a = Model::from_json(j.dump()), b = Model::from_json(files.dump());
  const std::vector<double> x = j["x"];
  const auto ra = a.evaluate(j["T"], x), rb = b.evaluate(j["T"], x);
  EXPECT_EQ(ra.ln_gamma, rb.ln_gamma);
  EXPECT_EQ(ra.dln_gamma_dT, rb.dln_gamma_dT);
}

}  // namespace
