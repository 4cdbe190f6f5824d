#include "models/unifac_groups.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "names.hpp"

namespace corvane::model::unifac_case {

using unifac_table::Subgroup;
using unifac_table::Table;

double number(const nlohmann::json& v, const std::string& what) {
  if (!v.is_number()) throw CaseError(what + " must be a number, got " + excerpt(v), what);
  return v.get<double>();
}

int main_group_named(const Table& t, const nlohmann::json& v, const std::string& what) {
  if (v.is_number_integer()) {
    // Range-checked before narrowing: 2^32 + 1 must not wrap onto main group 1.
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                             : v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
    if (fits && t.main_groups.count(v.get<int>())) return v.get<int>();
  } else if (v.is_string()) {
    if (const auto n = t.main_group(v.get<std::string>())) return *n;
    throw CaseError(what + ": unknown main group " + excerpt(v) +
                        t.main_group_hint(v.get<std::string>()),
                    what);
  }
  throw CaseError(what + ": unknown main group " + excerpt(v), what);
}

std::vector<double> Groups::count_array() const {
  const std::size_t ncc = counts.size();
  std::vector<double> cnt(used.size() * ncc, 0.0);
  for (std::size_t k = 0; k < ncc; ++k)
    for (const auto& [g, v] : counts[k]) cnt[k * used.size() + g] = v;
  return cnt;
}

Groups read_groups(ParamReader& p, const Table& table, std::vector<std::string>& notes) {
  const Case& c = p.source();
  const std::size_t ncc = c.components.size();
  Groups out;
  auto& used = out.used;
  out.counts.resize(ncc);

  // Group structures, and the subgroups in order of first use.
  const nlohmann::json* ufgrp = p.raw("UFGRP");
  if (ufgrp == nullptr || !ufgrp->is_object())
    throw CaseError("missing parameter UFGRP (each component's subgroups and counts)");
  for (const auto& [comp, groups] : ufgrp->items()) {
    std::size_t k = ncc;
    for (std::size_t i = 0; i < ncc; ++i)
      if (c.components[i] == comp) k = i;
    if (k == ncc) throw CaseError("parameter UFGRP names unknown component '" + comp + "'");
    if (!groups.is_object())
      throw CaseError("UFGRP." + comp + " must map subgroup names to counts");
    for (const auto& [name, count] : groups.items()) {
      const Subgroup* s = table.find(name);
      if (s == nullptr)
        throw CaseError("UFGRP." + comp + ": unknown subgroup '" + name + "' (not in " +
                        table.origin + ")" + table.subgroup_hint(name));
      const double v = number(count, "UFGRP." + comp + "." + name);
      if (v <= 0.0) throw CaseError("UFGRP." + comp + "." + name + " must be positive", "UFGRP");
      if (v != std::floor(v))
        throw CaseError("UFGRP." + comp + "." + name + " must be a whole number of groups, got " +
                            excerpt(count),
                        "UFGRP");
      std::size_t g = 0;
      while (g < used.size() && used[g] != s) ++g;
      if (g == used.size()) used.push_back(s);
      out.counts[k][g] = v;
    }
  }
  for (std::size_t k = 0; k < ncc; ++k)
    if (out.counts[k].empty())
      notes.push_back("component '" + c.components[k] + "' has no group structure in UFGRP");

  // Subgroup parameters, from the table unless the case gives them.
  out.r.resize(used.size());
  out.q.resize(used.size());
  out.main.resize(used.size());
  out.names.resize(used.size());
  std::map<int, int64_t> main_index;  // main-group number -> 1..nmain
  for (std::size_t g = 0; g < used.size(); ++g) {
    out.r[g] = used[g]->r;
    out.q[g] = used[g]->q;
    out.names[g] = used[g]->name;
    if (!main_index.count(used[g]->main_group)) {
      out.main_numbers.push_back(used[g]->main_group);
      main_index[used[g]->main_group] = static_cast<int64_t>(out.main_numbers.size());
    }
    out.main[g] = main_index[used[g]->main_group];
  }
  for (const char* pname : {"GMUFR", "GMUFQ"}) {
    const nlohmann::json* over = p.raw(pname);
    if (over == nullptr) continue;
    if (!over->is_object())
      throw CaseError(std::string(pname) + " must map subgroup names to values");
    for (const auto& [name, value] : over->items()) {
      const Subgroup* s = table.find(name);
      std::size_t g = 0;
      while (g < used.size() && used[g] != s) ++g;
      if (g == used.size())
        throw CaseError(std::string(pname) + " names subgroup '" + name +
                        "', which no component has" +
                        names::hint(name, out.names));
      (std::string(pname) == "GMUFR" ? out.r : out.q)[g] =
          number(value, std::string(pname) + "." + name);
    }
  }
  return out;
}

}  // namespace corvane::model::unifac_case
