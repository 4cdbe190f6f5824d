"""Loading of the model layer's shared library and the C signatures (corvane/model.h,
corvane/vle.h, corvane/lle.h, corvane/sigma_profile.h, corvane/components.h, corvane/fit.h,
corvane/screen.h)."""
import ctypes
import os

_lib = None

# name -> (restype, argtypes) of every C function the package binds; a test checks each
# against its prototype in the headers.
SIGNATURES = {}

# The libraries in load order: the reference host, the product (which imports the host's
# blocks) and the model layer. Each is loaded with RTLD_GLOBAL so the next one finds it.
_NAMES = ("libcorvane_host.so.0", "libcorvane.so.0", "libcorvane_model.so.0")


def _library_dirs():
    dirs = []
    env = os.environ.get("CORVANE_LIBRARY_DIR")
    if env:
        dirs.extend(env.split(os.pathsep))
    try:
        from . import _paths  # written by the build (build tree) or the install
        here = os.path.dirname(os.path.abspath(__file__))
        dirs.extend(os.path.normpath(os.path.join(here, d)) for d in _paths.LIBRARY_DIRS)
    except ImportError:
        pass
    return dirs


def _open():
    dirs = _library_dirs()
    libs = []
    for name in _NAMES:
        path = next((os.path.join(d, name) for d in dirs if os.path.exists(os.path.join(d, name))),
                    name)  # else the system's search path (a standard install prefix)
        try:
            libs.append(ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL))
        except OSError as e:
            where = ", ".join(dirs) or "no folder given"
            raise OSError("corvane: cannot load %s (looked in: %s; set CORVANE_LIBRARY_DIR): %s"
                          % (name, where, e)) from None
    return libs[-1]


