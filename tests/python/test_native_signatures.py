"""The ctypes signatures of the package against the C prototypes of the model layer's
headers: every bound function is declared there, with the same result type and the same
argument types in the same order, and every declared function is bound. A mismatch here is a wrong call at run time (a truncated
int64, a double passed as a pointer), which ctypes cannot see."""
import ctypes
import glob
import os
import re
import unittest

from corvane import _native

# The C headers of the model layer: every header but the library's, the host's and the
# reference host's own.
_NOT_BOUND = ("corvane.h", "host.h", "reference_host.h")


def _include_dir():
    src = os.environ.get("CORVANE_SOURCE_DIR")
    if not src:
        raise unittest.SkipTest("CORVANE_SOURCE_DIR is not set (the suite's ctest sets it)")
    return os.path.join(src, "include", "corvane")


def _headers(inc):
    return sorted(p for p in glob.glob(os.path.join(inc, "*.h"))
                  if os.path.basename(p) not in _NOT_BOUND)


def _prototypes(paths):
    """name -> (result type text, [argument type texts]) of the C declarations."""
    text = ""
    for p in paths:
        with open(p) as f:
            text += f.read() + "\n"
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"^\s*#.*$", " ", text, flags=re.M)
    out = {}
    for m in re.finditer(r"([A-Za-z_][\w\s\*]*?)\b(corvane_\w+)\s*\(([^;{]*?)\)\s*;", text):
        res, name, args = m.group(1), m.group(2), m.group(3)
        res = " ".join(res.split()[-3:])  # drop what precedes the declaration
        params = [] if args.strip() in ("", "void") else [a.strip() for a in args.split(",")]
        out[name] = (res, params)
    return out


_SCALARS = {"double": ctypes.c_double, "int": ctypes.c_int, "int64_t": ctypes.c_int64,
            "size_t": ctypes.c_size_t, "void": None}
_POINTEES = {"double": ctypes.c_double, "int": ctypes.c_int, "int64_t": ctypes.c_int64}


def _ctype(decl, is_result=False):
    """The ctypes type a C parameter or result type text is bound with."""
    d = re.sub(r"\bconst\b", " ", decl)
    array = re.search(r"\[[^\]]*\]\s*$", d) is not None
    d = re.sub(r"\[[^\]]*\]\s*$", "", d)
    stars = d.count("*") + (1 if array else 0)
    words = d.replace("*", " ").split()
    if not is_result and len(words) >= 2:
        words = words[:-1]  # the parameter's name
    base = " ".join(words)
    if stars == 0:
        return _SCALARS[base]
    if stars == 1 and base == "char":
        return ctypes.c_char_p
    if stars == 1 and base in _POINTEES:
        return ctypes.POINTER(_POINTEES[base])
    if stars == 1 and (base.startswith("corvane_") or base == "void"):
        return ctypes.c_void_p
    if stars == 2 and base == "double":
        return ctypes.POINTER(ctypes.POINTER(ctypes.c_double))
    if stars == 2 and base.startswith("corvane_"):
        return ctypes.POINTER(ctypes.c_void_p)  # a handle returned through an argument
    raise AssertionError("no ctypes rule for the C type '%s'" % decl)


class NativeSignatures(unittest.TestCase):
    def test_every_bound_function_matches_its_prototype(self):
        inc = _include_dir()
        paths = _headers(inc)
        protos = _prototypes(paths)
        _native.lib()
        self.assertGreater(len(_native.SIGNATURES), 20)
        for name, (res, args) in sorted(_native.SIGNATURES.items()):
            with self.subTest(function=name):
                self.assertIn(name, protos, "%s is bound but declared in none of %s"
                              % (name, ", ".join(os.path.basename(p) for p in paths)))
                c_res, c_args = protos[name]
                self.assertEqual(res, _ctype(c_res, is_result=True), "result of " + name)
                self.assertEqual(len(args), len(c_args), "argument count of " + name)
                for k, (a, c) in enumerate(zip(args, c_args)):
                    self.assertEqual(a, _ctype(c), "argument %d (%s) of %s" % (k + 1, c, name))

    def test_every_declared_function_is_bound(self):
        # What C offers, Python offers too.
        inc = _include_dir()
        paths = _headers(inc)
        _native.lib()
        missing = sorted(set(_prototypes(paths)) - set(_native.SIGNATURES))
        self.assertEqual(missing, [], "declared in the headers, not bound by the package")

    def test_the_rules_see_a_wrong_binding(self):
        # int64_t bound as int, a pointer bound as a double: both must be told apart.
        self.assertNotEqual(_ctype("int64_t i"), ctypes.c_int)
        self.assertNotEqual(_ctype("const double *x"), ctypes.c_double)
        self.assertEqual(_ctype("double out[4]"), ctypes.POINTER(ctypes.c_double))
        self.assertEqual(_ctype("const corvane_model *model"), ctypes.c_void_p)


if __name__ == "__main__":
    unittest.main()
