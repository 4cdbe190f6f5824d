// The model layer's C++ and C interfaces: values against hand-derived numbers, excess
// properties against a central difference of the model's own GE/RT, errors with the
// routine's message text and the offending parameter, every example through a model object,
// and concurrent evaluation bit-identical to serial.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <bit>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "case.hpp"
#include "corvane/model.h"
#include "corvane/model.hpp"
#include "corvane/vle.h"
#include "corvane/vle.hpp"
#include "evaluate.hpp"

namespace {

using corvane::Model;
using corvane::ModelError;

// Binary NRTL: tau12 = b12/T (methanol acting on water), tau21 = b21/T, alpha both ways.
constexpr double kB12 = -127.75764895, kB21 = 425.3270934, kAlpha = 0.2994;

const char* const kNrtl = R"({
  "model": "nrtl", "components": ["methanol", "water"],
  "parameters": {"NRTLPAR": [
    {"pair": ["methanol", "water"], "values": [0, -127.75764895, 0.2994, 0]},
    {"pair": ["water", "methanol"], "values": [0, 425.3270934, 0.2994, 0]}]}})";

const char* const kUnifac = R"({
  "model": "unifac", "components": ["ethanol", "water"],
  "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "water": {"H2O": 1}}}})";

// ln gamma of a binary NRTL liquid, component 1 and 2 (textbook form).
std::array<double, 2> nrtl_binary(double t, double x1) {
  const double x2 = 1.0 - x1, t12 = kB12 / t, t21 = kB21 / t;
  const double g12 = std::exp(-kAlpha * t12), g21 = std::exp(-kAlpha * t21);
  const double l1 = x2 * x2 *
                    (t21 * std::pow(g21 / (x1 + x2 * g21), 2) + t12 * g12 / std::pow(x2 + x1 * g12, 2));
  const double l2 = x1 * x1 *
                    (t12 * std::pow(g12 / (x2 + x1 * g12), 2) + t21 * g21 / std::pow(x1 + x2 * g21, 2));
  return {l1, l2};
}

TEST(ModelApi, NrtlAgainstTheTextbookEquationsFromJsonAndFromValues) {
  const Model json = Model::from_json(kNrtl);
  corvane::Parameters p;
  p.per_pair("NRTLPAR", {{"methanol", "water", {0, kB12, kAlpha, 0}},
                         {"water", "methanol", {0, kB21, kAlpha, 0}}});
  const Model values("nrtl", {"methanol", "water"}, p);
  EXPECT_EQ(json.name(), "nrtl");
  EXPECT_EQ(json.routine(), "CRVN_GM05");
  const std::vector<double> x{0.4, 0.6};
  const corvane::Result a = json.evaluate(333.15, x);
  const corvane::Result b = values.evaluate(333.15, x);
  const auto ref = nrtl_binary(333.15, 0.4);
  EXPECT_NEAR(a.ln_gamma[0], ref[0], 1e-14);
  EXPECT_NEAR(a.ln_gamma[1], ref[1], 1e-14);
  EXPECT_EQ(a.ln_gamma, b.ln_gamma);
  EXPECT_EQ(a.dln_gamma_dT, b.dln_gamma_dT);
  ASSERT_TRUE(a.has_derivative);
  // Infinite dilution: water (solute) in methanol (solvent) and the reverse, from the limits.
  const double t12 = kB12 / 333.15, t21 = kB21 / 333.15;
  EXPECT_NEAR(a.ln_gamma_infinite(0, 1), t12 + t21 * std::exp(-kAlpha * t21), 1e-14);
  EXPECT_NEAR(a.ln_gamma_infinite(1, 0), t21 + t12 * std::exp(-kAlpha * t12), 1e-14);
  // The derivative against a central difference of the routine's own values.
  const double h = 1e-3;
  const auto up = json.evaluate(333.15 + h, x), down = json.evaluate(333.15 - h, x);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_NEAR(a.dln_gamma_dT[i], (up.ln_gamma[i] - down.ln_gamma[i]) / (2 * h), 1e-9);
  // Pair matrices only when asked for; none for a model without them.
  corvane::Request no_pairs;
  no_pairs.pairs = false;
  EXPECT_TRUE(json.evaluate(333.15, x, no_pairs).ln_gamma_inf.empty());
}

