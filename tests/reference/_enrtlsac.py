"""Electrolyte NRTL-SAC from its equations, with numpy: six segment species (X, Y-, Y+, Z,
cation segment, anion segment) in a generalised electrolyte NRTL, the local-composition part
against the pure components (molecules) or a reference composition (ions), and the
Flory-Huggins part with the ions' reference correction. No long-range term, no guards: the
cases avoid zero sums."""
import numpy as np

from _nrtlsac import TAU as TAU4, ALPHA as ALPHA4

X, YM, YP, Z, E = range(5)
TAU = np.zeros((5, 5))
TAU[:4, :4] = TAU4
TAU[:4, E] = [15.0, 12.0, 12.0, 8.885]   # tau(k, E)
TAU[E, :4] = [5.0, -3.0, -3.0, -4.549]   # tau(E, k)
ALPHA = np.full((5, 5), 0.2)
ALPHA[:4, :4] = ALPHA4
G = np.exp(-ALPHA * TAU)


def table(tau_ze=8.885, tau_ez=-4.549):
    """tau and G with the two entries between Z and E as given."""
    tau = TAU.copy()
    tau[Z, E], tau[E, Z] = tau_ze, tau_ez
    return tau, np.exp(-ALPHA * tau)


def segment_ln_gamma(s, tg=None):
    """ln Gamma of the six segment species at segment fractions s (6 values, ions on)."""
    TAU, G = tg if tg is not None else (globals()["TAU"], globals()["G"])
    s = np.asarray(s, float)
    m, sc, sa = s[:4], s[4], s[5]
    S = m @ G[:4, :4] + (sc + sa) * G[E, :4]
    C = m @ (G[:4, :4] * TAU[:4, :4]) + (sc + sa) * G[E, :4] * TAU[E, :4]
    Q = C / S
    out = np.zeros(6)
    out[:4] = Q + (G[:4, :4] * (TAU[:4, :4] - Q[None, :])) @ (m / S)
    A = m @ G[:4, E]
    B = m @ (G[:4, E] * TAU[:4, E])
    Dc, Da = sa + A, sc + A
    f, g = B / Dc, B / Da
    out[:4] += sc * G[:4, E] / Dc * (TAU[:4, E] - f) + sa * G[:4, E] / Da * (TAU[:4, E] - g)
    H = np.sum(m * G[E, :4] / S * (TAU[E, :4] - Q))
    out[4] = H + f - sa * B / Da ** 2
    out[5] = H + g - sc * B / Dc ** 2
    return out


def fractions(y, xyze, charge):
    """Segment fractions of a composition y (components x 5 segment numbers)."""
    y = np.asarray(y, float)
    xyze = np.asarray(xyze, float)
    tt = y @ xyze.sum(axis=1)
    s = np.zeros(6)
    s[:4] = (y @ xyze[:, :4]) / tt
    s[4] = sum(y[i] * xyze[i, E] for i in range(len(y)) if charge[i] > 0) / tt
    s[5] = sum(y[i] * xyze[i, E] for i in range(len(y)) if charge[i] < 0) / tt
    return s


def ln_gamma(x, xyze, charge, reference, ionref, solute=None, combinatorial=True):
    """LC + COMB of every component; reference: the ions' reference composition (a vector
    over the components)."""
    x = np.asarray(x, float)
    xyze = np.asarray(xyze, float)
    n = len(x)
    mix = segment_ln_gamma(fractions(x, xyze, charge))
    ref = segment_ln_gamma(fractions(reference, xyze, charge))
    rt = xyze.sum(axis=1)
    lc = np.zeros(n)
    for i in range(n):
        r = xyze[i]
        if charge[i] == 0:
            s = np.zeros(6)
            s[:4] = r[:4] / rt[i]
            pure = segment_ln_gamma(s)
            lc[i] = r[:4] @ (mix[:4] - pure[:4])
        else:
            k = 4 if charge[i] > 0 else 5
            lc[i] = r[:4] @ (mix[:4] - ref[:4]) + r[E] * (mix[k] - ref[k])
    comb = np.zeros(n)
    if combinatorial:
        phi = rt / (x @ rt)
        comb = np.log(phi) + 1.0 - phi
        rref = np.asarray(reference, float) @ rt
        for i in range(n):
            if ionref[i]:
                p = rt[i] / rref
                comb[i] -= np.log(p) + 1.0 - p
    return lc + comb


