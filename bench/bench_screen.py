"""Throughput of corvane.screen on a COSMO-SAC screening of 100 solutes x 20 solvents at 2
temperatures (4000 infinite-dilution states, 2000 models), for 1, 2 and 4 workers (and 8
where there are 8 cores): local threads (corvane.screen(..., workers=k): one call of the model
library on k threads), local processes (processes=True) and a local Dask cluster of k worker
processes of one thread each (skipped when dask.distributed is not installed). Every run
screens a case new to the process, so its models are built in the time measured.

The sigma profiles are MADE UP for the benchmark (seeded random Gaussian bumps on the 51-point
grid, cavity volumes proportional to the total area); they are not data of real molecules.

    PYTHONPATH=build/test/python /usr/bin/python3 bench/bench_screen.py [solutes solvents]
"""
import math
import sys
import time

import numpy as np

import corvane


def made_up_profiles(names, seed):
    rng = np.random.default_rng(seed)
    sg, vol = {}, {}
    for name in names:
        bumps = [(rng.uniform(2.0, 8.0), 0.0, 0.004)]
        for _ in range(rng.integers(0, 3)):
            bumps.append((rng.uniform(0.3, 2.0), rng.choice([-1, 1]) * rng.uniform(0.006, 0.016),
                          0.002))
        p = []
        for k in range(51):
            s = (k - 26) / 1000.0
            v = sum(a * math.exp(-0.5 * ((s - c) / w) ** 2) for a, c, w in bumps)
            p.append(round(v, 4) if v >= 1e-3 else 0.0)
        sg[name], vol[name] = p, round(0.9 * sum(p) + 10.0, 2)
    return sg, vol


def case(solutes, solvents):
    a = ["solute%03d" % i for i in range(solutes)]
    b = ["solvent%02d" % i for i in range(solvents)]
    sg, vol = made_up_profiles(a + b, 7)
    return {"description": "MADE-UP sigma profiles for the benchmark, not data",
            "model": "cosmosac", "parameters": {"SGPRF": sg, "CSACVL": vol},
            "options": {"ICSAC": 1},
            "screen": {"components": [a, b], "T": [298.15, 323.15],
                       "compute": "infinite_dilution"}}


def timed(f):
    t0 = time.perf_counter()
    r = f()
    return time.perf_counter() - t0, r


def main():
    solutes = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    solvents = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    base = case(solutes, solvents)
    rows = solutes * solvents * 2
    print("COSMO-SAC screening, %d solutes x %d solvents x 2 T = %d states (made-up profiles)"
          % (solutes, solvents, rows))
    ref = None
    import os
    for k in (1, 2, 4, 8) if (os.cpu_count() or 1) >= 8 else (1, 2, 4):
        c = dict(base, description=base["description"] + " (threads %d)" % k)  # a cold cache
        dt, t = timed(lambda: corvane.screen(c, workers=k))
        ref = t if ref is None else ref
        assert np.array_equal(t["ln_gamma_inf"], ref["ln_gamma_inf"])
        print("  local threads, %d worker%s: %8.3f s  %9.0f states/s" % (k, " " if k == 1 else "s", dt,
                                                                      rows / dt))
    for k in (1, 2, 4):
        c = dict(base, description=base["description"] + " (processes %d)" % k)
        dt, t = timed(lambda: corvane.screen(c, workers=k, processes=True))
        assert np.array_equal(t["ln_gamma_inf"], ref["ln_gamma_inf"])
        print("  local processes, %d worker%s: %6.3f s  %9.0f states/s (with their start)"
              % (k, " " if k == 1 else "s", dt, rows / dt))
    try:
        import logging
        from distributed import Client, LocalCluster
    except ImportError as e:
        print("  Dask: skipped (%s)" % e)
        return
    for k in (1, 2, 4):
        with LocalCluster(n_workers=k, threads_per_worker=1, processes=True,
                          dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
                Client(cluster) as client:
            c = dict(base, description=base["description"] + " (dask %d)" % k)
            client.run(lambda: __import__("corvane").models())  # libraries loaded on every worker
            dt, t = timed(lambda: corvane.screen(c, client=client))
            assert np.array_equal(t["ln_gamma_inf"], ref["ln_gamma_inf"])
            print("  Dask, %d local worker%s:     %8.3f s  %9.0f states/s" % (k, " " if k == 1 else "s",
                                                                           dt, rows / dt))


if __name__ == "__main__":
    main()
