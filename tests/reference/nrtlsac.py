"""NRTL-SAC (CRVN_GM05N) from the textbook equations (tests/reference/_nrtlsac.py), with the
segment numbers of Chen and Song (2004): the expected values of tests/nrtlsac/test_nrtlsac.cpp."""
import numpy as np

import _nrtlsac as S

TEST_FILE = "nrtlsac/test_nrtlsac.cpp"

METHANOL = [0.088, 0.149, 0.027, 0.562]
ACETONE = [0.131, 0.109, 0.513, 0.0]
WATER = [0.0, 0.0, 0.0, 1.0]
HEXANE = [1.0, 0.0, 0.0, 0.0]
ETHANOL = [0.256, 0.081, 0.0, 0.507]


def cases():
    rows = [("methanol/acetone/water", [METHANOL, ACETONE, WATER], [0.2, 0.3, 0.5], True),
            ("same without combinatorial term", [METHANOL, ACETONE, WATER], [0.2, 0.3, 0.5], False),
            ("n-hexane/water", [HEXANE, WATER], [0.4, 0.6], True),
            ("ethanol/n-hexane", [ETHANOL, HEXANE], [0.7, 0.3], True)]
    for what, r, x, comb in rows:
        for i, v in enumerate(S.ln_gamma(x, r, comb)):
            yield "%s ln gamma_%d" % (what, i + 1), v, 1e-13
    a = np.array(ACETONE)
    for m, v in enumerate(S.segment_ln_gamma(a / a.sum())):
        yield "pure acetone segment ln Gamma_%d" % (m + 1), v, 1e-13
    # Infinite dilution: ln gamma of the column component in the pure row component.
    eps = 0.0
    def dilute(solute, solvent):
        r = np.array([solute, solvent])
        ra, rb = r.sum(axis=1)
        v = r[0] @ (S.segment_ln_gamma(r[1] / rb) - S.segment_ln_gamma(r[0] / ra))
        rho = ra / rb
        return v + 1.0 + np.log(rho) - rho
    yield "acetone in water", dilute(ACETONE, WATER), 1e-13
    yield "water in acetone", dilute(WATER, ACETONE), 1e-13
    # The clamp cases: the other component's values are inside the range.
    yield "300-segment hydrocarbon + water, water", \
        S.ln_gamma([0.01, 0.99], [[300.0, 0, 0, 0], WATER])[1], 1e-12
    yield "300 Y- + 300 Z without combinatorial term, Y- component", \
        S.ln_gamma([0.99, 0.01], [[0, 300.0, 0, 0], [0, 0, 0, 300.0]], False)[0], 1e-12


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-45s %.17g" % (label, v))
