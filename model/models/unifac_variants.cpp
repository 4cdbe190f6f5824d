// The modified UNIFAC forms: Dortmund (CRVN_GM14G), PSRK and VTPR (CRVN_GM12PS with
// KMODEL = 1 and 2) and Lyngby (CRVN_GM14L). Components are given by their group
// structure with the subgroup names of the form's bundled table:
//
//   "UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH(P)": 1}, "water": {"H2O": 1}}
//
// The table supplies R, Q and the main-group a, b, c; a case may override them:
//
//   "GMUFR": {"OH(P)": 1.0}, "GMUFQ": {"OH(P)": 1.2}      subgroup R and Q
//   "interactions": [{"groups": ["CH2", "OH"], "a": [2777, 1606], "b": [-4.674, -4.746],
//                     "c": [0.001551, 0.0009181]}]       (n,m) and (m,n); b, c default 0
//
// The reference host derives r, q, r' (r^(3/4) Dortmund, r^(2/3) Lyngby), their
// logarithms, l, C, n, nu and w, and the adapter hands the routine those arrays with
// scratch vectors of its own. A component left out of UFGRP has no group structure.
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
using unifac_table::Variant;

enum class Form { dortmund, psrk, vtpr, lyngby };

using unifac_case::main_group_named;
using unifac_case::number;

// A pair of values [x_nm, x_mn] of an 'interactions' entry, or zeros when absent.
std::array<double, 2> pair_of(const nlohmann::json& entry, const char* key, bool required) {
  if (!entry.contains(key)) {
    if (required) throw CaseError(std::string("an 'interactions' entry lacks \"") + key + "\"");
    return {0.0, 0.0};
  }
  const auto& v = entry.at(key);
  if (!v.is_array() || v.size() != 2)
    throw CaseError(std::string("'interactions' ") + key + " must be [x_nm, x_mn]");
  return {number(v[0], std::string("interactions ") + key),
          number(v[1], std::string("interactions ") + key)};
}

// The routines' group scratch vectors, kept per thread from one call to the next.
struct Scratch {
  std::vector<double> xq, pq, sm, sp, tm, tp, lgm, dpsi, psi, dsm, dsp, dtm, dtp;
  explicit Scratch(int64_t ng) { resize(ng); }
  void resize(int64_t ng) {
    const auto g = static_cast<std::size_t>(ng > 0 ? ng : 1);
    for (auto* v : {&xq, &pq, &sm, &sp, &tm, &tp, &lgm, &dsm, &dsp, &dtm, &dtp}) v->assign(g, 0.0);
    dpsi.assign(g * g, 0.0);
    psi.assign(g * g, 0.0);
  }
};

