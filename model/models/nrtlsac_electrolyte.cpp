// Electrolyte NRTL-SAC (CRVN_GM05EN) and the aqueous variants (CRVN_GM05E1, CRVN_GM05E2).
//
// Per component: XYZE [X, Y-, Y+, Z, E], CHARGE (default 0); per (cation, anion) pair the
// salt's segment numbers BXYZE [X, Y-, Y+, Z, E], which the parameter check CRVN_GM05CK
// shares out among the ions. Water is the component at position WATER (an option; default:
// the one called "water"). The solvent data of the long-range term: per uncharged component other
// than water a dielectric constant DIELECTRIC [a, b, c_ref], eps = a + b (1/T - 1/c_ref),
// and a liquid volume VL_DIPPR105 [A, B, C, D] (water has its own correlations).
// Options: IOPT1 the ions' reference (1 solvent, 2 ions alone, other values water),
// IOPT2 the combinatorial switch, IOPT3 = 1 drops the long-range term, IELEC = 0 turns
// ion handling off.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "registry.hpp"

namespace corvane::model {
namespace {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return s;
}

int64_t component_index(const ParamReader& p, const std::string& name, const std::string& what) {
  const auto& comps = p.source().components;
  for (std::size_t c = 0; c < comps.size(); ++c)
    if (comps[c] == name) return static_cast<int64_t>(c) + 1;
  throw CaseError(what + " names '" + name + "', which is not a listed component");
}

// The liquid as a host lays it out: effective segment numbers, charges, water, and the
// solvent data in the reference host.
struct Liquid {
  std::vector<double> xyzeff, charge, dielectric, volume;
  int64_t water = 0;
};

Liquid read_liquid(ParamReader& p, Evaluation& e) {
  Liquid q;
  const std::vector<double> xyze = p.component("XYZE", 5, 0.0, true);
  q.charge = p.component("CHARGE", 1, 0.0, false);
  const bool salts = p.has("BXYZE");
  const std::vector<double> bxyze = p.pairs("BXYZE", 5, 0.0, false);
  q.dielectric = p.component("DIELECTRIC", 3, kNotGiven, false);
  q.volume = p.component("VL_DIPPR105", 4, kNotGiven, false);
  const auto& comps = p.source().components;
  // Water: option WATER (its position in the list, as for cosmosac-electrolyte; 0 for
  // none), by default the component called "water".
  int64_t named = 0;
  for (std::size_t c = 0; c < comps.size(); ++c)
    if (lower(comps[c]) == "water") named = static_cast<int64_t>(c) + 1;
  q.water = p.option("WATER", named);
  if (q.water < 0 || q.water > e.n)
    throw CaseError("option WATER must be 0 or a component position");

  std::vector<const char*> names;
  for (const std::string& s : comps) names.push_back(s.c_str());
  corvane_host_set_component_ids(names.data(), e.n);
  corvane_host_set_water(q.water);
  for (int64_t c = 1; c <= e.n; ++c) {
    const auto k = static_cast<std::size_t>(c - 1);
    const double* d = &q.dielectric[3 * k];
    if (!std::isnan(d[0]) && !corvane_host_set_dielectric(c, d[0], d[1], d[2]))
      throw CaseError("DIELECTRIC for '" + comps[k] + "' needs finite a, b and a positive c_ref");
    const double* v = &q.volume[4 * k];
    if (!std::isnan(v[0]) && !corvane_host_set_liquid_volume(c, v[0], v[1], v[2], v[3]))
      throw CaseError("VL_DIPPR105 for '" + comps[k] + "' needs positive A, B and C");
  }

  q.xyzeff.assign(xyze.size(), 0.0);
  int64_t ierr = 0;
  const int64_t lbxyze = salts ? 1 : 0;
  CRVN_GM05CK(nullptr, &e.n, e.idx.data(), &e.n, e.x.data(), xyze.data(), nullptr, nullptr,
              q.charge.data(), &ierr, q.xyzeff.data(), &lbxyze, nullptr,
              salts ? bxyze.data() : nullptr);
  if (ierr != 0) e.notes.push_back("the parameter check reported missing segment numbers");
  return q;
}

// The solvents the host's molar-volume and solvent-information services need data for.
void require_solvent_data(const ParamReader& p, const Evaluation& e, const Liquid& q,
                          const std::vector<char>& solute) {
  for (int64_t c = 1; c <= e.n; ++c) {
    const auto k = static_cast<std::size_t>(c - 1);
    if (q.charge[k] != 0.0 || c == q.water || solute[k] != 0 || e.x[k] == 0.0) continue;
    const std::string& name = p.source().components[k];
    if (std::isnan(q.dielectric[3 * k]))
      throw CaseError("DIELECTRIC missing for solvent '" + name +
                      "' (the long-range term needs it)");
    if (std::isnan(q.volume[4 * k]))
      throw CaseError("VL_DIPPR105 missing for solvent '" + name +
                      "' (the long-range term needs it)");
  }
}

// The host's electrolyte services report what they could not do (water's properties needed
// outside their range): an evaluation that met such a report is refused with the text of
// its first.
void refuse_on_host_problem(int64_t before) {
  if (corvane_host_electrolyte_problem_count() > before)
    throw CaseError(corvane_host_electrolyte_problem(before));
}

bool has_ions(const Liquid& q) {
  return std::any_of(q.charge.begin(), q.charge.end(), [](double z) { return z != 0.0; });
}

void run_electrolyte(ParamReader& p, Evaluation& e) {
  Liquid q = read_liquid(p, e);
  const auto n = static_cast<std::size_t>(e.n);
  std::vector<char> solute(n, 0);
  std::vector<int64_t> icol;
  if (const nlohmann::json* s = p.raw("SOLUTES")) {
    if (!s->is_array()) throw CaseError("SOLUTES must list component names");
    for (const auto& v : *s) {
      if (!v.is_string()) throw CaseError("SOLUTES must list component names");
      const int64_t c = component_index(p, v.get<std::string>(), "SOLUTES");
      if (q.charge[static_cast<std::size_t>(c - 1)] != 0.0)
        throw CaseError("solute '" + v.get<std::string>() + "' is charged");
      solute[static_cast<std::size_t>(c - 1)] = 1;
      icol.push_back(c);
    }
  }
  std::vector<double> ionref_in = p.component("IONREF", 1, kNotGiven, false);
  std::vector<int64_t> ionref(n);
  for (std::size_t k = 0; k < n; ++k)
    ionref[k] = std::isnan(ionref_in[k]) ? (q.charge[k] != 0.0 ? 1 : 0) : ionref_in[k] != 0.0;
  const std::array<int64_t, 5> iopt{p.option("IOPT1", 1), p.option("IOPT2", 0),
                                    p.option("IOPT3", 0), 0, 0};
  const int64_t ielec = p.option("IELEC", 1);
  p.finish();
  if (iopt[2] != 1 && ielec != 0) require_solvent_data(p, e, q, solute);

  // The pair matrices have the solutes as columns, every listed component as a row.
  const int64_t nrow = e.n, ncol = e.ncol > 0 ? static_cast<int64_t>(icol.size()) : 0;
  if (icol.empty()) icol.push_back(1);
  std::vector<double> gpair(n * icol.size()), dgpair(gpair.size());
  std::vector<double> rtot(n), lngpure(5 * n), work((2 * n + 12) * n);
  const int64_t problems = corvane_host_electrolyte_problem_count();
  CRVN_GM05EN(&e.t, e.x.data(), &e.n, &nrow, &ncol, e.idx.data(), e.idx.data(), icol.data(),
              &e.kcal, nullptr, nullptr, e.gama.data(), gpair.data(), e.dgama.data(), dgpair.data(),
              iopt.data(), q.xyzeff.data(), work.data(), nullptr, &e.n, rtot.data(), lngpure.data(),
              q.charge.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, q.xyzeff.data(),
              ionref.data(), nullptr, nullptr, &ielec, nullptr);
  refuse_on_host_problem(problems);
  if (ncol > 0) {
    for (int64_t h = 0; h < ncol; ++h) {
      const auto col = static_cast<std::size_t>(icol[static_cast<std::size_t>(h)] - 1);
      for (std::size_t l = 0; l < n; ++l) {
        e.gpair[l + n * col] = gpair[l + n * static_cast<std::size_t>(h)];
        if (e.kcal >= 2) e.dgpair[l + n * col] = dgpair[l + n * static_cast<std::size_t>(h)];
      }
    }
    e.pairs_filled = true;
  } else if (e.ncol > 0) {
    e.notes.push_back("pair values are given for the SOLUTES columns only; none listed");
  }
  if (ielec != 0 && q.water == 0 && iopt[0] != 1 && iopt[0] != 2 && has_ions(q))
    e.notes.push_back("no water listed: the aqueous ion reference (IOPT1) leaves ln gamma 0");
}

void run_aqueous(ParamReader& p, Evaluation& e) {
  Liquid q = read_liquid(p, e);
  const auto n = static_cast<std::size_t>(e.n);
  const std::vector<double> isolute_in = p.component("ISOLUTE", 1, 0.0, false);
  std::vector<int64_t> isolute(n);
  std::vector<char> solute(n);
  for (std::size_t k = 0; k < n; ++k) {
    isolute[k] = static_cast<int64_t>(isolute_in[k]);
    solute[k] = isolute[k] == 1 && q.charge[k] == 0.0;
  }
  const int64_t variant = p.option("VARIANT", 1);
  if (variant != 1 && variant != 2) throw CaseError("option VARIANT must be 1 or 2");
  const std::array<int64_t, 5> iopt{p.option("IOPT1", 1), p.option("IOPT2", 0),
                                    p.option("IOPT3", 0), 0, 0};
  const int64_t ielec = p.option("IELEC", 1);
  p.finish();
  if (iopt[2] != 1 && iopt[2] != 2 && ielec >= 1) require_solvent_data(p, e, q, solute);

  std::vector<double> rtot(n), work(10 * n), gamap(n), gamam(n), gpairp(n * n), gpairm(n * n);
  auto* routine = variant == 1 ? CRVN_GM05E1 : CRVN_GM05E2;
  const int64_t problems = corvane_host_electrolyte_problem_count();
  routine(&e.t, nullptr, e.x.data(), &e.n, &e.nrow, &e.ncol, e.idx.data(), e.irow.data(),
          e.icol.data(), &e.kcal, nullptr, &e.iprint, e.gama.data(), e.gpair.data(), e.dgama.data(),
          e.dgpair.data(), iopt.data(), q.xyzeff.data(), work.data(), nullptr, &e.n, rtot.data(),
          q.charge.data(), &ielec, isolute.data(), gamap.data(), gamam.data(), gpairp.data(),
          gpairm.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  refuse_on_host_problem(problems);
  e.pairs_filled = true;
}

const Register electrolyte(
    {"nrtlsac-electrolyte", "CRVN_GM05EN",
     "electrolyte NRTL-SAC; XYZE per component [X, Y-, Y+, Z, E], CHARGE, salts BXYZE per "
     "(cation, anion), solvents' DIELECTRIC [a, b, c_ref] and VL_DIPPR105; SOLUTES "
     "(the pair-matrix columns), IONREF; options IOPT1 (ion reference: 1 solvent, 2 ions, "
     "0 water), IOPT2 = 1 / IOPT3 = 1 drop the combinatorial / long-range term, IELEC, "
     "WATER (position of water; default: the component called water)",
     run_electrolyte});

const Register aqueous(
    {"nrtlsac-aqueous", "CRVN_GM05E1 / CRVN_GM05E2",
     "aqueous electrolyte NRTL-SAC, option VARIANT 1 or 2; parameters as nrtlsac-electrolyte "
     "with ISOLUTE per component in place of SOLUTES and IONREF; IOPT3 = 2 takes the solvent "
     "data from the segment properties; the combinatorial term is dropped by IOPT2 = 11 "
     "(variant 1) or IOPT2 = 1 (variant 2)",
     run_aqueous});

}  // namespace
}  // namespace corvane::model
