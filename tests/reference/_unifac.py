"""The UNIFAC family from the textbook equations, with numpy: shared by the UNIFAC reference
scripts. Groups are given per component as counts nu[k][g] of subgroups g with R, Q and a
main-group index; the interaction parameters of main groups n, m form
psi(n, m) = exp(-(a + b T + c T^2) / T) (original, Dortmund, PSRK) or the Lyngby form. The
temperature derivative is taken by complex step (exact to rounding), so the scripts do not
share the library's analytic derivatives."""
import numpy as np

Z_HALF = 5.0  # z/2, coordination number 10


def _ln_group_gamma(X, Q, psi):
    """ln Gamma_k of groups with mole fractions X (the residual part's group term)."""
    theta = X * Q / np.sum(X * Q)
    s = theta @ psi  # s_k = sum_m theta_m psi(m, k)
    return Q * (1.0 - np.log(s) - psi @ (theta / s))


def ln_gamma(T, x, nu, R, Q, main, a, b=None, c=None, form="original", T0=298.15):
    """ln gamma of every component at T (may be complex for the complex-step derivative).
    nu: components x subgroups; a, b, c: main x main arrays, a[n, m] the interaction of n
    with m. form: original, dortmund (r' = r^0.75), lyngby (r' = r^(2/3), no surface term,
    its own psi), psrk (the original combinatorial part, psi with b and c)."""
    x = np.asarray(x, dtype=complex if np.iscomplexobj(T) else float)
    nu = np.asarray(nu, float)
    R = np.asarray(R, float)
    Q = np.asarray(Q, float)
    nm = a.shape[0]
    b = np.zeros((nm, nm)) if b is None else b
    c = np.zeros((nm, nm)) if c is None else c
    A = a[np.ix_(main, main)]
    B = b[np.ix_(main, main)]
    C = c[np.ix_(main, main)]
    if form == "lyngby":
        psi = np.exp(-(A + B * (T - T0) + C * (T * np.log(T0 / T) + T - T0)) / T)
    else:
        psi = np.exp(-(A + B * T + C * T * T) / T)
    r = nu @ R
    q = nu @ Q
    # Combinatorial part.
    if form == "original" or form == "psrk":
        V = r / np.sum(x * r)
        F = q / np.sum(x * q)
        comb = 1.0 - V + np.log(V) - Z_HALF * q * (1.0 - V / F + np.log(V / F))
    elif form == "dortmund":
        rp = r ** 0.75
        Vp = rp / np.sum(x * rp)
        V = r / np.sum(x * r)
        F = q / np.sum(x * q)
        comb = 1.0 - Vp + np.log(Vp) - Z_HALF * q * (1.0 - V / F + np.log(V / F))
    elif form == "lyngby":
        rp = r ** (2.0 / 3.0)
        w = rp / np.sum(x * rp)
        comb = np.log(w) + 1.0 - w
    else:
        raise ValueError(form)
    # Residual part.
    Xmix = x @ nu
    Xmix = Xmix / np.sum(Xmix)
    lnG = _ln_group_gamma(Xmix, Q, psi)
    res = np.zeros(len(x), dtype=lnG.dtype)
    for i in range(len(x)):
        present = nu[i] > 0
        Xi = nu[i] / np.sum(nu[i])
        lnGi = np.zeros(len(Q), dtype=lnG.dtype)
        lnGi[present] = _ln_group_gamma(Xi[present], Q[present],
                                        psi[np.ix_(present, present)])
        res[i] = np.sum(nu[i] * (lnG - lnGi))
    return comb + res


def with_derivative(f, T, h=1e-20):
    """f(T) and df/dT by complex step."""
    v = f(complex(T, h))
    return np.real(v), np.imag(v) / h


def dilute(f, n, row, col, eps=0.0):
    """ln gamma of component col infinitely dilute in component row (x_row = 1)."""
    x = np.zeros(n)
    x[row] = 1.0
    return f(x)[col]
