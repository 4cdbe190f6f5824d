"""Screening: one model family evaluated over the product of component lists and a list of
temperatures, on the local cores or on a Dask cluster.

    import corvane
    t = corvane.screen("examples/screen_cosmosac_illustrative.json")
    t["ln_gamma_inf"], t["solute"], t["solvent"], t["T"]    # numpy arrays, one row per state
    t.to_pandas()                                           # a DataFrame (needs pandas)

    from distributed import Client
    t = corvane.screen(case, client=Client("tcp://scheduler:8786"))

The case is the JSON of `corvane screen` (docs/screening.md): a model description whose
"parameters" cover every component of the screen, and a "screen" object:

    "screen": {"components": [["acetone", "ethanol"], ["water", "hexane"]],
               "T": [298.15, 323.15], "compute": "infinite_dilution", "derivative": false}

A system is one choice from each list (the first list varies slowest; a choice that names a
component twice is left out). Each system's model gets the case's parameters restricted to its
components: an object whose keys all name components of the screen keeps its system's keys, a
list of {"pair": [a, b], ...} keeps the pairs inside the system; anything else is passed as it
is. compute "infinite_dilution" (two lists: solutes, then solvents) gives ln gamma of the
solute at x = 0 in the solvent; "ln_gamma" gives ln gamma at each composition of "x" (rows of
one mole fraction per list).

The model library (corvane/screen.h) reads the case and evaluates the rows: locally all of
them in one call on a pool of threads; on processes or Dask workers in chunks of consecutive
rows, each chunk one such call. Each process builds a system's model once and keeps it while
the same case is screened; the rows come back in order. A state that fails stops the screen with an Error naming it (the row,
the system, T and x, and the model's reason), or with on_error="nan" is kept with NaN values,
its status in the "status" column and its reason in Screen.failures.
"""
import ctypes
import hashlib
import json
import os
import threading

import numpy as np

from . import _native
from .core import _ERRLEN, Error, _handle, _ptr, _raise

COMPUTE = ("infinite_dilution", "ln_gamma")
_SCREEN_KEYS = {"components", "T", "compute", "x", "derivative"}


class ScreenError(Error):
    """A state of a screen failed; .row is its row in the table and .state describes it."""

    def __init__(self, message, status=_native.BAD_INPUT, row=-1, state=""):
        super().__init__(message, status)
        self.row, self.state = row, state

    def __reduce__(self):  # travels from Dask workers back to the client
        return (ScreenError, (str(self), self.status, self.row, self.state))


def _strip_comments(text):
    """JSON text without // and /* */ comments (outside strings), as the case reader allows."""
    out, i, n, in_str = [], 0, len(text), False
    while i < n:
        c = text[i]
        if in_str:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise Error("unterminated /* comment in the screening case")
            i = j + 2
            out.append(" ")
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def load_case(case):
    """The screening case as a dict: from a dict, JSON text or a file name."""
    if isinstance(case, dict):
        return json.loads(json.dumps(case))  # a copy, and only JSON values
    text = str(case)
    if not text.lstrip().startswith("{"):
        with open(text, encoding="utf-8") as f:
            text = f.read()
    try:
        return json.loads(_strip_comments(text))
    except json.JSONDecodeError as e:
        raise Error("the screening case is not valid JSON: %s" % e) from None


def _jsonable(v):
    """numpy values in a case, for json.dumps."""
    if isinstance(v, np.ndarray):
        return v.tolist()
    if isinstance(v, np.generic):
        return v.item()
    raise TypeError("a screening case holds JSON values, got %s" % type(v).__name__)


def _finite_or(v, stand_in):
    """v with every number that is not finite replaced by stand_in (JSON has no NaN), and
    whether one was."""
    if isinstance(v, (list, tuple, np.ndarray)):
        parts = [_finite_or(e, stand_in) for e in v]
        return [p[0] for p in parts], any(p[1] for p in parts)
    if isinstance(v, (float, np.floating)) and not np.isfinite(v):
        return stand_in, True
    return v, False


class _Handle:
    """A case handle of the model library (corvane/screen.h), freed with its last reference."""

    def __init__(self, spec):
        L = _native.lib()
        self._free = L.corvane_screen_free
        self.ptr = _handle(L.corvane_screen_from_json, spec.text.encode())
        if spec.x is not None:
            x = np.ascontiguousarray(spec.x, dtype=np.float64)
            err = ctypes.create_string_buffer(_ERRLEN)
            rc = L.corvane_screen_set_compositions(self.ptr, x.shape[0], _ptr(x), err, _ERRLEN)
            if rc != _native.OK:
                _raise(rc, err)

    def __del__(self):
        if getattr(self, "ptr", None):
            self._free(self.ptr)
            self.ptr = None


