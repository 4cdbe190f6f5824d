// Electrolyte COSMO-SAC through CRVN_ECOSMO: per neutral component its two sigma-profile
// sets SGA and SGB (51 segment areas, Å², on sigma_k = (k - 26)/1000 e/Å²; SGB may be left
// out), per cation-anion pair its two pair sets SGPA and SGPB (ordered pair [cation,
// anion]), per component the cavity volume CSACVL (Å³, ions included) and the charge
// CHARGE; options ICSAC (variant) and IOPT (1: no long-range term). The host's long-range
// term needs the solvent: option WATER names the water by its position in the component
// list (1-based), DIELECTRIC gives another solvent's dielectric constant [a, b, T_ref]
// (eps = a + b (1/T - 1/T_ref)) and VOLUME its liquid volume as DIPPR 105 [A, B, C, D].
#include <cmath>
#include <limits>
#include <string>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "registry.hpp"

namespace corvane::model {
namespace {

constexpr int64_t kPoints = 51;

void run(ParamReader& p, Evaluation& e) {
  const double unset = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> charge = p.component("CHARGE", 1, 0.0, false);
  std::vector<double> sga = p.component("SGA", kPoints, unset, false);
  const std::vector<double> sgb = p.component("SGB", kPoints, 0.0, false);
  const std::vector<double> sgpa = p.pairs("SGPA", kPoints, 0.0, false);
  const std::vector<double> sgpb = p.pairs("SGPB", kPoints, 0.0, false);
  const std::vector<double> csacvl = p.component("CSACVL", 1, 0.0, true);
  const std::vector<double> dielectric = p.component("DIELECTRIC", 3, unset, false);
  const std::vector<double> volume = p.component("VOLUME", 4, unset, false);
  const int64_t icsac = p.option("ICSAC", 1);
  const int64_t iopt = p.option("IOPT", 0);
  const int64_t water = p.option("WATER", 0);
  p.finish();
  const auto n = static_cast<std::size_t>(e.n);
  const auto& names = p.source().components;
  if (water < 0 || water > e.n) throw CaseError("option WATER must be 0 or a component position");
  corvane_host_set_water(water);
  for (std::size_t c = 0; c < n; ++c) {
    const auto gc = static_cast<int64_t>(c + 1);
    if (charge[c] == 0.0) {
      for (std::size_t k = 0; k < kPoints; ++k)
        if (std::isnan(sga[kPoints * c + k]))
          throw CaseError("SGA of '" + names[c] + "' needs " + std::to_string(kPoints) + " values");
    } else {
      for (std::size_t k = 0; k < kPoints; ++k)
        if (std::isnan(sga[kPoints * c + k])) sga[kPoints * c + k] = 0.0;  // ions: pair sets
    }
    if (!std::isnan(dielectric[3 * c]) &&
        !corvane_host_set_dielectric(gc, dielectric[3 * c], dielectric[3 * c + 1],
                                     dielectric[3 * c + 2]))
      throw CaseError("DIELECTRIC of '" + names[c] + "' must be [a, b, T_ref > 0]");
    if (!std::isnan(volume[4 * c]) &&
        !corvane_host_set_liquid_volume(gc, volume[4 * c], volume[4 * c + 1], volume[4 * c + 2],
                                        volume[4 * c + 3]))
      throw CaseError("VOLUME of '" + names[c] + "' must be DIPPR 105 [A > 0, B > 0, C > 0, D]");
  }
  // The long-range term needs every solvent's dielectric constant: say so by name here
  // rather than leave the host's note about a component number.
  bool ions = false;
  for (std::size_t c = 0; c < n; ++c) ions = ions || (charge[c] != 0.0 && e.x[c] != 0.0);
  if (ions && iopt != 1)
    for (std::size_t c = 0; c < n; ++c)
      if (charge[c] == 0.0 && e.x[c] != 0.0 && static_cast<int64_t>(c + 1) != water &&
          std::isnan(dielectric[3 * c]))
        throw CaseError("DIELECTRIC of '" + names[c] +
                        "' is needed for the long-range term (or option WATER when it is water)");
  std::vector<double> sw(n, 0.0), work(12 * n);
  const int64_t ngrid = kPoints, ld = kPoints;
  int64_t ierr = 0;
  const int64_t problems = corvane_host_electrolyte_problem_count();
  CRVN_ECOSMO(&e.t, &icsac, e.x.data(), &e.n, &ngrid, e.idx.data(), &e.kcal, csacvl.data(),
              sga.data(), sgb.data(), &ld, sgpa.data(), sgpb.data(), work.data(), &ld, &ngrid,
              &iopt, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, charge.data(), e.gama.data(),
              e.dgama.data(), &ierr, sw.data(), nullptr, nullptr);
  if (ierr == 2) {
    // The host could not form the long-range term: its report says why.
    std::string why = "no solvent properties for the ions";
    if (corvane_host_electrolyte_problem_count() > problems)
      why = corvane_host_electrolyte_problem(problems);  // the call's first report
    throw CaseError("CRVN_ECOSMO could not form the long-range term (IERR = 2): " + why);
  }
  if (ierr != 0) e.notes.push_back("profile layout refused: nothing computed (IERR = 1)");
  if (corvane_host_open_handles() != 0) e.notes.push_back("a host storage handle was left open");
}

const Register reg({"cosmosac-electrolyte", "CRVN_ECOSMO",
                    "electrolyte COSMO-SAC; SGA, SGB per neutral component and SGPA, SGPB per "
                    "[cation, anion] pair: 51 segment areas (A^2) on sigma = -0.025..0.025 "
                    "e/A^2 (SGB, SGPB optional), CSACVL (A^3) and CHARGE per component; "
                    "options ICSAC (default 1), IOPT (1: no long-range term), WATER (position "
                    "of water); DIELECTRIC [a, b, T_ref] and VOLUME (DIPPR 105) per other "
                    "solvent",
                    run});

}  // namespace
}  // namespace corvane::model
