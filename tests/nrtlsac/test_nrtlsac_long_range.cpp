// The long-range terms of the aqueous electrolyte NRTL-SAC forms (library side), and the
// reference host's NRTL-SAC electrolyte services checked against them where their inputs
// coincide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "nrtlsac/long_range.hpp"

namespace {

using namespace corvane::nrtlsac;

const Species kFractions{0.1, 0.2, 0.05, 0.35, 0.15, 0.15};

TEST(NrtlSacLongRange, TermsMatchIndependentEvaluation) {
  // Water-like solvent: V = 18.07 cm3/mol, EPS = 78.4 at 298.15 K.
  const Species solv = pdh_segment_term(298.15, 18.07, 78.4, kFractions, false);
  const Species ion = pdh_segment_term(298.15, 18.07, 78.4, kFractions, true);
  for (std::size_t m = 0; m < 4; ++m) {
    EXPECT_NEAR(solv[m], 0.050031245101928606, 1e-15);
    EXPECT_EQ(ion[m], solv[m]);  // the reference ionic strength enters the ions only
  }
  EXPECT_NEAR(solv[kCation], -0.865221480503169, 1e-14);
  EXPECT_NEAR(ion[kAnion], 0.09178690688646332, 1e-14);
  EXPECT_NEAR(pdh_a(298.15, 18.07, 78.4), 2.9147, 1e-3);  // A_phi 0.391 times sqrt(55.5)
  const Species born = born_segment_term(298.15, 40.0, 78.4, kFractions);
  EXPECT_EQ(born[kZ], 0.0);
  EXPECT_NEAR(born[kCation], 1.143773141759174, 1e-14);
  // No ions, no terms; no reference solvent, no Born term.
  const Species salt_free{0.5, 0.0, 0.0, 0.5, 0.0, 0.0};
  for (double v : pdh_segment_term(298.15, 18.07, 78.4, salt_free, false)) EXPECT_EQ(v, 0.0);
  for (double v : born_segment_term(298.15, 40.0, 78.4, salt_free)) EXPECT_EQ(v, 0.0);
  for (double v : born_segment_term(298.15, 40.0, 0.0, kFractions)) EXPECT_EQ(v, 0.0);
}

TEST(NrtlSacLongRange, SolventAverageAndFloryHugginsGuards) {
  const double w[4] = {2.0, 1.0, 1.0, 1.0}, v[4] = {100.0, 50.0, 50.0, 18.0},
               e[4] = {2.0, 40.0, 30.0, 80.0};
  const SolventData d = segment_solvent_average({0.5, 0.0, 0.0, 0.5, 0.0, 0.0}, w, v, e);
  EXPECT_DOUBLE_EQ(d.v, (50.0 + 9.0) / 1.0);
  EXPECT_DOUBLE_EQ(d.eps, (0.5 * 2.0 * 2.0 + 0.5 * 80.0) / (0.5 * 2.0 + 0.5));
  // No molecular segments: the bare numerators, zero.
  const SolventData none = segment_solvent_average({0.0, 0.0, 0.0, 0.0, 0.5, 0.5}, w, v, e);
  EXPECT_EQ(none.v, 0.0);
  EXPECT_EQ(none.eps, 0.0);
  const double y[3] = {0.5, 0.5, 0.0}, r[3] = {2.0, 0.0, 1.0};
  double out[3];
  flory_huggins(y, r, 3, out);
  EXPECT_DOUBLE_EQ(out[0], std::log(2.0) + 1.0 - 2.0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_DOUBLE_EQ(out[2], std::log(1.0) + 1.0 - 1.0);
  const double zero[3] = {0.0, 0.0, 0.0};
  flory_huggins(zero, r, 3, out);
  for (double o : out) EXPECT_EQ(o, 0.0);
}

TEST(NrtlSacLongRange, SlopesAreTheDerivativesOfTheTerms) {
  const double t = 298.15, v = 18.07, eps = 78.4, h = 1e-7;
  for (const Species& s : {kFractions, Species{0.3, 0.2, 0.1, 0.39, 0.006, 0.004}}) {
    const Species slope = pdh_segment_slope(t, v, eps, s);
    for (bool ion_reference : {false, true}) {
      // I moves by h when both ion fractions do.
      Species up = s, down = s;
      up[kCation] += h;
      up[kAnion] += h;
      down[kCation] -= h;
      down[kAnion] -= h;
      const Species a = pdh_segment_term(t, v, eps, up, ion_reference),
                    b = pdh_segment_term(t, v, eps, down, ion_reference);
      const Species p = pdh_segment_term(t, v, eps, s, ion_reference);
      const Species pv = pdh_segment_term(t, v * (1 + h), eps, s, ion_reference),
                    pe = pdh_segment_term(t, v, eps * (1 + h), s, ion_reference);
      for (std::size_t m = 0; m < kSpecies; ++m) {
        EXPECT_NEAR(slope[m], (a[m] - b[m]) / (2 * h), 1e-6 * std::max(1.0, std::abs(slope[m])))
            << "I " << s[kCation] << " species " << m;
        // P is A times a function of I: dP/dV = -P/2V, dP/dEPS = -3P/2EPS.
        EXPECT_NEAR((pv[m] - p[m]) / (v * h), -p[m] / (2 * v), 1e-6 * std::abs(p[m] / v));
        EXPECT_NEAR((pe[m] - p[m]) / (eps * h), -1.5 * p[m] / eps, 1e-6 * std::abs(p[m] / eps));
      }
    }
  }
  // Without ion segments: flat for the molecular species, unbounded for the ions.
  const Species none = pdh_segment_slope(t, v, eps, {0.5, 0.0, 0.0, 0.5, 0.0, 0.0});
  EXPECT_EQ(none[kX], 0.0);
  EXPECT_EQ(none[kCation], -std::numeric_limits<double>::infinity());

  const BornSlopes born = born_slopes(t, 40.0, 78.4);
  const double b0 = born_segment_term(t, 40.0, 78.4, kFractions)[kCation];
  EXPECT_NEAR(born.eps, (born_segment_term(t, 40.0 + 1e-5, 78.4, kFractions)[kCation] -
                         born_segment_term(t, 40.0 - 1e-5, 78.4, kFractions)[kCation]) / 2e-5,
              1e-8 * std::abs(b0));
  EXPECT_NEAR(born.epsw, (born_segment_term(t, 40.0, 78.4 + 1e-5, kFractions)[kCation] -
                          born_segment_term(t, 40.0, 78.4 - 1e-5, kFractions)[kCation]) / 2e-5,
              1e-8 * std::abs(b0));
  EXPECT_EQ(born_slopes(t, 40.0, 0.0).eps, 0.0);

  // The segment average, also with segments absent.
  const double w[4] = {2.0, 1.0, 1.0, 1.0}, vs[4] = {100.0, 50.0, 50.0, 18.0},
               e[4] = {2.0, 40.0, 30.0, 80.0};
  for (const Species& s : {Species{0.3, 0.1, 0.2, 0.4, 0.0, 0.0}, Species{0.5, 0.0, 0.0, 0.4}}) {
    const SolventSlopes sl = segment_solvent_slopes(s, w, vs, e);
    for (std::size_t k = 0; k < kMolecular; ++k) {
      Species up = s, down = s;
      up[k] += h;
      down[k] -= h;
      const SolventData a = segment_solvent_average(up, w, vs, e),
                        b = segment_solvent_average(down, w, vs, e);
      EXPECT_NEAR(sl.v[k], (a.v - b.v) / (2 * h), 1e-6 * std::max(1.0, std::abs(sl.v[k])))
          << "s " << s[0] << " k " << k;
      EXPECT_NEAR(sl.eps[k], (a.eps - b.eps) / (2 * h), 1e-6 * std::max(1.0, std::abs(sl.eps[k])))
          << "s " << s[0] << " k " << k;
    }
  }
}

// Methanol (1), water (2), a cation (3) and an anion (4) with illustrative segment numbers;
// methanol's volume from Perry's Handbook (DIPPR 105) and an illustrative dielectric
// constant.
struct Mixture {
  std::vector<double> xyze{0.088, 0.149, 0.027, 0.562, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0,
                           0.0,   0.0,   0.0,   0.0,   1.0, 0.0, 0.3, 0.0, 0.0, 1.2};
  std::vector<double> charge{0.0, 0.0, 1.0, -1.0};
  std::vector<int64_t> idx{1, 2, 3, 4}, ionref{0, 0, 1, 1};
  std::vector<double> xall{0.3, 0.5, 0.1, 0.1}, xion{0.0, 0.0, 0.5, 0.5}, volume;
  int64_t n = 4, water = 2;
  double t = 310.0;
  explicit Mixture(double t_ = 310.0) : t(t_) {
    corvane_host_reset(4);
    corvane_host_set_water(2);
    corvane_host_set_liquid_volume(1, 2.3267, 0.27073, 512.5, 0.24713);
    corvane_host_set_dielectric(1, 32.6, 17800.0, 298.15);
    volume.assign(4, 0.0);
    const double cell = 0.0;
    (void)cell;
    double c = 0.0;
    HOST_MOLAR_VOLUME(&t, nullptr, &n, idx.data(), nullptr, nullptr, nullptr, nullptr,
                      charge.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, &water, xall.data(), volume.data(), nullptr,
                      nullptr, &c);
  }
  // V (cm3/mol), EPS and EPSW of the solvent part of xall.
  void solvent(double& v, double& eps, double& epsw) {
    const int64_t iprint = 4, zero = 0;
    std::vector<double> work(4);
    double c = 0.0;
    HOST_SOLVENT_INFO(&t, &water, &n, &n, idx.data(), xall.data(), charge.data(), nullptr, nullptr,
                      volume.data(), work.data(), &v, &eps, &epsw, nullptr, &iprint, &zero, &zero,
                      &c);
  }
  Species fractions(const std::vector<double>& y) const {
    Species s{};
    double tt = 0.0;
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t m = 0; m < 5; ++m) tt += y[i] * xyze[5 * i + m];
    for (std::size_t i = 0; i < 4; ++i) {
      for (std::size_t m = 0; m < 4; ++m) s[m] += y[i] * xyze[5 * i + m] / tt;
      if (charge[i] > 0.0) s[kCation] += y[i] * xyze[5 * i + 4] / tt;
      if (charge[i] < 0.0) s[kAnion] += y[i] * xyze[5 * i + 4] / tt;
    }
    return s;
  }
  double weighted(std::size_t i, const Species& p) const {
    double v = 0.0;
    for (std::size_t m = 0; m < 4; ++m) v += xyze[5 * i + m] * p[m];
    if (charge[i] != 0.0) v += xyze[5 * i + 4] * (charge[i] > 0.0 ? p[kCation] : p[kAnion]);
    return v;
  }
};

TEST(NrtlSacLongRange, HostSolventInformationIsTheMoleFractionAverage) {
  Mixture mx;
  double v = 0.0, eps = 0.0, epsw = 0.0;
  mx.solvent(v, eps, epsw);
  // Solvent part of xall: methanol 0.375, water 0.625.
  const double vm = mx.volume[0], vw = mx.volume[1];
  const double vmix = 0.375 * vm + 0.625 * vw;
  const double em = 32.6 + 17800.0 * (1.0 / 310.0 - 1.0 / 298.15);
  const double ew = corvane_host_water_dielectric(310.0);
  EXPECT_NEAR(v, 1000.0 * vmix, 1e-10);
  EXPECT_NEAR(eps, 0.375 * em + 0.625 * ew, 1e-12);
  EXPECT_EQ(epsw, ew);
  EXPECT_NEAR(vw * 1000.0, 18.136, 0.002);  // water at 310 K (993.3 kg/m3)
}

TEST(NrtlSacLongRange, HostAndLibraryLongRangeTermsAgree) {
  // The same solvent data and segment fractions into the host's services and the library's
  // formulas. They differ only in the physical constants: CODATA 2018 in the host, the
  // library's documented older cgs values, which move A by about 3e-4 relative (the Born
  // term by less).
  Mixture mx;
  double v = 0.0, eps = 0.0, epsw = 0.0;
  mx.solvent(v, eps, epsw);
  const Species sf = mx.fractions(mx.xall), sref = mx.fractions(mx.xion);
  const Species lngmix{};
  const int64_t nmol = 4, nspecies = 6;
  std::vector<double> work(4), lr(4);
  for (int64_t iopt1 : {1, 0, 2}) {
    Species p = pdh_segment_term(mx.t, v, eps, sf, iopt1 == 2);
    if (iopt1 == 0) {
      const Species b = born_segment_term(mx.t, eps, epsw, sf);
      p[kCation] += b[kCation];
      p[kAnion] += b[kAnion];
    }
    if (iopt1 == 2) {
      std::vector<double> w5(4), w6(4), w7(4), w11(4), a1(16), a2(16);
      HOST_ELEC_TERM_IONREF(&mx.t, &mx.water, &mx.n, &mx.n, mx.idx.data(), mx.xall.data(),
                            mx.charge.data(), nullptr, nullptr, mx.volume.data(), w5.data(),
                            w6.data(), w7.data(), lr.data(), mx.xion.data(), w11.data(),
                            mx.xyze.data(), &iopt1, mx.ionref.data(), nullptr, nullptr, a1.data(),
                            a2.data());
    } else {
      HOST_ELEC_TERM_SOLVREF(&mx.t, &mx.water, &mx.n, &mx.n, mx.idx.data(), mx.xall.data(),
                             mx.charge.data(), nullptr, nullptr, mx.volume.data(), work.data(),
                             lr.data(), nullptr, &iopt1, mx.xyze.data(), &nmol, &nspecies,
                             sf.data(), lngmix.data());
    }
    const Species pref = pdh_segment_term(mx.t, v, eps, sref, true);
    for (std::size_t i = 0; i < 4; ++i) {
      double lib = mx.weighted(i, p);
      if (iopt1 == 2 && mx.ionref[i] != 0) lib -= mx.weighted(i, pref);
      EXPECT_NE(lr[i], 0.0) << "IOPT(1) " << iopt1 << " component " << i;
      EXPECT_NEAR(lr[i], lib, 4e-4 * std::abs(lib)) << "IOPT(1) " << iopt1 << " component " << i;
    }
  }
  // Segment counts other than 4 and 6, and a missing segment array, give zeros.
  const int64_t five = 5, iopt1 = 1;
  HOST_ELEC_TERM_SOLVREF(&mx.t, &mx.water, &mx.n, &mx.n, mx.idx.data(), mx.xall.data(),
                         mx.charge.data(), nullptr, nullptr, mx.volume.data(), work.data(),
                         lr.data(), nullptr, &iopt1, mx.xyze.data(), &five, &nspecies, sf.data(),
                         lngmix.data());
  for (double l : lr) EXPECT_EQ(l, 0.0);
}

TEST(NrtlSacLongRange, HostServicesReportWaterOutsideItsRange) {
  // Water's properties are defined for 273.15 to 423.15 K: at and inside the bounds the
  // services report nothing; outside, each that needs them reports (on the console unit and
  // in the problem records) and gives what its description says: the solvent information
  // no solvent (V = EPS = 0) and no water reference, the long-range terms 0, the segment
  // properties no water segment.
  const int64_t unit = corvane_host_word('I', 5);
  const int64_t nmol = 4, nspecies = 6;
  const Species lngmix{};
  for (const double t : {273.15, 423.15, 273.14, 423.16, 700.0}) {
    Mixture mx(t);
    const bool out = t < 273.15 || t > 423.15;
    char text[120];
    const auto problem = [&](const char* service) {
      std::snprintf(text, sizeof text,
                    "%s: water's properties are defined for 273.15 to 423.15 K, not at T = %g K",
                    service, t);
      return std::string(text);
    };
    std::vector<std::string> want;
    double v = -1.0, eps = -1.0, epsw = -1.0;
    mx.solvent(v, eps, epsw);
    if (out) {
      EXPECT_EQ(v, 0.0);
      EXPECT_EQ(eps, 0.0);
      EXPECT_TRUE(std::isnan(epsw));
      want.push_back(problem("HOST_SOLVENT_INFO"));
    } else {
      EXPECT_GT(v, 0.0);
      EXPECT_GT(eps, 0.0);
      EXPECT_GT(epsw, 0.0);
    }
    const Species sf = mx.fractions(mx.xall);
    std::vector<double> work(4), lr(4), w5(4), w6(4), w7(4), w11(4), a1(16), a2(16);
    for (const int64_t iopt1 : {1, 0}) {
      lr.assign(4, -777.0);
      HOST_ELEC_TERM_SOLVREF(&mx.t, &mx.water, &mx.n, &mx.n, mx.idx.data(), mx.xall.data(),
                             mx.charge.data(), nullptr, nullptr, mx.volume.data(), work.data(),
                             lr.data(), nullptr, &iopt1, mx.xyze.data(), &nmol, &nspecies,
                             sf.data(), lngmix.data());
      EXPECT_EQ(lr[2] == 0.0, out) << t << " IOPT(1) " << iopt1;
      if (out) want.push_back(problem("HOST_ELEC_TERM_SOLVREF"));
    }
    const int64_t two = 2;
    lr.assign(4, -777.0);
    HOST_ELEC_TERM_IONREF(&mx.t, &mx.water, &mx.n, &mx.n, mx.idx.data(), mx.xall.data(),
                          mx.charge.data(), nullptr, nullptr, mx.volume.data(), w5.data(),
                          w6.data(), w7.data(), lr.data(), mx.xion.data(), w11.data(),
                          mx.xyze.data(), &two, mx.ionref.data(), nullptr, nullptr, a1.data(),
                          a2.data());
    EXPECT_EQ(lr[2] == 0.0, out) << t;
    if (out) want.push_back(problem("HOST_ELEC_TERM_IONREF"));
    const int64_t four = 4, iprint = 4;
    double w[4], sv[4], se[4];
    HOST_SEGMENT_PROPERTIES(&mx.t, nullptr, &iprint, &four, w, sv, se);
    EXPECT_EQ(std::isnan(sv[3]) && std::isnan(se[3]), out) << t;
    EXPECT_EQ(se[1], 46.45);
    if (out) want.push_back(problem("HOST_SEGMENT_PROPERTIES"));
    // A Z segment set by the user needs no water correlation.
    corvane_host_set_segment_property(4, 18.0, 18.0, 80.0);
    HOST_SEGMENT_PROPERTIES(&mx.t, nullptr, &iprint, &four, w, sv, se);
    EXPECT_EQ(se[3], 80.0);

    ASSERT_EQ(corvane_host_electrolyte_problem_count(), static_cast<int64_t>(want.size())) << t;
    ASSERT_EQ(corvane_host_unit_count(unit), static_cast<int64_t>(want.size())) << t;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(corvane_host_electrolyte_problem(static_cast<int64_t>(k)), want[k]);
      EXPECT_EQ(corvane_host_unit_record(unit, static_cast<int64_t>(k)), " " + want[k]);
    }
    EXPECT_EQ(corvane_host_electrolyte_problem(static_cast<int64_t>(want.size())), nullptr);
  }
}

