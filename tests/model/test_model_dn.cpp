// Composition derivatives through the model layer: every bundled example asked for
// d ln gamma_i/d n_j gives the matrix that matches a central difference of the model object's
// own ln gamma in each mole number, satisfies Gibbs-Duhem (where the model is derived from
// one excess Gibbs energy), and leaves the other results bit for bit as they are without
// the request; the C interface gives the same numbers; requests the layer cannot meet are
// refused with the reason.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "case.hpp"
#include "corvane/model.h"
#include "corvane/model.hpp"

namespace {

using corvane::Model;
using corvane::ModelError;

std::vector<std::filesystem::path> model_examples() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir = std::filesystem::path(CORVANE_SOURCE_DIR) / "examples";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json" || name.rfind("estimate_", 0) == 0 ||
        name.rfind("vle_", 0) == 0 || name.rfind("lle_", 0) == 0 || name.rfind("screen_", 0) == 0 ||
        name.rfind("fit_", 0) == 0)
      continue;
    out.push_back(entry.path());
  }
  return out;
}

// Models whose ln gamma with ions is not the derivative of one excess Gibbs energy, so that
// Gibbs-Duhem fails by nature (their matrices are still checked against the central
// difference): the long-range terms of the electrolyte forms follow the solvent composition
// (the Debye-Hueckel parameter and the Born term of NRTL-SAC; the host's term at fixed
// solvent properties in COSMO-SAC) without a balancing term in the solvents' ln gamma.
const std::set<std::string> kNoGibbsDuhem = {"nrtlsac-electrolyte", "nrtlsac-aqueous",
                                             "cosmosac-electrolyte"};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i])) return false;
  return true;
}

struct ExampleCase {
  double t;
  std::vector<double> x;
};

// The example's own T and x.
ExampleCase read_case(const std::filesystem::path& p) {
  const corvane::model::Case c = corvane::model::load_case(p.string());
  return {c.t, c.x};
}

TEST(ModelDn, EveryExampleMatchesACentralDifferenceAndGibbsDuhem) {
  std::set<std::string> seen;
  for (const auto& path : model_examples()) {
    const Model m = Model::from_file(path.string());
    const ExampleCase c = read_case(path);
    const std::size_t n = m.size();
    corvane::Request req;
    req.dn = true;
    const corvane::Result r = m.evaluate(c.t, c.x, req);
    seen.insert(m.name());
    ASSERT_EQ(r.dln_gamma_dn.size(), n * n) << path;
    // The other results are those of a call without the request.
    const corvane::Result plain = m.evaluate(c.t, c.x);
    EXPECT_TRUE(same_bits(r.ln_gamma, plain.ln_gamma)) << path;
    EXPECT_TRUE(same_bits(r.dln_gamma_dT, plain.dln_gamma_dT)) << path;
    EXPECT_TRUE(same_bits(r.ln_gamma_inf, plain.ln_gamma_inf)) << path;
    double scale = 0.0;
    for (const double v : r.dln_gamma_dn) scale = std::max(scale, std::abs(v));
    for (std::size_t j = 0; j < n; ++j) {
      // Move n_j alone by +-h from a total of 1, and normalise. A component at x = 0 moves
      // one way only (a one-sided difference of second order).
      const double h = 1e-6;
      const auto at = [&](double step) {
        std::vector<double> x = c.x;
        x[j] += step;
        for (double& v : x) v /= 1.0 + step;
        return m.evaluate(c.t, x).ln_gamma;
      };
      std::vector<double> fd(n);
      if (c.x[j] > h) {
        const auto up = at(h), down = at(-h);
        for (std::size_t i = 0; i < n; ++i) fd[i] = (up[i] - down[i]) / (2 * h);
      } else {
        const auto one = at(h), two = at(2 * h), base = m.evaluate(c.t, c.x).ln_gamma;
        for (std::size_t i = 0; i < n; ++i) fd[i] = (-3 * base[i] + 4 * one[i] - two[i]) / (2 * h);
      }
      double gd = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(r.dln_gamma_dn_at(i, j), fd[i], 1e-5 * std::max(1.0, std::abs(fd[i])))
            << path << " d ln gamma_" << i << "/d n_" << j;
        gd += c.x[i] * r.dln_gamma_dn_at(i, j);
      }
      if (kNoGibbsDuhem.count(m.name()) == 0) {
        EXPECT_NEAR(gd, 0.0, 1e-10 * std::max(1.0, scale)) << path << " Gibbs-Duhem, column " << j;
      }
    }
  }
  // Every model of the registry has a bundled example.
  EXPECT_EQ(seen.size(), corvane::models().size());
}

