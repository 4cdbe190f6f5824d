"""Liquid-liquid equilibrium from Python: the closed-form split of a symmetric Margules binary,
a ternary flash against an independent numpy solution, binodals, tie lines, errors and plots."""
import math
import os
import tempfile
import unittest

import numpy as np

import corvane

SOURCE = os.environ.get("CORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


def margules(a):
    """Two-suffix Margules, ln gamma1 = a x2^2, ln gamma2 = a x1^2."""
    return corvane.Model.from_json({
        "model": "margules", "components": ["a", "b"],
        "parameters": {"MARGPAR": [{"pair": ["a", "b"], "values": [0, a, 0]},
                                   {"pair": ["b", "a"], "values": [0, a, 0]}]}})


def has_matplotlib():
    try:
        import matplotlib  # noqa: F401
        return True
    except ImportError:
        return False


class LleTest(unittest.TestCase):
    def test_symmetric_binary_splits_into_x_and_one_minus_x(self):
        x = 0.15
        m = margules(math.log((1 - x) / x) / (1 - 2 * x))
        s = m.stability(300.0, [0.5, 0.5])
        self.assertFalse(s.stable)
        self.assertLess(s.tpd, 0.0)
        self.assertEqual(s.trial.shape, (2,))
        p = m.lle(300.0, [0.5, 0.5])
        self.assertEqual(len(p), 2)
        np.testing.assert_allclose(p[0].x, [1 - x, x], atol=1e-10)
        np.testing.assert_allclose(p[1].x, [x, 1 - x], atol=1e-10)
        self.assertAlmostEqual(p[0].fraction, 0.5, places=10)
        self.assertGreater(p[0].evaluations, p[0].stability_evaluations)
        one = m.lle(300.0, [0.05, 0.95])
        self.assertEqual(len(one), 1)
        np.testing.assert_array_equal(one[0].x, [0.05, 0.95])
        self.assertTrue(m.stability(300.0, [0.05, 0.95]).stable)

    def test_ternary_against_an_independent_solution(self):
        # The first tie line of tests/model/test_lle.cpp (numpy/scipy solution of the same NRTL model).
        m = corvane.Model.from_file(os.path.join(EXAMPLES, "lle_water_butanol_cyclohexane_nrtl.json"))
        p = m.lle(298.15, [0.702, 0.273, 0.025])
        np.testing.assert_allclose(p[1].x, [0.417658939533, 0.53198301776, 0.050358042708], atol=1e-9)
        np.testing.assert_allclose(p[0].x[:2], [0.9822719751085, 0.01772317931225], atol=1e-9)
        self.assertEqual(p[0].derivatives, "model")
        a0 = p[0].x * np.exp(m.evaluate(298.15, p[0].x).ln_gamma)
        a1 = p[1].x * np.exp(m.evaluate(298.15, p[1].x).ln_gamma)
        np.testing.assert_allclose(a0, a1, atol=1e-10)

    def test_binodal_and_tie_lines(self):
        w = corvane.Model.from_file(os.path.join(EXAMPLES, "lle_water_butanol_nrtl.json"))
        b = corvane.binodal(w, [298.15, 350.0, 460.0])
        self.assertEqual(len(b), 3)
        self.assertAlmostEqual(1 - b.x1_rich[0], 0.0191, delta=2e-6)
        self.assertTrue(math.isnan(b.x1_lean[2]) and math.isnan(b.x1_rich[2]))
        self.assertEqual(b.derivatives, "model")
        m = corvane.Model.from_file(os.path.join(EXAMPLES, "lle_water_butanol_cyclohexane_nrtl.json"))
        t = corvane.tie_lines(m, 298.15, [0.5, 0.0, 0.5], [0.75, 0.25, 0.0], feeds=6)
        self.assertEqual(len(t), 6)
        self.assertEqual(t.x_a.shape, (6, 3))
        np.testing.assert_allclose(t.fraction_a[:, None] * t.x_a + (1 - t.fraction_a)[:, None] * t.x_b, t.feed, atol=1e-12)
        self.assertEqual(t.binodal.shape, (12, 3))
        self.assertGreater(len(corvane.tie_lines(m, 298.15, feeds=5)), 0)

    def test_errors_carry_the_reason(self):
        w = corvane.Model.from_file(os.path.join(EXAMPLES, "lle_water_butanol_nrtl.json"))
        with self.assertRaises(corvane.Error) as e:
            w.lle(298.15, [0.5, 0.4])
        self.assertEqual(str(e.exception), "the mole fractions z sum to 0.9, not 1")
        with self.assertRaises(corvane.Error) as e:
            corvane.tie_lines(w, 298.15)
        self.assertEqual(str(e.exception), "tie lines need a ternary; the model has 2 components")
        with self.assertRaises(corvane.Error):
            corvane.tie_lines(w, 298.15, [1, 0, 0])

    @unittest.skipUnless(has_matplotlib(), "matplotlib is not installed")
    def test_binodal_and_ternary_plots_are_written(self):
        w = corvane.Model.from_file(os.path.join(EXAMPLES, "lle_water_butanol_nrtl.json"))
        m = corvane.Model.from_file(os.path.join(EXAMPLES, "lle_water_butanol_cyclohexane_nrtl.json"))
        with tempfile.TemporaryDirectory() as d:
            tx, tri = os.path.join(d, "tx.svg"), os.path.join(d, "ternary.png")
            corvane.plot.binodal(corvane.binodal(w, np.linspace(280, 440, 9)), tx, data=([0.9809], [298.15]))
            corvane.plot.ternary(corvane.tie_lines(m, 298.15, [0.5, 0, 0.5], [0.75, 0.25, 0], 8), tri,
                                 data=([[0.984, 0.016, 0.0]], [[0.420, 0.530, 0.050]]))
            with open(tx) as f:
                self.assertIn("liquid-liquid equilibrium of water + 1-butanol", f.read())
            with open(tri, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")



class TwoLiquidVleTest(unittest.TestCase):
    """Water + 1-butanol at 1 atm: the liquids of a bubble point, of the heterogeneous azeotrope
    and of a flash, checked against lle() at the T found."""

    def setUp(self):
        self.s = corvane.VleSystem.from_file(os.path.join(EXAMPLES, "vle_water_butanol_heterogeneous.json"))
        self.m = corvane.Model.from_file(os.path.join(EXAMPLES, "vle_water_butanol_heterogeneous.json"))

    def test_bubble_point_azeotrope_and_flash(self):
        b = self.s.bubble_temperature(101325.0, [0.7, 0.3])
        self.assertTrue(b.split)
        split = self.m.lle(b.T, [0.7, 0.3])
        for mine, theirs in zip(b.liquids, split):
            np.testing.assert_allclose(mine.x, theirs.x, atol=1e-9)
            self.assertAlmostEqual(mine.fraction, theirs.fraction, places=9)
        one = self.s.bubble_temperature(101325.0, [0.7, 0.3], check_stability=False)
        self.assertFalse(one.split)
        self.assertEqual(one.liquids, ())
        stable = self.s.bubble_pressure(b.T, [0.2, 0.8])
        self.assertFalse(stable.split)
        self.assertEqual(stable.P, self.s.bubble_pressure(b.T, [0.2, 0.8], check_stability=False).P)
        (a,) = self.s.azeotropes(P=101325.0)
        self.assertEqual(a.kind, "heterogeneous")
        self.assertAlmostEqual(a.T, b.T, places=7)
        xa, xb = a.liquids[0], a.liquids[1]
        self.assertAlmostEqual(xa.fraction * xa.x[0] + xb.fraction * xb.x[0], a.x[0], places=12)
        sw = self.s.txy(101325.0, points=21, refine=True)
        inside = (sw.x1 > xb.x[0]) & (sw.x1 < xa.x[0])
        np.testing.assert_array_equal(sw.split, inside)
        np.testing.assert_allclose(sw.T[inside], a.T, atol=1e-8)
        np.testing.assert_allclose(sw.x1_liquids[inside], [[xa.x[0], xb.x[0]]] * int(inside.sum()), atol=1e-8)
        self.assertTrue(np.isnan(sw.x1_liquids[~inside]).all())
        # The azeotrope's vapour condenses into its two liquids at once; another vapour into
        # one stable liquid, the same with the check as without.
        d = self.s.dew_temperature(101325.0, a.x)
        self.assertTrue(d.split)
        self.assertAlmostEqual(d.T, a.T, places=7)
        for mine, theirs in zip(d.liquids, a.liquids):
            np.testing.assert_allclose(mine.x, theirs.x, atol=1e-7)
            self.assertTrue(np.isnan(mine.fraction))
        np.testing.assert_array_equal(d.x, d.liquids[0].x)
        one = self.s.dew_pressure(b.T, [0.9, 0.1])
        self.assertEqual((one.split, one.liquids), (False, ()))
        self.assertEqual(one.P, self.s.dew_pressure(b.T, [0.9, 0.1], check_stability=False).P)
        f = self.s.flash(b.T, 1.01 * 101325.0, [0.7, 0.3])
        self.assertEqual(f.phase, "liquid-liquid")
        np.testing.assert_allclose(f.liquids[0].x, b.liquids[0].x, atol=1e-9)
        self.assertAlmostEqual(f.liquids[0].fraction + f.liquids[1].fraction, 1.0, places=14)

    def test_ternary_heterogeneous_azeotrope(self):
        # A ternary symmetric in a and b: the vapour on the tie line of its two liquids keeps
        # y_a = y_b and the liquids' x_c (tests/model/test_vle_two_liquids.cpp derives the point).
        s = corvane.VleSystem.from_file(os.path.join(EXAMPLES, "vle_symmetric_ternary_heterogeneous.json"))
        ternary = [a for a in s.azeotropes(T=350.0) if min(a.x) > 0]
        self.assertEqual(len(ternary), 1)
        a = ternary[0]
        self.assertEqual(a.kind, "heterogeneous")
        self.assertAlmostEqual(a.x[0], a.x[1], places=10)
        self.assertEqual(len(a.liquids), 2)
        self.assertAlmostEqual(a.liquids[0].x[2], a.x[2], places=9)
        self.assertAlmostEqual(a.liquids[1].x[2], a.x[2], places=9)
        self.assertAlmostEqual(a.liquids[0].fraction, 0.5, places=8)


if __name__ == "__main__":
    unittest.main()
