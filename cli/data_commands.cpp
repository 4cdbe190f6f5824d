#include "data_commands.hpp"

#include <iomanip>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "corvane/components.hpp"

namespace corvane::cli {
namespace {

nlohmann::json component_json(const BundledComponent& c) {
  return {{"name", c.name},       {"aliases", c.aliases}, {"CAS", c.cas},
          {"form", "dippr101"},   {"A", c.a},             {"B", c.b},
          {"C", c.c},             {"D", c.d},             {"E", c.e},
          {"T_range", {c.t_min, c.t_max}},                {"source", c.source},
          {"T_boil", c.t_boil},   {"T_boil_source", c.t_boil_source}};
}

std::string shown(double v) {
  std::ostringstream o;
  o << std::setprecision(10) << v;
  return o.str();
}

}  // namespace

int run_components(const std::string& name, bool as_json, std::ostream& out, std::ostream& err) {
  if (!name.empty()) {
    const BundledComponent* c = find_component(name);
    if (c == nullptr) {
      err << "corvane: no bundled component is named '" << name
          << "' (corvane components lists them)\n";
      return 2;
    }
    if (as_json) {
      out << component_json(*c).dump(2) << '\n';
      return 0;
    }
    out << c->name << " (CAS " << c->cas << ")\n";
    if (!c->aliases.empty()) {
      out << "  also:";
      for (std::size_t k = 0; k < c->aliases.size(); ++k) out << (k ? ", " : " ") << c->aliases[k];
      out << '\n';
    }
    out << "  ln(P/Pa) = " << shown(c->a) << " + " << shown(c->b) << "/T + " << shown(c->c)
        << " ln T + " << shown(c->d) << " T^" << shown(c->e) << ", T = " << shown(c->t_min)
        << " to " << shown(c->t_max) << " K\n";
    out << "  source: " << c->source << '\n';
    out << "  normal boiling point: " << shown(c->t_boil) << " K (" << c->t_boil_source << ")\n";
    return 0;
  }
  if (as_json) {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& c : bundled_components()) all.push_back(component_json(c));
    out << all.dump(2) << '\n';
    return 0;
  }
  out << std::left << std::setw(24) << "name" << std::setw(12) << "CAS" << std::setw(20)
      << "T range (K)" << "T_boil (K)\n";
  for (const auto& c : bundled_components())
    out << std::setw(24) << c.name << std::setw(12) << c.cas << std::setw(20)
        << (shown(c.t_min) + " - " + shown(c.t_max)) << shown(c.t_boil) << '\n';
  return 0;
}

}  // namespace corvane::cli
