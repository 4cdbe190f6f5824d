#include "drivers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/calls_cosmosac.hpp"
#include "support/calls_nrtlsac.hpp"

namespace corvane::fuzz {
namespace {

// Reads values from the fuzzer's bytes; once they run out every value is the low end.
class Input {
 public:
  Input(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  uint64_t bits(int bytes) {
    uint64_t v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | (pos_ < n_ ? p_[pos_++] : 0);
    return v;
  }
  // An integer in lo..hi.
  int64_t integer(int64_t lo, int64_t hi) {
    const auto span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int64_t>(bits(span > 256 ? 2 : 1) % span);
  }
  // A real in lo..hi; now and then the missing-value marker, when one is given.
  double real(double lo, double hi, double marker = 0.0) {
    const uint64_t b = bits(2);
    if (marker != 0.0 && b % 61 == 7) return marker;
    return lo + (hi - lo) * static_cast<double>(b) / 65535.0;
  }
  bool flag() { return (bits(1) & 1) != 0; }
  std::vector<double> reals(std::size_t count, double lo, double hi, double marker = 0.0) {
    std::vector<double> v(count);
    for (double& e : v) e = real(lo, hi, marker);
    return v;
  }

 private:
  const uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

const double kMarker = CORVANE_HOST_DEFAULT_MISSING;

std::size_t sz(int64_t v) { return static_cast<std::size_t>(v > 0 ? v : 0); }

// Host state of one run: NCC, the gate's policy, trace on or off, the error-state word.
int64_t host(Input& in, int64_t max_ncc = 6) {
  const int64_t ncc = in.integer(1, max_ncc);
  corvane_host_reset(ncc);
  corvane_host_set_print_echo(0);
  corvane_host_set_gate_policy(static_cast<int>(in.integer(0, 2)));
  corvane_host_set_diagnostic_level(in.integer(-1, 7));
  corvane_host_set_word('S', 20, in.integer(0, 1));
  return ncc;
}

// The model frame drawn from the input: T, x, the list and the pair-matrix positions, KCAL,
// the outputs.
struct Frame : corvane_test::Frame {
  int64_t ncc = 1;

  Frame(Input& in, int64_t ncc_, int64_t max_n = 6, bool allow_empty = true) : ncc(ncc_) {
    t = in.real(150.0, 700.0);
    n = in.integer(allow_empty ? 0 : 1, max_n);
    x = in.reals(sz(n), 0.0, 1.0);
    if (n > 0 && in.flag()) {  // normalised now and then, a pure component among them
      double s = 0.0;
      for (double v : x) s += v;
      for (double& v : x) v = s > 0.0 ? v / s : 1.0 / static_cast<double>(n);
    }
    for (int64_t i = 0; i < n; ++i) idx.push_back(in.integer(1, ncc));
    nrow = n > 0 ? in.integer(-1, n + 1) : 0;
    ncol = n > 0 ? in.integer(-1, n + 1) : 0;
    for (int64_t l = 0; l < std::max<int64_t>(nrow, 1); ++l)
      irow.push_back(n > 0 ? in.integer(1, n) : 1);
    for (int64_t h = 0; h < std::max<int64_t>(ncol, 1); ++h)
      icol.push_back(n > 0 ? in.integer(1, n) : 1);
    kcal = in.integer(-1, 4);
    gama.assign(std::max<std::size_t>(sz(n), 1), 0.0);
    dgama = gama;
    gpair.assign(std::max<std::size_t>(sz(nrow) * sz(ncol), 1), 0.0);
    dgpair = gpair;
  }
  [[nodiscard]] std::size_t un() const { return std::max<std::size_t>(sz(n), 1); }
  [[nodiscard]] std::size_t uncc() const { return sz(ncc); }
  // This frame in the call builder of a routine.
  template <class Call>
  void into(Call& c) const {
    static_cast<corvane_test::Frame&>(c) = *this;
  }
};

std::vector<int64_t> ids(std::size_t count) {
  std::vector<int64_t> v(2 * count);
  for (std::size_t c = 0; c < count; ++c) {
    const std::string name = "C" + std::to_string(c + 1);
    corvane_host_pack_id(name.c_str(), &v[2 * c]);
  }
  return v;
}

// ---- Binary-interaction models ----------------------------------------------------------

void gm04(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm04 call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  call.par = in.reals(6 * f.uncc() * f.uncc(), -3.0, 3.0);
  call.call();
}

void gm06(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm06 call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc();
  call.r = in.reals(c, 0.0, 5.0, kMarker);
  call.q = in.reals(c, 0.0, 5.0, kMarker);
  call.q1 = in.reals(c, 0.0, 5.0, kMarker);
  call.lterm = in.reals(c, -5.0, 5.0, kMarker);
  call.cterm = in.reals(c, -5.0, 5.0, kMarker);
  call.chkflg = in.reals(c, 0.0, 1.0);
  for (double& v : call.chkflg) v = std::round(v);
  call.uniq = in.reals(7 * c * c, -3.0, 3.0);
  call.tauone = in.reals(c, 0.0, 1.0);
  call.pairsw = in.reals(c * c, 0.0, 1.0);
  call.ids = ids(c);
  call.nset = in.integer(1, 3);
  call.iprint = in.integer(0, 8);
  call.call();
}

void gm03(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm03 call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc();
  call.par = in.reals(7 * c * c, -3.0, 3.0);
  call.nt = in.reals(c * c, 0.0, 7.0);
  for (double& v : call.nt) v = std::round(v);
  call.sw = in.reals(c, 0.0, 2.0);
  call.call();
}

void gm05(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm05 call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc();
  call.par = in.reals(8 * c * c, -3.0, 3.0);
  call.sw = in.reals(c, 0.0, 2.0);
  call.psw = in.reals(c * c, 0.0, 1.0);
  for (double& v : call.sw) v = std::round(v);
  for (double& v : call.psw) v = std::round(v);
  call.call();
}

template <int kWhich>
void margules_family(Input& in) {
  const int64_t ncc = host(in);
  const Frame f(in, ncc);
  const std::size_t c = f.uncc();
  const auto gamfix = in.reals(c, 0.01, 10.0, kMarker);
  if constexpr (kWhich == 21) {
    corvane_test::Gm21 call(ncc);
    f.into(call);
    call.gamfix = gamfix;
    call.par = in.reals(3 * c * c, -3.0, 3.0);
    call.call();
  } else if constexpr (kWhich == 22) {
    corvane_test::Gm22 call(ncc);
    f.into(call);
    call.gamfix = gamfix;
    call.par = in.reals(15 * c, -3.0, 3.0);
    call.call();
  } else {
    corvane_test::Gm19 call(ncc);
    f.into(call);
    call.gamval = gamfix;
    call.call();
  }
}

void gm20(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm20 call(ncc);
  const Frame f(in, ncc, ncc);  // RKWORK is NCC x NCC x 5 by list position: N <= NCC
  f.into(call);
  const std::size_t c = f.uncc();
  call.par = in.reals(10 * c * c, -3.0, 3.0);
  call.gamfix = in.reals(c, 0.01, 10.0, kMarker);
  call.call();
}

void gm23(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm23 call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc();
  call.eps = in.reals(3 * c * c, -3.0, 3.0);
  call.inf = in.reals(3 * c, -3.0, 3.0);
  call.solvent = in.reals(c, -1.0, 1.0);
  call.gamfix = in.reals(c, -1.0, 10.0, kMarker);
  call.ids = ids(f.un());
  call.iprint = in.integer(0, 8);
  call.call();
}

void gmshll(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gmshll call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc();
  call.par = in.reals(8 * c * c, -3.0, 3.0);
  call.e = in.reals(c * c, -2000.0, 2000.0);
  call.f = in.reals(c * c, -5.0, 5.0);
  call.h = in.reals(c * c, -1e5, 1e5);
  call.call();
}

void gm03vl(Input& in) {
  const int64_t ncc = host(in);
  for (int64_t c = 1; c <= ncc; ++c)
    corvane_host_set_liquid_volume(c, in.real(0.5, 20.0), in.real(0.1, 0.5), in.real(300.0, 800.0),
                                   in.real(0.1, 0.5));
  corvane_test::Gm03vl call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc();
  call.par = in.reals(7 * c * c, -3.0, 3.0);
  call.call();
}

void gm24(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm24 call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  const std::size_t c = f.uncc(), n = f.un();
  call.work.resize(6 * n + 4 * n * (n > 0 ? n - 1 : 0) + 1);
  call.ichnul = in.reals(c * c, 0.0, 6.0);
  for (double& v : call.ichnul) v = std::round(v);
  call.cnpar6 = in.reals(6 * c * c, -3.0, 3.0);
  call.nrtlpar = in.reals(8 * c * c, -3.0, 3.0);
  call.cnrs = in.reals(c * c, 0.0, 2.0);
  call.cnpar3 = in.reals(3 * c * c, -3.0, 3.0);
  call.cnpar4 = in.reals(5 * c * c, -3.0, 3.0);
  call.delta = in.reals(n, 5.0, 30.0);
  call.vmol = in.reals(n, 10.0, 300.0);
  call.ids = ids(c);
  call.call();
}

// ---- UNIFAC --------------------------------------------------------------------------------

// A UNIFAC data set of ng subgroups (nmain main groups) laid out by the host; counts from
// 0 to 3 per subgroup and component (a component may have no group), R and Q sometimes
// the marker, a(n,m) within +-1500 K, b, c smaller.
bool unifac_layout(Input& in, int64_t ncc, int64_t& ng, double p) {
  ng = in.integer(0, 5);
  const int64_t nmain = std::max<int64_t>(1, in.integer(1, 3));
  std::vector<int64_t> main(sz(ng));
  for (auto& m : main) m = in.integer(1, nmain);
  const double marker = corvane_host_large_threshold();
  const auto r = in.reals(sz(ng), 0.1, 3.0, marker), q = in.reals(sz(ng), 0.1, 3.0, marker);
  const auto a = in.reals(sz(nmain * nmain), -1500.0, 1500.0),
             b = in.reals(sz(nmain * nmain), -5.0, 5.0),
             c = in.reals(sz(nmain * nmain), -0.01, 0.01);
  auto counts = in.reals(sz(ng * ncc), 0.0, 3.0);
  for (double& v : counts) v = std::floor(v);
  const int64_t nsets = in.integer(1, 2);
  std::vector<corvane_unifac_set> sets(sz(nsets));
  for (auto& s : sets) {
    s.ng = ng;
    s.main_group = main.data();
    s.R = r.data();
    s.Q = q.data();
    s.nmain = nmain;
    s.a = a.data();
    s.b = b.data();
    s.c = c.data();
    s.counts = counts.data();
    s.r_exponent = p;
  }
  const bool key_off = in.flag();
  if (corvane_host_unifac_setup(nsets, sets.data(), nullptr, nullptr) != 1) return false;
  if (key_off) corvane_host_set_word('T', 9, 0);  // group checks and calculation off
  return true;
}

void gm12r4(Input& in) {
  const int64_t ncc = host(in);
  int64_t ng = 0;
  if (!unifac_layout(in, ncc, ng, 0.0)) return;
  corvane_test::Gm12r4 call;
  const Frame f(in, ncc);
  f.into(call);
  call.nset = in.integer(1, 2);
  call.iprint = in.integer(0, 8);
  call.kstat = in.flag() ? 1000 : 0;
  // Data set 2 exists only when laid out; the host's block says how many columns there are.
  corvane_unifac_arrays probe{};
  if (corvane_host_unifac_arrays(call.nset, &probe) != 1) call.nset = 1;
  call.call();
}

// The three argument-array forms: the host's derived arrays and scratch vectors of
// max(NG, 1) reals (PSI, DPSI of max(NG, 1)^2).
template <int kForm>
void unifac_form(Input& in) {
  const int64_t ncc = host(in);
  int64_t ng = 0;
  const double p = kForm == 0 ? 0.75 : kForm == 2 ? 2.0 / 3.0 : 0.0;
  if (!unifac_layout(in, ncc, ng, p)) return;
  corvane_unifac_arrays a{};
  if (corvane_host_unifac_arrays(1, &a) != 1) return;
  const Frame f(in, ncc);
  // The arrays, NG and the scratch (at least one element) in the form's call builder.
  const auto run = [&](auto call) {
    f.into(call);
    call.ar = a, call.ng = ng;
    call.scratch();
    call.nset = in.integer(1, 3);
    call.iprint = in.integer(0, 8);
    return call;
  };
  if constexpr (kForm == 0) {
    auto call = run(corvane_test::Gm14g{});
    in.integer(0, 3);  // KMODEL, drawn for every form so the inputs keep their meaning
    call.kstat = in.flag() ? 1000 : 0;
    call.call();
  } else if constexpr (kForm == 1) {
    auto call = run(corvane_test::Gm12ps{});
    call.kmodel = in.integer(0, 3);
    call.kstat = in.flag() ? 1000 : 0;
    call.call();
  } else {
    auto call = run(corvane_test::Gm14l{});
    in.integer(0, 3);  // KMODEL, drawn for every form so the inputs keep their meaning
    call.kstat = in.flag() ? 1000 : 0;
    call.call();
  }
}

// ---- COSMO-SAC -----------------------------------------------------------------------------

template <int kTwin>
void csacex(Input& in) {
  host(in);
  corvane_test::Csacex call;
  call.fn = kTwin == 0 ? &CRVN_CSACEX : kTwin == 1 ? &CRVN_CSACEX1 : &CRVN_CSACEX2;
  call.sm = in.real(-0.03, 0.03);
  call.sn = in.real(-0.03, 0.03);
  call.t = in.real(150.0, 700.0);
  call.icsac = in.integer(-1, 4);
  call.istat = -1;
  call.call();
}

std::vector<double> sigma_grid() {
  std::vector<double> s(51);
  for (std::size_t k = 0; k < 51; ++k) s[k] = (static_cast<double>(k) - 25.0) / 1000.0;
  return s;
}

void sgamma(Input& in) {
  host(in);
  corvane_test::Sgamma call;
  call.istart = in.integer(-1, 52);
  call.iend = in.integer(-1, 52);
  call.lderiv = in.integer(0, 3);
  call.maxit = in.integer(0, 300);
  call.icsac = in.integer(1, 3);
  call.t = in.real(150.0, 700.0);
  call.tol = in.flag() ? 1e-10 : in.real(0.0, 1e-3);
  call.sigma = sigma_grid();
  call.psig = in.reals(51, 0.0, 10.0);
  call.ierr = -1;
  call.call();
}

template <bool kCheck>
void cosmosac(Input& in) {
  const int64_t ncc = host(in, 4);
  Frame f(in, ncc, 4);
  const std::size_t c = f.uncc();
  const double marker = corvane_host_large_threshold();
  const int64_t ldsg = kCheck ? in.integer(51, 60) : 60, nsg = kCheck ? in.integer(0, ldsg) : 51;
  auto sgprf = in.reals(static_cast<std::size_t>(std::max<int64_t>(ldsg, 60)) * c, 0.0, 8.0,
                        kCheck ? marker : 0.0);
  const auto vol = in.reals(c, kCheck ? -10.0 : 10.0, 300.0, kCheck ? marker : 0.0);
  std::conditional_t<kCheck, corvane_test::Csmosg, corvane_test::Gmcsac> call;
  call.t = f.t, call.x = f.x, call.n = f.n, call.idx = f.idx, call.kcal = f.kcal;
  call.gama = f.gama, call.dgama = f.dgama;
  call.csacvl = vol, call.sgprf = std::move(sgprf);
  call.ierr = -1;
  call.icsac = in.integer(1, 3);
  if constexpr (kCheck) {
    call.ldsg = ldsg, call.nsg = nsg, call.nset = 1;
    call.iprint = in.integer(0, 8);
    call.ids = ids(c);
  }
  call.call();
}

// Profile rows of 12 reals per component, filled up to a layout of 51, 61, 71 or 81 points
// (or a broken one), the rest absent (the large threshold).
std::vector<double> profile_rows(Input& in, std::size_t rows, std::size_t columns) {
  const double absent = corvane_host_large_threshold();
  std::vector<double> v(12 * rows * columns, absent);
  for (std::size_t c = 0; c < columns; ++c) {
    const int64_t layouts[] = {51, 61, 71, 81, 0, 30, 12 * static_cast<int64_t>(rows)};
    const auto points = static_cast<std::size_t>(
        std::min<int64_t>(layouts[in.integer(0, 6)], 12 * static_cast<int64_t>(rows)));
    for (std::size_t k = 0; k < points; ++k)
      v[12 * rows * c + k] = in.real(-1.0, 8.0, in.flag() ? absent : 0.0);
  }
  return v;
}

// Splits a per-component block (12 rows x R elements per column) into R row arrays of 12 x
// columns, the layout the checks take.
std::vector<std::vector<double>> split_rows(const std::vector<double>& block, std::size_t rows,
                                            std::size_t columns) {
  std::vector<std::vector<double>> out(rows, std::vector<double>(12 * columns));
  for (std::size_t c = 0; c < columns; ++c)
    for (std::size_t k = 0; k < 12 * rows; ++k)
      out[k / 12][12 * c + k % 12] = block[12 * rows * c + k];
  return out;
}

void sgpfck(Input& in) {
  const int64_t ncc = host(in, 4);
  Frame f(in, ncc, 4);
  const std::size_t c = f.uncc();
  corvane_test::Sgpfck call;
  call.n = f.n, call.idx = f.idx, call.x = f.x, call.ncc = ncc;
  const auto rows = split_rows(profile_rows(in, 9, c), 9, c);
  for (std::size_t r = 0; r < 9; ++r) call.rows[r] = rows[r];
  call.charge = in.reals(c, -1.0, 1.0);
  call.csacvl = in.reals(c, -10.0, 300.0, corvane_host_large_threshold());
  call.sgnel = in.reals(c, -1.0, 102.0);
  call.sgwork.assign(102, 0.0);
  call.sgout.assign(102 * c, 0.0);
  call.lion = -1, call.ierr = -1;
  call.call();
}

void sgb2ck(Input& in) {
  const int64_t ncc = host(in, 3);
  Frame f(in, ncc, 3);
  const std::size_t c = f.uncc();
  corvane_test::Sgb2ck call;
  call.n = f.n, call.idx = f.idx, call.ncc = f.ncc, call.x = f.x;
  const auto a = split_rows(profile_rows(in, 7, c), 7, c);
  const auto b = split_rows(profile_rows(in, 7, c), 7, c);
  const auto pa = split_rows(profile_rows(in, 7, c * c), 7, c * c);
  const auto pb = split_rows(profile_rows(in, 7, c * c), 7, c * c);
  for (std::size_t r = 0; r < 7; ++r)
    call.sga[r] = a[r], call.sgb[r] = b[r], call.sgpa[r] = pa[r], call.sgpb[r] = pb[r];
  call.charge = in.reals(c, -1.0, 1.0);
  for (double& z : call.charge) z = std::round(z);
  call.csacvl = in.reals(c, -10.0, 300.0, corvane_host_large_threshold());
  call.sgstat = in.reals(3 * c, 0.0, 7.0);
  call.sgpstat = in.reals(3 * c * c, 0.0, 3.0);
  for (double& v : call.sgstat) v = std::round(v);
  for (double& v : call.sgpstat) v = std::round(v);
  call.ngridp = in.integer(-1, 81);
  call.sgwork.assign(81, 0.0);
  call.sgouta.assign(sz(call.ngridp) * c + 1, 0.0);
  call.sgoutb = call.sgouta;
  call.sgpouta.assign(81 * c * c, 0.0);
  call.sgpoutb = call.sgpouta;
  call.lion = -1, call.ngrid = -1, call.ierr = -1;
  call.call();
}

// ---- Electrolyte COSMO-SAC ---------------------------------------------------------------

// The host of an electrolyte liquid: water (component 1, sometimes none), volumes and
// dielectric constants of the others, charges -2..2.
std::vector<double> electrolyte_host(Input& in, int64_t ncc) {
  if (in.flag()) corvane_host_set_water(1);
  for (int64_t c = 2; c <= ncc; ++c) {
    corvane_host_set_liquid_volume(c, in.real(0.5, 20.0), in.real(0.1, 0.5), in.real(300.0, 800.0),
                                   in.real(0.1, 0.5));
    if (in.flag()) corvane_host_set_dielectric(c, in.real(1.0, 80.0), in.real(0.0, 2e4), 298.15);
  }
  auto charge = in.reals(sz(ncc), -2.0, 2.0);
  for (double& z : charge) z = std::round(z);
  return charge;
}

void chkions(Input& in) {
  const int64_t ncc = host(in);
  Frame f(in, ncc);
  corvane_test::Chkions call;
  call.n = f.n, call.idx = f.idx, call.x = f.x;
  call.charge = in.reals(f.uncc(), -2.0, 2.0);
  call.lion = -1;
  call.call();
}

void sgamm1(Input& in) {
  host(in);
  corvane_test::Sgamm1 call;
  call.istart = in.integer(-1, 103);
  call.iend = in.integer(-1, 103);
  call.lderiv = in.integer(0, 3);
  call.maxit = in.integer(0, 300);
  call.icsac = in.integer(1, 3);
  call.t = in.real(150.0, 700.0);
  call.tol = in.flag() ? 1e-10 : in.real(0.0, 1e-3);
  call.sigma.resize(102);
  for (std::size_t k = 0; k < 102; ++k)
    call.sigma[k] = (static_cast<double>(k % 51) - 25.0) / 1000.0;
  call.psig = in.reals(102, 0.0, 10.0);
  call.ierr = -1;
  call.call();
}

void cgmpdh(Input& in) {
  const int64_t ncc = host(in, 5);
  const auto charge = electrolyte_host(in, ncc);
  Frame f(in, ncc, 5, false);
  const int64_t iwater = in.integer(0, f.n), iopt = in.integer(0, 3);
  const auto xion = in.reals(f.un(), 0.0, 1.0), xmol = in.reals(f.un(), 0.0, 1.0);
  std::vector<double> volume(f.un()), lr(f.un());
  int64_t handle = 0;
  const void* z = nullptr;
  CRVN_CGMPDH(&f.t, &f.n, f.idx.data(), charge.data(), &iwater, xion.data(), xmol.data(),
              f.x.data(), &iopt, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, volume.data(),
              lr.data(), &handle, z, z, z, z, z, z, z);
  if (handle != 0) HOST_RELEASE(&handle);
}

void ecosmo(Input& in) {
  const int64_t ncc = host(in, 4);
  const auto charge = electrolyte_host(in, ncc);
  Frame f(in, ncc, 4);
  const std::size_t c = f.uncc();
  corvane_test::Ecosmo call;
  call.t = f.t, call.x = f.x, call.n = f.n, call.idx = f.idx, call.kcal = f.kcal;
  call.gama = f.gama, call.dgama = f.dgama, call.charge = charge;
  const int64_t grids[] = {51, 61, 71, 81, 50, 83};
  call.ngrid = grids[in.integer(0, 5)];
  call.npair = grids[in.integer(0, 5)];
  call.ldsg = std::max<int64_t>(call.ngrid, 1) + in.integer(-1, 2);
  call.ldsgp = std::max<int64_t>(call.npair, 1) + in.integer(-1, 2);
  call.csacvl = in.reals(c, 1.0, 300.0);
  call.sga = in.reals(sz(call.ldsg) * c, 0.0, 4.0);
  call.sgb = in.reals(sz(call.ldsg) * c, 0.0, 4.0);
  call.sgpa = in.reals(sz(call.ldsgp) * c * c, 0.0, 4.0);
  call.sgpb = in.reals(sz(call.ldsgp) * c * c, 0.0, 4.0);
  call.sw = in.reals(c, 0.0, 1.0);
  for (double& v : call.sw) v = std::round(v);
  call.work.assign(12 * f.un(), 0.0);
  call.icsac = in.integer(1, 3);
  call.iopt = in.integer(0, 3);
  call.ierr = -1;
  call.call();
}

void ecosm2(Input& in) {
  const int64_t ncc = host(in, 5);
  const auto charge = electrolyte_host(in, ncc);
  Frame f(in, ncc, 5);
  corvane_test::Ecosm2 call;
  call.t = f.t, call.x = f.x, call.n = f.n, call.idx = f.idx, call.kcal = f.kcal;
  call.gama = f.gama, call.dgama = f.dgama, call.charge = charge;
  call.sw = in.reals(f.uncc(), 0.0, 1.0);
  for (double& v : call.sw) v = std::round(v);
  call.work.assign(12 * f.un(), 0.0);
  call.iopt = in.integer(0, 3);
  call.iwsw = in.integer(0, 1);
  call.iprint = in.integer(0, 8);
  call.call();
}

// ---- NRTL-SAC ----------------------------------------------------------------------------

void gm05n(Input& in) {
  const int64_t ncc = host(in);
  corvane_test::Gm05n call(ncc);
  const Frame f(in, ncc);
  f.into(call);
  call.xyze = in.reals(5 * f.uncc(), 0.0, 2.0);
  call.iopt = {0, in.integer(0, 2)};
  call.call();
}

void gm05en(Input& in) {
  const int64_t ncc = host(in, 5);
  const auto charge = electrolyte_host(in, ncc);
  Frame f(in, ncc, 5);
  corvane_test::Gm05en call;
  f.into(call);
  call.charge = charge;
  call.xyze = in.reals(5 * f.uncc(), 0.0, 2.0);
  call.iopt[0] = in.integer(0, 2);
  call.iopt[1] = in.integer(0, 1);
  call.iopt[2] = in.integer(0, 1);
  call.ionref.resize(f.uncc());
  for (int64_t& v : call.ionref) v = in.integer(0, 1);
  call.ielec = in.integer(0, 1);
  call.mwork = static_cast<int64_t>(f.un());
  call.work.assign(sz((2 * call.mwork + 12) * call.mwork), 0.0);
  call.rtot.assign(f.un(), 0.0);
  call.lngpure.assign(5 * f.un(), 0.0);
  call.call();
}

template <int Variant>
void gm05e(Input& in) {
  const int64_t ncc = host(in, 5);
  const auto charge = electrolyte_host(in, ncc);
  Frame f(in, ncc, 5);
  corvane_test::Gm05e call;
  call.fn = Variant == 1 ? CRVN_GM05E1 : CRVN_GM05E2;
  f.into(call);
  call.charge = charge;
  call.xyze = in.reals(5 * f.uncc(), 0.0, 2.0);
  call.iopt[0] = in.integer(0, 2);
  call.iopt[1] = in.integer(0, 11);
  call.iopt[2] = in.integer(0, 2);
  call.isolute.resize(f.uncc());
  for (int64_t& v : call.isolute) v = in.integer(0, 1);
  call.ielec = in.integer(0, 1);
  call.iprint = in.integer(0, 8);
  call.mwork = static_cast<int64_t>(f.un());
  call.work.assign(sz(10 * call.mwork), 0.0);
  for (auto* v : {&call.rtot, &call.gamap, &call.gamam}) v->assign(f.un(), 0.0);
  call.gpairp.assign(f.gpair.size(), 0.0);
  call.gpairm = call.gpairp;
  call.call();
}

void gm05ck(Input& in) {
  const int64_t ncc = host(in);
  corvane_host_set_component_ids(nullptr, ncc);
  if (in.flag()) corvane_host_set_word('I', 30, 100);
  Frame f(in, ncc);
  corvane_test::Gm05ck call;
  call.list(f.x, f.idx);
  call.ncx = in.integer(0, ncc);
  call.lbxyze = in.integer(0, 1);
  call.xyze = in.reals(5 * sz(call.ncx) + 1, 0.0, 1.0);
  call.charge = in.reals(f.uncc(), -2.0, 2.0);
  for (double& z : call.charge) z = std::round(z);
  call.bxyze = in.reals(5 * f.uncc() * f.uncc(), 0.0, 1.0);
  call.xyzeff.assign(5 * sz(call.ncx) + 1, 0.0);
  call.ierr = -1;
  call.call();
}

// ---- Estimators and the option check ---------------------------------------------------

template <int kWhich>
void estimate(Input& in) {
  const int64_t ncc = host(in);
  const int64_t npair = in.integer(0, 4);
  std::vector<double> tinf(2 * sz(npair) + 1), lng(2 * sz(npair) + 1), b(2 * sz(npair) + 1);
  for (std::size_t k = 0; k < 2 * sz(npair); ++k) {
    tinf[k] = in.real(150.0, 700.0);
    lng[k] = in.real(-5.0, 15.0);
  }
  // The columns with one spare element each, NPAIR as drawn.
  const auto columns = [&](corvane_test::Columns& call) {
    call.tinf = tinf, call.lnginf = lng, call.bpair = b;
    call.npair = npair;
  };
  if constexpr (kWhich == 0) {
    corvane_test::Pcrenb call;
    columns(call);
    call.c12 = in.real(-0.5, 1.0);
    call.c21 = in.real(-0.5, 1.0);
    call.call();
  } else if constexpr (kWhich == 1) {
    corvane_test::Pcwsnb call;
    columns(call);
    call.call();
  } else {
    corvane_test::Pcunqb call;
    columns(call);
    const std::size_t c = sz(ncc);
    const double large = corvane_host_large_threshold();
    call.r = in.reals(c, -1.0, 6.0, large);
    call.q = in.reals(c, -1.0, 6.0, large);
    call.ralt = in.reals(c, -1.0, 6.0, large);
    call.qalt = in.reals(c, -1.0, 6.0, large);
    call.idpair[0] = in.integer(1, ncc);
    call.idpair[1] = in.integer(1, ncc);
    call.ierr = -1;
    call.call();
  }
}

void chkopt(Input& in) {
  host(in);
  corvane_host_set_gamma_basis(in.integer(-1, 3));
  corvane_test::Chkopt call;
  call.iform = in.integer(-1, 3);
  call.model = in.integer(-1, 10);
  call.ierr = -1;
  call.call();
}

struct Driver {
  const char* name;
  void (*fn)(Input&);
};

const Driver kDrivers[] = {
    {"CRVN_GM04", gm04},
    {"CRVN_GM06", gm06},
    {"CRVN_GM03", gm03},
    {"CRVN_GM05", gm05},
    {"CRVN_GM21", margules_family<21>},
    {"CRVN_GM22", margules_family<22>},
    {"CRVN_GM19", margules_family<19>},
    {"CRVN_GM20", gm20},
    {"CRVN_GM23", gm23},
    {"CRVN_GMSHLL", gmshll},
    {"CRVN_GM03VL", gm03vl},
    {"CRVN_GM24", gm24},
    {"CRVN_GM12R4", gm12r4},
    {"CRVN_GM14G", unifac_form<0>},
    {"CRVN_GM12PS", unifac_form<1>},
    {"CRVN_GM14L", unifac_form<2>},
    {"CRVN_CSACEX", csacex<0>},
    {"CRVN_CSACEX1", csacex<1>},
    {"CRVN_CSACEX2", csacex<2>},
    {"CRVN_SGAMMA", sgamma},
    {"CRVN_GMCSAC", cosmosac<false>},
    {"CRVN_CSMOSG", cosmosac<true>},
    {"CRVN_SGPFCK", sgpfck},
    {"CRVN_SGB2CK", sgb2ck},
    {"CRVN_CHKIONS", chkions},
    {"CRVN_SGAMM1", sgamm1},
    {"CRVN_CGMPDH", cgmpdh},
    {"CRVN_ECOSMO", ecosmo},
    {"CRVN_ECOSM2", ecosm2},
    {"CRVN_GM05N", gm05n},
    {"CRVN_GM05CK", gm05ck},
    {"CRVN_GM05EN", gm05en},
    {"CRVN_GM05E1", gm05e<1>},
    {"CRVN_GM05E2", gm05e<2>},
    {"CRVN_PCRENB", estimate<0>},
    {"CRVN_PCWSNB", estimate<1>},
    {"CRVN_PCUNQB", estimate<2>},
    {"CRVN_CHKOPT", chkopt},
};

}  // namespace

bool has_driver(std::string_view routine) {
  for (const Driver& d : kDrivers)
    if (routine == d.name) return true;
  return false;
}

bool run(std::string_view routine, const uint8_t* data, std::size_t size) {
  for (const Driver& d : kDrivers)
    if (routine == d.name) {
      // The last byte, when odd, asks for the composition derivatives of a routine of
      // 0..7 components (CRVN_XDGDN) in an array of exactly N x N words, so that
      // AddressSanitizer sees any write beyond it; a routine that says it wrote the matrix
      // must have written every element.
      constexpr uint64_t kUnwritten = 0x7ff8dead0000beefULL;
      const bool dn = size > 0 && (data[size - 1] & 1) != 0;
      const int64_t n = dn ? (data[size - 1] >> 1) & 7 : 0;
      std::vector<double> dgdn(static_cast<std::size_t>(n * n),
                               std::bit_cast<double>(kUnwritten));
      int64_t status = 0;
      if (dn) CRVN_XDGDN(&n, dgdn.data(), &status);
      Input in(data, size);
      d.fn(in);
      CRVN_XDGDN(nullptr, nullptr, nullptr);  // a request no routine took
      if (status == 1)
        for (const double v : dgdn)
          if (std::bit_cast<uint64_t>(v) == kUnwritten) __builtin_trap();
      return true;
    }
  return false;
}

}  // namespace corvane::fuzz