TEST(ModelApi, ExcessPropertiesAreTheSumsOfTheModelsOwnValues) {
  for (const char* text : {kNrtl, kUnifac}) {
    const Model m = Model::from_json(text);
    const std::vector<double> x{0.3, 0.7};
    const double t = 340.0, h = 1e-3;
    const corvane::Excess e = m.excess(t, x);
    const corvane::Result r = m.evaluate(t, x);
    EXPECT_DOUBLE_EQ(e.ge_rt, 0.3 * r.ln_gamma[0] + 0.7 * r.ln_gamma[1]);
    EXPECT_DOUBLE_EQ(e.ge, corvane::gas_constant * t * e.ge_rt);
    // HE = -R T^2 d(GE/RT)/dT, checked against a central difference of GE/RT.
    const double dge = (m.excess(t + h, x).ge_rt - m.excess(t - h, x).ge_rt) / (2 * h);
    ASSERT_TRUE(e.he.has_value());
    EXPECT_NEAR(*e.he, -corvane::gas_constant * t * t * dge, 1e-5 * std::abs(*e.he) + 1e-6);
    EXPECT_DOUBLE_EQ(*e.se, (*e.he - e.ge) / t);
  }
  // No derivative, no HE: Margules.
  const Model margules = Model::from_json(R"({"model": "margules", "components": ["a", "b"],
    "parameters": {"MARGPAR": [{"pair": ["a", "b"], "values": [0, 0.372]},
                               {"pair": ["b", "a"], "values": [0, 0.198]}]}})");
  const corvane::Excess e = margules.excess(323.15, std::vector<double>{0.4, 0.6});
  EXPECT_FALSE(e.he.has_value());
  EXPECT_FALSE(e.se.has_value());
  EXPECT_NEAR(e.ge_rt, 0.4 * 0.6 * (0.198 * 0.4 + 0.372 * 0.6), 1e-15);
}

