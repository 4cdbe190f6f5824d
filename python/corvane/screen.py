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

The states (system, T, composition) are cut into chunks of consecutive rows. Each worker
builds a system's model once and keeps it while the same case is screened; the chunks' rows
come back in order. A state that fails stops the screen with an Error naming it (the row,
the system, T and x, and the model's reason), or with on_error="nan" is kept with NaN values,
its status in the "status" column and its reason in Screen.failures.
"""
import hashlib
import itertools
import json
import os
import threading

import numpy as np

from . import _native
from .core import Error, Model, _reals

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


class _Spec:
    """What every worker needs: the model description, the systems and the states' layout."""

    def __init__(self, case, components=None, T=None, compute=None, x=None, derivative=None):
        case = load_case(case)
        screen = case.pop("screen", None)
        if not isinstance(screen, dict):
            raise Error('the screening case needs a "screen" object')
        unknown = sorted(set(screen) - _SCREEN_KEYS)
        if unknown:
            raise Error('unknown key "%s" in "screen"' % unknown[0])
        for k in ("T", "x", "compute"):
            case.pop(k, None)  # an eval case's own state is not the screen's
        given = {"components": components, "T": T, "compute": compute, "x": x,
                 "derivative": derivative}
        s = {k: (v if v is not None else screen.get(k)) for k, v in given.items()}
        lists = s["components"]
        if (not isinstance(lists, (list, tuple)) or not lists
                or not all(isinstance(l, (list, tuple)) and l and all(isinstance(c, str) for c in l)
                           for l in lists)):
            raise Error('"components" must be a non-empty list of non-empty lists of component names')
        self.lists = [list(l) for l in lists]
        self.compute = s["compute"] or "infinite_dilution"
        if self.compute not in COMPUTE:
            raise Error('"compute" must be "infinite_dilution" or "ln_gamma", got %r' % (self.compute,))
        if s["derivative"] is not None and not isinstance(s["derivative"], bool):
            raise Error('"derivative" must be true or false')
        self.derivative = bool(s["derivative"])
        Ts = np.atleast_1d(_reals(s["T"] if s["T"] is not None else [], "T"))
        if Ts.ndim != 1 or Ts.size == 0 or not (np.isfinite(Ts).all() and (Ts > 0).all()):
            raise Error('"T" must be a non-empty list of positive, finite temperatures in K')
        self.T = [float(t) for t in Ts]
        k = len(self.lists)
        if self.compute == "infinite_dilution":
            if k != 2:
                raise Error('"infinite_dilution" screens two lists (solutes, solvents), got %d' % k)
            if s["x"] is not None:
                raise Error('"x" is for "ln_gamma"; "infinite_dilution" puts the solute at x = 0')
            self.x = [[0.0, 1.0]]
        else:
            xs = _reals(s["x"] if s["x"] is not None else [], "x")
            if xs.ndim == 1 and xs.size == k:
                xs = xs.reshape(1, k)
            if xs.ndim != 2 or xs.shape[0] == 0 or xs.shape[1] != k:
                raise Error('"x" must be a list of compositions of %d mole fractions each' % k)
            self.x = xs.tolist()
        self.systems = [sys_ for sys_ in itertools.product(*self.lists)
                        if len(set(sys_)) == len(sys_)]
        if not self.systems:
            raise Error("no system: every choice names a component twice")
        self.pool = set(itertools.chain.from_iterable(self.lists))
        self.case = case
        self.text = json.dumps(case, sort_keys=True)
        self.key = hashlib.sha1(self.text.encode()).hexdigest()
        self.per_system = len(self.T) * len(self.x)
        self.rows = len(self.systems) * self.per_system

    def description(self, system):
        """The model description of one system: the case's parameters restricted to it."""
        inside = set(system)

        def restrict(v):
            if isinstance(v, dict) and v and all(k in self.pool for k in v):
                return {k: w for k, w in v.items() if k in inside}
            if (isinstance(v, list) and v and all(isinstance(e, dict) and "pair" in e for e in v)):
                return [e for e in v if all(c in inside for c in e["pair"])]
            return v
        d = dict(self.case)
        d["components"] = list(system)
        for group in ("parameters", "options"):
            if isinstance(d.get(group), dict):
                d[group] = {k: restrict(v) for k, v in d[group].items()}
        return d

    def state(self, row):
        """The system, T and x of a row."""
        s, r = divmod(row, self.per_system)
        it, ix = divmod(r, len(self.x))
        return self.systems[s], self.T[it], self.x[ix]

    def describe(self, row):
        system, t, x = self.state(row)
        if self.compute == "infinite_dilution":
            return "row %d (solute %s, solvent %s, T = %.10g K)" % (row, system[0], system[1], t)
        return "row %d (%s, T = %.10g K, x = [%s])" % (row, " + ".join(system), t,
                                                      ", ".join("%.10g" % v for v in x))


# Models built on this process, for the case being screened (key: the case's digest).
_cache = {"key": None, "models": {}, "builds": 0}
_cache_lock = threading.Lock()


def _model(spec, system):
    with _cache_lock:
        if _cache["key"] != spec.key:
            _cache.update(key=spec.key, models={}, builds=0)
        slot = _cache["models"].setdefault(system, [threading.Lock(), None])
    with slot[0]:  # one build per system, whichever thread asks first
        if slot[1] is None:
            with _cache_lock:
                _cache["builds"] += 1
            try:
                slot[1] = Model.from_json(spec.description(system))
            except Error as e:
                slot[1] = e
    if isinstance(slot[1], Error):
        reason = str(slot[1])
        if reason.startswith("model: "):  # the description's default name: the system names it
            reason = reason[len("model: "):]
        raise ScreenError("system %s: %s" % (" + ".join(system), reason), slot[1].status,
                          state=" + ".join(system))
    return slot[1]


def _run_chunk(spec, start, stop, on_error="raise"):
    """Rows start..stop-1: (ln gamma per row, d ln gamma/dT per row or None, status,
    {row: reason})."""
    k = len(spec.lists)
    width = 1 if spec.compute == "infinite_dilution" else k
    lng = np.full((stop - start, width), np.nan)
    dlng = np.full((stop - start, width), np.nan) if spec.derivative else None
    status = np.zeros(stop - start, np.intc)
    failures = {}
    row = start
    while row < stop:
        s = row // spec.per_system
        end = min(stop, (s + 1) * spec.per_system)
        system = spec.systems[s]
        try:
            m = _model(spec, system)
        except ScreenError as e:
            if on_error == "raise":
                raise ScreenError("%s: %s" % (spec.describe(row), e), e.status, row,
                                  spec.describe(row)) from None
            status[row - start:end - start] = e.status
            failures.update({r: str(e) for r in range(row, end)})
            row = end
            continue
        states = [spec.state(r) for r in range(row, end)]
        T = np.array([st[1] for st in states])
        X = np.array([st[2] for st in states], dtype=np.float64)
        b = m.evaluate_many(T, X, derivative=spec.derivative, check=False)
        lng[row - start:end - start] = b.ln_gamma[:, :width]
        if spec.derivative and b.dln_gamma_dT is not None:
            dlng[row - start:end - start] = b.dln_gamma_dT[:, :width]
        status[row - start:end - start] = b.status
        for i in np.nonzero(b.status)[0]:
            r = row + int(i)
            try:
                m.evaluate(T[i], X[i], derivative=spec.derivative, pairs=False)
                reason = "status %d" % b.status[i]
            except Error as e:
                reason = str(e)
            if on_error == "raise":
                raise ScreenError("%s: %s" % (spec.describe(r), reason), int(b.status[i]), r,
                                  spec.describe(r))
            failures[r] = reason
        row = end
    return lng, dlng, status, failures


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


def _table(spec, lng, dlng, status, failures):
    rows = spec.rows
    idx = np.arange(rows)
    s_of, rest = np.divmod(idx, spec.per_system)
    t_of, x_of = np.divmod(rest, len(spec.x))
    systems = np.array(spec.systems, dtype=object).reshape(len(spec.systems), -1)
    T = np.asarray(spec.T)[t_of]
    cols = {}
    if spec.compute == "infinite_dilution":
        cols["solute"] = systems[s_of, 0]
        cols["solvent"] = systems[s_of, 1]
        cols["T"] = T
        cols["ln_gamma_inf"] = lng[:, 0]
        if spec.derivative:
            cols["dln_gamma_inf_dT"] = dlng[:, 0]
    else:
        k = len(spec.lists)
        X = np.asarray(spec.x)[x_of]
        for i in range(k):
            cols["component_%d" % (i + 1)] = systems[s_of, i]
        cols["T"] = T
        for i in range(k):
            cols["x_%d" % (i + 1)] = X[:, i]
        for i in range(k):
            cols["ln_gamma_%d" % (i + 1)] = lng[:, i]
        if spec.derivative:
            for i in range(k):
                cols["dln_gamma_dT_%d" % (i + 1)] = dlng[:, i]
    cols["status"] = status
    return Screen(spec.compute, cols, failures)


def screen(case, components=None, T=None, compute=None, x=None, derivative=None, client=None,
           workers=None, chunk_size=None, on_error="raise", frame=False, processes=False):
    """Evaluates a screening case (a dict, JSON text or a file name; docs/screening.md) and
    returns its table (Screen; with frame=True a pandas DataFrame). components, T, compute,
    x and derivative replace the case's "screen" entries when given.

    Local by default: the chunks run on a pool of `workers` threads (default: every core;
    the library releases the GIL while it evaluates), or with processes=True on a pool of
    `workers` processes (started afresh, each with its own models). With client, a dask.distributed Client,
    they run on its cluster's workers (the package must be importable there, and the
    libraries loadable: CORVANE_LIBRARY_DIR). chunk_size: rows per chunk (default: about
    four chunks per worker, at most 4096 rows). on_error: "raise" (default) stops at the first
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
                parts = [f.result() for f in futures]
        elif n == 1 or len(ranges) == 1:
            parts = [_run_chunk(spec, a, b, on_error) for a, b in ranges]
        else:
            from concurrent.futures import ThreadPoolExecutor
            with ThreadPoolExecutor(max_workers=n) as pool:
                futures = [pool.submit(_run_chunk, spec, a, b, on_error) for a, b in ranges]
                parts = [f.result() for f in futures]  # in order; the first failure raises
    lng = np.concatenate([p[0] for p in parts])
    dlng = np.concatenate([p[1] for p in parts]) if spec.derivative else None
    status = np.concatenate([p[2] for p in parts])
    failures = {}
    for p in parts:
        failures.update(p[3])
    t = _table(spec, lng, dlng, status, failures)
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
