#include "data_commands.hpp"

#include "python_child.hpp"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "corvane/components.hpp"

namespace corvane::cli {
namespace {

nlohmann::json component_json(const BundledComponent& c) { return nlohmann::json::parse(c.json()); }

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
    if (c->form == "antoine")
      out << "  log10(P/bar) = " << shown(c->a) << " - " << shown(c->b) << "/(t/degC + " << shown(c->c)
          << "), T = " << shown(c->t_min) << " to " << shown(c->t_max) << " K\n";
    else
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

// ---------------------------------------------------------------------------------------
// corvane groups

namespace corvane::cli {

int run_groups(const std::string& smiles, const std::string& form, const std::string& name,
               bool as_json, const char* argv0, std::ostream& out, std::ostream& err) {
  const std::string dir = python_package_dir(argv0, "groups.py");
  if (dir.empty()) {
    err << "corvane: the Python package corvane was not found beside the tool (set "
           "CORVANE_PYTHONPATH)\n";
    return 4;
  }
  const std::string python = python_interpreter();
  std::string output, why;
  // The SMILES string is one argument of the vector, after "--": no shell sees it.
  const int status =
      run_python_module(dir, "corvane._groups_cli", {"--form", form, "--", smiles}, "", &output, why);
  if (status < 0) {
    err << "corvane: " << why << " (python3 runs corvane groups; set CORVANE_PYTHON)\n";
    return 4;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(output);
  } catch (const nlohmann::json::exception&) {
    err << "corvane: " << python << " -m corvane._groups_cli failed (status " << status << ")\n";
    return 4;
  }
  if (j.contains("error")) {
    err << "corvane: " << j.at("error").get<std::string>() << '\n';
    return status == 3 ? 4 : 2;
  }
  const std::string title = form == "dortmund" ? "modified UNIFAC (Dortmund)" : "original UNIFAC";
  nlohmann::ordered_json counts = nlohmann::ordered_json::object();
  std::size_t width = 8;
  for (const auto& g : j.at("subgroups")) width = std::max(width, g.at("name").get<std::string>().size() + 2);
  if (!as_json) out << title << " subgroups of " << smiles << ":\n";
  for (const auto& g : j.at("subgroups")) {
    const std::string sub = g.at("name").get<std::string>();
    counts[sub] = g.at("count");
    if (!as_json)
      out << "  " << std::left << std::setw(static_cast<int>(width)) << sub << std::right << std::setw(3)
          << g.at("count").get<int>() << "   main group " << g.at("main").get<int>() << ' '
          << g.at("main_name").get<std::string>() << '\n';
  }
  if (as_json) {
    // The UFGRP entry of a case's "parameters".
    nlohmann::ordered_json fragment, entry;
    entry[name.empty() ? smiles : name] = counts;
    fragment["UFGRP"] = entry;
    out << fragment.dump(2) << '\n';
  }
  for (const auto& u : j.at("unknown")) {
    const std::string sub = u.get<std::string>();
    for (const auto& g : j.at("subgroups"))
      if (g.at("name") == sub)
        err << "corvane: warning: subgroup " << sub << " (main group " << g.at("main").get<int>() << ' '
            << g.at("main_name").get<std::string>() << ") is not in the bundled " << title
            << " table: give its parameters in the case\n";
  }
  return 0;
}

}  // namespace corvane::cli