TEST(ModelDn, RequestsTheLayerCannotMeetAreRefused) {
  const Model m = Model::from_file(std::string(CORVANE_SOURCE_DIR) + "/examples/nrtl_methanol_water.json");
  corvane::Request req;
  req.dn = true;
  req.gamma = false;
  try {
    (void)m.evaluate(330.0, std::vector<double>{0.4, 0.6}, req);
    FAIL() << "no error";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()), "the composition derivatives need ln gamma: ask for it too");
    EXPECT_EQ(e.parameter(), "compute");
    EXPECT_EQ(e.kind(), ModelError::Kind::input);
  }
}

TEST(ModelDn, TheCInterfaceGivesTheSameMatrix) {
  const std::string path = std::string(CORVANE_SOURCE_DIR) + "/examples/nrtl_methanol_water.json";
  const Model m = Model::from_file(path);
  const std::vector<double> x{0.25, 0.75};
  corvane::Request req;
  req.dn = true;
  const corvane::Result r = m.evaluate(320.0, x, req);
  char err[256];
  corvane_model* h = corvane_model_from_file(path.c_str(), err, sizeof err);
  ASSERT_NE(h, nullptr) << err;
  double dn[4], lng[2];
  int available = 0;
  // ln gamma not asked for: the derivatives still are.
  ASSERT_EQ(corvane_model_evaluate_dn(h, 320.0, x.data(), nullptr, nullptr, nullptr, nullptr, dn,
                                      &available, err, sizeof err),
            CORVANE_MODEL_OK)
      << err;
  EXPECT_EQ(available & CORVANE_MODEL_HAS_DN, CORVANE_MODEL_HAS_DN);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(dn[k], r.dln_gamma_dn[static_cast<std::size_t>(k)]);
  // Without the matrix the old entry point answers as before.
  ASSERT_EQ(corvane_model_evaluate(h, 320.0, x.data(), lng, nullptr, nullptr, nullptr, &available,
                                   err, sizeof err),
            CORVANE_MODEL_OK);
  EXPECT_EQ(available & CORVANE_MODEL_HAS_DN, 0);
  corvane_model_free(h);
}

// The request is the calling thread's: eight threads asking for the matrices of different
// models at once (with and without the request, alternating) get the serial results bit for
// bit, and a call without the request never receives one.
TEST(ModelDn, ConcurrentRequestsStayWithTheirThreads) {
  std::vector<Model> ms;
  for (const char* name : {"nrtl_methanol_water.json", "unifac_ethanol_water.json",
                           "nrtlsac_methanol_acetone_water.json", "cosmosac_illustrative_binary.json",
                           "wilson_methanol_water.json"})
    ms.push_back(Model::from_file(std::string(CORVANE_SOURCE_DIR) + "/examples/" + name));
  const auto evaluate = [&](std::size_t k, bool dn) {
    const Model& m = ms[k % ms.size()];
    std::vector<double> x(m.size(), 1.0 / static_cast<double>(m.size()));
    x[0] += 0.1;
    x[1] -= 0.1;
    corvane::Request req;
    req.dn = dn;
    return m.evaluate(320.0 + static_cast<double>(k % 7), x, req);
  };
  constexpr std::size_t kPoints = 40;
  std::vector<corvane::Result> serial;
  for (std::size_t k = 0; k < kPoints; ++k) serial.push_back(evaluate(k, true));
  std::vector<int> bad(8, 0);
  std::vector<std::thread> pool;
  for (int w = 0; w < 8; ++w)
    pool.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < kPoints; ++k) {
          const std::size_t at = (k + static_cast<std::size_t>(w) * 11) % kPoints;
          const bool dn = (at + static_cast<std::size_t>(round)) % 2 == 0;
          const corvane::Result r = evaluate(at, dn);
          if (!same_bits(r.ln_gamma, serial[at].ln_gamma)) ++bad[w];
          if (dn ? !same_bits(r.dln_gamma_dn, serial[at].dln_gamma_dn) : !r.dln_gamma_dn.empty())
            ++bad[w];
        }
    });
  for (auto& t : pool) t.join();
  for (int w = 0; w < 8; ++w) EXPECT_EQ(bad[w], 0) << "thread " << w;
}

}  // namespace
