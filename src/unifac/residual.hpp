// The residual part of UNIFAC, shared by every form of the model (standard, Dortmund,
// PSRK/VTPR, Lyngby). The forms differ in how psi(n,m) and its logarithmic temperature
// derivative are formed, in the combinatorial part, the check pass and the messages; those
// live in each form's own file. This core takes psi and D = d ln psi / dT ready made.
//
//   ln gamma_R(i) = sum over groups k of i of nu(k,i) (ln Gamma(k) - ln Gamma_i(k))
//   ln Gamma(k)   = Q(k) (1 - ln(sum_m theta(m) psi(m,k)) - sum_m theta(m) psi(k,m) / S(m)),
//   S(m)          = sum_n theta(n) psi(n,m),
// theta the group surface fractions: XQ / STOT in the mixture (or the pure solvent of a
// pair-matrix row), PQ / PTOT in the pure component i.
//
// The mixture quantities (SM, TM, LGM and their derivatives) are formed once by mixture()
// and then read by component() for every listed component or solute.
//
// Composition derivatives. Only the mixture's ln Gamma depends on composition, through XQ,
// and it is homogeneous of degree 0 in XQ: of d XQ(g)/d x(j) only P(g,j) = nu(g,j) Q(g)/SN
// matters (the change of SN adds sum_g XQ(g) d ln Gamma(k)/d XQ(g) = 0). With A(g,m) =
// psi(g,m)/SM(m) and t(k) = 1 where the logarithm is taken (else 0),
//   d ln Gamma(k)/d XQ(g) = Q(k) [t(k) (1/STOT - A(g,k)) - A(k,g) + sum_m A(k,m) A(g,m) XQ(m)],
// the first two terms from the logarithm, the others from TM. Summed over the groups k of
// component i first, with NQ(k,i) = nu(k,i) Q(k):
//   Y(m,i) = sum_k NQ(k,i) psi(k,m),   Z(m,i) = Y(m,i) XQ(m)/SM(m)^2 - t(m) NQ(m,i)/SM(m),
//   U(g,i) = sum_m psi(g,m) Z(m,i) - Y(g,i)/SM(g),   qt(i) = sum_k t(k) NQ(k,i),
//   d ln gamma_R(i)/d x(j) = sum_g U(g,i) P(g,j) + qt(i) sum_g P(g,j) / STOT,
// over the L groups of the listed components: N L^2 work, no NG x NG derivative matrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::unifac {

// Scratch vectors, each NG reals; group g = 1..NG is element g - 1.
struct Scratch {
  double* xq;   // group surface weights of the mixture (or pure solvent)
  double* pq;   // group surface weights of the current pure component
  double* sm;   // SM(m) = sum_n XQ(n) psi(n,m)
  double* sp;   // SP(m) = sum_n PQ(n) psi(n,m), pure component
  double* tm;   // TM(n) = sum_m XQ(m) psi(n,m) / SM(m)
  double* tp;   // TP(n) = sum_m PQ(m) psi(n,m) / SP(m)
  double* lgm;  // ln Gamma of each group in the mixture
  double* xs;   // XQ(m) / SM(m), the column factors of TM
  double* dsm;  // d ln SM(m) / dT
  double* dsp;  // d ln SP(m) / dT
  double* dtm;  // d TM(n) / dT
  double* dtp;  // d TP(n) / dT
};

// The group interactions of one call. psi(n,m) = psi[(m-1) NG + n-1] (n the row), and
// d ln psi(n,m) / dT = d[(m-1) NG + n-1] * d_scale: the standard form passes a(n,m) with
// d_scale = 1/T^2, the other forms their D(n,m) matrix with d_scale = 1.
struct Interactions {
  int64_t ng = 0;
  const double* q = nullptr;  // group surface parameters Q(g)
  const double* psi = nullptr;
  const double* d = nullptr;
  double d_scale = 1.0;
};

// One component's group counts nu(g) and pure-component group weights w(g) (non-zero
// exactly for the groups it contains), g = 1..NG at element g - 1.
struct ComponentGroups {
  const double* nu;
  const double* w;
};

struct Residual {
  double value = 0.0;  // sum_k nu(k) (ln Gamma(k) - ln Gamma_i(k))
  double deriv = 0.0;  // its temperature derivative, 1/K
};

// XQ of a mixture: XQ(g) = (sum over j with w(g,j) > 0 of x(j) nu(g,j)) / SN * Q(g), for
// listed components j = 1..n given by comp(j) -> {x, ComponentGroups}. Returns STOT, the
// sum of XQ.
template <class Comp>
double mixture_weights(const Interactions& in, const Scratch& s, int64_t n, double sn,
                       Comp&& comp) {
  const int64_t ng = in.ng;
  for (int64_t g = 0; g < ng; ++g) s.xq[g] = 0.0;
  for (int64_t j = 1; j <= n; ++j) {
    const auto [xj, cg] = comp(j);
    for (int64_t g = 0; g < ng; ++g)
      if (cg.w[g] > 0.0) s.xq[g] += xj * cg.nu[g];
  }
  double stot = 0.0;
  for (int64_t g = 0; g < ng; ++g) {
    s.xq[g] = s.xq[g] / sn * in.q[g];
    stot += s.xq[g];
  }
  return stot;
}

