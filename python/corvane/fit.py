"""Parameter fits of activity models to measured binary data (Txy, Pxy, activity
coefficients, excess enthalpies, liquid-liquid tie lines) and the consistency tests of VLE
data, over the C interface corvane/fit.h.

    import corvane.fit
    case = corvane.fit.FitCase.from_file("examples/fit_ethanol_water_nrtl.json")
    r = case.run()                       # or corvane.fit.fit("examples/fit_...json")
    r.values, r.standard_errors, r.correlation, r.mad["T"], r.warnings
    m = r.model()                        # the fitted corvane.Model
    case.area_test(0).consistent, case.point_test(0).mean_abs_dy
    corvane.fit.plot(r, "fit.svg")      # needs matplotlib

    python3 -m corvane.fit RESULT.json FILE   # RESULT.json: `corvane fit --json` ("-" reads
                                              # standard input); FILE's extension picks the
                                              # format. Exit status: 0 written; 2 unusable
                                              # input; 3 matplotlib is not available.

Units: T in K, P in the unit of each set (as in the case), HE in J/mol.
"""
import ctypes
import json
import os
import sys
from collections import namedtuple

import numpy as np

from . import _native
from .core import Error, Model, VleSystem, _raise, _ERRLEN

FittedParameter = namedtuple("FittedParameter", "label value standard_error start at_bound")
AreaTest = namedtuple("AreaTest", "D J area_positive area_negative consistent")
PointTest = namedtuple("PointTest", "mean_abs_dy coefficients consistent")

def _lib():
    """The model library (the fit functions are typed in _native with the rest)."""
    return _native.lib()


def _ptr(a):
    return a.ctypes.data_as(ctypes.POINTER(ctypes.c_double)) if a is not None else None


