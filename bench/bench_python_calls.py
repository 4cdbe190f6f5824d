"""The Python package's cost per model evaluation against the bare C calls, for NRTL with
N = 10 components (seeded random tau = b/T, alpha = 0.3; made-up parameters):

- one narrow call, Model.ln_gamma(T, x) (ln gamma alone; a fresh array, and into out=),
  against one corvane_model_evaluate call asking for ln gamma alone;
- Model.evaluate(T, x) (everything) and evaluate(T, x, derivative=False, pairs=False);
- a batch of 10000 states, Model.evaluate_many(T, X) (ln gamma and d ln gamma/dT), against
  10000 single C calls asking for the same;
- k = 1, 2, 4 Python threads each evaluating such batches on one shared model: states per
  second (the GIL is released during the C calls; how far they scale is the model layer's).

The C figures come from bench_model_calls (built beside the other benchmarks).

    PYTHONPATH=build/test/python /usr/bin/python3 bench/bench_python_calls.py build/test/bench
"""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

import corvane

N, M, T0 = 10, 10000, 330.0


def nrtl_case():
    rng = np.random.default_rng(5)
    names = ["c%d" % (i + 1) for i in range(N)]
    pairs = [{"pair": [a, b], "values": [0.0, float(rng.uniform(-200.0, 600.0)), 0.3, 0.0]}
             for a in names for b in names if a != b]
    return {"model": "nrtl", "components": names, "parameters": {"NRTLPAR": pairs}}


def best(f, number, repeat=7):
    """Seconds per call of f, best of repeat rounds of number calls."""
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        for _ in range(number):
            f()
        times.append((time.perf_counter() - t0) / number)
    return min(times)


def main():
    bench_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "test", "bench")
    program = os.path.join(bench_dir, "bench_model_calls")
    case = nrtl_case()
    m = corvane.Model.from_json(case)
    rng = np.random.default_rng(11)
    X = rng.dirichlet(np.ones(N), size=M)
    T = T0 + 40.0 * rng.random(M)
    with tempfile.TemporaryDirectory() as tmp:
        model_file, states_file = os.path.join(tmp, "nrtl10.json"), os.path.join(tmp, "states.bin")
        with open(model_file, "w") as f:
            json.dump(case, f)
        with open(states_file, "wb") as f:
            np.array([M, N], np.int64).tofile(f)
            T.tofile(f)
            X.tofile(f)
        out = subprocess.run([program, model_file, states_file], check=True, capture_output=True,
                             text=True).stdout
    c = {k: float(v) * 1e-9 for k, v in (line.split() for line in out.splitlines())}

    x, t = X[0].copy(), float(T[0])
    buf = np.empty(N)
    rows = [
        ("C call, ln gamma alone", c["lng"], None),
        ("Model.ln_gamma(T, x)", best(lambda: m.ln_gamma(t, x), 20000), c["lng"]),
        ("Model.ln_gamma(T, x, out=buf)", best(lambda: m.ln_gamma(t, x, out=buf), 20000), c["lng"]),
        ("Model.ln_gamma(T, list)", best(lambda: m.ln_gamma(t, list(x)), 20000), c["lng"]),
        ("evaluate(T, x, derivative=False, pairs=False)",
         best(lambda: m.evaluate(t, x, derivative=False, pairs=False), 20000), c["lng"]),
        ("Model.evaluate(T, x), everything", best(lambda: m.evaluate(t, x), 20000), None),
    ]
    print("NRTL N = %d, %s (made-up parameters)" % (N, "batch function of the library"
                                                     if corvane._native.evaluate_many else
                                                     "no batch function in the library: a loop"))
    for name, sec, ref in rows:
        extra = "" if ref is None else "   +%.2f us over the C call" % ((sec - ref) * 1e6)
        print("  %-48s %8.2f us%s" % (name, sec * 1e6, extra))
    batch = best(lambda: m.evaluate_many(T, X), 1, repeat=7)
    cm = c["lng+dT"] * M
    print("  %-48s %8.2f ms" % ("%d C calls, ln gamma + d/dT" % M, cm * 1e3))
    print("  %-48s %8.2f ms   %.2f times the C calls" % ("Model.evaluate_many(T, X), %d states" % M,
                                                         batch * 1e3, batch / cm))
    for k in (1, 2, 4):
        def work():
            for _ in range(3):
                m.evaluate_many(T, X)
        team = [threading.Thread(target=work) for _ in range(k)]
        t0 = time.perf_counter()
        for th in team:
            th.start()
        for th in team:
            th.join()
        dt = time.perf_counter() - t0
        print("  %d Python thread%s, one model: %11.0f states/s" % (k, " " if k == 1 else "s",
                                                                 3 * k * M / dt))


if __name__ == "__main__":
    main()
