"""NRTL-SAC from the textbook equations (Chen and Song 2004), with numpy: segment NRTL on the
segment mole fractions of the four conceptual segments X, Y-, Y+, Z, the pure-component
reference, and the Flory-Huggins term on the total segment number. No guards: the cases
avoid zero segment totals."""
import numpy as np

TAU = np.array([[0.0, 1.643, 1.643, 6.547],
                [1.834, 0.0, 0.0, -2.0],
                [1.834, 0.0, 0.0, 2.0],
                [10.949, 1.787, 1.787, 0.0]])
ALPHA = np.array([[0.3, 0.2, 0.2, 0.2],
                  [0.2, 0.3, 0.3, 0.3],
                  [0.2, 0.3, 0.3, 0.3],
                  [0.2, 0.3, 0.3, 0.3]])
G = np.exp(-ALPHA * TAU)


def segment_ln_gamma(s, tau=TAU, g=G):
    """ln Gamma_m of segments with mole fractions s (NRTL over the segments)."""
    s = np.asarray(s, float)
    S = s @ g                 # S_l = sum_k s_k G_kl
    Q = (s @ (g * tau)) / S   # sum_k s_k G_kl tau_kl / S_l
    return Q + (g * (tau - Q[None, :])) @ (s / S)


def ln_gamma(x, r, combinatorial=True):
    """ln gamma of components with segment numbers r (components x 4) at mole fractions x."""
    x = np.asarray(x, float)
    r = np.asarray(r, float)
    t = x @ r
    mix = segment_ln_gamma(t / t.sum())
    out = np.zeros(len(x))
    rt = r.sum(axis=1)
    for i in range(len(x)):
        pure = segment_ln_gamma(r[i] / rt[i])
        out[i] = r[i] @ (mix - pure)
    if combinatorial:
        phi = rt / (x @ rt)
        out += 1.0 + np.log(phi) - phi
    return out
