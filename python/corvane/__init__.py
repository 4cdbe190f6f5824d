"""corvane: liquid-phase activity-coefficient models, excess properties, vapour-liquid
equilibrium with an ideal-gas vapour and liquid-liquid equilibrium, over the corvane model
library (ctypes).

    import corvane
    m = corvane.Model.from_file("examples/nrtl_methanol_water.json")
    r = m.evaluate(333.15, [0.4, 0.6])          # r.ln_gamma, r.dln_gamma_dT, r.ln_gamma_inf
    m.ln_gamma(333.15, [0.4, 0.6], out=buf)     # ln gamma alone, into buf (or a fresh array)
    b = m.evaluate_many(T, X)                   # X (m, n): b.ln_gamma, b.dln_gamma_dT (m, n)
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
    s = corvane.screen("examples/screen_cosmosac_illustrative.json")  # s["ln_gamma_inf"], ...
    corvane.screen(case, client=dask_client)           # on a Dask cluster; s.to_pandas()
    p = corvane.read_sigma_profile("examples/profiles/polar.tsv")  # p.total, p.volume (A^3)
    corvane.component("MEK")["T_boil"]                 # bundled data: 352.75 K; a VLE case may
                                                       # leave out the vapour pressures of these
    corvane.groups("CCO")                              # UNIFAC subgroups (needs python3-rdkit)
    r = corvane.fit.fit("examples/fit_ethanol_water_nrtl.json")   # r.values, r.standard_errors

Units: T in K, P in Pa, d ln gamma/dT in 1/K, GE and HE in J/mol, SE in J/(mol K).
Arrays come back as numpy arrays. Errors raise corvane.Error (corvane.NoSolution when there
is no solution, or no consistent liquid-liquid split); the library is loaded on first use
(CORVANE_LIBRARY_DIR overrides where it is looked for). matplotlib is imported only by the
plot functions; pandas only by Screen.to_pandas, dask only when a client is given.
The library releases the GIL while it evaluates: threads may share a model.
"""
from .core import (Error, NoSolution, Model, Result, Batch, Excess, VleSystem, BubblePoint, DewPoint,
                   Azeotrope, Flash, Sweep, Stability, LiquidPhase, SplitLiquid, Binodal, TieLines, binodal,
                   tie_lines, antoine, dippr101, models, version, gas_constant)
from .screen import Screen, ScreenError, screen
from .profiles import SigmaProfile, read_sigma_profile, find_sigma_profile
from .components import component, components
from .groups import groups, group_assignment
from .groups import rules as groups_rules, table_subgroups as groups_table_subgroups


def __getattr__(name):
    # corvane.plot without importing matplotlib before a plot is asked for (and corvane.fit
    # on first use).
    if name in ("plot", "fit"):
        import importlib
        return importlib.import_module(__name__ + "." + name)
    # The gas constant, read from the library when first asked for.
    if name == "GAS_CONSTANT":
        return gas_constant()
    raise AttributeError("module 'corvane' has no attribute %r" % name)


__all__ = ["Error", "NoSolution", "Model", "Result", "Batch", "Excess", "VleSystem", "BubblePoint",
           "DewPoint", "Azeotrope", "Flash", "Sweep", "Stability", "LiquidPhase", "SplitLiquid", "Binodal",
           "TieLines", "binodal", "tie_lines", "antoine", "dippr101", "models", "version",
           "GAS_CONSTANT", "gas_constant", "plot", "screen", "Screen", "ScreenError", "fit"]
__all__ += ["SigmaProfile", "read_sigma_profile", "find_sigma_profile", "component", "components",
            "groups", "group_assignment", "groups_rules", "groups_table_subgroups"]