def _pdh(T, V, EPS, s, iopt1):
    I = 0.5 * (s[4] + s[5])
    if I == 0:
        return np.zeros(6)
    f = 2.3068616880399997e-19 / (1.38054e-16 * EPS * T)
    A = (1.0 / 3.0) * np.sqrt(3.784054634928308e24 / V) * np.sqrt(f) * f
    D = 1.0 + 14.9 * np.sqrt(I)
    P = np.zeros(6)
    P[:4] = 2.0 * A * I * np.sqrt(I) / D
    I0 = 0.5 if iopt1 == 2 else 0.0
    P[4:] = -A * ((2.0 / 14.9) * np.log(D / (1.0 + 14.9 * np.sqrt(I0))) + (1.0 - 2.0 * I) * np.sqrt(I) / D)
    return P


def _born(T, EPS, EPSW, s):
    if 0.5 * (s[4] + s[5]) == 0:
        return np.zeros(6)
    P = np.zeros(6)
    P[4:] = 138930.9758483778 / (166287000 * T) / 100 * (1 / EPS - 1 / EPSW) / 2.999999970665357e-10
    return P


def _flory_huggins(y, rt):
    R = np.asarray(y, float) @ rt
    return np.log(rt / R) + 1.0 - rt / R


def aqueous_ln_gamma(T, x, xyze, charge, solute, iopt1, long_range, segprops, tau_ze, tau_ez,
                     water):
    """The aqueous variants (no pair values): LC + LR + COMB, solutes at infinite dilution
    (no pure reference, no LR); the solvent data from the segment properties
    segprops = (w, v, e) of X, Y-, Y+, Z. water: the list position of water."""
    tg = table(tau_ze, tau_ez)
    x = np.asarray(x, float)
    xyze = np.asarray(xyze, float)
    n = len(x)
    ion = np.array([c != 0 for c in charge])
    sol = np.array(solute, bool) & ~ion
    xall = np.where(sol, 0.0, x)
    xall = xall / xall.sum()
    xsolv = np.where(ion | sol, 0.0, x)
    xsolv = xsolv / xsolv.sum()
    xion = np.where(ion, x, 0.0)
    xion = xion / xion.sum()
    xwat = np.zeros(n)
    xwat[water] = 1.0
    O = {1: xsolv, 2: xion}.get(iopt1, xwat)

    def weights(r, lng):
        k = 4 if r[1] > 0 else 5
        return r[0][:4] @ lng[:4] + (r[0][E] * lng[k] if r[1] != 0 else 0.0)

    mix = segment_ln_gamma(fractions(x, xyze, charge), tg)
    lc = np.array([weights((xyze[i], charge[i]), mix) for i in range(n)])
    lr = np.zeros(n)
    V = EPS = 0.0
    if long_range:
        sf = fractions(xall, xyze, charge)
        w, v, e = (np.asarray(a, float) for a in segprops)
        s4 = sf[:4]
        V = (s4 @ v) / s4.sum()
        EPS = (s4 @ (w * e)) / (s4 @ w)
        EPSW = e[3]
        P = _pdh(T, V, EPS, sf, iopt1)
        if iopt1 not in (1, 2):
            P = P + _born(T, EPS, EPSW, sf)
        lr = np.array([weights((xyze[i], charge[i]), P) for i in range(n)])
    rt = xyze.sum(axis=1)
    comb = _flory_huggins(x, rt)
    for i in range(n):
        if not sol[i] and not ion[i]:
            s = np.zeros(6)
            s[:4] = xyze[i, :4] / rt[i]
            lc[i] -= xyze[i, :4] @ segment_ln_gamma(s, tg)[:4]
    so = fractions(O, xyze, charge)
    ref = segment_ln_gamma(so, tg)
    Pp = _pdh(T, V, EPS, so, iopt1) if (long_range and iopt1 == 2) else None
    rref = _flory_huggins(O, rt)
    for i in range(n):
        if ion[i]:
            lc[i] -= weights((xyze[i], charge[i]), ref)
            if Pp is not None:
                lr[i] -= weights((xyze[i], charge[i]), Pp)
            comb[i] -= rref[i]
    return np.where(sol, lc + comb, lc + lr + comb)
