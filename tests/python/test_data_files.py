"""Data files through the Python package: sigma-profile files, the bundled component data and
UNIFAC subgroups from SMILES (against a peer's published assignments)."""
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
import warnings

import numpy as np

import corvane

SOURCE = os.environ.get("CORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


class SigmaProfileTest(unittest.TestCase):
    def test_files_hold_the_inline_profiles(self):
        # The bundled profile files hold the numbers of the inline example, and a case reading
        # them gives its results exactly.
        with open(os.path.join(EXAMPLES, "cosmosac_illustrative_binary.json")) as f:
            inline = json.load(f)
        for name, file in (("polar", "polar.tsv"), ("alcohol", "alcohol.txt")):
            p = corvane.read_sigma_profile(os.path.join(EXAMPLES, "profiles", file))
            np.testing.assert_array_equal(p.total, inline["parameters"]["SGPRF"][name])
            self.assertEqual(p.volume, inline["parameters"]["CSACVL"][name])
            self.assertEqual(p.area, sum(p.total))
            self.assertIsNone(p.parts)
        self.assertEqual(p.sigma[0], -0.025)
        self.assertEqual(p.sigma[25], 0.0)
        a = corvane.Model.from_file(os.path.join(EXAMPLES, "cosmosac_illustrative_binary.json"))
        b = corvane.Model.from_file(os.path.join(EXAMPLES, "cosmosac_profile_files.json"))
        np.testing.assert_array_equal(a.evaluate(310.0, [0.2, 0.8]).ln_gamma,
                                      b.evaluate(310.0, [0.2, 0.8]).ln_gamma)

    def test_three_profiles_and_refusals(self):
        with tempfile.TemporaryDirectory() as d:
            rows = "".join("%.3f %g %g %g\n" % ((k - 25) / 1000, 1.0, 0.5 if k < 5 else 0, 0.25)
                           for k in range(51))
            with open(os.path.join(d, "Water.txt"), "w") as f:
                f.write('# meta: {"volume [A^3]": 25.5, "area [A^2]": 66.25}\n' + rows)
            path = corvane.find_sigma_profile(d, "water")
            self.assertEqual(path, os.path.join(d, "Water.txt"))
            p = corvane.read_sigma_profile(path)
            self.assertEqual((p.volume, p.area), (25.5, 66.25))
            self.assertEqual(p.parts.shape, (3, 51))
            np.testing.assert_array_equal(p.parts.sum(axis=0), p.total)
            with open(os.path.join(d, "bad.tsv"), "w") as f:
                f.write("# area: 51\n" + rows.replace("-0.020 ", "-0.0205 "))
            with self.assertRaises(corvane.Error) as e:
                corvane.read_sigma_profile(os.path.join(d, "bad.tsv"))
            self.assertEqual(str(e.exception), os.path.join(d, "bad.tsv") +
                             ":7: sigma = -0.0205 is not on the grid of the model: "
                             "sigma_k = (k - 26)/1000 e/A^2")
            with self.assertRaises(corvane.Error) as e:
                corvane.find_sigma_profile(d, "ethanol")
            self.assertIn("no sigma profile for 'ethanol'", str(e.exception))


class ComponentTest(unittest.TestCase):
    def test_bundled_vapour_pressures_by_name(self):
        all_ = corvane.components()
        self.assertGreaterEqual(len(all_), 60)
        mek = corvane.component(" mek ")
        self.assertEqual((mek["name"], mek["CAS"], mek["T_boil"]), ("methyl ethyl ketone", "78-93-3", 352.75))
        self.assertIn(mek, all_)
        with self.assertRaises(corvane.Error) as e:
            corvane.component("no such liquid")
        self.assertEqual(str(e.exception), "no bundled component is named 'no such liquid' "
                                           "(corvane.components() lists them)")
        # A case without "vapour_pressure", and a system naming the bundled components: the
        # correlations of the entries as they stand.
        model = {"model": "unifac", "components": ["acetone", "methanol"],
                 "parameters": {"UFGRP": {"acetone": {"CH3": 1, "CH3CO": 1}, "methanol": {"CH3OH": 1}}}}
        s = corvane.VleSystem.from_json(model)
        entries = {}
        for name in ("acetone", "methanol"):
            c = corvane.component(name)
            entries[name] = {k: c[k] for k in ("form", "A", "B", "C", "D", "E", "T_range")}
        explicit = corvane.VleSystem(corvane.Model.from_json(model), entries)
        named = corvane.VleSystem(corvane.Model.from_json(model), {"acetone": "propanone", "methanol": "67-56-1"})
        for other in (explicit, named):
            self.assertEqual(list(s.vapour_pressure(330.0)[0]), list(other.vapour_pressure(330.0)[0]))
        a = corvane.component("acetone")
        T = a["T_boil"]
        p = math.exp(a["A"] + a["B"] / T + a["C"] * math.log(T) + a["D"] * T ** a["E"])
        self.assertAlmostEqual(s.vapour_pressure(T)[0][0] / p, 1.0, places=13)


def has_rdkit():
    try:
        import rdkit  # noqa: F401
        return True
    except ImportError:
        return False


def published(form):
    rows = []
    with open(os.path.join(SOURCE, "tests", "data", "unifac_groups_%s.tsv" % form)) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            where, smiles, expected = line.rstrip("\n").split("\t")
            rows.append((where, smiles, {k: int(v) for k, v in (x.rsplit(":", 1) for x in expected.split(","))}))
    return rows


@unittest.skipUnless(has_rdkit(), "RDKit is not installed (python3-rdkit)")
class GroupsTest(unittest.TestCase):
    def test_published_original_assignments(self):
        rows = published("original")
        self.assertGreaterEqual(len(rows), 60)
        mains = set()
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            for where, smiles, expected in rows:
                with self.subTest(file=where, smiles=smiles):
                    a = corvane.group_assignment(smiles)
                    self.assertEqual(a.subgroups, expected)
                    mains.update(m for m, _ in a.main_groups.values())
        # Every main group that has a rule is met by some published molecule.
        rule_mains = {r.main for r in corvane.groups_rules("original")}
        self.assertEqual(rule_mains - mains, set())

    def test_dortmund_differences(self):
        # The Dortmund form by its own groups: alcohols by the carbon they sit on, cycloalkane
        # carbons; the rest as in the original form.
        cases = [("CCO", {"CH3": 1, "CH2": 1, "OH(P)": 1}),
                 ("CC(C)O", {"CH3": 2, "CH": 1, "OH(S)": 1}),
                 ("CC(C)(C)O", {"CH3": 3, "C": 1, "OH(T)": 1}),
                 ("CO", {"CH3OH": 1}),
                 ("C1CCCCC1", {"CY-CH2": 6}),
                 ("CC1CCCCC1", {"CH3": 1, "CY-CH2": 5, "CY-CH": 1}),
                 ("OC1CCCCC1", {"CY-CH2": 5, "CY-CH": 1, "OH(S)": 1}),
                 ("CC(=O)OCC", {"CH3": 1, "CH2": 1, "CH3COO": 1}),
                 # The groups named after a molecule: its own assignment.
                 ("CN1CCCC1=O", {"CY-CH2": 3, "NMP": 1}),
                 ("CCN1CCCC1=O", {"CH3": 1, "CY-CH2": 3, "NEP": 1}),
                 ("O=C1CCCN1C1CCCCC1", {"CY-CH2": 8, "NIPP": 1}),
                 ("CC(C)(C)N", {"CH3": 3, "CNH2": 1}),
                 ("C1CO1", {"H2COCH2": 1}),
                 ("CSSC", {"CH3": 2, "-S-S-": 1}),
                 ("C1CCS(=O)(=O)C1", {"CY-CH2": 2, "(CH2)2SU": 1})]
        for smiles, expected in cases:
            with self.subTest(smiles=smiles), warnings.catch_warnings():
                warnings.simplefilter("ignore")
                self.assertEqual(corvane.groups(smiles, form="dortmund"), expected)
        # Ring ethers have no Dortmund rule yet: refused with the atom.
        with self.assertRaises(corvane.Error) as e:
            corvane.groups("C1CCOC1", form="dortmund")
        self.assertEqual(str(e.exception), "no dortmund UNIFAC subgroup covers atom O4 of 'C1CCOC1'")

    def test_published_dortmund_assignments(self):
        rows = published("dortmund")
        self.assertGreaterEqual(len(rows), 60)
        mains = set()
        for where, smiles, expected in rows:
            with self.subTest(file=where, smiles=smiles):
                a = corvane.group_assignment(smiles, form="dortmund")
                self.assertEqual(a.subgroups, expected)
                self.assertEqual(a.unknown, [])
                mains.update(m for m, _ in a.main_groups.values())
        # Every main group with a rule is met, but the sulfones (56), for which no published
        # Dortmund assignment was found.
        rule_mains = {r.main for r in corvane.groups_rules("dortmund")}
        self.assertEqual(rule_mains - mains, {56})

    def test_rules_follow_the_bundled_tables(self):
        # Each rule names a subgroup as the bundled table of its form does: name, number, main
        # group and main-group name, so that an assignment is a UFGRP the table resolves. The
        # original rules cover every subgroup of the table; the Dortmund rules all but the ring
        # ethers and carbonates.
        def table(form):
            subs, mains, section = {}, {}, None
            with open(os.path.join(SOURCE, "data", "unifac", form + ".tsv"), encoding="utf-8") as f:
                for line in f:
                    text = line.split("#", 1)[0].strip()
                    if text.startswith("["):
                        section = text
                    elif text and section == "[subgroups]":
                        c = text.split()
                        subs[c[0]] = (int(c[1]), int(c[2]))
                    elif text and section == "[maingroups]":
                        c = text.split()
                        mains[int(c[0])] = c[1]
            return subs, mains

        unruled = {"original": set(),
                   "dortmund": {"THF", "CY-CH2O", "TRIOXAN", "(CH3)2CB", "(CH2)2CB", "CH2CH3CB"}}
        for form in ("original", "dortmund"):
            subs, mains = table(form)
            rules = corvane.groups_rules(form)
            for r in rules:
                with self.subTest(form=form, subgroup=r.subgroup):
                    self.assertEqual((r.subgroup, r.number, r.main, r.main_name),
                                     (r.subgroup,) + subs.get(r.subgroup, (None, None)) + (mains.get(r.main),))
            self.assertEqual(set(subs) - {r.subgroup for r in rules}, unruled[form])
        # Triple bonds and HCON(CH2)2 by the table's names, which a model case accepts.
        for form in ("original", "dortmund"):
            a = corvane.group_assignment("CC#CC#C", form=form)
            self.assertEqual((a.subgroups, a.unknown), ({"CH3": 1, "CH=-C": 1, "C=-C": 1}, []))
            self.assertEqual(corvane.groups("CCN(CC)C=O", form=form), {"CH3": 2, "HCON(..": 1})

    def test_refusals_and_unknown_subgroups(self):
        for smiles, message in [
                ("C1CC", "'C1CC' is not a SMILES string RDKit can read"),
                ("CCO.O", "'CCO.O' holds more than one molecule"),
                ("CC(C)N(CN)C(C)C", "the original UNIFAC subgroups cannot split 'CC(C)N(CN)C(C)C' into groups (no "
                 "assignment covers every atom once)"),
                ("C=C=C", "no original UNIFAC subgroup covers atoms C1, C2, C3 of 'C=C=C'"),
                ("C[Se]C", "no original UNIFAC subgroup covers atom Se2 of 'C[Se]C'"),
                ("", "a SMILES string is required")]:
            with self.subTest(smiles=smiles):
                with self.assertRaises(corvane.Error) as e:
                    corvane.groups(smiles)
                self.assertEqual(str(e.exception), message)
        with self.assertRaises(corvane.Error) as e:
            corvane.groups("CCO", form="lyngby")
        self.assertEqual(str(e.exception), "unknown UNIFAC form 'lyngby' (known: original, dortmund)")
        # A subgroup the bundled table lacks: named, and warned about.
        table = corvane.groups_table_subgroups("original")
        a = corvane.group_assignment("Oc1ccccc1")
        self.assertEqual(a.subgroups, {"ACH": 5, "ACOH": 1})
        self.assertEqual(a.unknown, [] if "ACOH" in table else ["ACOH"])
        if "ACOH" not in table:
            with self.assertWarns(UserWarning) as w:
                corvane.groups("Oc1ccccc1")
            self.assertEqual(str(w.warning), "subgroup ACOH (main group 8 ACOH) is not in the bundled original "
                                             "UNIFAC table: give its parameters in the case")

    def test_assignment_feeds_a_model(self):
        # The counts are the UFGRP of a case: ethanol + water from their SMILES.
        case = {"model": "unifac", "components": ["ethanol", "water"],
                "parameters": {"UFGRP": {"ethanol": corvane.groups("CCO"), "water": corvane.groups("O")}}}
        by_hand = dict(case, parameters={"UFGRP": {"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "water": {"H2O": 1}}})
        self.assertEqual(list(corvane.Model.from_json(case).evaluate(330.0, [0.4, 0.6]).ln_gamma),
                         list(corvane.Model.from_json(by_hand).evaluate(330.0, [0.4, 0.6]).ln_gamma))
        # Groups named as the bundled tables name them (CH=-C, HCON(..) make a case both forms
        # accept.
        for form, model in (("original", "unifac"), ("dortmund", "unifac-dortmund")):
            with self.subTest(form=form):
                ufgrp = {"hexyne": corvane.groups("CCCCC#C", form=form),
                         "def": corvane.groups("CCN(CC)C=O", form=form)}
                case = {"model": model, "components": ["hexyne", "def"], "parameters": {"UFGRP": ufgrp}}
                ln_gamma = corvane.Model.from_json(case).evaluate(330.0, [0.4, 0.6]).ln_gamma
                self.assertTrue(all(math.isfinite(v) for v in ln_gamma))


class GroupsWithoutRDKitTest(unittest.TestCase):
    def test_a_clear_error_without_rdkit(self):
        # An rdkit that cannot be imported ahead of the real one on the path.
        with tempfile.TemporaryDirectory() as d:
            os.makedirs(os.path.join(d, "rdkit"))
            with open(os.path.join(d, "rdkit", "__init__.py"), "w") as f:
                f.write("raise ImportError('no RDKit here')\n")
            env = dict(os.environ, PYTHONPATH=os.pathsep.join([os.environ.get("PYTHONPATH", ""), d]).strip(os.pathsep))
            code = ("import corvane\n"
                    "try:\n    corvane.groups('CCO')\n"
                    "except corvane.Error as e:\n    print(type(e).__name__, e)\n")
            # The package's own folder first, then the stand-in rdkit.
            pkg = os.path.dirname(os.path.dirname(os.path.abspath(corvane.__file__)))
            env["PYTHONPATH"] = pkg + os.pathsep + d
            out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
            self.assertEqual(out.stdout.strip(),
                             "RDKitMissing RDKit is not available to %s (install python3-rdkit)" % sys.executable)


if __name__ == "__main__":
    unittest.main()