Prepared prepare(Form form, ParamReader& p) {
  const Variant tv = form == Form::dortmund ? Variant::dortmund
                     : form == Form::lyngby ? Variant::lyngby
                     : form == Form::vtpr   ? Variant::vtpr
                                            : Variant::psrk;
  const Table& table = unifac_table::bundled(tv);
  const Case& c = p.source();

  std::vector<std::string> notes;
  unifac_case::Groups grp = unifac_case::read_groups(p, table, notes);
  const int64_t ng = grp.ng();

  // Main-group interactions: the table, then the case's overrides.
  const auto nmain = static_cast<int64_t>(grp.main_numbers.size());
  std::map<std::pair<int, int>, std::array<double, 3>> given;
  if (const nlohmann::json* list = p.raw("interactions")) {
    if (!list->is_array())
      throw CaseError("'interactions' must be a list of {\"groups\": [n, m], \"a\": [a_nm, "
                      "a_mn], \"b\": [..], \"c\": [..]}");
    for (const auto& entry : *list) {
      if (!entry.is_object() || !entry.contains("groups") || !entry.at("groups").is_array() ||
          entry.at("groups").size() != 2)
        throw CaseError("each entry of 'interactions' needs \"groups\": [n, m]");
      const int n = main_group_named(table, entry.at("groups")[0], "interactions");
      const int m = main_group_named(table, entry.at("groups")[1], "interactions");
      const auto a2 = pair_of(entry, "a", true), b2 = pair_of(entry, "b", false),
                 c2 = pair_of(entry, "c", false);
      given[{n, m}] = {a2[0], b2[0], c2[0]};
      given[{m, n}] = {a2[1], b2[1], c2[1]};
    }
  }
  const auto mm = static_cast<std::size_t>(nmain * nmain);
  std::vector<double> a(mm, 0.0), b(mm, 0.0), cc(mm, 0.0);
  for (int64_t im = 0; im < nmain; ++im)
    for (int64_t in = 0; in < nmain; ++in) {
      const int n = grp.main_numbers[static_cast<std::size_t>(in)];
      const int m = grp.main_numbers[static_cast<std::size_t>(im)];
      const auto it = given.find({n, m});
      const auto v = it != given.end() ? std::optional(it->second) : table.interaction_abc(n, m);
      if (!v)
        throw CaseError("no published interaction parameter between main groups " +
                        table.main_groups.at(n) + " and " + table.main_groups.at(m) +
                        "; give it under 'interactions'");
      const auto at = static_cast<std::size_t>(im * nmain + in);
      a[at] = (*v)[0];
      b[at] = (*v)[1];
      cc[at] = (*v)[2];
    }
  p.finish();

  // What the host lays out (again after any reset) and the evaluations read.
  struct Data {
    std::vector<double> cnt, a, b, c, r, q;
    std::vector<int64_t> main;
    std::vector<std::string> gnames, cnames;
    int64_t ng = 0, nmain = 0;
  };
  auto d = std::make_shared<Data>();
  d->cnt = grp.count_array();
  if (nmain == 0) {
    a.assign(1, 0.0);
    b.assign(1, 0.0);
    cc.assign(1, 0.0);
  }
  d->a = std::move(a);
  d->b = std::move(b);
  d->c = std::move(cc);
  d->r = grp.r;
  d->q = grp.q;
  d->main = grp.main;
  d->gnames = grp.names;
  d->cnames = c.components;
  d->ng = ng;
  d->nmain = nmain > 0 ? nmain : 1;
  const double r_exponent = form == Form::dortmund ? 0.75 : form == Form::lyngby ? 2.0 / 3.0 : 0.0;

  Prepared out;
  out.configure = [d, r_exponent] {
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
    set.b = d->b.data();
    set.c = d->c.data();
    set.counts = d->cnt.data();
    set.r_exponent = r_exponent;
    corvane_unifac_arrays ar{};
    if (!corvane_host_unifac_setup(1, &set, gnames.data(), cnames.data()) ||
        !corvane_host_unifac_arrays(1, &ar))
      throw CaseError("the reference host could not lay out the UNIFAC data");
  };
  out.call = [d, form, notes](Evaluation& e) {
    // The arrays of the host context the call runs on (the model is shared by threads,
    // each with contexts of its own).
    corvane_unifac_arrays ar{};
    corvane_host_unifac_arrays(1, &ar);
    int64_t ngroups = d->ng, kstat = 0;
    const int64_t nset = 1, kmodel = form == Form::vtpr ? 2 : 1;
    thread_local Scratch s(0);
    s.resize(d->ng);
    switch (form) {
      case Form::dortmund:
        // The Dortmund form computes only while the host's error-state word is non-zero; a
        // host keeps it so between calls (its gate sets it again on every message query).
        corvane_host_set_word('S', 20, 1);
        CRVN_GM14G(&e.t, e.x.data(), &e.n, &e.nrow, &e.ncol, e.idx.data(), e.irow.data(),
                   e.icol.data(), &e.kcal, &nset, &e.iprint, ar.R, ar.Q, ar.r, ar.rp, ar.q, ar.w,
                   ar.n, ar.nu, ar.lnr, ar.lnrp, ar.lnq, ar.abc, ar.checked, ar.component_ids,
                   s.xq.data(), s.pq.data(), s.sm.data(), s.sp.data(), s.tm.data(), s.tp.data(),
                   s.lgm.data(), s.dpsi.data(), s.psi.data(), s.dsm.data(), s.dsp.data(),
                   s.dtm.data(), s.dtp.data(), &ngroups, e.gama.data(), e.gpair.data(),
                   e.dgama.data(), e.dgpair.data(), &kstat);
        if (corvane_host_word('S', 20) == 0)
          e.notes.push_back("the routine reported missing parameters and returned without results");
        break;
      case Form::psrk:
      case Form::vtpr:
        CRVN_GM12PS(&e.t, e.x.data(), &e.n, &e.nrow, &e.ncol, e.idx.data(), e.irow.data(),
                    e.icol.data(), ar.R, ar.Q, ar.r, ar.q, ar.w, ar.n, ar.nu, ar.l, ar.c, ar.abc,
                    ar.checked, &ngroups, ar.component_ids, s.xq.data(), s.pq.data(),
                    s.sm.data(), s.sp.data(), s.tm.data(), s.tp.data(), s.lgm.data(),
                    s.dpsi.data(), s.psi.data(), s.dsm.data(), s.dsp.data(), s.dtm.data(),
                    s.dtp.data(), &e.kcal, &nset, &e.iprint, &kmodel, e.gama.data(),
                    e.gpair.data(), e.dgama.data(), e.dgpair.data(), &kstat);
        break;
      case Form::lyngby:
        CRVN_GM14L(&e.t, e.x.data(), &e.n, &e.nrow, &e.ncol, e.idx.data(), e.irow.data(),
                   e.icol.data(), &e.kcal, ar.R, ar.Q, ar.rp, ar.w, ar.n, ar.nu, ar.lnrp, ar.abc,
                   ar.checked, ar.component_ids, s.xq.data(), s.pq.data(), s.sm.data(),
                   s.sp.data(), s.tm.data(), s.tp.data(), s.lgm.data(), s.dpsi.data(),
                   s.psi.data(), s.dsm.data(), s.dsp.data(), s.dtm.data(), s.dtp.data(), &nset,
                   &e.iprint, &ngroups, e.gama.data(), e.gpair.data(), e.dgama.data(),
                   e.dgpair.data(), &kstat);
        break;
    }
    e.pairs_filled = true;
    e.notes.insert(e.notes.end(), notes.begin(), notes.end());
  };
  return out;
}

