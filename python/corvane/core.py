"""Model objects, excess properties, vapour-liquid and liquid-liquid equilibrium over the C
interfaces."""
import ctypes
import json
import numbers
import threading
from collections import namedtuple

import numpy as np

from . import _native

_ERRLEN = 4096


def gas_constant():
    """The molar gas constant of GE and HE, J/(mol K), as the library defines it."""
    return float(_native.lib().corvane_model_gas_constant())


def __getattr__(name):
    # GAS_CONSTANT is read from the library, which is loaded on first use.
    if name == "GAS_CONSTANT":
        return gas_constant()
    raise AttributeError("module 'corvane.core' has no attribute %r" % name)


class Error(Exception):
    """A model or a VLE calculation failed; .status is the C interface's status code."""

    def __init__(self, message, status=_native.BAD_INPUT):
        super().__init__(message)
        self.status = status


class NoSolution(Error):
    """No solution (bubble or dew point, azeotrope, flash) in the searched range, or the
    search did not converge (also: no consistent liquid-liquid split was found)."""


def _raise(status, err):
    text = err.value.decode("utf-8", "replace")
    if status == _native.NO_SOLUTION:
        raise NoSolution(text, status)
    raise Error(text, status)


def _handle(make, *args):
    """A handle from a C constructor taking (args..., error buffer, its size); Error when it
    gives none."""
    err = ctypes.create_string_buffer(_ERRLEN)
    h = make(*args, err, _ERRLEN)
    if not h:
        _raise(_native.BAD_INPUT, err)
    return h


def _warnings(err):
    text = err.value.decode("utf-8", "replace")
    return [w for w in text.split("\n") if w]


def _ptr(a):
    return a.ctypes.data_as(ctypes.POINTER(ctypes.c_double)) if a is not None else None


# numpy's kinds of real numbers (bool, signed, unsigned, floating), and what the others
# hold, for messages.
_REAL_KINDS = "biuf"
_KIND_NAMES = {"c": "complex numbers", "U": "strings", "S": "bytes", "O": "Python objects",
               "M": "dates", "m": "time spans", "V": "structured values"}


def _real(v, what):
    """float(v) for a real number (int, float, a numpy real scalar or 0-d array); TypeError for
    anything else: float() would drop an imaginary part or parse a string."""
    if isinstance(v, numbers.Real) or (isinstance(v, np.ndarray) and v.ndim == 0
                                       and v.dtype.kind in _REAL_KINDS):
        return float(v)
    raise TypeError("%s must be a real number, got %s %r" % (what, type(v).__name__, v))


def _reals(x, what):
    """x as a float64 array; TypeError when it holds anything but real numbers (converting
    would drop imaginary parts or parse strings)."""
    a = np.asarray(x)
    if a.dtype.kind not in _REAL_KINDS:
        raise TypeError("%s must be real numbers, got %s" % (
            what, _KIND_NAMES.get(a.dtype.kind, "dtype " + a.dtype.str)))
    return np.ascontiguousarray(a, dtype=np.float64)


def _vector(x, n, what="x"):
    a = _reals(x, what)
    if a.ndim != 1 or a.shape[0] != n:
        raise Error("%s must hold %d mole fractions, got shape %s" % (what, n, a.shape))
    return a


def _text(description):
    return description if isinstance(description, str) else json.dumps(description)


def version():
    """The library's version, "major.minor.patch"."""
    return _native.lib().corvane_model_library_version().decode()


def models():
    """The names of the models of the registry."""
    L = _native.lib()
    return [L.corvane_model_registry_name(i).decode() for i in range(L.corvane_model_registry_count())]


Result = namedtuple("Result", "T x ln_gamma dln_gamma_dT ln_gamma_inf dln_gamma_inf_dT dln_gamma_dn",
                    defaults=(None,))
Result.__doc__ = """One evaluation: ln gamma (n), d ln gamma/dT (n, 1/K; None when the model
has no derivative), ln gamma of solute j infinitely dilute in solvent i at [j, i] (a row per
solute, as in corvane/model.h) and its derivative (n x n; None when the model gives no such
matrix), and with evaluate(..., dn=True) the composition derivatives d ln gamma_i / d n_j at
[i, j] (n x n, at constant T, P and the other mole numbers for a total amount of 1; None
otherwise)."""

Excess = namedtuple("Excess", "ge_rt ge he se")
Excess.__doc__ = """GE/RT, GE (J/mol), HE (J/mol) and SE (J/(mol K)); HE and SE are NaN when
the model has no temperature derivative."""


Batch = namedtuple("Batch", "T x ln_gamma dln_gamma_dT status")
Batch.__doc__ = """Many evaluations of one model (Model.evaluate_many): T (m), x (m x n), ln gamma
(m x n), d ln gamma/dT (m x n, 1/K; None when not asked for or the model has no derivative)
and status (m status codes, 0 for a state that succeeded)."""


