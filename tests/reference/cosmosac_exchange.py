"""COSMO-SAC segment exchange energies W and dW/dT (CRVN_CSACEX and its ion twins) in
30-digit decimal arithmetic, from their equations: the expected values of
tests/cosmosac/test_cosmosac.cpp (VariantsAgainstIndependentValues, IonTwinsDifferOnlyInTheDefaultRow)."""
from decimal import Decimal as D, getcontext

getcontext().prec = 30
TEST_FILE = "cosmosac/test_cosmosac.cpp"
CUT = D("0.0084")


def exchange(sm, sn, t, icsac, twin=0):
    sm, sn, t = D(repr(sm)), D(repr(sn)), D(repr(t))
    acc, don = max(sm, sn), min(sm, sn)
    hb = max(D(0), acc - CUT) * min(D(0), don + CUT)
    mf = (sm + sn) ** 2
    if icsac == 2:
        f = 1 - D("1.5") * (1 - D("298.15") / t)
        if f <= 0:  # the factor at its floor: W is the misfit term alone, dW/dT 0
            return D("4876.344407") * mf, D(0)
        return (D("4876.344407") * mf + f * D("49682.12") * hb,
                -D("1.5") * D("298.15") * D("49682.12") * hb / (t * t))
    if icsac == 3:
        d = abs(sm - sn)
        w = D("8232.99043") * mf
        if d > D("0.022"):
            w -= 21382 * (d - D("0.022")) ** 2
        return w, D(0)
    if twin == 1:
        return D("823.299043") * mf + 102696 * hb, D(0)
    if twin == 2:
        return D("823.2990552681117") * mf + D("102696.0040807724") * hb, D(0)
    return D("8232.99043") * mf + 85580 * hb, D(0)


def cases():
    rows = [(0.015, -0.012, 298.15, 1), (-0.012, 0.015, 298.15, 0), (0.02, 0.005, 298.15, 0),
            (-0.004, 0.003, 350.0, 1), (0.015, -0.012, 298.15, 2), (0.015, -0.012, 500.0, 2),
            (0.015, -0.012, 900.0, 2), (0.015, -0.012, 298.15, 3), (0.012, -0.012, 298.15, 3),
            (0.01, -0.012, 298.15, 3)]
    for sm, sn, t, ic in rows:
        w, dw = exchange(sm, sn, t, ic)
        yield "W(%g, %g) at %g K, variant %d" % (sm, sn, t, ic), float(w), 1e-12 * max(1, abs(float(w)))
        if dw != 0:
            yield "  its dW/dT", float(dw), 1e-16
    for twin in (1, 2):
        w, _ = exchange(0.015, -0.012, 298.15, 7, twin)
        yield "twin %d, default row" % twin, float(w), 1e-12


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-45s %.17g" % (label, v))
