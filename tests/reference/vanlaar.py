"""Van Laar (CRVN_GM04), averaged multicomponent form with the third-order correction and
the opposite-sign term, evaluated from its equations with numpy: the expected values of
tests/binary/test_vanlaar.cpp (MulticomponentWithCorrectionAndSignTerm)."""
import numpy as np

TEST_FILE = "binary/test_vanlaar.cpp"


def ln_gamma(T, x, a0, a1, c0, c1):
    """a0, a1, c0, c1: n x n arrays of VLPAR(1..4, ci, cj); a = a0 + a1/T, c = c0 + c1/T."""
    x = np.maximum(np.asarray(x, float), 1e-10)
    a = a0 + a1 / T
    c = c0 + c1 / T
    n = len(x)
    out = np.zeros(n)
    for i in range(n):
        others = [j for j in range(n) if j != i]
        w = 1.0 - x[i]
        if w <= 1e-10:
            continue
        A = sum(x[j] * a[i, j] for j in others) / w
        B = sum(x[j] * a[j, i] for j in others) / w
        C = sum(x[j] * c[i, j] for j in others) / w
        if abs(A) <= 1e-10 or abs(B) <= 1e-10:
            continue
        z = abs(A) * x[i] / (abs(A) * x[i] + abs(B) * w)
        s = 1.0 if (A < 0) == (B < 0) else -1.0
        F = 1.0 + C * z * (z - 0.666666666667) + 2.0 * z * (s - 1.0)
        out[i] = A * (1.0 - z) ** 2 * F
    return out


def cases():
    n = 3
    p = {k: np.zeros((n, n)) for k in ("a0", "a1", "c0", "c1")}
    for (i, j), v in {(1, 2): (0.5, 120.0, 0.2, 10.0), (2, 1): (0.3, 90.0, -0.1, 25.0),
                      (1, 3): (1.1, -40.0, 0.05, 0.0), (3, 1): (0.7, 60.0, 0.0, 30.0),
                      (2, 3): (0.2, 200.0, 0.3, -15.0), (3, 2): (0.9, -30.0, 0.1, 5.0)}.items():
        for k, val in zip(("a0", "a1", "c0", "c1"), v):
            p[k][i - 1, j - 1] = val
    g = ln_gamma(310.0, [0.2, 0.5, 0.3], p["a0"], p["a1"], p["c0"], p["c1"])
    for i in range(3):
        yield "ternary ln gamma_%d" % (i + 1), g[i], 1e-13
    b = {k: np.zeros((2, 2)) for k in ("a0", "a1", "c0", "c1")}
    b["a0"][0, 1], b["a1"][0, 1] = 0.6, 80.0
    b["a0"][1, 0], b["a1"][1, 0] = -0.5, -60.0
    g = ln_gamma(320.0, [0.4, 0.6], b["a0"], b["a1"], b["c0"], b["c1"])
    for i in range(2):
        yield "binary, opposite signs, ln gamma_%d" % (i + 1), g[i], 1e-13


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-40s %.17g" % (label, v))
