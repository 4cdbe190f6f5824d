"""UNIFAC, Lyngby form (r' = r^(2/3) without the surface term; psi from a, b, c about
T0 = 298.15 K), from the textbook equations (tests/reference/_unifac.py), the fixture's
a, b, c taken as Lyngby coefficients: the expected values of tests/unifac/test_unifac_lyngby.cpp."""
import _unifac_data as D

TEST_FILE = "unifac/test_unifac_lyngby.cpp"


def cases():
    return D.ternary_cases("lyngby", D.MODIFIED, pair_tol=1e-11, pair_dtol=1e-13)


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-50s %.17g" % (label, v))