class _Spec:
    """What every worker needs: the case as JSON text (checked by the model library) and the
    compositions JSON cannot carry; the shape of the table."""

    def __init__(self, case, components=None, T=None, compute=None, x=None, derivative=None):
        case = load_case(case)
        screen = case.get("screen")
        self.x = None
        if isinstance(screen, dict):
            screen = dict(screen)
            given = {"components": components, "T": T, "compute": compute, "x": x,
                     "derivative": derivative}
            screen.update({k: v for k, v in given.items() if v is not None})
            if screen.get("T") is not None:
                # A temperature that is not finite: one the library refuses by the same rule.
                screen["T"] = _finite_or(screen["T"], -1.0)[0]
            if screen.get("x") is not None:
                stand_in, odd = _finite_or(screen["x"], 0.0)
                if odd:  # the library checks the shape on stand-ins, then takes the doubles
                    self.x = np.asarray(screen["x"], dtype=np.float64)
                    screen["x"] = stand_in
            case["screen"] = screen
        self.text = json.dumps(case, sort_keys=True, default=_jsonable)
        digest = hashlib.sha1(self.text.encode())
        if self.x is not None:
            digest.update(self.x.tobytes())
        self.key = digest.hexdigest()
        h = _case_handle(self)  # refuses an unusable case with the library's message
        L = _native.lib()
        self.rows = L.corvane_screen_row_count(h.ptr)
        self.per_system = L.corvane_screen_rows_per_system(h.ptr)
        k = L.corvane_screen_list_count(h.ptr)
        if self.x is not None:
            self.x = self.x.reshape(-1, k)
        self.systems = [tuple(L.corvane_screen_component(h.ptr, s, i).decode() for i in range(k))
                        for s in range(L.corvane_screen_system_count(h.ptr))]
        self.columns = _run(h, self.rows, 0, 1)[0]  # the names, from a table of no rows
        self.k = k
        self.compute = "infinite_dilution" if self.columns[0] == "solute" else "ln_gamma"
        self.derivative = any(c.startswith("dln_gamma") for c in self.columns)

    def __getstate__(self):  # workers get the text; each makes its own handle
        return {"text": self.text, "x": self.x, "key": self.key}

    def __setstate__(self, d):
        self.__dict__.update(d)


# The case handle of this process, for the case being screened (key: the case's digest); its
# models are built once and kept while the same case is screened.
_cache = {"key": None, "handle": None, "builds": 0}
_cache_lock = threading.Lock()


def _case_handle(spec):
    with _cache_lock:
        if _cache["key"] == spec.key:
            return _cache["handle"]
    h = _Handle(spec)
    with _cache_lock:
        if _cache["key"] != spec.key:
            _cache.update(key=spec.key, handle=h, builds=0)
        return _cache["handle"]


def _run(h, first, count, threads):
    """Rows first..first+count-1 on `threads` threads in one call of the library (the GIL
    released): (column names, {name: numeric column}, status, {row: reason},
    (row, state, reason) of the first failure or None)."""
    L = _native.lib()
    err = ctypes.create_string_buffer(_ERRLEN)
    t = ctypes.c_void_p()
    rc = L.corvane_screen_run(h.ptr, first, count, threads, ctypes.byref(t), err, _ERRLEN)
    if rc != _native.OK:
        _raise(rc, err)
    try:
        rows = L.corvane_screen_table_rows(t)
        names = [L.corvane_screen_table_column(t, j).decode()
                 for j in range(L.corvane_screen_table_column_count(t))]
        k = L.corvane_screen_list_count(h.ptr)
        values = {}
        for j in range(k, len(names) - 1):  # the numbers between the names and the status
            values[names[j]] = np.empty(rows)
            L.corvane_screen_table_values(t, j, _ptr(values[names[j]]))
        status = np.zeros(rows, np.intc)
        L.corvane_screen_table_status(t, status.ctypes.data_as(ctypes.POINTER(ctypes.c_int)))
        failed = np.nonzero(status)[0]
        failures = {first + int(i): L.corvane_screen_table_error(t, int(i)).decode() for i in failed}
        first_failure = None
        if failed.size:
            i = int(failed[0])
            first_failure = (first + i, L.corvane_screen_table_state(t, i).decode(),
                             failures[first + i])
    finally:
        L.corvane_screen_table_free(t)
    with _cache_lock:
        if _cache["handle"] is h:
            _cache["builds"] = L.corvane_screen_models_built(h.ptr)
    return names, values, status, failures, first_failure


def _raise_first(part):
    row, state, reason = part[4]
    status = int(part[2][row - part[5]])
    raise ScreenError("%s: %s" % (state, reason), status, row, state)


def _run_chunk(spec, start, stop, on_error="raise", threads=1):
    """Rows start..stop-1 on this process: (names, {name: column}, status, {row: reason},
    first failure, start); with on_error="raise" a failing row raises its ScreenError."""
    part = _run(_case_handle(spec), start, stop - start, threads) + (start,)
    if on_error == "raise" and part[4] is not None:
        _raise_first(part)
    return part