// XQ of a pure solvent (a pair-matrix row): nu(g) / n * Q(g) for groups with w(g) > 0,
// else 0. Returns STOT.
double solvent_weights(const Interactions& in, const Scratch& s, ComponentGroups cg,
                       double n);

// From XQ and STOT: SM, TM, LGM and, when deriv, DSM, DTM. NG * NG work; no exp.
void mixture(const Interactions& in, const Scratch& s, double stot, bool deriv);

// The residual part of one component against the mixture quantities left by mixture()
// (stot: the STOT that mixture() was given). Only the component's own groups are visited.
Residual component(const Interactions& in, const Scratch& s, double stot, ComponentGroups cg,
                   bool value, bool deriv);

// Adds d ln gamma_R(i)/d x(j), the mole fractions taken as independent variables (see the
// top of the file), to m[(i-1) + n (j-1)] for the listed components i, j = 1..n, given by
// comp(j) -> ComponentGroups, against the mixture quantities that mixture() left for the same
// list (stot and sn as mixture_weights had them). The scratch vectors are only read; the
// work lives in per-thread storage.
void add_composition_derivatives(const Interactions& in, const Scratch& s, double stot, double sn,
                                 const ComponentGroups* listed, int64_t n, double* m);
template <class Comp>
void add_composition_derivatives(const Interactions& in, const Scratch& s, double stot, double sn,
                                 int64_t n, Comp&& comp, double* m) {
  thread_local std::vector<ComponentGroups> listed;
  listed.resize(static_cast<std::size_t>(n));
  for (int64_t j = 1; j <= n; ++j) listed[static_cast<std::size_t>(j - 1)] = comp(j);
  add_composition_derivatives(in, s, stot, sn, listed.data(), n, m);
}

// The pure-component parts of the residual of a list of components (the solutes of the
// pair matrices, or the listed components of the mixture). They depend on psi alone, not on
// the mixture or the solvent of a row, so they are formed once per call and read for every
// row. For each component and each of its own groups g (ascending): nu(g), Q(g), the pure
// term (1 - TP(g) - lp) Q(g) of the value, d ln SP(g)/dT where ln SP enters (else 0) and
// d TP(g)/dT. Held in a Store: by default the per-thread one, sized by the call (one list per
// thread at a time), or one the caller keeps.
class PureParts {
 public:
  struct Entry {
    int64_t g;
    double nu, q, pure, dsp, dtp;
  };
  struct Store {
    std::vector<Entry> entries;
    std::vector<std::size_t> start;  // component h: entries[start[h-1] .. start[h])
    std::vector<double> logs;        // while forming: the pure logarithms of every entry
  };

  // Forms the parts of components h = 1..count, comp(h) -> ComponentGroups, into the
  // per-thread store or into `store`. Each passes through the scratch vectors PQ, SP, TP,
  // DSP, DTP as component() would fill them.
  template <class Comp>
  PureParts(const Interactions& in, const Scratch& s, int64_t count, bool value, bool deriv,
            Comp&& comp)
      : PureParts(thread_store()) {
    form(in, s, count, value, deriv, comp);
  }
  template <class Comp>
  PureParts(Store& store, const Interactions& in, const Scratch& s, int64_t count, bool value,
            bool deriv, Comp&& comp)
      : PureParts(store) {
    form(in, s, count, value, deriv, comp);
  }
  // The parts formed earlier into `store`.
  static PureParts kept(Store& store) { return PureParts(store, 0); }

  // The residual part of component h against the mixture quantities left by mixture(),
  // equal bit for bit to component() with the same arguments.
  [[nodiscard]] Residual against(const Scratch& s, double stot, int64_t h, bool value,
                                 bool deriv) const;

 private:
  static Store& thread_store();
  explicit PureParts(Store& store);  // empties the store
  PureParts(Store& store, int)
      : entries_(store.entries), start_(store.start), logs_(store.logs) {}  // as it is
  // The components one by one, then the logarithms of all of them in one vectorised pass.
  template <class Comp>
  void form(const Interactions& in, const Scratch& s, int64_t count, bool value, bool deriv,
            Comp&& comp) {
    for (int64_t h = 1; h <= count; ++h) add(in, s, comp(h), value, deriv);
    if (value) finish();
  }
  void add(const Interactions& in, const Scratch& s, ComponentGroups cg, bool value,
           bool deriv);
  void finish();
  std::vector<Entry>& entries_;
  std::vector<std::size_t>& start_;
  std::vector<double>& logs_;
};

}  // namespace corvane::unifac
