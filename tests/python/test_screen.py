"""Screening: the table against models built and evaluated one by one, the order of the rows
whatever the chunks and workers, each system's model built once, failures named with their
state, case errors, pandas, the command-line tool's screen against the package's, and a local
Dask cluster of two workers."""
import copy
import importlib
import json
import os
import subprocess
import sys
import unittest

import numpy as np

import corvane
screen_module = importlib.import_module("corvane.screen")  # corvane.screen is the function

SOURCE = os.environ.get("CORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
COSMO = os.path.join(EXAMPLES, "screen_cosmosac_illustrative.json")
UNIFAC = os.path.join(EXAMPLES, "screen_unifac_alcohols_water.json")


def load(path):
    with open(path) as f:
        return json.load(f)


def single_model(case, system):
    """The model of one system, its parameters picked out by hand."""
    d = {k: v for k, v in case.items() if k != "screen"}
    d["components"] = list(system)
    d["parameters"] = {name: {c: v[c] for c in system if c in v} for name, v in case["parameters"].items()}
    return corvane.Model.from_json(d)


def fresh(case, tag):
    """The case with another description: a new case to the workers' model caches."""
    c = copy.deepcopy(case)
    c["description"] = "%s (%s)" % (c.get("description", ""), tag)
    return c


class ScreenTest(unittest.TestCase):
    def test_infinite_dilution_rows_against_single_models(self):
        case = load(COSMO)
        t = corvane.screen(COSMO, workers=1)
        solutes, solvents = case["screen"]["components"]
        Ts = case["screen"]["T"]
        systems = [(a, b) for a in solutes for b in solvents if a != b]
        self.assertEqual(len(systems), 7)  # apolar in apolar is left out
        self.assertEqual(list(t.columns), ["solute", "solvent", "T", "ln_gamma_inf",
                                           "dln_gamma_inf_dT", "status"])
        self.assertEqual(list(zip(t["solute"], t["solvent"])), [s for s in systems for _ in Ts])
        np.testing.assert_array_equal(t["T"], Ts * len(systems))
        for row, (system, T) in enumerate((s, T) for s in systems for T in Ts):
            r = single_model(case, system).evaluate(T, [0.0, 1.0], pairs=False)
            self.assertEqual(t["ln_gamma_inf"][row], r.ln_gamma[0])
            self.assertEqual(t["dln_gamma_inf_dT"][row], r.dln_gamma_dT[0])
        np.testing.assert_array_equal(t["status"], 0)
        self.assertEqual(t.failures, {})

    def test_ln_gamma_on_a_grid_against_single_models(self):
        case = load(UNIFAC)
        t = corvane.screen(case, workers=2, chunk_size=5)
        sc = case["screen"]
        self.assertEqual(len(t), 6 * 2 * 3)
        self.assertEqual(list(t.columns)[:5], ["component_1", "component_2", "T", "x_1", "x_2"])
        row = 0
        for a in sc["components"][0]:
            for b in sc["components"][1]:
                m = single_model(case, (a, b))
                for T in sc["T"]:
                    for x in sc["x"]:
                        r = m.evaluate(T, x, pairs=False)
                        self.assertEqual((t["component_1"][row], t["component_2"][row]), (a, b))
                        self.assertEqual((t["x_1"][row], t["x_2"][row]), tuple(x))
                        np.testing.assert_array_equal([t["ln_gamma_1"][row], t["ln_gamma_2"][row]],
                                                      r.ln_gamma)
                        np.testing.assert_array_equal(
                            [t["dln_gamma_dT_1"][row], t["dln_gamma_dT_2"][row]], r.dln_gamma_dT)
                        row += 1

    def test_the_same_table_whatever_the_chunks_and_workers(self):
        ref = corvane.screen(COSMO, workers=1)
        for workers, chunk, processes in ((4, 1, False), (3, 5, False), (16, None, False),
                                          (2, 4, True)):
            t = corvane.screen(COSMO, workers=workers, chunk_size=chunk, processes=processes)
            for name, col in ref.columns.items():
                np.testing.assert_array_equal(t[name], col, err_msg=name)

    def test_each_systems_model_is_built_once(self):
        case = fresh(load(COSMO), "built once")
        case["screen"]["T"] = [290.0, 300.0, 310.0, 320.0]
        corvane.screen(case, workers=4, chunk_size=1)
        self.assertEqual(screen_module._cache["builds"], 7)
        corvane.screen(case, workers=4, chunk_size=3)  # the same case again: kept
        self.assertEqual(screen_module._cache["builds"], 7)

    def test_overrides_and_restriction_of_the_parameters(self):
        t = corvane.screen(UNIFAC, components=[["ethanol"], ["water"]], T=[330.0], x=[0.25, 0.75],
                           derivative=False)
        self.assertEqual(len(t), 1)
        self.assertNotIn("dln_gamma_dT_1", t.columns)
        ref = single_model(load(UNIFAC), ("ethanol", "water")).ln_gamma(330.0, [0.25, 0.75])
        np.testing.assert_array_equal([t["ln_gamma_1"][0], t["ln_gamma_2"][0]], ref)
        # Pair lists keep the pairs inside the system; other values pass as they are.
        case = {"model": "nrtl", "parameters": {"NRTLPAR": [
            {"pair": ["a", "b"], "values": [0, 300.0, 0.3]}, {"pair": ["b", "a"], "values": [0, -100.0, 0.3]},
            {"pair": ["a", "c"], "values": [0, 50.0, 0.3]}, {"pair": ["c", "a"], "values": [0, 80.0, 0.3]}]},
            "screen": {"components": [["a"], ["b", "c"]], "T": [300.0]}}
        t = corvane.screen(case)
        for row, other, b12, b21 in ((0, "b", 300.0, -100.0), (1, "c", 50.0, 80.0)):
            t12, t21 = b12 / 300.0, b21 / 300.0
            self.assertEqual(t["solvent"][row], other)
            self.assertAlmostEqual(t["ln_gamma_inf"][row], t21 + t12 * np.exp(-0.3 * t12), places=12)

    def test_a_failing_state_is_named(self):
        case = load(UNIFAC)
        case["screen"]["x"] = [[0.5, 0.5], [-0.25, 1.25]]
        with self.assertRaises(corvane.ScreenError) as c:
            corvane.screen(case, workers=2, chunk_size=3, processes=True)
        self.assertEqual(c.exception.row, 1)  # from a worker process, the same error
        with self.assertRaises(corvane.ScreenError) as c:
            corvane.screen(case, workers=3, chunk_size=2)
        e = c.exception
        self.assertEqual(str(e), "row 1 (methanol + water, T = 298.15 K, x = [-0.25, 1.25]): "
                                 "mole fraction of 'methanol' must be finite and not negative (got -0.25)")
        self.assertEqual((e.row, e.status), (1, 1))
        t = corvane.screen(case, on_error="nan", workers=2)
        bad = [r for r in range(len(t)) if r % 2 == 1]
        np.testing.assert_array_equal(np.nonzero(t["status"])[0], bad)
        self.assertEqual(sorted(t.failures), bad)
        self.assertEqual(t.failures[3], "mole fraction of 'methanol' must be finite and not negative (got -0.25)")
        self.assertTrue(np.isnan(t["ln_gamma_1"][bad]).all())
        self.assertFalse(np.isnan(t["ln_gamma_1"][0::2]).any())

    def test_compositions_json_cannot_carry(self):
        # NaN reaches the library as a double: the state fails, the others are evaluated.
        t = corvane.screen(UNIFAC, components=[["ethanol"], ["water"]], T=[300.0],
                           x=np.array([[0.5, 0.5], [0.5, np.nan]]), on_error="nan", workers=2)
        np.testing.assert_array_equal(t["status"], [0, 1])
        self.assertTrue(np.isnan(t["x_2"][1]))
        self.assertEqual(t.failures, {1: "mole fraction of 'water' must be finite and not negative (got nan)"})
        ref = single_model(load(UNIFAC), ("ethanol", "water")).ln_gamma(300.0, [0.5, 0.5])
        np.testing.assert_array_equal([t["ln_gamma_1"][0], t["ln_gamma_2"][0]], ref)

    def test_a_system_whose_model_cannot_be_made_is_named(self):
        case = load(COSMO)
        del case["parameters"]["CSACVL"]["ketone"]
        with self.assertRaises(corvane.ScreenError) as c:
            corvane.screen(case, workers=1)
        with self.assertRaises(corvane.Error) as m:
            single_model(case, ("ketone", "polar"))
        self.assertTrue(str(m.exception).startswith("model: "))
        self.assertEqual(str(c.exception), "row 4 (solute ketone, solvent polar, T = 298.15 K): "
                                           "system ketone + polar: " + str(m.exception)[7:])
        self.assertEqual(c.exception.row, 4)

    def test_unusable_cases_refused_by_name(self):
        base = load(UNIFAC)
        rows = [
            ({"screen": None}, 'the screening case needs a "screen" object'),
            ({"screen": {"components": [["a"], ["b"]], "T": [300], "points": 3}},
             'unknown key "points" in "screen"'),
            ({"screen": {"components": [], "T": [300]}},
             '"components" must be a non-empty list of non-empty lists of component names'),
            ({"screen": {"components": [["water"], ["water"]], "T": [300]}},
             "no system: every choice names a component twice"),
            ({"screen": {"components": [["a"], ["b"]], "T": [300, 0]}},
             '"T" must be a non-empty list of positive, finite temperatures in K'),
            ({"screen": {"components": [["a"], ["b"], ["c"]], "T": [300]}},
             '"infinite_dilution" screens two lists (solutes, solvents), got 3'),
            ({"screen": {"components": [["a"], ["b"]], "T": [300], "x": [0.5, 0.5]}},
             '"x" is for "ln_gamma"; "infinite_dilution" puts the solute at x = 0'),
            ({"screen": {"components": [["a"], ["b"]], "T": [300], "compute": "ln_gamma",
                         "x": [[0.2, 0.3, 0.5]]}},
             '"x" must be a list of compositions of 2 mole fractions each'),
            ({"screen": {"components": [["a"], ["b"]], "T": [300], "compute": "gamma"}},
             "\"compute\" must be \"infinite_dilution\" or \"ln_gamma\", got 'gamma'"),
            # The library's rules and texts, as the tool gives them.
            ({"screen": {"components": [["a"], ["b"]], "T": [300, float("nan")]}},
             '"T" must be a non-empty list of positive, finite temperatures in K'),
            ({"screen": {"components": [["a"], ["b"]], "T": [300, "hot"]}},
             '"T" must be a non-empty list of positive, finite temperatures in K'),
            ({"screen": {"components": [["a"], ["b"]], "T": [300], "derivative": 1}},
             '"derivative" must be true or false'),
        ]
        for change, message in rows:
            case = dict(base, **change)
            if change.get("screen") is None:
                case.pop("screen")
            with self.subTest(message=message):
                with self.assertRaises(corvane.Error) as c:
                    corvane.screen(case)
                self.assertEqual(str(c.exception), message)

    def test_pandas_frame_and_its_absence(self):
        t = corvane.screen(COSMO, workers=1)
        try:
            import pandas  # noqa: F401
        except ImportError:
            pandas = None
        if pandas is not None:
            f = corvane.screen(COSMO, workers=1, frame=True)
            self.assertEqual(list(f.columns), list(t.columns))
            np.testing.assert_array_equal(f["ln_gamma_inf"].to_numpy(), t["ln_gamma_inf"])
        saved = sys.modules.get("pandas")
        sys.modules["pandas"] = None  # an import of pandas fails as when it is not installed
        try:
            with self.assertRaises(ImportError) as c:
                t.to_pandas()
            self.assertEqual(str(c.exception),
                             "corvane.Screen.to_pandas needs pandas (Debian: apt-get install "
                             "python3-pandas); the columns are in Screen.columns as numpy arrays")
        finally:
            if saved is None:
                del sys.modules["pandas"]
            else:
                sys.modules["pandas"] = saved

    def test_the_tools_screen_gives_the_packages_table(self):
        cli = os.environ.get("CORVANE_CLI")
        if not cli:
            self.skipTest("CORVANE_CLI not set (the corvane tool of this build)")
        for path in (COSMO, UNIFAC):
            out = subprocess.run([cli, "screen", path, "--json", "--threads", "3"], check=True,
                                 capture_output=True, text=True).stdout
            j = json.loads(out)
            t = corvane.screen(path, workers=1)
            self.assertEqual(j["columns"], list(t.columns))
            self.assertEqual(len(j["rows"]), len(t))
            for k, name in enumerate(j["columns"]):
                got = [r[k] for r in j["rows"]]
                want = t[name].tolist()
                self.assertEqual(got, want, name)


def dask_missing():
    try:
        import distributed  # noqa: F401
        return None
    except ImportError as e:
        return "dask.distributed is not installed (Debian: python3-distributed): %s" % e


@unittest.skipIf(dask_missing(), dask_missing() or "")
class DaskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import logging
        from distributed import Client, LocalCluster
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None, silence_logs=logging.CRITICAL)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def test_cluster_table_equals_the_local_one(self):
        case = fresh(load(COSMO), "dask")
        case["screen"]["T"] = [290.0, 300.0, 310.0, 320.0]
        ref = corvane.screen(case, workers=1)
        t = corvane.screen(case, client=self.client, chunk_size=1)
        for name, col in ref.columns.items():
            np.testing.assert_array_equal(t[name], col, err_msg=name)
        # Each worker builds a system's model once, whatever number of chunks it ran.
        builds = self.client.run(lambda: importlib.import_module("corvane.screen")._cache["builds"])
        self.assertEqual(len(builds), 2)
        self.assertLessEqual(sum(builds.values()), 2 * 7)
        self.assertTrue(all(0 < b <= 7 for b in builds.values()))

    def test_a_workers_failure_names_the_state(self):
        case = load(UNIFAC)
        case["screen"]["x"] = [[0.5, 0.5], [0.5, float("nan")]]
        with self.assertRaises(corvane.ScreenError) as c:
            corvane.screen(case, client=self.client, chunk_size=4)
        self.assertEqual(str(c.exception), "row 1 (methanol + water, T = 298.15 K, x = [0.5, nan]): "
                                           "mole fraction of 'water' must be finite and not negative (got nan)")
        self.assertEqual(c.exception.row, 1)


if __name__ == "__main__":
    unittest.main()
