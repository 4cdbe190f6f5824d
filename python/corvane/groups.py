"""UNIFAC subgroups from a SMILES string, by the SMARTS rules of data/groups/<form>.tsv
(docs/groups.md). Needs RDKit (Debian: python3-rdkit); it is imported on the first call.

    corvane.groups("CCO")                        # {'CH3': 1, 'CH2': 1, 'OH': 1}
    corvane.groups("CCO", form="dortmund")       # {'CH3': 1, 'CH2': 1, 'OH(P)': 1}
    a = corvane.group_assignment("Oc1ccccc1")    # .subgroups, .main_groups, .unknown

An assignment covers every heavy atom exactly once with the fewest subgroup occurrences
(ties: the rule listed first). Subgroups the bundled UNIFAC table of the form does not have
are named in .unknown (and warned about by groups()): their parameters must come from the
case.

`corvane groups SMILES` runs `python3 -m corvane._groups_cli [--form F] -- SMILES`, which
prints the assignment as JSON.
"""
import os
import sys
import warnings
from collections import namedtuple

from .core import Error

FORMS = ("original", "dortmund")

Rule = namedtuple("Rule", "subgroup number main main_name smarts hydrogens")
Assignment = namedtuple("Assignment", "smiles form subgroups main_groups unknown")

_HERE = os.path.dirname(os.path.abspath(__file__))
# The data files: copied beside the package by the build and the install; the source tree's
# data/ when the package is run from it.
_DATA_DIRS = [os.environ.get("CORVANE_DATA_DIR", ""), os.path.join(_HERE, "data"),
              os.path.join(_HERE, "..", "..", "data")]

_rules = {}
_tables = {}
_patterns = {}
_NODE_LIMIT = 200000


class RDKitMissing(Error):
    """RDKit is not installed for this interpreter."""


def _data_file(*parts):
    for d in _DATA_DIRS:
        if d and os.path.isfile(os.path.join(d, *parts)):
            return os.path.join(d, *parts)
    raise Error("corvane: data file %s not found (looked in %s; set CORVANE_DATA_DIR)"
                % ("/".join(parts), ", ".join(d for d in _DATA_DIRS if d)))


def _form(form):
    f = str(form).lower()
    if f not in FORMS:
        raise Error("unknown UNIFAC form %r (known: %s)" % (form, ", ".join(FORMS)))
    return f


def rules(form="original"):
    """The assignment rules of a form, in their priority order."""
    form = _form(form)
    if form not in _rules:
        out = []
        path = _data_file("groups", form + ".tsv")
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                cols = line.split("\t")
                if len(cols) != 6:
                    raise Error("%s:%d: 6 tab-separated columns expected" % (path, n))
                h = None if cols[5] == "-" else int(cols[5])
                out.append(Rule(cols[0], int(cols[1]), int(cols[2]), cols[3], cols[4], h))
        _rules[form] = out
    return _rules[form]


def table_subgroups(form="original"):
    """The subgroup names of the bundled UNIFAC table of a form (data/unifac/<form>.tsv)."""
    form = _form(form)
    if form not in _tables:
        names = set()
        section = None
        with open(_data_file("unifac", form + ".tsv"), encoding="utf-8") as f:
            for line in f:
                text = line.split("#", 1)[0].strip()
                if not text:
                    continue
                if text.startswith("["):
                    section = text
                    continue
                if section == "[subgroups]":
                    names.add(text.split()[0].upper())
        _tables[form] = names
    return _tables[form]


def _rdkit():
    try:
        from rdkit import Chem, RDLogger
    except ImportError:
        raise RDKitMissing("RDKit is not available to %s (install python3-rdkit)" % sys.executable) from None
    RDLogger.DisableLog("rdApp.*")
    return Chem


def _compiled(form, Chem):
    if form not in _patterns:
        pats = []
        for r in rules(form):
            p = Chem.MolFromSmarts(r.smarts)
            if p is None:
                raise Error("data/groups/%s.tsv: the SMARTS of %s does not parse: %s" % (form, r.subgroup, r.smarts))
            pats.append(p)
        _patterns[form] = pats
    return _patterns[form]


