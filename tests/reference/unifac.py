"""UNIFAC, original form, from the textbook equations (tests/reference/_unifac.py): ethanol +
water + toluene at 330 K, the expected values of tests/unifac/test_unifac.cpp."""
import _unifac_data as D

TEST_FILE = "unifac/test_unifac.cpp"


def cases():
    return D.ternary_cases("original", D.ORIGINAL, pair_derivatives=True)


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-50s %.17g" % (label, v))
