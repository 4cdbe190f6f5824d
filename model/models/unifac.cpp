// UNIFAC, standard form (CRVN_GM12R4). Components are given by their group structure:
//
//   "UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "water": {"H2O": 1}}
//
// with subgroup names of the bundled original-UNIFAC table, which also supplies R, Q and
// the main-group interaction parameters a(n,m). A case may override them:
//
//   "GMUFR": {"OH": 1.0}, "GMUFQ": {"OH": 1.2}          subgroup R and Q
//   "interactions": [{"groups": ["CH2", "OH"], "a": [986.5, 156.4]}]
//                                                      a(n,m) and a(m,n) of two main groups (K)
//
// A component left out of UFGRP has no group structure (the routine reports it).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "models/unifac_groups.hpp"
#include "registry.hpp"
#include "unifac_table.hpp"

namespace corvane::model {
namespace {

using unifac_table::Table;

using unifac_case::main_group_named;
using unifac_case::number;

Prepared prepare(ParamReader& p) {
  const Table& table = unifac_table::bundled();
  const Case& c = p.source();

  std::vector<std::string> notes;
  unifac_case::Groups grp = unifac_case::read_groups(p, table, notes);
  const int64_t ng = grp.ng();

  // Main-group interactions: the table, then the case's overrides.
  const auto nmain = static_cast<int64_t>(grp.main_numbers.size());
  std::map<std::pair<int, int>, double> given;
  if (const nlohmann::json* list = p.raw("interactions")) {
    if (!list->is_array())
      throw CaseError("'interactions' must be a list of {\"groups\": [n, m], \"a\": [a_nm, a_mn]}");
    for (const auto& entry : *list) {
      if (!entry.is_object() || !entry.contains("groups") || !entry.contains("a") ||
          !entry.at("groups").is_array() || entry.at("groups").size() != 2 ||
          !entry.at("a").is_array() || entry.at("a").size() != 2)
        throw CaseError("each entry of 'interactions' must be {\"groups\": [n, m], \"a\": [a_nm, a_mn]}");
      const int n = main_group_named(table, entry.at("groups")[0], "interactions");
      const int m = main_group_named(table, entry.at("groups")[1], "interactions");
      given[{n, m}] = number(entry.at("a")[0], "interactions a");
      given[{m, n}] = number(entry.at("a")[1], "interactions a");
    }
  }
  std::vector<double> a(static_cast<std::size_t>(nmain * nmain), 0.0);
  for (int64_t im = 0; im < nmain; ++im)
    for (int64_t in = 0; in < nmain; ++in) {
      const int n = grp.main_numbers[static_cast<std::size_t>(in)];
      const int m = grp.main_numbers[static_cast<std::size_t>(im)];
      const auto it = given.find({n, m});
      const auto v = it != given.end() ? std::optional<double>(it->second) : table.interaction(n, m);
      if (!v)
        throw CaseError("no published interaction parameter between main groups " +
                        table.main_groups.at(n) + " and " + table.main_groups.at(m) +
                        "; give it under 'interactions'");
      a[static_cast<std::size_t>(im * nmain + in)] = *v;
    }
  p.finish();

  // What the host lays out (again after any reset) and the evaluations read.
  struct Data {
    std::vector<double> cnt, a;
    std::vector<int64_t> main;
    std::vector<double> r, q;
    std::vector<std::string> gnames, cnames;
    int64_t ng = 0, nmain = 0;
  };
  auto d = std::make_shared<Data>();
  d->cnt = grp.count_array();
  d->a = nmain > 0 ? std::move(a) : std::vector<double>(1, 0.0);
  d->main = grp.main;
  d->r = grp.r;
  d->q = grp.q;
  d->gnames = grp.names;
  d->cnames = c.components;
  d->ng = ng;
  d->nmain = nmain > 0 ? nmain : 1;

  Prepared out;
  out.configure = [d] {
    std::vector<const char*> gnames, cnames;
    for (const auto& s : d->gnames) gnames.push_back(s.c_str());
    for (const auto& s : d->cnames) cnames.push_back(s.c_str());
    corvane_unifac_set set{};
    set.ng = d->ng;
    set.main_group = d->main.data();
    set.R = d->r.data();
    set.Q = d->q.data();
    set.nmain = d->nmain;
    set.a = d->a.data();
    set.counts = d->cnt.data();
    if (!corvane_host_unifac_setup(1, &set, gnames.data(), cnames.data()))
      throw CaseError("the reference host could not lay out the UNIFAC data");
  };
  out.call = [d, notes](Evaluation& e) {
    const int64_t nset = 1;
    int64_t kstat = 0;
    // The scratch region of the host context the call runs on (the model is shared by
    // threads, each with contexts of its own).
    int64_t kwork = corvane_host_unifac_kwork();
    CRVN_GM12R4(&e.t, e.x.data(), &e.n, &e.nrow, &e.ncol, e.idx.data(), e.irow.data(),
                e.icol.data(), &kwork, &e.kcal, &nset, &e.iprint, e.gama.data(),
                e.gpair.data(), e.dgama.data(), e.dgpair.data(), &kstat);
    e.pairs_filled = true;
    e.notes.insert(e.notes.end(), notes.begin(), notes.end());
  };
  return out;
}

const Register reg({"unifac", "CRVN_GM12R4",
                    "UNIFAC (original, standard form); UFGRP per component: {subgroup: count} "
                    "with the bundled table's subgroup names; optional GMUFR, GMUFQ by "
                    "subgroup and 'interactions' [{\"groups\": [n, m], \"a\": [a_nm, a_mn]}]",
                    nullptr, prepare});

}  // namespace
}  // namespace corvane::model
