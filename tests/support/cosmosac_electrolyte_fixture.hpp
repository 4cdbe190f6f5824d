// A liquid for the electrolyte COSMO-SAC entries (CRVN_ECOSMO, CRVN_ECOSM2): NCC global
// components with their two profile sets, the cation-anion pair sets, cavity volumes,
// charges and switches, laid out as the routines read them. Profiles are illustrative
// (Gaussian bumps), not published data.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls_cosmosac.hpp"

namespace corvane::test {

struct Bump {
  double centre, width, area;  // e/Å², e/Å², Å²
};

// Segment areas on `points` charge densities (k - (points+1)/2)/1000, areas below 1e-3 cut.
inline std::vector<double> bumps(std::initializer_list<Bump> list, int64_t points = 51) {
  const auto np = static_cast<std::size_t>(points);
  std::vector<double> p(np, 0.0);
  const double centre = static_cast<double>(points + 1) / 2.0;
  for (const Bump& b : list) {
    std::vector<double> shape(np);
    double norm = 0.0;
    for (std::size_t k = 0; k < np; ++k) {
      const double u = ((static_cast<double>(k) + 1.0 - centre) / 1000.0 - b.centre) / b.width;
      shape[k] = std::exp(-0.5 * u * u);
      norm += shape[k];
    }
    for (std::size_t k = 0; k < np; ++k) p[k] += b.area * shape[k] / norm;
  }
  for (double& v : p)
    if (v < 1e-3) v = 0.0;
  return p;
}

// Illustrative species: first and second sets.
inline std::vector<double> water_a() {
  return bumps({{-0.016, 0.003, 19.0}, {0.016, 0.003, 20.0}, {0.0, 0.004, 4.0}});
}
inline std::vector<double> water_b() { return bumps({{-0.012, 0.002, 2.0}, {0.013, 0.002, 2.5}}); }
inline std::vector<double> ethanol_a() {
  return bumps({{-0.013, 0.003, 7.0}, {0.0, 0.004, 62.0}, {0.015, 0.003, 9.0}});
}
inline std::vector<double> ethanol_b() {
  return bumps({{-0.010, 0.002, 1.5}, {0.011, 0.002, 2.0}});
}
inline std::vector<double> salt_a() { return bumps({{-0.019, 0.003, 22.0}, {0.018, 0.003, 38.0}}); }
inline std::vector<double> salt_b() { return bumps({{-0.015, 0.002, 3.0}, {0.014, 0.002, 4.0}}); }

struct ElectrolyteLiquid {
  int64_t ncc;
  int64_t ngrid = 51, npair = 51;
  std::vector<double> sga, sgb, sgpa, sgpb, csacvl, charge, sw;
  std::vector<double> gama, dgama, work;
  int64_t ierr = -7;
  // With ask_dn, each entry call is preceded by CRVN_XDGDN: the matrix into dgdn (NaN where
  // not written), the request's status into dn_status.
  bool ask_dn = false;
  std::vector<double> dgdn;
  int64_t dn_status = -7;

