// UNIQUAC, Wilson and NRTL against activity coefficients computed by an independent
// open-source implementation (the reference cases kept next to the project's source tree,
// thermo-cases.json of the shared reference folder, support/reference.hpp). Skipped, saying
// why, when that file is not there. Cases
// that use temperature terms these routines do not have (NRTL g/T^2, h T^2; Wilson and
// UNIQUAC f T^2) are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "models/uniquac_terms.hpp"
#include "support/calls.hpp"
#include "support/reference.hpp"

namespace {

using nlohmann::json;
using Matrix = std::vector<std::vector<double>>;

struct Output {
  std::vector<double> gama, dgama, gpair, dgpair;
};

bool all_zero(const json& m) {
  for (const auto& row : m)
    for (const auto& v : row)
      if (v.get<double>() != 0.0) return false;
  return true;
}

Matrix matrix(const json& m) { return m.get<Matrix>(); }

std::vector<json> cases(std::ifstream& in, const std::string& model) {
  std::vector<json> out;
  const json all = json::parse(in);
  for (const auto& c : all)
    if (c.at("model") == model) out.push_back(c);
  return out;
}

struct Frame {
  int64_t n;
  double t;
  std::vector<double> x;
  std::vector<int64_t> idx;
  Output out;
  explicit Frame(const json& c) : n(static_cast<int64_t>(c.at("x").size())), t(c.at("T")) {
    x = c.at("x").get<std::vector<double>>();
    for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
    const auto m = static_cast<std::size_t>(n);
    out.gama.assign(m, 0.0), out.dgama = out.gama;
    out.gpair.assign(m * m, 0.0), out.dgpair = out.gpair;
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
  }
  // This case's T, x and list through a routine's call builder (KCAL = 3), its outputs.
  template <class Call>
  Output through(Call& c) {
    c.set(t, x, idx, 3);
    c.call();
    out = {c.gama, c.dgama, c.gpair, c.dgpair};
    return out;
  }
};

void compare(const json& c, const Output& o, double inf_tol) {
  const auto n = c.at("x").size();
  const auto lg = c.at("ln_gamma").get<std::vector<double>>();
  const auto dlg = c.at("dln_gamma_dT").get<std::vector<double>>();
  const Matrix inf = matrix(c.at("ln_gamma_inf"));
  const std::string id = c.at("id");
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(o.gama[i], lg[i], 1e-12 * std::max(1.0, std::abs(lg[i])))
        << id << " ln gamma " << i;
    EXPECT_NEAR(o.dgama[i], dlg[i], 1e-12 + 1e-9 * std::abs(dlg[i]))
        << id << " d ln gamma/dT " << i;
  }
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t col = 0; col < n; ++col)
      EXPECT_NEAR(o.gpair[r + n * col], inf[r][col], inf_tol)
          << id << " ln gamma inf " << r << "," << col;
}

// The file's cases of one model, or a skip when the file is not there; a file without a case
// of the model fails.
#define CASES_OR_SKIP(list, model)                                 \
  CORVANE_OPEN_REFERENCE_OR_SKIP(in, "thermo-cases.json");         \
  const auto list = cases(in, model);                              \
  ASSERT_FALSE((list).empty()) << "no " model " case in thermo-cases.json"

TEST(PeerReference, Nrtl) {
  CASES_OR_SKIP(all, "NRTL");
  int used = 0;
  for (const json& c : all) {
    const json& tau = c.at("params").at("tau");
    const json& alpha = c.at("params").at("alpha");
    if (!all_zero(tau.at("g")) || !all_zero(tau.at("h"))) continue;
    Frame f(c);
    const auto n = static_cast<std::size_t>(f.n);
    const Matrix a = matrix(tau.at("a")), b = matrix(tau.at("b")), e = matrix(tau.at("e")),
                 ff = matrix(tau.at("f")), ac = matrix(alpha.at("c")), ad = matrix(alpha.at("d"));
    // NRTLPAR(k, j, i) is the pair j acting on i, thermo's [j][i]; alpha = c + d T.
    corvane_test::Gm05 call(f.n);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t i = 0; i < n; ++i) {
        double* p = &call.par[8 * j + 8 * n * i];
        p[0] = a[j][i], p[1] = b[j][i], p[4] = e[j][i], p[5] = ff[j][i];
        p[2] = ac[j][i] + ad[j][i] * 273.15, p[3] = ad[j][i];
      }
    compare(c, f.through(call), 1e-12);
    ++used;
  }
  EXPECT_GT(used, 0);
}

TEST(PeerReference, Wilson) {
  CASES_OR_SKIP(all, "Wilson");
  int used = 0;
  for (const json& c : all) {
    const json& lam = c.at("params").at("lambda");
    if (!all_zero(lam.at("f"))) continue;
    Frame f(c);
    const auto n = static_cast<std::size_t>(f.n);
    const char* keys[] = {"a", "b", "c", "d", "e"};
    corvane_test::Gm03 call(f.n);
    call.nt.assign(n * n, 5.0);
    for (int k = 0; k < 5; ++k) {
      const Matrix m = matrix(lam.at(keys[k]));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
          call.par[static_cast<std::size_t>(k) + 7 * i + 7 * n * j] = m[i][j];
    }
    compare(c, f.through(call), 1e-12);
    ++used;
  }
  EXPECT_GT(used, 0);
}

TEST(PeerReference, Uniquac) {
  CASES_OR_SKIP(all, "UNIQUAC");
  int used = 0;
  for (const json& c : all) {
    const json& p = c.at("params");
    const json& tau = p.at("tau");
    if (!all_zero(tau.at("f")) || p.at("z").get<double>() != 10.0) continue;
    Frame f(c);
    const auto n = static_cast<std::size_t>(f.n);
    corvane_test::Gm06 call(f.n);
    call.r = p.at("r").get<std::vector<double>>();
    call.q = p.at("q").get<std::vector<double>>();
    call.q1 = call.q;
    for (std::size_t i = 0; i < n; ++i) {
      call.lterm[i] = corvane::model::uniquac_lterm(call.r[i], call.q[i]);
      call.cterm[i] = corvane::model::uniquac_cterm(call.r[i], call.q[i], call.q1[i]);
    }
    // ln tau(c1, c2) = a + b/T + c ln T + d T + e/T^2: UNIQ elements 1, 2, 3, 4, 7.
    const char* keys[] = {"a", "b", "c", "d", "e"};
    const std::size_t slot[] = {0, 1, 2, 3, 6};
    for (int k = 0; k < 5; ++k) {
      const Matrix m = matrix(tau.at(keys[k]));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) call.uniq[slot[k] + 7 * i + 7 * n * j] = m[i][j];
    }
    // The peer evaluates infinite dilution at x = 1e-12, not exactly at 0.
    compare(c, f.through(call), 1e-10);
    ++used;
  }
  EXPECT_GT(used, 0);
}

}  // namespace
