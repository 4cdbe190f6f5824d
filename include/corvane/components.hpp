// Bundled pure-component data: vapour pressures of common solvents and process components
// by name (data/components/vapour_pressure.tsv, compiled into the model layer).
//
//   const corvane::BundledComponent* c = corvane::find_component("Ethanol");
//   corvane::VapourPressure p = c->vapour_pressure();   // valid T_min..T_max
//   double p_boil = p.pressure(c->t_boil);              // about 101325 Pa
//
// A VLE case may leave out the "vapour_pressure" of a component named here, or give the
// name of a bundled component in its place ({"EtOH": "ethanol"}); a correlation the case
// gives itself is used as given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvane/vle.hpp"

namespace corvane {

struct BundledComponent {
  std::string name;
  std::vector<std::string> aliases;
  std::string cas;
  // form "dippr101": ln(P/Pa) = a + b/T + c ln T + d T^e, T in K; form "antoine":
  // log10(P/bar) = a - b/(t/degC + c) (d and e 0). Valid from t_min to t_max (K).
  std::string form;
  double a = 0, b = 0, c = 0, d = 0, e = 0;
  double t_min = 0, t_max = 0;
  std::string source;
  double t_boil = 0;  // normal boiling point (K) of t_boil_source
  std::string t_boil_source;

  [[nodiscard]] VapourPressure vapour_pressure() const;
  // The component as a JSON object (text): its names, the correlation with its units and
  // range as a "vapour_pressure" entry of a case takes them, the sources and T_boil.
  [[nodiscard]] std::string json() const;
};

// Every bundled component, in the order of the data file.
const std::vector<BundledComponent>& bundled_components();
// The component whose name, alias or CAS number is `name` without regard to case (and to
// surrounding blanks), or nullptr.
const BundledComponent* find_component(std::string_view name);

}  // namespace corvane