const char* const kOptions =
    "UFGRP per component: {subgroup: count} with the bundled table's subgroup names; "
    "optional GMUFR, GMUFQ by subgroup and 'interactions' [{\"groups\": [n, m], \"a\": "
    "[a_nm, a_mn], \"b\": [..], \"c\": [..]}]";

const Register reg_dortmund({"unifac-dortmund", "CRVN_GM14G",
                             std::string("modified UNIFAC (Dortmund); ") + kOptions,
                             nullptr, [](ParamReader& p) { return prepare(Form::dortmund, p); }});
const Register reg_psrk({"unifac-psrk", "CRVN_GM12PS",
                         std::string("UNIFAC of the PSRK equation of state (KMODEL = 1); ") +
                             kOptions,
                         nullptr, [](ParamReader& p) { return prepare(Form::psrk, p); }});
const Register reg_vtpr({"unifac-vtpr", "CRVN_GM12PS",
                         std::string("residual-only UNIFAC of the VTPR mixing rule (KMODEL = 2) "
                                     "with the bundled VTPR table; ") +
                             kOptions,
                         nullptr, [](ParamReader& p) { return prepare(Form::vtpr, p); }});
const Register reg_lyngby({"unifac-lyngby", "CRVN_GM14L",
                           std::string("Lyngby modified UNIFAC; ") + kOptions,
                           nullptr, [](ParamReader& p) { return prepare(Form::lyngby, p); }});

}  // namespace
}  // namespace corvane::model
