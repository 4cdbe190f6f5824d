"""Parameter fits from Python (corvane.fit): a synthetic Pxy set fitted back to its Wilson
parameters, the objective and Jacobian against the residuals, the consistency tests, the
fitted model, refused cases and the plot."""
import json
import math
import os
import tempfile
import unittest

import numpy as np

import corvane
import corvane.fit

SOURCE = os.environ.get("CORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


def has_matplotlib():
    try:
        import matplotlib  # noqa: F401
        return True
    except ImportError:
        return False


def wilson(p12, p21):
    return {"WILPAR": [{"pair": ["a", "b"], "values": [0.0, p12]}, {"pair": ["b", "a"], "values": [0.0, p21]}],
            "WILNT": [{"pair": ["a", "b"], "values": 2}, {"pair": ["b", "a"], "values": 2}]}


def antoine(a, b, c):
    return {"form": "antoine", "A": a, "B": b, "C": c, "P_unit": "kPa", "T_unit": "C", "log": "e"}


PSAT = {"a": antoine(16.5785, 3638.27, 239.500), "b": antoine(16.3872, 3885.70, 230.170)}


def synthetic_case():
    """Pxy points of a Wilson liquid (Lambda_ij = exp(P2/T)) at 330 K, computed here with
    numpy from the closed form, and the case that fits P2 of both pairs from zero."""
    T, p12, p21 = 330.0, -60.0, -230.0
    l12, l21 = math.exp(p12 / T), math.exp(p21 / T)
    ps = [math.exp(16.5785 - 3638.27 / (T - 273.15 + 239.5)), math.exp(16.3872 - 3885.70 / (T - 273.15 + 230.17))]
    rows = []
    for x1 in (0.1, 0.25, 0.4, 0.55, 0.7, 0.85):
        x2 = 1 - x1
        s1, s2 = x1 + x2 * l12, x2 + x1 * l21
        g1 = math.exp(1 - math.log(s1) - x1 / s1 - x2 * l21 / s2)
        g2 = math.exp(1 - math.log(s2) - x2 / s2 - x1 * l12 / s1)
        p1, p2 = x1 * g1 * ps[0], x2 * g2 * ps[1]
        rows.append([p1 + p2, x1, p1 / (p1 + p2)])
    return {"model": "wilson", "components": ["a", "b"], "parameters": wilson(0.0, 0.0), "vapour_pressure": PSAT,
            "fit": {"parameters": [{"name": "WILPAR", "pair": ["a", "b"], "element": 2, "label": "P12"},
                                   {"name": "WILPAR", "pair": ["b", "a"], "element": 2, "label": "P21"}],
                    "starts": 2},
            "data": [{"type": "Pxy", "source": "synthetic", "T": T, "P_unit": "kPa", "columns": ["P", "x1", "y1"],
                      "points": rows}]}, (p12, p21)


class FitTest(unittest.TestCase):
    def test_synthetic_set_fits_back_to_its_parameters(self):
        case, truth = synthetic_case()
        r = corvane.fit.fit(case)
        np.testing.assert_allclose(r.values, truth, rtol=1e-6)
        self.assertLess(r.objective, 1e-10)
        self.assertEqual([p.label for p in r.parameters], ["P12", "P21"])
        # The fitted model is the generating one.
        lg = r.model().evaluate(330.0, [0.3, 0.7]).ln_gamma
        ref = corvane.Model.from_json({"model": "wilson", "components": ["a", "b"],
                                       "parameters": wilson(*truth)}).evaluate(330.0, [0.3, 0.7]).ln_gamma
        np.testing.assert_allclose(lg, ref, rtol=1e-8)
        self.assertEqual(r.vle_system().bubble_pressure(330.0, [0.3, 0.7]).P > 0, True)

    def test_objective_and_jacobian_are_those_of_the_residuals(self):
        case, _ = synthetic_case()
        f = corvane.fit.FitCase.from_json(json.dumps(case))
        self.assertEqual((f.parameters, f.residual_count, f.set_count), (["P12", "P21"], 12, 1))
        at = np.array([-40.0, -260.0])
        r, J = f.residuals(at, jacobian=True)
        for k in range(2):
            h = np.zeros(2)
            h[k] = 1e-3
            fd = (f.residuals(at + h) - f.residuals(at - h)) / 2e-3
            np.testing.assert_allclose(J[:, k], fd, rtol=1e-5, atol=1e-7)
        res = f.run()
        self.assertAlmostEqual(float(np.sum(f.residuals(res.values) ** 2)), res.objective, delta=1e-12)

    def test_published_example_and_consistency_tests(self):
        f = corvane.fit.FitCase.from_file(os.path.join(EXAMPLES, "fit_ethanol_water_nrtl.json"))
        r = f.run()
        start = float(np.sum(f.residuals(f.starts) ** 2))
        self.assertLess(r.objective, start)
        self.assertEqual(r.correlation.shape, (2, 2))
        self.assertEqual(r.correlation[0, 0], 1.0)
        self.assertTrue(all(se > 0 for se in r.standard_errors))
        a = f.area_test(0)
        water = 1730.63 / (8.07131 - math.log10(760.0)) - 233.426 + 273.15  # boils at 1 atm
        self.assertAlmostEqual(a.J, 150 * (water - 351.3) / 351.3, places=5)
        self.assertAlmostEqual(a.D, 100 * abs(a.area_positive - a.area_negative) / (a.area_positive + a.area_negative),
                               places=10)
        self.assertTrue(a.consistent)
        p = f.point_test(0, terms=3)
        self.assertEqual(p.coefficients.shape, (3,))
        self.assertEqual(p.consistent, p.mean_abs_dy < 0.01)
        self.assertEqual(r.sets[0]["consistency"]["area"]["D"], a.D)

    def test_refused_cases(self):
        case, _ = synthetic_case()
        del case["data"][0]["source"]
        with self.assertRaises(corvane.Error) as e:
            corvane.fit.FitCase.from_json(case)
        self.assertEqual(str(e.exception), 'fit case: data[0]: missing "source" (the publication the data come from)')
        f = corvane.fit.FitCase.from_json(synthetic_case()[0])
        with self.assertRaises(corvane.Error) as e:
            f.area_test(3)
        self.assertEqual(str(e.exception), "no data set 3")
        with self.assertRaises(corvane.Error):
            f.residuals([1.0])

    @unittest.skipUnless(has_matplotlib(), "matplotlib is not installed")
    def test_plot_writes_a_figure(self):
        r = corvane.fit.fit(os.path.join(EXAMPLES, "fit_methanol_water_wilson.json"))
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "fit.svg")
            corvane.fit.plot(r, out)
            self.assertGreater(os.path.getsize(out), 1000)


if __name__ == "__main__":
    unittest.main()
