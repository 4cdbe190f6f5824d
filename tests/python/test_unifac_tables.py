"""Original UNIFAC with groups of the full published list (phenols, DMSO, amines, pyridines,
thiophenes, bromides) against an independent textbook implementation of the model. The
parameters below are typed from the UNIFAC Consortium's published list, not read from the
bundled table, so a fault in the table, its loading or the routine shows."""
import json
import math
import unittest

import numpy as np

import corvane

# Subgroup: (R, Q, main group).
SUBGROUPS = {
    "CH3": (0.9011, 0.848, 1), "CH2": (0.6744, 0.540, 1), "ACH": (0.5313, 0.400, 3),
    "OH": (1.0000, 1.200, 5), "H2O": (0.9200, 1.400, 7), "ACOH": (0.8952, 0.680, 8),
    "CH3CO": (1.6724, 1.488, 9), "CH2NH2": (1.3692, 1.236, 14), "C5H5N": (2.9993, 2.113, 18),
    "CCL4": (3.3900, 2.910, 24), "BR": (0.9492, 0.832, 33), "DMSO": (2.8266, 2.472, 35),
    "C4H4S": (2.8569, 2.140, 50),
}
# a(n, m) / K of main groups n, m.
A = {
    (3, 7): 903.8, (7, 3): 362.3, (3, 8): 1329.0, (8, 3): 25.34, (7, 8): 324.5, (8, 7): -601.8,
    (7, 35): -139.0, (35, 7): -240.0,
    (1, 5): 986.5, (5, 1): 156.4, (1, 14): 391.5, (14, 1): -30.48, (5, 14): 8.642, (14, 5): -242.8,
    (18, 24): -205.3, (24, 18): 368.5, (18, 50): -136.6, (50, 18): 221.4,
    (24, 50): 108.5, (50, 24): -79.34,
    (1, 9): 476.4, (9, 1): 26.76, (1, 33): 479.5, (33, 1): -31.52, (9, 33): 245.2, (33, 9): -142.6,
}

MIXTURES = [  # (components with their groups, T, x)
    ({"phenol": {"ACH": 5, "ACOH": 1}, "water": {"H2O": 1}}, 323.15, [0.2, 0.8]),
    ({"DMSO": {"DMSO": 1}, "water": {"H2O": 1}}, 298.15, [0.4, 0.6]),
    ({"ethanol": {"CH3": 1, "CH2": 1, "OH": 1}, "ethylamine": {"CH3": 1, "CH2NH2": 1}},
     298.15, [0.5, 0.5]),
    ({"pyridine": {"C5H5N": 1}, "thiophene": {"C4H4S": 1}, "CCl4": {"CCL4": 1}},
     330.0, [0.2, 0.3, 0.5]),
    ({"bromoethane": {"CH3": 1, "CH2": 1, "BR": 1}, "acetone": {"CH3": 1, "CH3CO": 1}},
     310.0, [0.7, 0.3]),
]


def unifac(groups, T, x, a=A):
    """ln gamma of original UNIFAC: Fredenslund combinatorial part (z = 10) plus residual part."""
    comps = list(groups)
    subs = sorted({g for c in comps for g in groups[c]})
    nu = np.array([[groups[c].get(g, 0) for g in subs] for c in comps], dtype=float)
    R = np.array([SUBGROUPS[g][0] for g in subs])
    Q = np.array([SUBGROUPS[g][1] for g in subs])
    main = [SUBGROUPS[g][2] for g in subs]
    psi = np.array([[1.0 if mk == mm else math.exp(-a[(mk, mm)] / T) for mm in main]
                    for mk in main])  # psi[k][m] = psi(main k -> main m)
    x = np.asarray(x, dtype=float)
    r, q = nu @ R, nu @ Q
    V, F = r / (x @ r), q / (x @ q)
    comb = 1 - V + np.log(V) - 5 * q * (1 - V / F + np.log(V / F))

    def ln_Gamma(X):
        theta = Q * X / (Q @ X)
        s = theta @ psi  # s[k] = sum_m theta_m psi(m, k)
        return Q * (1 - np.log(s) - psi @ (theta / s))

    mix = ln_Gamma((x @ nu) / (x @ nu.sum(axis=1)))
    res = np.array([nu[i] @ (mix - ln_Gamma(nu[i] / nu[i].sum())) for i in range(len(comps))])
    return comb + res


def model(groups):
    return corvane.Model.from_json(json.dumps(
        {"model": "unifac", "components": list(groups), "parameters": {"UFGRP": groups}}))


class FullTableTest(unittest.TestCase):
    def test_new_groups_against_an_independent_implementation(self):
        for groups, T, x in MIXTURES:
            with self.subTest(list(groups)):
                r = model(groups).evaluate(T, x)
                np.testing.assert_allclose(r.ln_gamma, unifac(groups, T, x), rtol=1e-12, atol=1e-14)
                h = 1e-3
                fd = (unifac(groups, T + h, x) - unifac(groups, T - h, x)) / (2 * h)
                np.testing.assert_allclose(r.dln_gamma_dT, fd, rtol=1e-6, atol=1e-10)
                n = len(x)
                for i in range(n):  # solute j infinitely dilute in pure solvent i
                    pure = unifac(groups, T, [1.0 if k == i else 0.0 for k in range(n)])
                    for j in range(n):
                        if j != i:
                            self.assertAlmostEqual(r.ln_gamma_inf[j, i], pure[j], places=12)

    def test_the_corrected_alcohol_amine_parameter_is_the_one_used(self):
        # a(OH, CNH2) is 8.642 K in the published list; 83.02 would move ln gamma visibly.
        groups, T, x = MIXTURES[2]
        lng = model(groups).evaluate(T, x).ln_gamma
        wrong = dict(A)
        wrong[(5, 14)] = 83.02
        self.assertGreater(np.abs(unifac(groups, T, x, wrong) - lng).max(), 0.01)
        np.testing.assert_allclose(lng, unifac(groups, T, x), rtol=1e-12)

    def test_group_names_ignore_case(self):
        groups = {"phenol": {"ach": 5, "AcOH": 1}, "water": {"h2o": 1}}
        ref = MIXTURES[0][0]
        np.testing.assert_array_equal(model(groups).evaluate(323.15, [0.2, 0.8]).ln_gamma,
                                      model(ref).evaluate(323.15, [0.2, 0.8]).ln_gamma)

    def test_a_near_miss_is_named(self):
        with self.assertRaises(corvane.Error) as cm:
            model({"phenol": {"ACH": 5, "ACHO": 1}, "water": {"H2O": 1}})
        self.assertEqual(str(cm.exception),
                         "model: UFGRP.phenol: unknown subgroup 'ACHO' (not in bundled "
                         "data/unifac/original.tsv); did you mean 'ACOH'?")


if __name__ == "__main__":
    unittest.main()
