"""Electrolyte NRTL-SAC (CRVN_GM05EN) without the long-range term, from its equations
(tests/reference/_enrtlsac.py): methanol, water, a 1:1 salt (and n-hexane as a solute), the
ions referred to the solvent, to the ions alone and to water; and the aqueous variants
(CRVN_GM05E1, CRVN_GM05E2) with their long-range and Born terms from the segment
properties. The expected values of tests/nrtlsac/test_nrtlsac_electrolyte.cpp."""
import numpy as np

import _enrtlsac as E

TEST_FILE = "nrtlsac/test_nrtlsac_electrolyte.cpp"

METHANOL = [0.088, 0.149, 0.027, 0.562, 0.0]
WATER = [0.0, 0.0, 0.0, 1.0, 0.0]
CATION = [0.0, 0.0, 0.0, 0.0, 1.0]
ANION = [0.0, 0.3, 0.0, 0.0, 1.0]
HEXANE = [1.0, 0.0, 0.0, 0.0, 0.0]


def normalised(v):
    v = np.asarray(v, float)
    return v / v.sum()


def cases():
    xyze = [METHANOL, WATER, CATION, ANION]
    charge = [0, 0, 1, -1]
    x = [0.3, 0.5, 0.1, 0.1]
    refs = {1: normalised([0.3, 0.5, 0, 0]),   # the solvents
            2: normalised([0, 0, 0.1, 0.1]),   # the ions alone
            0: np.array([0, 1.0, 0, 0])}       # water
    for opt in (1, 2, 0):
        g = E.ln_gamma(x, xyze, charge, refs[opt], [0, 0, 1, 1])
        for i, v in enumerate(g):
            yield "reference %d, ln gamma_%d" % (opt, i + 1), v, 1e-13
    # n-hexane a solute: in the mixture's segment fractions, not in the solvent mixture.
    xyze5 = xyze + [HEXANE]
    g = E.ln_gamma([0.25, 0.45, 0.1, 0.1, 0.1], xyze5, charge + [0], np.array([0, 1.0, 0, 0, 0]),
                   [0, 0, 1, 1, 0])
    for i, v in enumerate(g):
        yield "with n-hexane, ln gamma_%d" % (i + 1), v, 1e-13
    # The aqueous variants: segment properties (w, v, e) of X, Y-, Y+, Z as the test sets them.
    props = ([86.175, 78.133, 41.052, 18.015268], [131.6, 71.3, 52.86, 18.07],
             [1.88, 46.45, 35.94, 78.4])
    forms = {"E1": (8.8861, -4.5491), "E2": (10.09, -5.2121)}
    for form, iopt1, lr in (("E1", 1, True), ("E1", 2, True), ("E1", 0, True), ("E1", 0, False),
                            ("E2", 1, True), ("E2", 2, True), ("E2", 0, True)):
        g = E.aqueous_ln_gamma(298.15, [0.25, 0.45, 0.1, 0.1, 0.1], xyze5, charge + [0],
                               [0, 0, 0, 0, 1], iopt1, lr, props, *forms[form], water=1)
        for i, v in enumerate(g):
            yield "%s, reference %d%s, ln gamma_%d" % (form, iopt1, "" if lr else ", no LR",
                                                       i + 1), v, 1e-12


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-30s %.17g" % (label, v))