def _chunk_ranges(rows, workers, chunk_size):
    if chunk_size is None:
        chunk_size = max(1, min(4096, -(-rows // (4 * max(1, workers)))))
    chunk_size = int(chunk_size)
    if chunk_size < 1:
        raise Error("chunk_size must be a positive number of rows, got %d" % chunk_size)
    return [(a, min(rows, a + chunk_size)) for a in range(0, rows, chunk_size)]


class Screen:
    """The table of a screen: one row per state, columns as numpy arrays (t["T"],
    t.columns), to_pandas() for a DataFrame, failures {row: reason} for states kept with
    on_error="nan".

    infinite_dilution: solute, solvent, T, ln_gamma_inf (and dln_gamma_inf_dT), status.
    ln_gamma: component_1..k, T, x_1..k, ln_gamma_1..k (and dln_gamma_dT_1..k), status."""

    def __init__(self, compute, columns, failures=None):
        self.compute = compute
        self.columns = columns
        self.failures = dict(failures or {})

    def __getitem__(self, name):
        return self.columns[name]

    def __len__(self):
        return len(self.columns["T"])

    def __repr__(self):
        return "corvane.Screen(%s, %d rows, columns %s)" % (self.compute, len(self),
                                                            ", ".join(self.columns))

    def to_pandas(self):
        """The table as a pandas DataFrame (pandas is imported here, and only here)."""
        try:
            import pandas
        except ImportError:
            raise ImportError("corvane.Screen.to_pandas needs pandas (Debian: apt-get install "
                              "python3-pandas); the columns are in Screen.columns as numpy "
                              "arrays") from None
        return pandas.DataFrame(self.columns)


def _table(spec, parts):
    """The Screen of the parts' rows, in order."""
    rows = spec.rows
    idx = np.arange(rows)
    systems = np.array(spec.systems, dtype=object).reshape(len(spec.systems), -1)
    s_of = idx // spec.per_system
    cols = {}
    for j, name in enumerate(spec.columns):
        if j < spec.k:
            cols[name] = systems[s_of, j]
        elif name == "status":
            cols[name] = np.concatenate([p[2] for p in parts])
        else:
            cols[name] = np.concatenate([p[1][name] for p in parts])
    failures = {}
    for p in parts:
        failures.update(p[3])
    return Screen(spec.compute, cols, failures)


def screen(case, components=None, T=None, compute=None, x=None, derivative=None, client=None,
           workers=None, chunk_size=None, on_error="raise", frame=False, processes=False):
    """Evaluates a screening case (a dict, JSON text or a file name; docs/screening.md) and
    returns its table (Screen; with frame=True a pandas DataFrame). components, T, compute,
    x and derivative replace the case's "screen" entries when given.

    Local by default: one call of the model library evaluates every row on `workers`
    threads (default: every core), the GIL released; with processes=True the rows are cut
    into chunks that run on a pool of `workers` processes (started afresh, each with its own
    models). With client, a dask.distributed Client, the chunks run on its cluster's workers
    (the package must be importable there, and the libraries loadable: CORVANE_LIBRARY_DIR),
    each through the same library call. chunk_size: rows per chunk of processes and Dask
    (default: about four chunks per worker, at most 4096 rows). on_error: "raise" (default) stops at the first
    failing state with a ScreenError naming it; "nan" keeps it (NaN values, its status and
    Screen.failures[row])."""
    if on_error not in ("raise", "nan"):
        raise Error('on_error must be "raise" or "nan", got %r' % (on_error,))
    spec = _Spec(case, components, T, compute, x, derivative)
    if client is not None:
        parts = _on_dask(client, spec, chunk_size, on_error)
    else:
        n = workers if workers is not None else (os.cpu_count() or 1)
        n = int(n)
        if n < 1:
            raise Error("workers must be at least 1, got %d" % n)
        ranges = _chunk_ranges(spec.rows, n, chunk_size)
        if processes and n > 1 and len(ranges) > 1:
            import multiprocessing
            from concurrent.futures import ProcessPoolExecutor
            # spawn: a forked child of a process with threads (or a loaded library mid-call)
            # may inherit a held lock.
            with ProcessPoolExecutor(max_workers=n,
                                     mp_context=multiprocessing.get_context("spawn")) as pool:
                futures = [pool.submit(_run_chunk, spec, a, b, on_error) for a, b in ranges]
                parts = [f.result() for f in futures]  # in order; the first failure raises
        else:
            # Every row in one call of the library on n threads, the GIL released.
            parts = [_run_chunk(spec, 0, spec.rows, on_error, n)]
    t = _table(spec, parts)
    return t.to_pandas() if frame else t


def _on_dask(client, spec, chunk_size, on_error):
    workers = max(1, len(client.scheduler_info().get("workers", {})))
    ranges = _chunk_ranges(spec.rows, workers, chunk_size)
    shared = client.scatter(spec, broadcast=True)  # sent once to each worker
    futures = [client.submit(_run_chunk, shared, a, b, on_error, pure=False) for a, b in ranges]
    try:
        from distributed import wait
        wait(futures)
        # In the order of the chunks: the failure reported is the first failing row's.
        return [f.result() for f in futures]
    finally:
        for f in futures:
            f.cancel()