class Model:
    """An activity-coefficient model built from a model description or case file (the JSON of
    the corvane tool: "model", "components", "parameters", ...)."""

    def __init__(self, handle):
        self._h = ctypes.c_void_p(handle)
        L = _native.lib()
        self.name = L.corvane_model_name(self._h).decode()
        self.components = [L.corvane_model_component(self._h, i).decode()
                           for i in range(L.corvane_model_size(self._h))]
        self._n = len(self.components)
        self._tls = threading.local()  # per-thread buffers of the narrow call (_buffers)
        self._has_derivative = None    # learnt from the first evaluation that reports it

    @classmethod
    def from_json(cls, description):
        """From JSON text or a dict."""
        return cls(_handle(_native.lib().corvane_model_from_json, _text(description).encode()))

    @classmethod
    def from_file(cls, path):
        return cls(_handle(_native.lib().corvane_model_from_file, str(path).encode()))

    def __del__(self):
        h = getattr(self, "_h", None)
        if h and _native._lib is not None:
            _native._lib.corvane_model_free(h)
            self._h = None

    def __len__(self):
        return len(self.components)

    def __repr__(self):
        return "corvane.Model(%r, %r)" % (self.name, self.components)

    def _buffers(self):
        """This thread's input, output and flag buffers for the narrow calls and their
        addresses (one set per thread, so that threads sharing a model never share one)."""
        n = self._n
        x, out, flag = np.empty(n), np.empty(n), np.zeros(1, np.intc)
        b = self._tls.b = (x, x.ctypes.data, out, out.ctypes.data, flag, flag.ctypes.data)
        return b

    def _input(self, x, xb):
        """x copied into the buffer xb: at once for a float64 array of the right shape, else
        through the checks of _vector (real numbers only)."""
        if type(x) is np.ndarray and x.dtype.char == "d" and x.shape == xb.shape:
            xb[:] = x
        else:
            xb[:] = _vector(x, self._n)

    def _fail(self, T, xp, st):
        """The reason of a failed evaluation: the same call again with an error buffer (the
        evaluations are deterministic, so the hot paths carry none)."""
        err = ctypes.create_string_buffer(_ERRLEN)
        scratch = np.empty(self._n)  # ln gamma asked for: a call asking nothing checks nothing
        st2 = _native.evaluate_fast(self._h, T, xp, scratch.ctypes.data, None, None, None, None,
                                    err, _ERRLEN)
        _raise(st2 if st2 != _native.OK else st, err)

    def evaluate(self, T, x, dn=False, derivative=True, pairs=True):
        """ln gamma, d ln gamma/dT and the infinite-dilution matrices at T (K) and x; with
        dn=True also the composition derivatives (Result.dln_gamma_dn). derivative=False or
        pairs=False leave out d ln gamma/dT or the matrices (None in the Result): the model
        computes only what is asked for."""
        n = self._n
        T = T if type(T) is float else _real(T, "T")
        xa = _vector(x, n)
        if xa is x:  # the Result's x is its own
            xa = xa.copy()
        nn = n * n
        # One block for every output (one address to take), viewed as the Result's arrays.
        block = np.empty(2 * n + (2 * nn if pairs else 0) + (nn if dn else 0))
        base = block.ctypes.data
        inf_at = 2 * n
        dn_at = inf_at + (2 * nn if pairs else 0)
        try:
            b = self._tls.b
        except AttributeError:
            b = self._buffers()
        flag, fp = b[4], b[5]
        xp = xa.ctypes.data
        st = _native.evaluate_dn_fast(
            self._h, T, xp, base, base + 8 * n if derivative else None,
            base + 8 * inf_at if pairs else None,
            base + 8 * (inf_at + nn) if pairs and derivative else None,
            base + 8 * dn_at if dn else None, fp, None, 0)
        if st != _native.OK:
            err = ctypes.create_string_buffer(_ERRLEN)
            st2 = _native.evaluate_dn_fast(self._h, T, xp, base, None, None, None,
                                           base + 8 * dn_at if dn else None, None, err, _ERRLEN)
            _raise(st2 if st2 != _native.OK else st, err)
        avail = int(flag[0])
        has_d = bool(avail & _native.HAS_DERIVATIVE)
        has_p = bool(avail & _native.HAS_PAIRS)
        if derivative:
            self._has_derivative = has_d
        inf = block[inf_at:inf_at + nn].reshape(n, n) if pairs and has_p else None
        dinf = (block[inf_at + nn:inf_at + 2 * nn].reshape(n, n)
                if pairs and has_p and has_d and derivative else None)
        # The C layout of d ln gamma/dn is [j * n + i]: transposed, [i, j] = d ln gamma_i / d n_j.
        dgdn = np.ascontiguousarray(block[dn_at:dn_at + nn].reshape(n, n).T) if dn else None
        return Result(T, xa, block[:n], block[n:2 * n] if derivative and has_d else None, inf,
                      dinf, dgdn)

    def ln_gamma(self, T, x, out=None):
        """ln gamma alone at T (K) and x: the narrow call, nothing else is computed.

        x of shape (n,) gives an array of shape (n,): a fresh array, or out when it is given
        (a writable, contiguous float64 array of shape (n,), filled in place and returned).
        x of shape (k, n) gives (k, n), one row per liquid (evaluate_many; out, if given, of
        shape (k, n)). Safe to call from many threads on one model."""
        try:
            xb, xp, ob, op = self._tls.b[:4]
        except AttributeError:
            xb, xp, ob, op = self._buffers()[:4]
        if type(x) is not np.ndarray or x.ndim != 1:
            xs = _reals(x, "x")
            if xs.ndim != 1:
                return self.evaluate_many(T, xs, derivative=False,
                                          out=None if out is None else (out, None)).ln_gamma
            x = xs
        self._input(x, xb)
        T = T if type(T) is float else _real(T, "T")
        if out is not None:
            if not (type(out) is np.ndarray and out.dtype.char == "d" and out.shape == (self._n,)
                    and out.flags.c_contiguous and out.flags.writeable):
                raise Error("out must be a writable contiguous float64 array of shape (%d,)"
                            % self._n)
            st = _native.evaluate_fast(self._h, T, xp, out.ctypes.data, None, None, None, None,
                                       None, 0)
            if st != _native.OK:
                self._fail(T, xp, st)
            return out
        st = _native.evaluate_fast(self._h, T, xp, op, None, None, None, None, None, 0)
        if st != _native.OK:
            self._fail(T, xp, st)
        return ob.copy()

    def evaluate_many(self, T, X, derivative=True, threads=1, check=True, out=None):
        """ln gamma (and d ln gamma/dT) of m liquids in one call: X of shape (m, n), one row
        per liquid, and T one temperature or m of them. Returns a Batch of arrays with a
        leading axis m, equal bit for bit to m single evaluations.

        threads: the library's threads for the batch (1: the calling thread, 0: every core);
        a library without the batch function evaluates the states one after another on the
        calling thread. check=True raises Error at the first state that fails (its index in
        the message); check=False returns every state, a failed one with its status in
        Batch.status and NaN in its rows. out: preallocated (m, n) float64 arrays
        (ln_gamma, dln_gamma_dT) to fill, the second None for ln gamma alone."""
        n = self._n
        Xa = _reals(X, "X")
        if Xa.ndim == 1:
            Xa = Xa.reshape(1, -1)
        if Xa.ndim != 2 or Xa.shape[1] != n:
            raise Error("X must hold %d mole fractions per row, got shape %s" % (n, Xa.shape))
        m = Xa.shape[0]
        if isinstance(T, (numbers.Real, np.ndarray)) and np.ndim(T) == 0:
            Ta = np.full(m, _real(T, "T"))
        else:
            Ta = _reals(T, "T")
            if Ta.shape != (m,):
                raise Error("T must be one temperature or one per row of X (%d), got shape %s"
                            % (m, Ta.shape))
        # Copies: the Batch's arrays never alias the caller's.
        Ta, Xa = np.array(Ta, np.float64), np.array(Xa, np.float64)
        if out is None:
            lng = np.empty((m, n))
            dlng = np.empty((m, n)) if derivative else None
        else:
            lng, dlng = out
            derivative = derivative and dlng is not None
            for a in (lng, dlng) if derivative else (lng,):
                if not (type(a) is np.ndarray and a.dtype.char == "d" and a.shape == (m, n)
                        and a.flags.c_contiguous and a.flags.writeable):
                    raise Error("out must hold writable contiguous float64 arrays of shape "
                                "(%d, %d)" % (m, n))
        status = np.zeros(m, np.intc)
        lp = lng.ctypes.data
        dp = dlng.ctypes.data if derivative else None
        xp, tp = Xa.ctypes.data, Ta.ctypes.data
        err = ctypes.create_string_buffer(_ERRLEN)
        many = _native.evaluate_many
        if many is not None and m > 0:
            rc = many(self._h, m, tp, xp, lp, dp, status.ctypes.data, int(threads), err, _ERRLEN)
            message = err.value.decode("utf-8", "replace")
        else:
            rc, message = self._loop(Ta, xp, lp, dp, status, err)
        if derivative and self._has_derivative is None:
            for k in np.flatnonzero(status == _native.OK)[:1]:
                self._learn_derivative(Ta[k], Xa[k])
        if rc != _native.OK and check:
            raise NoSolution(message, rc) if rc == _native.NO_SOLUTION else Error(message, rc)
        d = dlng if derivative and self._has_derivative is not False else None
        return Batch(Ta, Xa, lng, d, status)

    def _loop(self, Ta, xp, lp, dp, status, err):
        """The batch as single calls (a library without corvane_model_evaluate_many): the
        first failure's status and "state k: reason"."""
        n8 = 8 * self._n
        f = _native.evaluate_fast
        h = self._h
        first, message = _native.OK, ""
        flag = self._tls.b[5] if hasattr(self._tls, "b") else self._buffers()[5]
        for k, t in enumerate(Ta.tolist()):
            st = f(h, t, xp + k * n8, lp + k * n8, None if dp is None else dp + k * n8, None,
                   None, None if self._has_derivative is not None else flag, None, 0)
            if st != _native.OK:
                status[k] = st
                if first == _native.OK:
                    f(h, t, xp + k * n8, lp + k * n8, None, None, None, None, err, _ERRLEN)
                    first = st
                    message = "state %d: %s" % (k, err.value.decode("utf-8", "replace"))
            elif dp is not None and self._has_derivative is None:
                self._has_derivative = bool(self._tls.b[4][0] & _native.HAS_DERIVATIVE)
        return first, message

    def _learn_derivative(self, T, x):
        """Whether the model gives d ln gamma/dT, from one single evaluation."""
        b = self._tls.b if hasattr(self._tls, "b") else self._buffers()
        b[0][:] = x
        st = _native.evaluate_fast(self._h, float(T), b[1], b[3], b[3], None, None, b[5], None, 0)
        if st == _native.OK:  # a failed state tells nothing
            self._has_derivative = bool(b[4][0] & _native.HAS_DERIVATIVE)

    def stability(self, T, x):
        """The tangent-plane stability test of the liquid x at T (K); see Stability."""
        n = len(self.components)
        xa = _vector(x, n)
        stable, tpd, evals, der = ctypes.c_int(0), ctypes.c_double(0.0), ctypes.c_int64(0), ctypes.c_int(0)
        trial = np.empty(n)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_lle_stability(self._h, float(T), _ptr(xa), ctypes.byref(stable),
                                                  _ptr(trial), ctypes.byref(tpd), ctypes.byref(evals),
                                                  ctypes.byref(der), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        return Stability(bool(stable.value), None if np.isnan(trial).any() else trial, tpd.value,
                         evals.value, _DERIVATIVES.get(der.value, "none"))

    def lle(self, T, z):
        """The liquids the feed z splits into at T (K): a list of one LiquidPhase (z itself,
        fraction 1) when the liquid is stable, else of two (see LiquidPhase)."""
        n = len(self.components)
        za = _vector(z, n, "z")
        phases, evals, sevals, der = ctypes.c_int64(0), ctypes.c_int64(0), ctypes.c_int64(0), ctypes.c_int(0)
        x, lng, frac = np.empty(2 * n), np.empty(2 * n), np.empty(2)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_lle_flash(self._h, float(T), _ptr(za), ctypes.byref(phases), _ptr(x),
                                              _ptr(frac), _ptr(lng), ctypes.byref(evals),
                                              ctypes.byref(sevals), ctypes.byref(der), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        d = _DERIVATIVES.get(der.value, "none")
        return [LiquidPhase(x[k * n:(k + 1) * n].copy(), float(frac[k]), lng[k * n:(k + 1) * n].copy(),
                            evals.value, sevals.value, d) for k in range(phases.value)]

    def excess(self, T, x):
        """Excess properties at T and x (see Excess)."""
        T = _real(T, "T")
        xa = _vector(x, len(self.components))
        out = np.empty(4)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_model_excess(self._h, T, _ptr(xa), _ptr(out), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        return Excess(*map(float, out))


Stability = namedtuple("Stability", "stable trial tpd evaluations derivatives")
Stability.__doc__ = """The stability test of a liquid: stable (bool); trial, the trial phase
(mole fractions) with the most negative tangent-plane distance, or None when every trial
returned to the liquid; tpd, that distance per mole of trial phase (0 then); the model
evaluations; derivatives, how Newton steps got d ln gamma/dn ("model", "finite differences" or
"none")."""

LiquidPhase = namedtuple("LiquidPhase", "x fraction ln_gamma evaluations stability_evaluations derivatives")
LiquidPhase.__doc__ = """One liquid of a split: mole fractions x, the mole fraction of the feed in it
(fraction), ln gamma there; the model evaluations of the whole calculation and of its stability
test, and how the Newton steps got d ln gamma/dn (the same in every liquid of one result)."""

_DERIVATIVES = {0: "none", 1: "model", 2: "finite differences"}


def antoine(A, B, C, P_unit, T_unit, log="10", T_range=None):
    """An Antoine correlation log(P/P_unit) = A - B/(T/T_unit + C) for VleSystem; T_unit "K"
    or "C", log "10" or "e", T_range (optional) in T_unit."""
    d = {"form": "antoine", "A": A, "B": B, "C": C, "P_unit": P_unit, "T_unit": T_unit, "log": log}
    if T_range is not None:
        d["T_range"] = list(T_range)
    return d


def dippr101(A, B, C, D, E, T_range=None):
    """A DIPPR 101 correlation ln(P/Pa) = A + B/T + C ln T + D T^E (T in K) for VleSystem."""
    d = {"form": "dippr101", "A": A, "B": B, "C": C, "D": D, "E": E}
    if T_range is not None:
        d["T_range"] = list(T_range)
    return d


SplitLiquid = namedtuple("SplitLiquid", "x fraction")
SplitLiquid.__doc__ = """One of the two liquids of a liquid that splits: mole fractions x and its
share of the moles (of the liquid of a bubble point or an azeotrope, of the feed of a flash)."""


class BubblePoint(namedtuple("BubblePoint", "T P x y ln_gamma warnings split liquids",
                             defaults=(False, ()))):
    """A bubble point: T (K), P (Pa), liquid x, vapour y, ln gamma, and warnings
    (correlations used outside their stated range). Where the liquid x splits (split True),
    liquids holds its two SplitLiquid, y is the vapour over them and ln gamma the first's."""


class DewPoint(namedtuple("DewPoint", "T P x y ln_gamma warnings evaluations split liquids",
                          defaults=(False, ()))):
    """A dew point: T (K), P (Pa), the liquid x that first condenses from the vapour y, its
    ln gamma, warnings (correlations used outside their stated range) and the number of
    activity evaluations the search took. Where the vapour condenses into two liquids at once
    (split True: a vapour on the three-phase line), liquids holds the two SplitLiquid (fraction
    NaN: the incipient amounts are zero), x and ln gamma are the first's."""


class Azeotrope(namedtuple("Azeotrope", "T P x kind liquids", defaults=((),))):
    """An azeotrope: T (K), P (Pa), the composition x (the vapour's too) and kind:
    "minimum boiling", "maximum boiling", "saddle" (a ternary's), "tangent" (a binary's
    relative volatility touches 1 without crossing it) or "heterogeneous" (a vapour over two
    liquids, of a binary or of a ternary, liquids: the two SplitLiquid the liquid of
    composition x splits into)."""


class Flash(namedtuple("Flash", "T P z phase vapour_fraction x y ln_gamma p_bubble p_dew "
                                "warnings evaluations liquids", defaults=((),))):
    """An isothermal flash: phase "liquid", "vapour", "two-phase", "liquid-liquid" or
    "three-phase" (liquids: the two SplitLiquid, fractions per mole of feed; x their sum),
    the vapour fraction,
    the liquid x with its ln gamma and the vapour y (None for a phase that is not present),
    the feed's bubble and dew pressures at T (Pa; None where not computed: the dew pressure
    of a liquid feed, both above the range of every correlation), warnings and the number
    of activity evaluations."""


class Sweep:
    """Bubble points of a binary over x1: kind "Txy" (fixed P) or "Pxy" (fixed T); arrays x1,
    y1, T (K), P (Pa) and ln_gamma (m x 2); azeotropes (a list of Azeotrope) when they were
    asked for; split (a bool per point: its liquid splits, T or P and y1 those of the vapour
    over two liquids) and x1_liquids (m x 2: x1 of the two liquids, NaN where not split)."""

    def __init__(self, kind, components, x1, y1, T, P, ln_gamma, warnings=(), azeotropes=(),
                 split=None, x1_liquids=None):
        self.kind = kind
        m = len(x1)
        self.split = np.zeros(m, bool) if split is None else np.asarray(split, bool)
        self.x1_liquids = (np.full((m, 2), np.nan) if x1_liquids is None
                           else np.asarray(x1_liquids, float))
        self.components = list(components)
        self.x1, self.y1 = np.asarray(x1, float), np.asarray(y1, float)
        self.T, self.P = np.asarray(T, float), np.asarray(P, float)
        self.ln_gamma = np.asarray(ln_gamma, float)
        self.warnings = list(warnings)
        self.azeotropes = list(azeotropes)

    @classmethod
    def from_cli_json(cls, j):
        """From the JSON of `corvane vle --json` for a sweep (pressures there in j["P_unit"])."""
        if j.get("type") not in ("Txy", "Pxy"):
            raise Error("not a sweep: type %r" % j.get("type"))
        f = _pressure_factor(j.get("P_unit", "Pa"))
        pts = j["points"]
        azeotropes = [Azeotrope(a["T"], a["P"] * f, np.asarray(a["x"], float), a["kind"],
                                tuple(SplitLiquid(np.asarray(l["x"], float), l["fraction"])
                                      for l in a.get("liquids", [])))
                      for a in j.get("azeotropes", [])]
        x1_liquids = [[l["x"][0] for l in p["liquids"]] if p.get("split") else [np.nan, np.nan]
                      for p in pts]
        return cls(j["type"], j["components"], [p["x"][0] for p in pts], [p["y"][0] for p in pts],
                   [p["T"] for p in pts], [p["P"] * f for p in pts], [p["ln_gamma"] for p in pts],
                   j.get("warnings", []), azeotropes, [bool(p.get("split")) for p in pts],
                   x1_liquids)

    def __len__(self):
        return len(self.x1)

    def __repr__(self):
        return "corvane.Sweep(%s, %s, %d points)" % (self.kind, " + ".join(self.components), len(self))


_PRESSURE_UNITS = {"Pa": 1.0, "kPa": 1e3, "MPa": 1e6, "bar": 1e5, "atm": 101325.0,
                   "mmHg": 133.322387415, "Torr": 101325.0 / 760.0, "psi": 6894.757293168361}


def _pressure_factor(unit):
    try:
        return _PRESSURE_UNITS[unit]
    except KeyError:
        raise Error("unknown pressure unit %r" % unit) from None


class VleSystem:
    """A liquid model with one vapour-pressure correlation per component; bubble and dew
    points, sweeps, azeotropes and isothermal flashes with an ideal-gas vapour (modified
    Raoult's law)."""

    def __init__(self, model, vapour_pressure):
        """model: a Model; vapour_pressure: {component: correlation} (see antoine, dippr101)."""
        self._init(_handle(_native.lib().corvane_vle_from_model, model._h,
                           _text(vapour_pressure).encode()))
        self.model = model

    def _init(self, h):
        self._h = ctypes.c_void_p(h)
        L = _native.lib()
        self.components = [L.corvane_vle_component(self._h, i).decode()
                           for i in range(L.corvane_vle_size(self._h))]

    @classmethod
    def _own(cls, h):
        s = cls.__new__(cls)
        s._init(h)
        s.model = None
        return s

    @classmethod
    def from_json(cls, case):
        """From a VLE case (JSON text or dict: a model description with "vapour_pressure")."""
        return cls._own(_handle(_native.lib().corvane_vle_from_json, _text(case).encode()))

    @classmethod
    def from_file(cls, path):
        return cls._own(_handle(_native.lib().corvane_vle_from_file, str(path).encode()))

    def __del__(self):
        h = getattr(self, "_h", None)
        if h and _native._lib is not None:
            _native._lib.corvane_vle_free(h)
            self._h = None

    def vapour_pressure(self, T):
        """Psat (Pa) of every component at T (K), and d ln Psat/dT (1/K)."""
        n = len(self.components)
        p, d = np.empty(n), np.empty(n)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_vle_vapour_pressure(self._h, _real(T, "T"), _ptr(p), _ptr(d), err,
                                                       _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        return p, d

    def _bubble(self, kind, fixed, x, guess, check_stability):
        n = len(self.components)
        xa = _vector(x, n)
        t, p, y, lng = ctypes.c_double(0.0), ctypes.c_double(0.0), np.empty(n), np.empty(n)
        split, xa_, xb_, fa = ctypes.c_int(0), np.empty(n), np.empty(n), ctypes.c_double(0.0)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_vle_bubble_point(
            self._h, kind, fixed, _ptr(xa), guess, 1 if check_stability else 0, ctypes.byref(t),
            ctypes.byref(p), _ptr(y), _ptr(lng), ctypes.byref(split), _ptr(xa_), _ptr(xb_),
            ctypes.byref(fa), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        liquids = ((SplitLiquid(xa_, fa.value), SplitLiquid(xb_, 1.0 - fa.value))
                   if split.value else ())
        return BubblePoint(t.value, p.value, xa.copy(), y, lng, _warnings(err), bool(split.value),
                           liquids)

    def bubble_pressure(self, T, x, check_stability=True):
        """The bubble pressure at T (K) of the liquid x; BubblePoint. check_stability=False
        skips the stability test of the liquid (see corvane/vle.hpp, BubbleOptions)."""
        return self._bubble(_native.PXY, _real(T, "T"), x, 0.0, check_stability)

    def bubble_temperature(self, P, x, guess=None, check_stability=True):
        """The bubble temperature at P (Pa) of the liquid x; BubblePoint (see
        bubble_pressure)."""
        guess = 0.0 if guess is None else _real(guess, "guess")  # 0: the search chooses
        return self._bubble(_native.TXY, _real(P, "P"), x, guess, check_stability)

    def _dew(self, kind, fixed, y, guess, check_stability):
        n = len(self.components)
        ya = _vector(y, n, "y")
        t, p, x, lng = ctypes.c_double(0.0), ctypes.c_double(0.0), np.empty(n), np.empty(n)
        split, xa, xb, ev = ctypes.c_int(0), np.empty(n), np.empty(n), ctypes.c_int64(0)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_vle_dew_point(
            self._h, kind, fixed, _ptr(ya), guess, 1 if check_stability else 0, ctypes.byref(t),
            ctypes.byref(p), _ptr(x), _ptr(lng), ctypes.byref(split), _ptr(xa), _ptr(xb),
            ctypes.byref(ev), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        liquids = ((SplitLiquid(xa, float("nan")), SplitLiquid(xb, float("nan")))
                   if split.value else ())
        return DewPoint(t.value, p.value, x, ya.copy(), lng, _warnings(err), ev.value,
                        bool(split.value), liquids)

    def dew_pressure(self, T, y, check_stability=True):
        """The dew pressure at T (K) of the vapour y; DewPoint. check_stability=False skips
        the stability test of the liquid that condenses (see corvane/vle.hpp)."""
        return self._dew(_native.PXY, _real(T, "T"), y, 0.0, check_stability)

    def dew_temperature(self, P, y, guess=None, check_stability=True):
        """The dew temperature at P (Pa) of the vapour y; DewPoint (see dew_pressure)."""
        guess = 0.0 if guess is None else _real(guess, "guess")  # 0: the search chooses
        return self._dew(_native.TXY, _real(P, "P"), y, guess, check_stability)

    def azeotropes(self, P=None, T=None):
        """Every azeotrope of a binary or a ternary at P (Pa) or at T (K): a list of Azeotrope
        (binaries by x1, then the homogeneous ternary ones, then the heterogeneous ternary
        ones; see corvane/vle.hpp and docs/lle.md for the searches)."""
        if (P is None) == (T is None):
            raise Error("give P or T, not both" if P is not None else "give P (Pa) or T (K)")
        kind, fixed = (_native.TXY, _real(P, "P")) if P is not None else (_native.PXY, _real(T, "T"))
        n = len(self.components)
        capacity = 8
        while True:
            t, p, x = np.empty(capacity), np.empty(capacity), np.empty((capacity, n))
            kinds = (ctypes.c_int * capacity)()
            count = ctypes.c_int64(0)
            err = ctypes.create_string_buffer(_ERRLEN)
            st = _native.lib().corvane_vle_azeotropes(self._h, kind, fixed, capacity, _ptr(t), _ptr(p),
                                                      _ptr(x), kinds, ctypes.byref(count), err,
                                                      _ERRLEN)
            if st != _native.OK:
                _raise(st, err)
            if count.value <= capacity:
                break
            capacity = count.value
        m = count.value
        liquids = [()] * m
        if any(kinds[k] == 4 for k in range(m)):
            y, xa, xb, fa = np.empty((m, n)), np.empty((m, n)), np.empty((m, n)), np.empty(m)
            st = _native.lib().corvane_vle_azeotrope_liquids(self._h, kind, fixed, m, _ptr(y),
                                                             _ptr(xa), _ptr(xb), _ptr(fa),
                                                             ctypes.byref(count), err, _ERRLEN)
            if st != _native.OK:
                _raise(st, err)
            liquids = [(SplitLiquid(xa[k].copy(), float(fa[k])),
                        SplitLiquid(xb[k].copy(), 1.0 - float(fa[k])))
                       if kinds[k] == 4 else () for k in range(m)]
        return [Azeotrope(float(t[k]), float(p[k]), x[k].copy(), _native.AZEOTROPE_KINDS[kinds[k]],
                          liquids[k]) for k in range(m)]

    def flash(self, T, P, z):
        """The isothermal flash of the feed z at T (K) and P (Pa); Flash."""
        n = len(self.components)
        T, P = _real(T, "T"), _real(P, "P")
        za = _vector(z, n, "z")
        phase, beta = ctypes.c_int(-1), ctypes.c_double(0.0)
        x, y, lng = np.empty(n), np.empty(n), np.empty(n)
        pb, pd, ev = ctypes.c_double(0.0), ctypes.c_double(0.0), ctypes.c_int64(0)
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _native.lib().corvane_vle_flash(self._h, T, P, _ptr(za), ctypes.byref(phase),
                                             ctypes.byref(beta), _ptr(x), _ptr(y), _ptr(lng),
                                             ctypes.byref(pb), ctypes.byref(pd), ctypes.byref(ev),
                                             err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)

        def present(a):
            return None if np.isnan(a).all() else a

        def value(v):
            return None if np.isnan(v) else v
        warnings = _warnings(err)
        liquids = ()
        if phase.value in (3, 4):  # two liquids: asked for apart (the same flash again)
            xa, xb, fa, fb = np.empty(n), np.empty(n), ctypes.c_double(0.0), ctypes.c_double(0.0)
            st = _native.lib().corvane_vle_flash_liquids(self._h, T, P, _ptr(za), ctypes.byref(phase),
                                                         _ptr(xa), _ptr(xb), None, None,
                                                         ctypes.byref(fa), ctypes.byref(fb), err,
                                                         _ERRLEN)
            if st != _native.OK:
                _raise(st, err)
            liquids = (SplitLiquid(xa, fa.value), SplitLiquid(xb, fb.value))
        return Flash(T, P, za / za.sum(), _native.PHASES[phase.value], beta.value, present(x),
                     present(y), present(lng), value(pb.value), value(pd.value), warnings,
                     ev.value, liquids)

    def _sweep(self, kind, fixed, x1, points, refine=None, max_points=2001, azeotropes=False):
        fixed = _real(fixed, "T" if kind == _native.PXY else "P")
        if x1 is None:
            n = _real(points, "points")
            if not n.is_integer():
                raise Error("points must be a whole number, got %r" % points)
            if int(n) < 2:
                raise Error("a sweep needs at least 2 points")
            x1 = np.linspace(0.0, 1.0, int(n))
        xs = _reals(x1, "x1")
        if xs.ndim != 1 or xs.size == 0:
            raise Error("x1 must be a non-empty list of mole fractions")
        m = xs.size
        err = ctypes.create_string_buffer(_ERRLEN)
        if refine is None or refine is False:
            tol, cap = 0.0, m
        else:
            tol = 2e-3 if refine is True else _real(refine, "refine")
            if not tol > 0.0:
                raise Error("the refinement tolerance must be a positive number, got %r" % refine)
            cap = int(_real(max_points, "max_points"))
            if cap < m:
                raise Error("max_points (%d) is less than the %d compositions given" % (cap, m))
        xs_in = xs
        xs, t, p, y1, lng = (np.empty(cap), np.empty(cap), np.empty(cap), np.empty(cap),
                             np.empty((cap, 2)))
        split, xa, xb = (ctypes.c_int * cap)(), np.empty(cap), np.empty(cap)
        count = ctypes.c_int64(0)
        st = _native.lib().corvane_vle_sweep_liquids(
            self._h, kind, fixed, m, _ptr(xs_in), tol, cap, _ptr(xs), _ptr(t), _ptr(p),
            _ptr(y1), _ptr(lng), split, _ptr(xa), _ptr(xb), ctypes.byref(count), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        k = count.value
        xs, t, p, y1, lng = xs[:k], t[:k], p[:k], y1[:k], lng[:k]
        liquids = (np.array([bool(split[i]) for i in range(k)]), np.column_stack([xa[:k], xb[:k]]))
        found = []
        if azeotropes:
            found = self.azeotropes(T=fixed) if kind == _native.PXY else self.azeotropes(P=fixed)
        return Sweep("Pxy" if kind == _native.PXY else "Txy", self.components, xs.copy(), y1, t, p,
                     lng, _warnings(err), found, *liquids)

    def pxy(self, T, x1=None, points=21, refine=None, max_points=2001, azeotropes=False):
        """Bubble pressures of a binary at T (K) over x1 (default: points from 0 to 1). refine:
        a tolerance (a fraction of the axes; True for 2e-3) to add points where the curves
        bend, up to max_points; azeotropes=True: also search for the azeotropes at T (for
        the diagram)."""
        return self._sweep(_native.PXY, T, x1, points, refine, max_points, azeotropes)

    def txy(self, P, x1=None, points=21, refine=None, max_points=2001, azeotropes=False):
        """Bubble temperatures of a binary at P (Pa) over x1 (default: points from 0 to 1);
        refine, max_points and azeotropes as for pxy."""
        return self._sweep(_native.TXY, P, x1, points, refine, max_points, azeotropes)


class Binodal:
    """Mutual solubilities of a binary: arrays T (K), x1_lean and x1_rich (the mole fraction of
    the first component in the liquid lean in it and in the one rich in it; NaN where the pair
    is miscible), the model evaluations and how the Newton steps got d ln gamma/dn."""

    def __init__(self, components, T, x1_lean, x1_rich, evaluations=0, derivatives="none"):
        self.components = list(components)
        self.T = np.asarray(T, float)
        self.x1_lean, self.x1_rich = np.asarray(x1_lean, float), np.asarray(x1_rich, float)
        self.evaluations, self.derivatives = int(evaluations), derivatives

    @classmethod
    def from_cli_json(cls, j):
        """From the JSON of `corvane vle --json` for a binodal."""
        if j.get("type") != "binodal":
            raise Error("not a binodal: type %r" % j.get("type"))
        nan = float("nan")
        pts = j["points"]
        return cls(j["components"], [p["T"] for p in pts],
                   [nan if p["x1_lean"] is None else p["x1_lean"] for p in pts],
                   [nan if p["x1_rich"] is None else p["x1_rich"] for p in pts],
                   j.get("evaluations", 0), j.get("derivatives", "none"))

    def __len__(self):
        return len(self.T)

    def __repr__(self):
        return "corvane.Binodal(%s, %d temperatures)" % (" + ".join(self.components), len(self))


class TieLines:
    """Tie lines of a ternary at T (K): arrays feed, x_a and x_b (one row of mole fractions per
    tie line) and fraction_a (the mole fraction of the feed in liquid a); binodal, the curve
    through their ends (liquids a in feed order, then liquids b in reverse)."""

    def __init__(self, components, T, feed, x_a, x_b, fraction_a, evaluations=0, derivatives="none"):
        self.components = list(components)
        self.T = float(T)
        self.feed = np.asarray(feed, float).reshape(-1, 3)
        self.x_a = np.asarray(x_a, float).reshape(-1, 3)
        self.x_b = np.asarray(x_b, float).reshape(-1, 3)
        self.fraction_a = np.asarray(fraction_a, float)
        self.evaluations, self.derivatives = int(evaluations), derivatives

    @property
    def binodal(self):
        return np.vstack([self.x_a, self.x_b[::-1]])

    @classmethod
    def from_cli_json(cls, j):
        """From the JSON of `corvane vle --json` for tie lines."""
        if j.get("type") != "tie_lines":
            raise Error("not tie lines: type %r" % j.get("type"))
        ls = j["lines"]
        return cls(j["components"], j["T"], [l["feed"] for l in ls], [l["x_a"] for l in ls],
                   [l["x_b"] for l in ls], [l["fraction_a"] for l in ls], j.get("evaluations", 0),
                   j.get("derivatives", "none"))

    def __len__(self):
        return len(self.fraction_a)

    def __repr__(self):
        return "corvane.TieLines(%s at %.2f K, %d lines)" % (" + ".join(self.components), self.T, len(self))


def binodal(model, T):
    """The mutual solubilities of a binary Model at each temperature of T (K); see Binodal."""
    ts = np.ascontiguousarray(np.atleast_1d(np.asarray(T, dtype=np.float64)))
    if ts.ndim != 1 or ts.size == 0:
        raise Error("T must be a non-empty list of temperatures")
    m = ts.size
    lean, rich = np.empty(m), np.empty(m)
    evals, der = ctypes.c_int64(0), ctypes.c_int(0)
    err = ctypes.create_string_buffer(_ERRLEN)
    st = _native.lib().corvane_lle_binodal(model._h, m, _ptr(ts), _ptr(lean), _ptr(rich),
                                            ctypes.byref(evals), ctypes.byref(der), err, _ERRLEN)
    if st != _native.OK:
        _raise(st, err)
    return Binodal(model.components, ts.copy(), lean, rich, evals.value, _DERIVATIVES.get(der.value, "none"))


def tie_lines(model, T, from_=None, to=None, feeds=21):
    """Tie lines of a ternary Model at T (K) for `feeds` feeds evenly spaced from from_ to to
    (mole fractions; both None: from the middle of the widest binary miscibility gap to the
    opposite vertex); see TieLines."""
    if (from_ is None) != (to is None):
        raise Error("give both ends of the line of feeds (from_, to) or neither")
    feeds = int(feeds)
    if feeds < 2:
        raise Error("the number of feeds must be 2..10001, got %d" % feeds)
    f = None if from_ is None else _vector(from_, 3, "from_")
    t = None if to is None else _vector(to, 3, "to")
    lines, evals, der = ctypes.c_int64(0), ctypes.c_int64(0), ctypes.c_int(0)
    feed, xa, xb, fa = np.empty(3 * feeds), np.empty(3 * feeds), np.empty(3 * feeds), np.empty(feeds)
    err = ctypes.create_string_buffer(_ERRLEN)
    st = _native.lib().corvane_lle_tie_lines(model._h, float(T), _ptr(f), _ptr(t), feeds, ctypes.byref(lines),
                                              _ptr(feed), _ptr(xa), _ptr(xb), _ptr(fa), ctypes.byref(evals),
                                              ctypes.byref(der), err, _ERRLEN)
    if st != _native.OK:
        _raise(st, err)
    k = lines.value
    return TieLines(model.components, T, feed[:3 * k], xa[:3 * k], xb[:3 * k], fa[:k], evals.value,
                    _DERIVATIVES.get(der.value, "none"))
