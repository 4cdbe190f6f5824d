// Electrolyte NRTL-SAC (CRVN_GM05EN) and the aqueous variants (CRVN_GM05E1, CRVN_GM05E2) in
// the consistency suite. Salt-free liquids take every check. With ions, the ions' reference
// (water or the solvent mixture) and the long-range term's dependence on the solvent
// composition leave Gibbs-Duhem and the pure-ion limit out; those cases check the
// derivatives (the long-range term's central difference, the composition derivatives
// against the routine's own values) and the list order. Without the long-range term and
// with the water reference the composition derivatives' identities hold with ions.
#include <array>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls_nrtlsac.hpp"

namespace corvane::consistency {
namespace {

using Seg5 = std::array<double, 5>;

struct Comp {
  Seg5 xyze;
  double charge = 0.0;
  int64_t solute = 0;  // ISOLUTE of the aqueous variants
};

// Methanol, water, acetone: Chen, C.-C.; Song, Y. Ind. Eng. Chem. Res. 2004, 43,
// 8354-8362. The ions are illustrative.
const Comp kMethanol{{0.088, 0.149, 0.027, 0.562, 0.0}}, kWater{{0.0, 0.0, 0.0, 1.0, 0.0}},
    kAcetone{{0.131, 0.109, 0.513, 0.0, 0.0}}, kCation{{0.0, 0.0, 0.0, 0.0, 1.0}, 1.0},
    kAnion{{0.0, 0.3, 0.0, 0.0, 1.0}, -1.0};

struct Data {
  std::vector<double> xyze, charge;
  std::vector<int64_t> flags;  // IONREF or ISOLUTE
  int64_t water = 0;
};

std::shared_ptr<Data> layout(const std::vector<Comp>& comps, bool ionref) {
  auto d = std::make_shared<Data>();
  for (const Comp& c : comps) {
    d->xyze.insert(d->xyze.end(), c.xyze.begin(), c.xyze.end());
    d->charge.push_back(c.charge);
    d->flags.push_back(ionref ? (c.charge != 0.0 ? 1 : 0) : c.solute);
  }
  return d;
}

void host_setup(int64_t n, int64_t water) {
  corvane_host_reset(n);
  corvane_host_set_print_echo(0);
  corvane_host_set_water(water);
  // Methanol (component 1 in every case): Perry's Handbook DIPPR 105 volume; an
  // illustrative dielectric constant.
  corvane_host_set_liquid_volume(1, 2.3267, 0.27073, 512.5, 0.24713);
  corvane_host_set_dielectric(1, 32.6, 17800.0, 298.15);
}

Model gm05en(std::string name, const std::vector<Comp>& comps, std::array<int64_t, 5> iopt,
             int64_t ielec, bool pairs, int64_t water, std::vector<State> states) {
  const auto n = static_cast<int64_t>(comps.size());
  auto d = layout(comps, true);
  Model md;
  md.name = std::move(name);
  md.n = n;
  // The composition derivatives difference the host's long-range term in each mole number
  // (step 1e-4 max(x_j, 1e-4), second order): about 1e-9 relative on these states, within
  // the default tolerance.
  md.setup = [n, water] { host_setup(n, water); };
  md.eval = [d, n, iopt, ielec, pairs](double t, const std::vector<double>& x,
                                       const std::vector<int64_t>& idx, Result& out) {
    const auto un = static_cast<std::size_t>(n);
    corvane_test::Gm05en call;
    call.set(t, x, idx, 3);  // IROW = ICOL = 1..N
    call.ncol = pairs ? n : 0;
    call.gama.assign(un, 0.0);
    call.dgama = call.gama;
    call.gpair.assign(un * un, 0.0);
    call.dgpair = call.gpair;
    call.iopt = iopt, call.xyze = d->xyze, call.charge = d->charge, call.ionref = d->flags;
    call.ielec = ielec, call.mwork = n;
    call.pass[38] = call.xyze.data();  // the host's ion-reference service reads it
    call.call();
    out.gama = std::move(call.gama), out.dgama = std::move(call.dgama);
    out.gpair = std::move(call.gpair), out.dgpair = std::move(call.dgpair);
  };
  md.states = std::move(states);
  md.has_pairs = pairs;
  return md;
}

Model gm05e(std::string name, void (*routine)(CRVN_GM05E_ARGS), const std::vector<Comp>& comps,
            std::array<int64_t, 5> iopt, int64_t water, std::vector<State> states) {
  const auto n = static_cast<int64_t>(comps.size());
  auto d = layout(comps, false);
  Model md;
  md.name = std::move(name);
  md.n = n;
  md.setup = [n, water] { host_setup(n, water); };
  md.eval = [d, n, iopt, routine](double t, const std::vector<double>& x,
                                  const std::vector<int64_t>& idx, Result& out) {
    const auto un = static_cast<std::size_t>(n);
    corvane_test::Gm05e call;
    call.fn = routine;
    call.set(t, x, idx, 3);  // IROW = ICOL = 1..N
    call.gama.assign(un, 0.0);
    call.dgama = call.gama;
    call.gpair.assign(un * un, 0.0);
    call.dgpair = call.gpair;
    call.iopt = iopt, call.xyze = d->xyze, call.charge = d->charge, call.isolute = d->flags;
    call.ielec = 1, call.iprint = 0, call.mwork = n;
    call.call();
    out.gama = std::move(call.gama), out.dgama = std::move(call.dgama);
    out.gpair = std::move(call.gpair), out.dgpair = std::move(call.dgpair);
  };
  md.states = std::move(states);
  return md;
}

Model with_ions(Model m, bool pairs) {
  m.gibbs_duhem = false;
  m.pure_zero = false;
  m.dn_identities = false;
  m.has_pairs = pairs;
  m.skip_reason =
      "ions are referred to water or the solvent, and the long-range term follows the solvent "
      "composition: no Gibbs-Duhem, symmetry or pure-ion identity";
  return m;
}

// Ions referred to water without the long-range term: the reference terms are constants,
// so that Gibbs-Duhem and the symmetry of the composition derivatives hold with ions too.
Model short_range(Model m) {
  m.pure_zero = false;
  m.has_pairs = false;
  m.skip_reason =
      "an ion's ln gamma refers to infinite dilution in water, not to the pure ion; the pair "
      "values are not the infinite-dilution limit of ln gamma for the ions";
  return m;
}

std::vector<Model> models() {
  const std::vector<State> salt_free{{298.15, {0.2, 0.3, 0.5}}, {330.0, {0.6, 0.1, 0.3}}};
  const std::vector<State> salt{{298.15, {0.3, 0.5, 0.1, 0.1}},
                                {320.0, {0.15, 0.75, 0.05, 0.05}},
                                {298.15, {0.2, 0.79, 0.005, 0.005}}};
  Comp solute_acetone = kAcetone;
  solute_acetone.solute = 1;
  Comp solute_methanol = kMethanol, solute_water = kWater;
  solute_methanol.solute = solute_water.solute = 1;

  Model e1_salt_free = gm05e("NrtlSacAqueousE1SaltFree", CRVN_GM05E1, {kMethanol, kAcetone, kWater},
                             {1, 0, 2, 0, 0}, 3, salt_free);
  e1_salt_free.has_pairs = false;
  e1_salt_free.skip_reason =
      "the pair values keep no pure-component term of the column component (the solute "
      "convention), while ln gamma of a non-solute does";
  Model e2_solutes =
      gm05e("NrtlSacAqueousE2AllSolutes", CRVN_GM05E2,
            {solute_methanol, solute_acetone, solute_water}, {1, 0, 2, 0, 0}, 3, salt_free);
  e2_solutes.pure_zero = false;
  e2_solutes.skip_reason = "solutes keep no pure-component reference";
  return {
      gm05en("NrtlSacElectrolyteSaltFree", {kMethanol, kAcetone, kWater}, {0, 0, 0, 0, 0}, 0, true,
             3, salt_free),
      with_ions(gm05en("NrtlSacElectrolyteSaltInWater", {kMethanol, kWater, kCation, kAnion},
                       {0, 0, 0, 0, 0}, 1, false, 2, salt),
                false),
      short_range(gm05en("NrtlSacElectrolyteSaltShortRange", {kMethanol, kWater, kCation, kAnion},
                         {0, 0, 1, 0, 0}, 1, false, 2, salt)),
      short_range(gm05e("NrtlSacAqueousE1SaltShortRange", CRVN_GM05E1,
                        {kMethanol, kWater, kCation, kAnion}, {0, 0, 1, 0, 0}, 2, salt)),
      with_ions(gm05en("NrtlSacElectrolyteSaltIonReference", {kMethanol, kWater, kCation, kAnion},
                       {2, 0, 0, 0, 0}, 1, false, 2, salt),
                false),
      e1_salt_free,
      e2_solutes,
      with_ions(gm05e("NrtlSacAqueousE1Salt", CRVN_GM05E1, {kMethanol, kWater, kCation, kAnion},
                      {0, 0, 0, 0, 0}, 2, salt),
                false),
      with_ions(gm05e("NrtlSacAqueousE2SaltSegmentData", CRVN_GM05E2,
                      {kMethanol, kWater, kCation, kAnion}, {2, 0, 2, 0, 0}, 2, salt),
                false),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(NrtlSacElectrolyte, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
