"""Batches and narrow calls of the Python package: Model.evaluate_many against single calls
bit for bit (through the library's batch function and through the loop of single calls),
failures with the failing state, the narrow Model.ln_gamma call and its out= argument,
threads sharing one model, and the GIL released while the library works."""
import contextlib
import ctypes
import os
import threading
import time
import unittest

import numpy as np

import corvane
from corvane import _native

SOURCE = os.environ.get("CORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


def library_batch():
    """The library's batch function, or the tests' stand-in for a library without one."""
    corvane.models()  # loads and binds the library
    if _native.evaluate_many is not None:
        return _native.evaluate_many
    path = os.environ.get("CORVANE_TEST_BATCH")
    if not path:
        return None
    vp, sz = ctypes.c_void_p, ctypes.c_size_t
    proto = ctypes.CFUNCTYPE(ctypes.c_int, vp, ctypes.c_int64, vp, vp, vp, vp, vp, ctypes.c_int,
                             vp, sz)
    return proto(("corvane_test_evaluate_many", ctypes.CDLL(path)))


@contextlib.contextmanager
def batch_function(f):
    saved = _native.evaluate_many
    _native.evaluate_many = f
    try:
        yield
    finally:
        _native.evaluate_many = saved


def paths():
    """(name, batch function): the library's (or its stand-in) and the loop of single calls."""
    out = [("loop", None)]
    f = library_batch()
    if f is not None:
        out.append(("batch function", f))
    return out


def states(n, m, seed):
    rng = np.random.default_rng(seed)
    return 300.0 + 60.0 * rng.random(m), rng.dirichlet(np.ones(n), size=m)


class BatchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.models = [corvane.Model.from_file(os.path.join(EXAMPLES, name)) for name in
                      ("nrtl_methanol_water.json", "cosmosac_illustrative_binary.json",
                       "unifac_ethanol_water.json", "margules_mek_toluene.json")]

    def test_rows_equal_single_calls_bit_for_bit(self):
        for m in self.models:
            T, X = states(len(m), 25, 3)
            single = [m.evaluate(t, x, pairs=False) for t, x in zip(T, X)]
            for name, f in paths():
                with self.subTest(model=m.name, path=name), batch_function(f):
                    b = m.evaluate_many(T, X)
                    self.assertEqual(b.ln_gamma.shape, (25, len(m)))
                    np.testing.assert_array_equal(b.T, T)
                    np.testing.assert_array_equal(b.x, X)
                    np.testing.assert_array_equal(b.ln_gamma, [r.ln_gamma for r in single])
                    if single[0].dln_gamma_dT is None:
                        self.assertIsNone(b.dln_gamma_dT)
                    else:
                        np.testing.assert_array_equal(b.dln_gamma_dT,
                                                      [r.dln_gamma_dT for r in single])
                    np.testing.assert_array_equal(b.status, np.zeros(25))
                    # ln gamma alone, one T for every row, and the 2-D form of ln_gamma.
                    lng = m.evaluate_many(T[0], X, derivative=False)
                    self.assertIsNone(lng.dln_gamma_dT)
                    np.testing.assert_array_equal(lng.ln_gamma, [m.ln_gamma(T[0], x) for x in X])
                    np.testing.assert_array_equal(m.ln_gamma(T[0], X), lng.ln_gamma)

    def test_outputs_the_caller_gives_are_filled_and_inputs_not_aliased(self):
        m = self.models[0]
        T, X = states(2, 6, 4)
        lng, dlng = np.empty((6, 2)), np.empty((6, 2))
        b = m.evaluate_many(T, X, out=(lng, dlng))
        self.assertIs(b.ln_gamma, lng)
        self.assertIs(b.dln_gamma_dT, dlng)
        np.testing.assert_array_equal(lng[4], m.evaluate(T[4], X[4]).ln_gamma)
        only = np.empty((6, 2))
        b = m.evaluate_many(T, X, out=(only, None))
        self.assertIsNone(b.dln_gamma_dT)
        np.testing.assert_array_equal(only, lng)
        rows = np.empty((6, 2))
        self.assertIs(m.ln_gamma(T[0], X, out=rows), rows)
        np.testing.assert_array_equal(rows, [m.ln_gamma(T[0], x) for x in X])
        x = X[2].copy()
        r = m.evaluate(T[2], x)
        x[0] = 0.5
        self.assertEqual(r.x[0], X[2, 0])
        X[0, 0] = 0.9
        self.assertNotEqual(b.x[0, 0], 0.9)
        with self.assertRaises(corvane.Error) as c:
            m.evaluate_many(T, X, out=(np.empty((6, 2), order="F"), dlng))
        self.assertEqual(str(c.exception),
                         "out must hold writable contiguous float64 arrays of shape (6, 2)")

    def test_shapes_refused_by_name(self):
        m = self.models[0]
        rows = [((300.0, np.ones((3, 3)) / 3), "X must hold 2 mole fractions per row, got shape (3, 3)"),
                (([300.0, 310.0], np.ones((3, 2)) / 2),
                 "T must be one temperature or one per row of X (3), got shape (2,)")]
        for args, message in rows:
            with self.assertRaises(corvane.Error) as c:
                m.evaluate_many(*args)
            self.assertEqual(str(c.exception), message)
        with self.assertRaises(TypeError) as c:
            m.evaluate_many(300.0, np.ones((2, 2)) * (1 + 1j))
        self.assertEqual(str(c.exception), "X must be real numbers, got complex numbers")

    def test_a_failing_state_is_named_and_the_others_kept(self):
        m = self.models[0]
        T, X = states(2, 5, 5)
        T[3] = -1.0
        for name, f in paths():
            with self.subTest(path=name, first="fails"), batch_function(f):
                # A fresh model whose first state fails still has its derivative.
                fresh = corvane.Model.from_file(os.path.join(EXAMPLES, "nrtl_methanol_water.json"))
                b = fresh.evaluate_many(T[3:], X[3:], check=False)
                np.testing.assert_array_equal(b.status, [_native.BAD_INPUT, 0])
                np.testing.assert_array_equal(b.dln_gamma_dT[1], m.evaluate(T[4], X[4]).dln_gamma_dT)
        with self.assertRaises(corvane.Error) as c:
            m.evaluate(T[3], X[3])
        reason = str(c.exception)
        self.assertEqual(reason, "T must be a positive, finite temperature in K (got -1)")
        for name, f in paths():
            with self.subTest(path=name), batch_function(f):
                with self.assertRaises(corvane.Error) as c:
                    m.evaluate_many(T, X)
                self.assertEqual(c.exception.status, _native.BAD_INPUT)
                self.assertIn("3", str(c.exception).replace(reason, ""))
                self.assertIn(reason, str(c.exception))
                b = m.evaluate_many(T, X, check=False)
                np.testing.assert_array_equal(b.status, [0, 0, 0, _native.BAD_INPUT, 0])
                self.assertTrue(np.isnan(b.ln_gamma[3]).all())
                np.testing.assert_array_equal(b.ln_gamma[4], m.evaluate(T[4], X[4]).ln_gamma)

    def test_threads_sharing_one_model_get_the_serial_results(self):
        # Each thread has its own buffers for the narrow call: results never cross.
        m = self.models[1]
        work = [states(2, 40, 10 + k) for k in range(8)]
        serial = [(np.array([m.ln_gamma(t, x) for t, x in zip(T, X)]),
                   m.evaluate_many(T, X).dln_gamma_dT) for T, X in work]
        got = [None] * 8

        def run(k):
            T, X = work[k]
            got[k] = (np.array([m.ln_gamma(t, x) for t, x in zip(T, X)]),
                      m.evaluate_many(T, X).dln_gamma_dT)
        threads = [threading.Thread(target=run, args=(k,)) for k in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for k in range(8):
            np.testing.assert_array_equal(got[k][0], serial[k][0])
            np.testing.assert_array_equal(got[k][1], serial[k][1])

    def test_the_gil_is_released_during_the_library_call(self):
        # One long batch call on a thread; the main thread keeps running Python meanwhile.
        # Held, the GIL would stop it for the whole call: its longest pause would be the
        # call's length.
        f = library_batch()
        if f is None:
            self.skipTest("no batch function and no stand-in (CORVANE_TEST_BATCH)")
        m = self.models[1]
        with batch_function(f):
            T, X = states(2, 200, 6)
            t0 = time.perf_counter()
            m.evaluate_many(T, X)
            m_states = int(200 * 0.3 / max(time.perf_counter() - t0, 1e-6)) + 200
            T, X = states(2, m_states, 7)
            span = {}

            def call():
                span["start"] = time.perf_counter()
                m.evaluate_many(T, X)
                span["end"] = time.perf_counter()
            worker = threading.Thread(target=call)
            last, gap = time.perf_counter(), 0.0
            worker.start()
            while worker.is_alive():
                now = time.perf_counter()
                gap, last = max(gap, now - last), now
            worker.join()
        length = span["end"] - span["start"]
        self.assertGreater(length, 0.1)
        self.assertLess(gap, 0.5 * length)

    def test_hot_paths_release_the_gil(self):
        # A prototype that keeps the GIL (PYFUNCTYPE, PyDLL) would serialise Python threads.
        corvane.models()
        for f in (_native.evaluate_fast, _native.evaluate_dn_fast, _native.evaluate_many):
            if f is not None:
                self.assertFalse(type(f)._flags_ & ctypes._FUNCFLAG_PYTHONAPI)


class NarrowCallTest(unittest.TestCase):
    def setUp(self):
        self.m = corvane.Model.from_file(os.path.join(EXAMPLES, "unifac_ethanol_water.json"))

    def test_ln_gamma_alone_equals_the_full_evaluation(self):
        x = np.array([0.3, 0.7])
        full = self.m.evaluate(330.0, x)
        lng = self.m.ln_gamma(330.0, x)
        np.testing.assert_array_equal(lng, full.ln_gamma)
        self.assertIsNot(lng, self.m.ln_gamma(330.0, x))  # a fresh array each call
        out = np.full(2, np.nan)
        self.assertIs(self.m.ln_gamma(330.0, x, out=out), out)
        np.testing.assert_array_equal(out, full.ln_gamma)
        np.testing.assert_array_equal(self.m.ln_gamma(330, [0.3, 0.7]), full.ln_gamma)
        narrow = self.m.evaluate(330.0, x, derivative=False, pairs=False)
        np.testing.assert_array_equal(narrow.ln_gamma, full.ln_gamma)
        self.assertIsNone(narrow.dln_gamma_dT)
        self.assertIsNone(narrow.ln_gamma_inf)
        nopairs = self.m.evaluate(330.0, x, pairs=False, dn=True)
        np.testing.assert_array_equal(nopairs.dln_gamma_dT, full.dln_gamma_dT)
        np.testing.assert_array_equal(nopairs.dln_gamma_dn, self.m.evaluate(330.0, x, dn=True).dln_gamma_dn)

    def test_failures_and_bad_arguments_carry_the_message(self):
        rows = [
            ((-1.0, [0.3, 0.7]), {}, corvane.Error,
             "T must be a positive, finite temperature in K (got -1)"),
            ((330.0, [0.3, -0.7]), {}, corvane.Error,
             "mole fraction of 'water' must be finite and not negative (got -0.69999999999999996)"),
            ((330.0, [0.3, 0.3, 0.4]), {}, corvane.Error, "x must hold 2 mole fractions, got shape (3,)"),
            ((330.0, ["0.3", "0.7"]), {}, TypeError, "x must be real numbers, got strings"),
            ((330.0, [0.3, 0.7]), {"out": np.empty(2, np.float32)}, corvane.Error,
             "out must be a writable contiguous float64 array of shape (2,)"),
            ((330.0, [0.3, 0.7]), {"out": np.empty(4)[::2]}, corvane.Error,
             "out must be a writable contiguous float64 array of shape (2,)"),
        ]
        for args, kw, kind, message in rows:
            with self.subTest(message=message):
                with self.assertRaises(kind) as c:
                    self.m.ln_gamma(*args, **kw)
                self.assertEqual(str(c.exception), message)
                if kind is corvane.Error and not kw:
                    with self.assertRaises(kind) as c:
                        self.m.evaluate(*args, derivative=False, pairs=False)
                    self.assertEqual(str(c.exception), message)


if __name__ == "__main__":
    unittest.main()