std::string thrown(const std::function<void()>& f, std::string* parameter = nullptr,
                   ModelError::Kind* kind = nullptr, std::vector<std::string>* messages = nullptr) {
  try {
    f();
  } catch (const ModelError& e) {
    if (parameter != nullptr) *parameter = e.parameter();
    if (kind != nullptr) *kind = e.kind();
    if (messages != nullptr) *messages = e.messages();
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(ModelApi, ErrorsNameTheProblemAndTheParameter) {
  std::string param;
  EXPECT_EQ(thrown([] { (void)Model::from_json(R"({"model": "nrtl", "components": ["a", "b"]})"); },
                   &param),
            "model: missing parameter NRTLPAR");
  EXPECT_EQ(param, "NRTLPAR");
  EXPECT_NE(thrown([] { (void)Model::from_json(R"({"model": "nrtx", "components": ["a"]})"); },
                   &param)
                .find("model: unknown model 'nrtx' (known: "),
            std::string::npos);
  EXPECT_EQ(param, "model");
  const Model m = Model::from_json(kNrtl);
  EXPECT_EQ(thrown([&] { (void)m.evaluate(-1.0, std::vector<double>{0.5, 0.5}); }, &param),
            "T must be a positive, finite temperature in K (got -1)");
  EXPECT_EQ(param, "T");
  EXPECT_EQ(thrown([&] { (void)m.evaluate(300.0, std::vector<double>{1.0}); }, &param),
            "x has 1 values for 2 components");
  EXPECT_EQ(param, "x");

  // A value that is not finite: named, with the kind of failure.
  ModelError::Kind kind{};
  EXPECT_EQ(thrown([&] { (void)m.evaluate(1e-300, std::vector<double>{0.5, 0.5}); }, &param, &kind),
            "ln gamma is not finite: 'methanol' inf, 'water' nan");
  EXPECT_EQ(param, "ln_gamma[methanol]");
  EXPECT_EQ(kind, ModelError::Kind::not_finite);

  // The routine's report: its message records, the parameter they name.
  const Model bad = Model::from_json(R"({"model": "unifac", "components": ["ethanol", "water"],
    "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}}}})");
  std::vector<std::string> messages;
  const std::string what =
      thrown([&] { (void)bad.evaluate(300.0, std::vector<double>{0.5, 0.5}); }, &param, &kind,
             &messages);
  EXPECT_EQ(kind, ModelError::Kind::reported);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(what.rfind("CRVN_GM12R4 reported a problem: ", 0), 0u) << what;
  // run() gives the same report without throwing.
  const corvane::Result r = bad.run(300.0, std::vector<double>{0.5, 0.5});
  EXPECT_EQ(r.messages, messages);
  ASSERT_FALSE(r.problems.empty());
  EXPECT_EQ(r.problems.front(), what);
}

// kNrtl without its closing brace, for keys to be added.
std::string nrtl_head() {
  const std::string t = kNrtl;
  return t.substr(0, t.rfind('}'));
}

// Whole numbers beyond int64_t are refused by name, never wrapped (the parser keeps
// 2^63..2^64-1 as unsigned and larger magnitudes as doubles); the ends of the range are read
// as written.
TEST(ModelApi, IntegersBeyondInt64AreRefusedByName) {
  const std::string range = " must be an integer from -9223372036854775808 to 9223372036854775807, got ";
  struct Row {
    const char* key;
    const char* value;
    std::string message;
  };
  const Row rows[] = {
      {"diagnostic_level", "18446744073709551615", "diagnostic_level" + range + "18446744073709551615"},
      {"diagnostic_level", "9223372036854775808", "diagnostic_level" + range + "9223372036854775808"},
      {"iprint", "-9223372036854775809", "iprint" + range + "-9.223372036854776e+18"},
      {"iprint", "1e30", "iprint" + range + "1e+30"},
      {"diagnostic_level", "2.5", "diagnostic_level must be an integer, got 2.5"},
  };
  for (const Row& row : rows) {
    std::string param;
    EXPECT_EQ(thrown([&] {
                (void)Model::from_json(nrtl_head() + ", \"" + row.key + "\": " + row.value + "}");
              }, &param),
              "model: " + row.message)
        << row.value;
    EXPECT_EQ(param, row.key);
  }
  const corvane::model::Case c = corvane::model::parse_model(
      nlohmann::json::parse(nrtl_head() +
                            R"(, "diagnostic_level": 9223372036854775807, "iprint": -9223372036854775808})"),
      "m");
  EXPECT_EQ(c.diagnostic_level, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(c.iprint, std::numeric_limits<int64_t>::min());
  // A main group number 2^32 + 1 is not main group 1.
  EXPECT_EQ(thrown([] {
              (void)Model::from_json(R"({"model": "unifac", "components": ["ethanol", "water"],
                "parameters": {"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "water": {"H2O": 1}},
                               "interactions": [{"groups": [4294967297, 7], "a": [1, 2]}]}})");
            }),
            "model: interactions: unknown main group 4294967297");
}

// JSON nested 64 levels deep is read, 65 levels are not (the outermost object is level 1).
TEST(ModelApi, JsonNestsAtMost64LevelsDeep) {
  const auto nested = [](int levels) {
    // The model description with a "description" that brings the whole to `levels`.
    return nrtl_head() + ", \"description\": " + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  EXPECT_EQ(thrown([&] { (void)Model::from_json(nested(64)); }), "(nothing thrown)");
  EXPECT_EQ(thrown([&] { (void)Model::from_json(nested(65)); }),
            "model: malformed JSON: values nested deeper than 64 levels");
}

// Only regular files of at most 64 MiB are read, and anything else is refused at once by
// every reader of a file (C++ and C, models and VLE cases): a FIFO without a writer would
// block the open, /dev/zero would never end.
TEST(ModelApi, FileReadersTakeOnlyRegularFilesOfAtMost64MiB) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("corvane_file_kinds_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A case of 64 MiB (padded with blanks), and one byte more (sparse: only the case is written).
  const std::string full = (dir / "full.json").string(), big = (dir / "big.json").string();
  {
    std::ofstream out(full);
    const std::string blanks((std::size_t{64} << 20) - std::strlen(kNrtl), ' ');
    out << kNrtl << blanks;
    std::ofstream(big) << kNrtl;
  }
  fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);
  ASSERT_EQ(fs::file_size(full), std::uintmax_t{64} << 20);
  struct Row {
    std::string path, problem;
  };
  const Row rows[] = {
      {fifo, "cannot read the file: it is a FIFO, not a regular file"},
      {"/dev/zero", "cannot read the file: it is a character device, not a regular file"},
      {(dir / "folder").string(), "cannot read the file: it is a directory"},
      {big, "cannot read the file: it holds 67108865 bytes; a case file may hold at most 64 MiB"},
      {(dir / "none.json").string(), "cannot open the file: No such file or directory"},
  };
  ::alarm(120);  // a reader that blocks ends the test (SIGALRM) instead of hanging it
  for (const Row& row : rows) {
    const std::string expect = row.path + ": " + row.problem;
    EXPECT_EQ(thrown([&] { (void)Model::from_file(row.path); }), expect);
    EXPECT_EQ(thrown([&] { (void)corvane::VleSystem::from_file(row.path); }), expect);
    char err[256];
    EXPECT_EQ(corvane_model_from_file(row.path.c_str(), err, sizeof err), nullptr);
    EXPECT_EQ(std::string(err), expect);
    EXPECT_EQ(corvane_vle_from_file(row.path.c_str(), err, sizeof err), nullptr);
    EXPECT_EQ(std::string(err), expect);
  }
  ::alarm(0);
  // 64 MiB exactly is read.
  EXPECT_EQ(thrown([&] { (void)Model::from_file(full); }), "(nothing thrown)");
  fs::remove_all(dir);
}

// Every bundled example evaluates through a model object exactly as through the case path.
TEST(ModelApi, EveryExampleThroughAModelObject) {
  const std::filesystem::path dir = std::filesystem::path(CORVANE_SOURCE_DIR) / "examples";
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Estimation, VLE and fit cases are no model evaluations (test_vle reads the VLE ones).
    if (entry.path().extension() != ".json" || name.rfind("estimate_", 0) == 0 ||
        name.rfind("vle_", 0) == 0 || name.rfind("lle_", 0) == 0 || name.rfind("screen_", 0) == 0 ||
        name.rfind("fit_", 0) == 0)
      continue;
    const corvane::model::Case c = corvane::model::load_case(entry.path().string());
    const corvane::model::EvalOutput ref = corvane::model::evaluate(c);
    const Model m = Model::from_file(entry.path().string());
    corvane::Request req;
    req.gamma = c.gamma;
    req.derivative = c.derivative;
    req.pairs = c.pairs;
    const corvane::Result r = m.run(c.t, c.x, req);
    seen.insert(m.name());
    for (std::size_t i = 0; i < c.x.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(r.ln_gamma[i]), std::bit_cast<uint64_t>(ref.eval.gama[i]))
          << name;
  }
  EXPECT_GE(seen.size(), 15u);
}

// The models the thread test evaluates, each with its own component count.
std::vector<Model> thread_models() {
  std::vector<Model> ms;
  ms.push_back(Model::from_json(kNrtl));
  ms.push_back(Model::from_json(kUnifac));
  ms.push_back(Model::from_file(std::string(CORVANE_SOURCE_DIR) +
                                "/examples/unifac_dortmund_ethanol_water.json"));
  ms.push_back(Model::from_file(std::string(CORVANE_SOURCE_DIR) + "/examples/wilson_methanol_water.json"));
  ms.push_back(Model::from_file(std::string(CORVANE_SOURCE_DIR) +
                                "/examples/nrtlsac_methanol_acetone_water.json"));
  ms.push_back(Model::from_file(std::string(CORVANE_SOURCE_DIR) +
                                "/examples/cosmosac_illustrative_binary.json"));
  return ms;
}

struct Point {
  std::size_t model;
  double t;
  std::vector<double> x;
};

std::vector<uint64_t> bits(const corvane::Result& r) {
  std::vector<uint64_t> out;
  for (const auto* v : {&r.ln_gamma, &r.dln_gamma_dT, &r.ln_gamma_inf, &r.dln_gamma_inf_dT})
    for (const double d : *v) out.push_back(std::bit_cast<uint64_t>(d));
  return out;
}

TEST(ModelApi, EightThreadsGiveTheSerialResultsBitForBit) {
  const std::vector<Model> ms = thread_models();
  std::mt19937_64 rng(20261225);
  std::uniform_real_distribution<double> u(0.05, 1.0), tt(290.0, 360.0);
  std::vector<Point> points;
  for (int k = 0; k < 400; ++k) {
    Point p{static_cast<std::size_t>(k) % ms.size(), tt(rng), {}};
    double s = 0.0;
    for (std::size_t i = 0; i < ms[p.model].size(); ++i) s += p.x.emplace_back(u(rng));
    for (double& xi : p.x) xi /= s;
    points.push_back(std::move(p));
  }
  std::vector<std::vector<uint64_t>> serial;
  for (const Point& p : points) serial.push_back(bits(ms[p.model].evaluate(p.t, p.x)));

  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> pool;
  for (int w = 0; w < kThreads; ++w)
    pool.emplace_back([&, w] {
      // Each thread walks the points from its own start, so models alternate across threads.
      for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < points.size(); ++k) {
          const std::size_t at = (k + static_cast<std::size_t>(w) * 37) % points.size();
          const Point& p = points[at];
          if (bits(ms[p.model].evaluate(p.t, p.x)) != serial[at]) ++mismatches[w];
        }
    });
  for (auto& t : pool) t.join();
  for (int w = 0; w < kThreads; ++w) EXPECT_EQ(mismatches[w], 0) << "thread " << w;
}