def lib():
    """The model library, loaded and typed on first use."""
    global _lib
    if _lib is not None:
        return _lib
    L = _open()
    c_double_p = ctypes.POINTER(ctypes.c_double)
    c_int_p = ctypes.POINTER(ctypes.c_int)
    i64_p = ctypes.POINTER(ctypes.c_int64)
    vp, cp, sz, i64, dbl = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int64, ctypes.c_double

    def sig(name, res, *args):
        f = getattr(L, name)
        f.restype = res
        f.argtypes = list(args)
        SIGNATURES[name] = (res, list(args))

    sig("corvane_model_api_version", ctypes.c_int)
    sig("corvane_model_library_version", cp)
    sig("corvane_model_gas_constant", dbl)
    sig("corvane_model_registry_count", i64)
    sig("corvane_model_registry_name", cp, i64)
    sig("corvane_model_from_json", vp, cp, cp, sz)
    sig("corvane_model_from_file", vp, cp, cp, sz)
    sig("corvane_model_free", None, vp)
    sig("corvane_model_size", i64, vp)
    sig("corvane_model_component", cp, vp, i64)
    sig("corvane_model_name", cp, vp)
    sig("corvane_model_evaluate", ctypes.c_int, vp, dbl, c_double_p, c_double_p, c_double_p,
        c_double_p, c_double_p, c_int_p, cp, sz)
    sig("corvane_model_evaluate_dn", ctypes.c_int, vp, dbl, c_double_p, c_double_p, c_double_p,
        c_double_p, c_double_p, c_double_p, c_int_p, cp, sz)
    sig("corvane_model_evaluate_many", ctypes.c_int, vp, i64, c_double_p, c_double_p, c_double_p,
        c_double_p, c_int_p, ctypes.c_int, cp, sz)
    sig("corvane_sigma_profile_read", ctypes.c_int, cp, c_double_p, c_double_p, c_double_p,
        c_double_p, cp, sz)
    sig("corvane_sigma_profile_find", ctypes.c_int, cp, cp, cp, sz, cp, sz)
    sig("corvane_component_count", i64)
    sig("corvane_component_json", cp, i64)
    sig("corvane_component_find", i64, cp)
    ip = c_int_p
    sig("corvane_fit_from_json", vp, cp, cp, sz)
    sig("corvane_fit_from_file", vp, cp, cp, sz)
    sig("corvane_fit_free", None, vp)
    sig("corvane_fit_parameter_count", i64, vp)
    sig("corvane_fit_parameter_label", cp, vp, i64)
    sig("corvane_fit_parameter_start", dbl, vp, i64)
    sig("corvane_fit_residual_count", i64, vp)
    sig("corvane_fit_set_count", i64, vp)
    sig("corvane_fit_residuals", ctypes.c_int, vp, c_double_p, c_double_p, c_double_p, i64_p, cp, sz)
    sig("corvane_fit_run", ctypes.c_int, vp, ctypes.POINTER(vp), cp, sz)
    sig("corvane_fit_result_free", None, vp)
    sig("corvane_fit_result_json", cp, vp)
    sig("corvane_fit_result_objective", dbl, vp)
    sig("corvane_fit_result_parameters", None, vp, c_double_p, c_double_p, c_double_p)
    sig("corvane_fit_result_evaluations", i64, vp)
    sig("corvane_fit_result_warning_count", i64, vp)
    sig("corvane_fit_result_warning", cp, vp, i64)
    sig("corvane_fit_result_case", cp, vp, ctypes.c_int)
    sig("corvane_fit_area_test", ctypes.c_int, vp, i64, c_double_p, ip, cp, sz)
    sig("corvane_fit_point_test", ctypes.c_int, vp, i64, ctypes.c_int, c_double_p, c_double_p, ip,
        cp, sz)
    sig("corvane_screen_from_json", vp, cp, cp, sz)
    sig("corvane_screen_from_file", vp, cp, cp, sz)
    sig("corvane_screen_free", None, vp)
    sig("corvane_screen_set_compositions", ctypes.c_int, vp, i64, c_double_p, cp, sz)
    sig("corvane_screen_row_count", i64, vp)
    sig("corvane_screen_system_count", i64, vp)
    sig("corvane_screen_list_count", i64, vp)
    sig("corvane_screen_rows_per_system", i64, vp)
    sig("corvane_screen_component", cp, vp, i64, i64)
    sig("corvane_screen_models_built", i64, vp)
    sig("corvane_screen_run", ctypes.c_int, vp, i64, i64, ctypes.c_int, ctypes.POINTER(vp), cp, sz)
    sig("corvane_screen_table_free", None, vp)
    sig("corvane_screen_table_first", i64, vp)
    sig("corvane_screen_table_rows", i64, vp)
    sig("corvane_screen_table_column_count", i64, vp)
    sig("corvane_screen_table_column", cp, vp, i64)
    sig("corvane_screen_table_values", ctypes.c_int, vp, i64, c_double_p)
    sig("corvane_screen_table_text", cp, vp, i64, i64)
    sig("corvane_screen_table_status", None, vp, c_int_p)
    sig("corvane_screen_table_error", cp, vp, i64)
    sig("corvane_screen_table_state", cp, vp, i64)
    sig("corvane_screen_table_first_failure", i64, vp)
    sig("corvane_model_excess", ctypes.c_int, vp, dbl, c_double_p, c_double_p, cp, sz)
    sig("corvane_vle_from_json", vp, cp, cp, sz)
    sig("corvane_vle_from_file", vp, cp, cp, sz)
    sig("corvane_vle_from_model", vp, vp, cp, cp, sz)
    sig("corvane_vle_free", None, vp)
    sig("corvane_vle_size", i64, vp)
    sig("corvane_vle_component", cp, vp, i64)
    sig("corvane_vle_vapour_pressure", ctypes.c_int, vp, dbl, c_double_p, c_double_p, cp, sz)
    sig("corvane_vle_bubble_pressure", ctypes.c_int, vp, dbl, c_double_p, c_double_p,
        c_double_p, c_double_p, cp, sz)
    sig("corvane_vle_bubble_temperature", ctypes.c_int, vp, dbl, c_double_p, dbl, c_double_p,
        c_double_p, c_double_p, cp, sz)
    sig("corvane_vle_sweep", ctypes.c_int, vp, ctypes.c_int, dbl, i64, c_double_p, c_double_p,
        c_double_p, c_double_p, c_double_p, cp, sz)
    sig("corvane_vle_sweep_refined", ctypes.c_int, vp, ctypes.c_int, dbl, i64, c_double_p, dbl,
        i64, c_double_p, c_double_p, c_double_p, c_double_p, c_double_p, i64_p, cp, sz)
    sig("corvane_vle_dew_pressure", ctypes.c_int, vp, dbl, c_double_p, c_double_p, c_double_p,
        c_double_p, i64_p, cp, sz)
    sig("corvane_vle_dew_temperature", ctypes.c_int, vp, dbl, c_double_p, dbl, c_double_p,
        c_double_p, c_double_p, i64_p, cp, sz)
    sig("corvane_vle_azeotropes", ctypes.c_int, vp, ctypes.c_int, dbl, i64, c_double_p, c_double_p,
        c_double_p, c_int_p, i64_p, cp, sz)
    sig("corvane_vle_flash", ctypes.c_int, vp, dbl, dbl, c_double_p, c_int_p, c_double_p,
        c_double_p, c_double_p, c_double_p, c_double_p, c_double_p, i64_p, cp, sz)
    sig("corvane_vle_bubble_point", ctypes.c_int, vp, ctypes.c_int, dbl, c_double_p, dbl,
        ctypes.c_int, c_double_p, c_double_p, c_double_p, c_double_p, c_int_p, c_double_p,
        c_double_p, c_double_p, cp, sz)
    sig("corvane_vle_dew_point", ctypes.c_int, vp, ctypes.c_int, dbl, c_double_p, dbl,
        ctypes.c_int, c_double_p, c_double_p, c_double_p, c_double_p, c_int_p, c_double_p,
        c_double_p, i64_p, cp, sz)
    sig("corvane_vle_sweep_liquids", ctypes.c_int, vp, ctypes.c_int, dbl, i64, c_double_p, dbl,
        i64, c_double_p, c_double_p, c_double_p, c_double_p, c_double_p, c_int_p, c_double_p,
        c_double_p, i64_p, cp, sz)
    sig("corvane_vle_azeotrope_liquids", ctypes.c_int, vp, ctypes.c_int, dbl, i64, c_double_p,
        c_double_p, c_double_p, c_double_p, i64_p, cp, sz)
    sig("corvane_vle_flash_liquids", ctypes.c_int, vp, dbl, dbl, c_double_p, c_int_p, c_double_p,
        c_double_p, c_double_p, c_double_p, c_double_p, c_double_p, cp, sz)
    sig("corvane_lle_stability", ctypes.c_int, vp, dbl, c_double_p, c_int_p, c_double_p, c_double_p,
        i64_p, c_int_p, cp, sz)
    sig("corvane_lle_flash", ctypes.c_int, vp, dbl, c_double_p, i64_p, c_double_p, c_double_p,
        c_double_p, i64_p, i64_p, c_int_p, cp, sz)
    sig("corvane_lle_binodal", ctypes.c_int, vp, i64, c_double_p, c_double_p, c_double_p, i64_p,
        c_int_p, cp, sz)
    sig("corvane_lle_tie_lines", ctypes.c_int, vp, dbl, c_double_p, c_double_p, i64, i64_p,
        c_double_p, c_double_p, c_double_p, c_double_p, i64_p, c_int_p, cp, sz)
    # Later interface versions only add functions: the package takes any from its own on.
    if L.corvane_model_api_version() < API_VERSION:
        raise OSError("corvane: the model library has interface version %d; this package "
                      "needs %d" % (L.corvane_model_api_version(), API_VERSION))
    _bind_fast(L)
    _lib = L
    return L


