"""Data files through the Python package: sigma-profile files and the bundled component data."""
import json
import math
import os
import tempfile
import unittest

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


if __name__ == "__main__":
    unittest.main()