TEST(ModelApi, TheHostResetBetweenEvaluationsIsNoticed) {
  // A program that resets the reference host between two evaluations gets the same values.
  const Model m = Model::from_json(kUnifac);
  const std::vector<double> x{0.3, 0.7};
  const auto a = bits(m.evaluate(330.0, x));
  corvane::model::evaluate(corvane::model::load_case(std::string(CORVANE_SOURCE_DIR) +
                                                    "/examples/unifac_lyngby_acetone_water.json"));
  EXPECT_EQ(bits(m.evaluate(330.0, x)), a);
}

TEST(ModelCApi, HandlesValuesAndErrors) {
  EXPECT_EQ(corvane_model_api_version(), CORVANE_MODEL_API_VERSION);
  EXPECT_GT(corvane_model_registry_count(), 15);
  EXPECT_EQ(corvane_model_registry_name(-1), nullptr);
  char err[256];
  EXPECT_EQ(corvane_model_from_json("{\"model\": 5}", err, sizeof err), nullptr);
  EXPECT_STREQ(err, "model: 'model' must be a string naming a model, got 5");
  // A short buffer truncates the text and keeps it terminated.
  char tiny[6];
  EXPECT_EQ(corvane_model_from_json("[", tiny, sizeof tiny), nullptr);
  EXPECT_STREQ(tiny, "model");

  corvane_model* m = corvane_model_from_json(kNrtl, err, sizeof err);
  ASSERT_NE(m, nullptr) << err;
  ASSERT_EQ(corvane_model_size(m), 2);
  EXPECT_STREQ(corvane_model_component(m, 1), "water");
  EXPECT_STREQ(corvane_model_name(m), "nrtl");
  const double x[2] = {0.4, 0.6};
  double lng[2], dlng[2], inf[4], dinf[4];
  int available = -1;
  ASSERT_EQ(corvane_model_evaluate(m, 333.15, x, lng, dlng, inf, dinf, &available, err, sizeof err),
            CORVANE_MODEL_OK)
      << err;
  EXPECT_EQ(available, CORVANE_MODEL_HAS_DERIVATIVE | CORVANE_MODEL_HAS_PAIRS);
  const corvane::Result r = Model::from_json(kNrtl).evaluate(333.15, std::vector<double>{0.4, 0.6});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lng[i], r.ln_gamma[static_cast<std::size_t>(i)]);
    EXPECT_EQ(dlng[i], r.dln_gamma_dT[static_cast<std::size_t>(i)]);
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(inf[k], r.ln_gamma_inf[static_cast<std::size_t>(k)]);
  double ex[4];
  ASSERT_EQ(corvane_model_excess(m, 333.15, x, ex, err, sizeof err), CORVANE_MODEL_OK);
  EXPECT_DOUBLE_EQ(ex[0], 0.4 * lng[0] + 0.6 * lng[1]);
  EXPECT_DOUBLE_EQ(ex[3], (ex[2] - ex[1]) / 333.15);
  EXPECT_EQ(corvane_model_evaluate(m, 1e-300, x, lng, nullptr, nullptr, nullptr, nullptr, err,
                                   sizeof err),
            CORVANE_MODEL_NOT_FINITE);
  EXPECT_STREQ(err, "ln gamma is not finite: 'methanol' inf, 'water' nan");
  corvane_model_free(m);

  corvane_model* bad = corvane_model_from_json(R"({"model": "unifac", "components": ["e", "w"],
      "parameters": {"UFGRP": {"e": {"CH3": 1}}}})", err, sizeof err);
  ASSERT_NE(bad, nullptr) << err;
  EXPECT_EQ(corvane_model_evaluate(bad, 300, x, lng, nullptr, nullptr, nullptr, nullptr, err,
                                   sizeof err),
            CORVANE_MODEL_REPORTED);
  EXPECT_EQ(std::string(err).rfind("CRVN_GM12R4 reported a problem: ", 0), 0u) << err;
  corvane_model_free(bad);
  corvane_model_free(nullptr);
}

}  // namespace