  explicit ElectrolyteLiquid(int64_t ncc_, int64_t ngrid_ = 51, int64_t npair_ = 51)
      : ncc(ncc_), ngrid(ngrid_), npair(npair_) {
    const auto n = static_cast<std::size_t>(ncc);
    sga.assign(static_cast<std::size_t>(ngrid) * n, 0.0);
    sgb = sga;
    sgpa.assign(static_cast<std::size_t>(npair) * n * n, 0.0);
    sgpb = sgpa;
    csacvl.assign(n, 0.0);
    charge.assign(n, 0.0);
    sw.assign(n, 0.0);
  }
  // Places a profile of p.size() points (odd) centred in `points` rows of column col.
  static void place(std::vector<double>& dst, int64_t points, std::size_t col,
                    const std::vector<double>& p) {
    const auto np = static_cast<std::size_t>(points);
    const std::size_t h = (np - p.size()) / 2;
    for (std::size_t k = 0; k < p.size(); ++k) dst[np * col + h + k] = p[k];
  }
  void neutral(int64_t c, const std::vector<double>& a, const std::vector<double>& b, double v) {
    const auto col = static_cast<std::size_t>(c - 1);
    place(sga, ngrid, col, a);
    place(sgb, ngrid, col, b);
    csacvl[col] = v;
  }
  void ion(int64_t c, double z, double v) {
    charge[static_cast<std::size_t>(c - 1)] = z;
    csacvl[static_cast<std::size_t>(c - 1)] = v;
  }
  void pair(int64_t cation, int64_t anion, const std::vector<double>& a,
            const std::vector<double>& b) {
    const auto col = static_cast<std::size_t>((cation - 1) + ncc * (anion - 1));
    place(sgpa, npair, col, a);
    place(sgpb, npair, col, b);
  }

  void arm(int64_t n) {
    if (!ask_dn) return;
    dgdn.assign(static_cast<std::size_t>(n * n), std::nan(""));
    dn_status = -7;
    CRVN_XDGDN(&n, dgdn.data(), &dn_status);
  }

  void ecosmo(double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
              int64_t kcal = 3, int64_t icsac = 0, int64_t iopt = 0) {
    const auto n = static_cast<int64_t>(x.size());
    gama.assign(x.size(), -777.0);
    dgama.assign(x.size(), -777.0);
    work.assign(12 * x.size(), -777.0);
    ierr = -7;
    arm(n);
    corvane_test::Ecosmo call;
    call.t = t, call.icsac = icsac, call.x = x, call.n = n, call.idx = idx, call.kcal = kcal;
    call.ngrid = ngrid, call.ldsg = ngrid, call.npair = npair, call.ldsgp = npair;
    call.iopt = iopt, call.ierr = ierr;
    swap(call);
    call.call();
    swap(call);
    ierr = call.ierr;
  }
  // The liquid's arrays into the builder and back (swapped: the routine sees their addresses).
  void swap(corvane_test::Ecosmo& c) {
    c.csacvl.swap(csacvl), c.sga.swap(sga), c.sgb.swap(sgb), c.sgpa.swap(sgpa);
    c.sgpb.swap(sgpb), c.charge.swap(charge), c.sw.swap(sw), c.work.swap(work);
    c.gama.swap(gama), c.dgama.swap(dgama);
  }
  void ecosm2(double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
              int64_t kcal = 3, int64_t iopt = 0, int64_t water_switch = 1, int64_t iprint = 4) {
    const auto n = static_cast<int64_t>(x.size());
    gama.assign(x.size(), -777.0);
    dgama.assign(x.size(), -777.0);
    work.assign(12 * x.size(), -777.0);
    arm(n);
    corvane_test::Ecosm2 call;
    call.t = t, call.x = x, call.n = n, call.idx = idx, call.kcal = kcal, call.iopt = iopt;
    call.iwsw = water_switch, call.iprint = iprint;
    const auto swap = [&] {
      call.charge.swap(charge), call.sw.swap(sw), call.work.swap(work);
      call.gama.swap(gama), call.dgama.swap(dgama);
    };
    swap();
    call.call();
    swap();
  }
};

// Host set-up of the water + ethanol + salt liquids: water is component 1, ethanol 2 (its
// liquid volume from DIPPR 105 with Perry's coefficients, a dielectric constant near its
// 24.3 at 25 deg C falling by 0.14 per K).
inline void electrolyte_host(int64_t ncc) {
  corvane_host_reset(ncc);
  corvane_host_set_print_echo(0);
  corvane_host_set_water(1);
  corvane_host_set_liquid_volume(2, 1.648, 0.27627, 513.92, 0.2331);
  corvane_host_set_dielectric(2, 24.3, 0.14 * 298.15 * 298.15, 298.15);
}

}  // namespace corvane::test
