// A liquid of N listed components at equal mole fractions, with output arrays for the
// routines and pair matrices over every listed pair.
#pragma once

#include <cstdint>
#include <vector>

#include "corvane/corvane.h"
#include "support/calls.hpp"

namespace corvane::bench {

struct Liquid {
  int64_t n;
  double t = 330.0;
  std::vector<double> x;
  std::vector<int64_t> idx;
  std::vector<double> gama, dgama, gpair, dgpair;
  // With dn, request_dn() asks the next routine call for the composition derivatives.
  bool dn = false;
  std::vector<double> dgdn;
  int64_t dn_status = 0;
  explicit Liquid(int64_t count) : n(count) {
    const auto m = static_cast<std::size_t>(n);
    x.assign(m, 1.0 / static_cast<double>(n));
    for (int64_t i = 1; i <= n; ++i) idx.push_back(i);
    gama.resize(m);
    dgama.resize(m);
    gpair.resize(m * m);
    dgpair.resize(m * m);
    dgdn.resize(m * m);
  }
  void request_dn() {
    if (dn) CRVN_XDGDN(&n, dgdn.data(), &dn_status);
  }
  // This liquid as the frame of a routine's call builder: pair matrices over every listed
  // pair (NCOL columns, 0 for none), KCAL.
  template <class Call>
  void frame(Call& c, int64_t ncol, int64_t kcal) const {
    c.t = t;
    c.x = x;
    c.n = c.nrow = n;
    c.ncol = ncol;
    c.idx = c.irow = c.icol = idx;
    c.kcal = kcal;
    c.gama = gama, c.dgama = dgama, c.gpair = gpair, c.dgpair = dgpair;
  }
};

}  // namespace corvane::bench