class FitCase:
    """A fit case: the model with its fixed and starting parameters, the adjustable
    parameters and the measured data sets (docs/fit.md)."""

    def __init__(self, handle):
        self._h = handle
        L = _lib()
        n = L.corvane_fit_parameter_count(handle)
        self.parameters = [L.corvane_fit_parameter_label(handle, i).decode() for i in range(n)]
        self.starts = np.array([L.corvane_fit_parameter_start(handle, i) for i in range(n)])
        self.residual_count = int(L.corvane_fit_residual_count(handle))
        self.set_count = int(L.corvane_fit_set_count(handle))

    @classmethod
    def from_json(cls, case):
        """From a fit case as JSON text or as a dict."""
        text = case if isinstance(case, str) else json.dumps(case)
        err = ctypes.create_string_buffer(_ERRLEN)
        h = _lib().corvane_fit_from_json(text.encode(), err, _ERRLEN)
        if not h:
            _raise(_native.BAD_INPUT, err)
        return cls(h)

    @classmethod
    def from_file(cls, path):
        err = ctypes.create_string_buffer(_ERRLEN)
        h = _lib().corvane_fit_from_file(os.fsencode(path), err, _ERRLEN)
        if not h:
            _raise(_native.BAD_INPUT, err)
        return cls(h)

    def __del__(self):
        h, self._h = getattr(self, "_h", None), None
        if h:
            _lib().corvane_fit_free(h)

    def residuals(self, values, jacobian=False):
        """The weighted residuals (calculated - measured)/sigma at `values` (one per
        parameter); with jacobian, also their derivatives (residuals x parameters)."""
        v = np.ascontiguousarray(values, dtype=float)
        if v.shape != (len(self.parameters),):
            raise Error("one value per adjustable parameter (%d)" % len(self.parameters))
        r = np.empty(self.residual_count)
        J = np.empty((self.residual_count, len(self.parameters))) if jacobian else None
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _lib().corvane_fit_residuals(self._h, _ptr(v), _ptr(r), _ptr(J), None, err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        return (r, J) if jacobian else r

    def run(self):
        """Fits the parameters from every starting point; the best minimum's FitResult."""
        res = ctypes.c_void_p()
        err = ctypes.create_string_buffer(_ERRLEN)
        L = _lib()
        st = L.corvane_fit_run(self._h, ctypes.byref(res), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        try:
            return FitResult(json.loads(L.corvane_fit_result_json(res).decode()))
        finally:
            L.corvane_fit_result_free(res)

    def area_test(self, set=0):
        """The area test of Txy or Pxy set `set`: AreaTest(D, J, area_positive,
        area_negative, consistent), consistent when D - J < 10."""
        out = np.empty(4)
        ok = ctypes.c_int()
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _lib().corvane_fit_area_test(self._h, set, _ptr(out), ctypes.byref(ok), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        return AreaTest(out[0], out[1], out[2], out[3], bool(ok.value))

    def point_test(self, set=0, terms=3):
        """The point-to-point test of Txy or Pxy set `set` with a Redlich-Kister expansion of
        `terms` coefficients: PointTest(mean_abs_dy, coefficients, consistent)."""
        m = ctypes.c_double()
        coef = np.empty(int(terms))
        ok = ctypes.c_int()
        err = ctypes.create_string_buffer(_ERRLEN)
        st = _lib().corvane_fit_point_test(self._h, set, int(terms), ctypes.byref(m), _ptr(coef),
                                           ctypes.byref(ok), err, _ERRLEN)
        if st != _native.OK:
            _raise(st, err)
        return PointTest(m.value, coef, bool(ok.value))


class FitResult:
    """The outcome of a fit: .parameters (FittedParameter), .values, .standard_errors,
    .correlation (arrays), .objective, .reduced_chi2, .mad (mean absolute deviations by
    quantity), .sets (measured against calculated per point, the model's curves and the
    consistency tests), .starts, .minima, .warnings, .evaluations, .fitted_case and
    .fitted_vle_case (dicts), .json (the whole result, as `corvane fit --json`)."""

    def __init__(self, j):
        self.json = j
        self.parameters = [FittedParameter(p["label"], p["value"], _num(p["standard_error"]),
                                           p["start"], p["at_bound"]) for p in j["parameters"]]
        self.values = np.array([p.value for p in self.parameters])
        self.standard_errors = np.array([p.standard_error for p in self.parameters])
        self.correlation = np.array([[_num(c) for c in row] for row in j["correlation"]], dtype=float)
        self.objective = j["objective"]
        self.reduced_chi2 = _num(j["reduced_chi2"])
        self.mad = dict(j["mad"])
        self.sets = j["sets"]
        self.starts = j["starts"]
        self.minima = j["minima"]
        self.warnings = list(j["warnings"])
        self.evaluations = j["evaluations"]
        self.fitted_case = j["fitted_case"]
        self.fitted_vle_case = j["fitted_vle_case"]

    def model(self):
        """The fitted model (a corvane.Model)."""
        return Model.from_json(self.fitted_case)

    def vle_system(self):
        """The fitted model with the case's vapour pressures (a corvane.VleSystem)."""
        if not self.fitted_vle_case or "vapour_pressure" not in self.fitted_vle_case:
            raise Error("the fit case gives no vapour pressures")
        return VleSystem.from_json(self.fitted_vle_case)


def _num(v):
    return float("nan") if v is None else v


def fit(case):
    """Fits a case given as a path, a dict, JSON text or a FitCase; returns its FitResult."""
    if isinstance(case, FitCase):
        return case.run()
    if isinstance(case, dict) or (isinstance(case, str) and case.lstrip().startswith("{")):
        return FitCase.from_json(case).run()
    return FitCase.from_file(case).run()


def plot(result, file=None):
    """The measured data against the fitted model, one panel per data set, and the area
    test's ln(gamma1/gamma2) of each VLE set. `result`: a FitResult or the dict of
    `corvane fit --json`. Writes `file` when given; returns the figure."""
    from .plot import _check_file, _figure
    j = result.json if isinstance(result, FitResult) else result
    _check_file(file)
    sets = j["sets"]
    panels = [(s, "data") for s in sets] + [(s, "area") for s in sets if "consistency" in s
                                             and "x1" in s["consistency"].get("area", {})]
    fig = _figure()
    fig.set_size_inches(6.4, 4.0 * len(panels))
    axes = fig.subplots(len(panels), 1, squeeze=False)[:, 0]
    names = j["components"]
    for ax, (s, what) in zip(axes, panels):
        pts, curve, kind = s["points"], s.get("curve") or {}, s["type"]
        if what == "area":
            a = s["consistency"]["area"]
            x, y = np.array(a["x1"]), np.array(a["ln_gamma_ratio"])
            ax.plot(x, y, "o-", label="ln(gamma1/gamma2) from the data")
            ax.fill_between(x, y, 0, alpha=0.3)
            ax.axhline(0, color="k", lw=0.8)
            pt = s["consistency"]["point"]
            if "dy" in pt:
                # The point-to-point test's vapour residuals on a second axis.
                ay = ax.twinx()
                ay.plot(pt["x1"], [float("nan") if v is None else v for v in pt["dy"]], "s", color="C3",
                        label="y1 calc - measured (point test)")
                ay.axhline(0.01, color="C3", lw=0.6, ls=":")
                ay.axhline(-0.01, color="C3", lw=0.6, ls=":")
                lim = 1.2 * max([0.01] + [abs(v) for v in pt["dy"] if v is not None])
                ay.set_ylim(-lim, lim)
                ay.set_ylabel("dy1 (point test)")
                ay.legend(fontsize=7, loc="lower left")
            ax.set_xlabel("x1 (%s)" % names[0])
            ax.set_ylabel("ln(gamma1/gamma2)")
            ax.set_title("%s\narea test: %s\npoint-to-point test: %s"
                         % (s["name"], a["verdict"], s["consistency"]["point"]["verdict"]), fontsize=8)
        elif kind in ("Txy", "Pxy"):
            q = "T" if kind == "Txy" else "P"
            xm = [(p["x1"], p[q]["measured"]) for p in pts if isinstance(p.get(q), dict)]
            ax.plot([v[0] for v in xm], [v[1] for v in xm], "o", label="x1 measured")
            ym = [(p["y1"]["measured"], p[q]["measured"]) for p in pts
                  if "y1" in p and isinstance(p.get(q), dict)]
            if ym:
                ax.plot([v[0] for v in ym], [v[1] for v in ym], "s", label="y1 measured")
            if curve:
                ax.plot(curve["x1"], curve[q], "-", label="bubble curve (fitted)")
                ax.plot(curve["y1"], curve[q], "--", label="dew curve (fitted)")
            ax.set_xlabel("x1, y1 (%s)" % names[0])
            ax.set_ylabel("T / K" if q == "T" else "P / %s" % s["P_unit"])
        elif kind == "gamma":
            for i in (1, 2):
                k = "ln_gamma%d" % i
                xs = [p["x1"] for p in pts if k in p]
                if xs:
                    ax.plot(xs, [p[k]["measured"] for p in pts if k in p], "o", label="%s measured" % k)
                if k in curve:
                    ax.plot(curve["x1"], curve[k], "-", label="%s fitted (T = %.2f K)" % (k, curve["T"]))
            ax.set_xlabel("x1 (%s)" % names[0])
            ax.set_ylabel("ln gamma")
        elif kind == "HE":
            ax.plot([p["x1"] for p in pts], [p["HE"]["measured"] for p in pts], "o", label="HE measured")
            if "HE" in curve:
                ax.plot(curve["x1"], curve["HE"], "-", label="HE fitted (T = %.2f K)" % curve["T"])
            ax.set_xlabel("x1 (%s)" % names[0])
            ax.set_ylabel("HE / (J/mol)")
        else:
            for k, mark in (("x1_I", "o"), ("x1_II", "s")):
                ax.plot([p[k]["measured"] for p in pts], [p["T"] for p in pts], mark, label="%s measured" % k)
            if curve:
                ax.plot(curve["x1_lean"], curve["T"], "-", label="binodal (fitted)")
                ax.plot(curve["x1_rich"], curve["T"], "-", color="C2")
            ax.set_xlabel("x1 (%s)" % names[0])
            ax.set_ylabel("T / K")
        if what == "data":
            ax.set_title("%s (%s)" % (s["name"], kind), fontsize=9)
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=7)
    if file is not None:
        fig.savefig(str(file))
    return fig


def main(argv):
    from .plot import PlotUnavailable
    if len(argv) != 3:
        sys.stderr.write("usage: python3 -m corvane.fit RESULT.json FILE\n")
        return 2
    try:
        text = sys.stdin.read() if argv[1] == "-" else open(argv[1], encoding="utf-8").read()
        plot(json.loads(text), argv[2])
    except PlotUnavailable as e:
        sys.stderr.write("corvane.fit: %s\n" % e)
        return 3
    except (OSError, ValueError, KeyError, TypeError, Error) as e:
        sys.stderr.write("corvane.fit: %s\n" % e)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
