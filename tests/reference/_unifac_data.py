"""The group data of the UNIFAC tests: subgroups CH3, CH2, OH, H2O, ACH, ACCH3 (main groups
CH2, OH, H2O, ACH, ACCH2) and ethanol, water, toluene. ORIGINAL: Hansen et al. (1991), as in
tests/unifac/test_unifac.cpp; MODIFIED: the Dortmund R, Q, a, b, c of tests/support/unifac_variant_fixture.hpp
(used there for every argument-array form)."""
import numpy as np


def _matrix(column_major):
    return np.array(column_major, float).reshape(5, 5).T  # [n, m]: the interaction of n with m


MAIN = [0, 0, 1, 2, 3, 4]
COMPONENTS = [[1, 1, 1, 0, 0, 0], [0, 0, 0, 1, 0, 0], [0, 0, 0, 0, 5, 1]]  # ethanol, water, toluene

ORIGINAL = dict(
    R=[0.9011, 0.6744, 1.0, 0.92, 0.5313, 1.2663],
    Q=[0.848, 0.540, 1.2, 1.4, 0.400, 0.968],
    a=_matrix([0.0, 156.4, 300.0, -11.12, -69.70, 986.5, 0.0, -229.1, 636.1, 803.2,
               1318.0, 353.5, 0.0, 903.8, 5695.0, 61.13, 89.60, 362.3, 0.0, -146.8,
               76.50, 25.82, 377.6, 167.0, 0.0]))

MODIFIED = dict(
    R=[0.6325, 0.6325, 1.2302, 1.7334, 0.3763, 0.91],
    Q=[1.0608, 0.7081, 0.8927, 2.4561, 0.4321, 0.949],
    a=_matrix([0.0, 1606.0, -17.253, 16.07, 47.2, 2777.0, 0.0, 1460.0, 3972.0, 3989.0,
               1391.3, -801.9, 0.0, 792.0, 1050.2, 114.2, 3049.0, 332.3, 0.0, -45.33,
               7.339, 2673.0, 24.144, 139.2, 0.0]),
    b=_matrix([0.0, -4.746, 0.8389, -0.2998, 0.3575, -4.674, 0.0, -8.673, -13.16, -14.09,
               -3.6156, 3.824, 0.0, -1.726, -1.9939, 0.0933, -12.77, 1.158, 0.0, 0.4223,
               -0.4538, -5.765, 1.6504, -0.65, 0.0]),
    c=_matrix([0.0, 0.0009181, 0.0009021, 0.0, 0.0, 0.001551, 0.0, 0.01641, 0.01208, 0.0153,
               0.001144, -0.007514, 0.0, 0.0, 0.0, 0.0, 0.01435, 0.0, 0.0, 0.0,
               0.0, -0.000332, 0.0, 0.0, 0.0]))


def ternary_cases(form, data, T=330.0, x=(0.25, 0.6, 0.15), tol=1e-12, dtol=1e-14, pairs=True,
                  pair_derivatives=True, pair_tol=None, pair_dtol=None):
    """ln gamma and d/dT of ethanol + water + toluene at T, x, and the infinite-dilution
    matrix (row component l pure, column component h dilute) with its derivative."""
    import _unifac as U

    def f(t, xx):
        return U.ln_gamma(t, xx, COMPONENTS, data["R"], data["Q"], MAIN, data["a"],
                          data.get("b"), data.get("c"), form=form)

    g, dg = U.with_derivative(lambda t: f(t, list(x)), T)
    for i in range(3):
        yield "%s ln gamma_%d" % (form, i + 1), g[i], tol
        yield "%s d ln gamma_%d/dT" % (form, i + 1), dg[i], dtol
    if not pairs:
        return
    for l in range(3):
        p, dp = U.with_derivative(lambda t: f(t, np.eye(3)[l]), T)
        for h in range(3):
            if h == l:
                continue
            yield "%s ln gamma_%d at infinite dilution in %d" % (form, h + 1, l + 1), p[h], \
                pair_tol or tol
            if pair_derivatives:
                yield "%s its d/dT" % form, dp[h], pair_dtol or dtol