# The calls on the hot paths (Model.ln_gamma, Model.evaluate_many) as prototypes with every
# pointer a void *: Python ints (cached buffer addresses) pass without conversion objects.
# ctypes releases the GIL for the length of each call, so Python threads evaluating models run
# the library in parallel.
evaluate_fast = None
evaluate_dn_fast = None
# corvane_model_evaluate_many of interface version 3, or None when the library has none (the
# package then evaluates a batch as a loop of single calls, with the same results).
evaluate_many = None


def _bind_fast(L):
    global evaluate_fast, evaluate_dn_fast, evaluate_many
    vp, i64, sz, c_int = ctypes.c_void_p, ctypes.c_int64, ctypes.c_size_t, ctypes.c_int
    single = ctypes.CFUNCTYPE(c_int, vp, ctypes.c_double, vp, vp, vp, vp, vp, vp, vp, sz)
    evaluate_fast = single(("corvane_model_evaluate", L))
    with_dn = ctypes.CFUNCTYPE(c_int, vp, ctypes.c_double, vp, vp, vp, vp, vp, vp, vp, vp, sz)
    evaluate_dn_fast = with_dn(("corvane_model_evaluate_dn", L))
    if hasattr(L, "corvane_model_evaluate_many"):
        many = ctypes.CFUNCTYPE(c_int, vp, i64, vp, vp, vp, vp, vp, c_int, vp, sz)
        evaluate_many = many(("corvane_model_evaluate_many", L))


API_VERSION = 3

# Status codes of corvane/model.h, corvane/vle.h and corvane/lle.h (CORVANE_LLE_NO_SOLUTION is
# NO_SOLUTION).
OK = 0
BAD_INPUT = 1
REPORTED = 2
NOT_FINITE = 3
NO_SOLUTION = 10
HAS_DERIVATIVE = 1
HAS_PAIRS = 2
HAS_DN = 4
PXY = 0
TXY = 1
AZEOTROPE_KINDS = ("minimum boiling", "maximum boiling", "saddle", "tangent", "heterogeneous")
PHASES = ("liquid", "vapour", "two-phase", "liquid-liquid", "three-phase")
