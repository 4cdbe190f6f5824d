"""corvane: liquid-phase activity-coefficient models, excess properties, vapour-liquid
equilibrium with an ideal-gas vapour and liquid-liquid equilibrium, over the corvane model
library (ctypes).

    import corvane
    m = corvane.Model.from_file("examples/nrtl_methanol_water.json")
    r = m.evaluate(333.15, [0.4, 0.6])          # r.ln_gamma, r.dln_gamma_dT, r.ln_gamma_inf
    e = m.excess(333.15, [0.4, 0.6])            # GE/RT, GE, HE (J/mol), SE (J/(mol K))
    s = corvane.VleSystem.from_file("examples/vle_ethanol_water_unifac.json")
    b = s.bubble_temperature(101325.0, [0.3, 0.7])   # b.T (K), b.y
    d = s.dew_temperature(101325.0, [0.3, 0.7])      # d.T, d.x (the liquid)
    s.azeotropes(P=101325.0)                         # [Azeotrope(T, P, x, kind)]
    f = s.flash(360.0, 101325.0, [0.3, 0.7])         # f.phase, f.vapour_fraction, f.x, f.y
    txy = s.txy(101325.0, points=21, refine=True, azeotropes=True)  # arrays x1, y1, T
    corvane.plot.sweep(txy, "txy.svg")                # needs matplotlib
    w = corvane.Model.from_file("examples/lle_water_butanol_nrtl.json")
    w.stability(298.15, [0.7, 0.3]).stable             # False
    w.lle(298.15, [0.7, 0.3])                          # two LiquidPhase: .x, .fraction
    b = corvane.binodal(w, [290, 300, 310])            # b.x1_lean, b.x1_rich
    m3 = corvane.Model.from_file("examples/lle_water_butanol_cyclohexane_nrtl.json")
    t = corvane.tie_lines(m3, 298.15)                  # t.x_a, t.x_b, t.binodal
    corvane.plot.binodal(b, "tx.svg"); corvane.plot.ternary(t, "ternary.svg")
    r = corvane.fit.fit("examples/fit_ethanol_water_nrtl.json")   # r.values, r.standard_errors

Units: T in K, P in Pa, d ln gamma/dT in 1/K, GE and HE in J/mol, SE in J/(mol K).
Arrays come back as numpy arrays. Errors raise corvane.Error (corvane.NoSolution when there
is no solution, or no consistent liquid-liquid split); the library is loaded on first use
(CORVANE_LIBRARY_DIR overrides where it is looked for). matplotlib is imported only by the
plot functions.
"""
from .core import (Error, NoSolution, Model, Result, Excess, VleSystem, BubblePoint, DewPoint,
                   Azeotrope, Flash, Sweep, Stability, LiquidPhase, SplitLiquid, Binodal, TieLines, binodal,
                   tie_lines, antoine, dippr101, models, version, GAS_CONSTANT)


def __getattr__(name):
    # corvane.plot without importing matplotlib before a plot is asked for (and corvane.fit
    # on first use).
    if name in ("plot", "fit"):
        import importlib
        return importlib.import_module(__name__ + "." + name)
    raise AttributeError("module 'corvane' has no attribute %r" % name)


__all__ = ["Error", "NoSolution", "Model", "Result", "Excess", "VleSystem", "BubblePoint",
           "DewPoint", "Azeotrope", "Flash", "Sweep", "Stability", "LiquidPhase", "SplitLiquid", "Binodal",
           "TieLines", "binodal", "tie_lines", "antoine", "dippr101", "models", "version",
           "GAS_CONSTANT", "plot", "fit"]