TEST(NrtlSacLongRange, HostSegmentPropertiesAreTheReferenceSolvents) {
  corvane_host_reset(1);
  const double t = 320.0;
  const int64_t four = 4, iprint = 4;
  double w[4], v[4], e[4];
  HOST_SEGMENT_PROPERTIES(&t, nullptr, &iprint, &four, w, v, e);
  EXPECT_EQ(w[0], 86.175);  // n-hexane
  EXPECT_NEAR(v[0], 131.6, 0.05);
  EXPECT_EQ(e[1], 46.45);  // dimethyl sulfoxide
  EXPECT_EQ(e[2], 35.94);  // acetonitrile
  EXPECT_NEAR(v[3], 1000.0 * 18.015268 / corvane_host_water_density(t), 1e-12);  // water at T
  EXPECT_EQ(e[3], corvane_host_water_dielectric(t));
  EXPECT_EQ(corvane_host_set_segment_property(4, 18.0, 18.0, 80.0), 1);
  EXPECT_EQ(corvane_host_set_segment_property(5, 18.0, 18.0, 80.0), 0);
  HOST_SEGMENT_PROPERTIES(&t, nullptr, &iprint, &four, w, v, e);
  EXPECT_EQ(e[3], 80.0);
  EXPECT_EQ(corvane_host_elec_nrtl_calls(CORVANE_HOST_SEGMENT_PROPERTIES), 2);
  corvane_host_reset(1);
  HOST_SEGMENT_PROPERTIES(&t, nullptr, &iprint, &four, w, v, e);
  EXPECT_EQ(e[3], corvane_host_water_dielectric(t));
}

}  // namespace