def _cover(n_atoms, candidates):
    """The exact cover of atoms 0..n-1 by the fewest matches; ties: the lexicographically
    smallest list of rule indices. candidates[a]: (rule index, atom set) containing atom a, in
    rule order. None when there is none."""
    best = [None, None]  # count, sorted rule indices
    largest = max((len(m) for c in candidates for _, m in c), default=1)
    used = [False] * n_atoms
    chosen = []
    nodes = [0]

    def search(remaining):
        nodes[0] += 1
        if nodes[0] > _NODE_LIMIT:
            raise Error("the molecule has too many ways to split into groups to search (more than %d)" % _NODE_LIMIT)
        if remaining == 0:
            key = sorted(chosen)
            if best[0] is None or len(chosen) < best[0] or (len(chosen) == best[0] and key < best[1]):
                best[0], best[1] = len(chosen), key
            return
        lower = len(chosen) + -(-remaining // largest)
        if best[0] is not None and lower > best[0]:
            return
        a = used.index(False)
        for rule, atoms in candidates[a]:
            if any(used[b] for b in atoms):
                continue
            for b in atoms:
                used[b] = True
            chosen.append(rule)
            search(remaining - len(atoms))
            chosen.pop()
            for b in atoms:
                used[b] = False

    search(n_atoms)
    return best[1]


def group_assignment(smiles, form="original"):
    """The subgroups of the molecule `smiles` in the UNIFAC form `form` ("original" or
    "dortmund"): Assignment(smiles, form, subgroups {name: count} in table order, main_groups
    {subgroup: (number, name)}, unknown [subgroups the bundled table lacks]). Error for a
    string RDKit cannot read or a molecule the rules do not cover; RDKitMissing without RDKit."""
    form = _form(form)
    if not isinstance(smiles, str) or not smiles.strip():
        raise Error("a SMILES string is required")
    Chem = _rdkit()
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        raise Error("%r is not a SMILES string RDKit can read" % smiles)
    if len(Chem.GetMolFrags(mol)) > 1:
        raise Error("%r holds more than one molecule" % smiles)
    rs = rules(form)
    pats = _compiled(form, Chem)
    n = mol.GetNumAtoms()
    candidates = [[] for _ in range(n)]
    for i, (r, p) in enumerate(zip(rs, pats)):
        for match in mol.GetSubstructMatches(p, uniquify=True, maxMatches=100000):
            if r.hydrogens is not None and sum(mol.GetAtomWithIdx(a).GetTotalNumHs() for a in match) != r.hydrogens:
                continue
            atoms = frozenset(match)
            for a in atoms:
                candidates[a].append((i, atoms))
    for c in candidates:
        c.sort(key=lambda m: m[0])
    uncovered = [a for a in range(n) if not candidates[a]]
    if uncovered:
        atoms = ", ".join("%s%d" % (mol.GetAtomWithIdx(a).GetSymbol(), a + 1) for a in uncovered)
        raise Error("no %s UNIFAC subgroup covers atom%s %s of %r" % (form, "s" if len(uncovered) > 1 else "", atoms, smiles))
    best = _cover(n, candidates)
    if best is None:
        raise Error("the %s UNIFAC subgroups cannot split %r into groups (no assignment covers every atom once)"
                    % (form, smiles))
    counts = {}
    for i in sorted(best, key=lambda i: (rs[i].main, rs[i].number)):
        counts[rs[i].subgroup] = counts.get(rs[i].subgroup, 0) + 1
    mains = {rs[i].subgroup: (rs[i].main, rs[i].main_name) for i in best}
    known = table_subgroups(form)
    unknown = [s for s in counts if s.upper() not in known]
    return Assignment(smiles, form, counts, mains, unknown)


def groups(smiles, form="original"):
    """The subgroup counts {name: count} of the molecule `smiles` (see group_assignment). A
    subgroup the bundled table of the form lacks is warned about."""
    a = group_assignment(smiles, form)
    for s in a.unknown:
        warnings.warn("subgroup %s (main group %d %s) is not in the bundled %s UNIFAC table: give its "
                      "parameters in the case" % (s, a.main_groups[s][0], a.main_groups[s][1], a.form),
                      stacklevel=2)
    return dict(a.subgroups)
