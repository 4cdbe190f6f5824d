"""Runs every reference script of this folder and checks that each value it computes is
written in its test file (TEST_FILE, a path relative to tests/) as a literal within the script's stated
tolerance: the expected numbers of those tests can be regenerated, and a script or a test
that drifts from the other is caught. Each script also runs alone and prints its values.
Usage: python3 run.py [SCRIPT ...]   (the system python3 with numpy)"""
import glob
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
_NUMBER = re.compile(r"(?<![\w.])[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[eE][-+]?\d+)?(?![\w.])")


def literals(path):
    with open(path) as f:
        text = f.read()
    return [float(m.group(0)) for m in _NUMBER.finditer(text)]


def load(path):
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    mod = importlib.util.module_from_spec(spec)
    sys.path.insert(0, HERE)
    try:
        spec.loader.exec_module(mod)
    finally:
        sys.path.pop(0)
    return mod


def main(argv):
    scripts = argv or sorted(p for p in glob.glob(os.path.join(HERE, "*.py"))
                             if not os.path.basename(p).startswith(("_", "run")))
    failures = 0
    total = 0
    for path in scripts:
        mod = load(path)
        test_file = os.path.join(TESTS, mod.TEST_FILE)
        values = literals(test_file)
        n = 0
        for label, v, tol in mod.cases():
            n += 1
            best = min((abs(v - w) for w in values), default=float("inf"))
            if not best <= tol:
                failures += 1
                print("%s: %s = %.17g is not in %s (nearest literal off by %.3g, tolerance %g)"
                      % (os.path.basename(path), label, v, mod.TEST_FILE, best, tol))
        total += n
        print("%s: %d values found in %s" % (os.path.basename(path), n, mod.TEST_FILE))
    if total == 0:
        print("no reference value was computed")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
