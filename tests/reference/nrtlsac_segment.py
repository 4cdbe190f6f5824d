"""The electrolyte NRTL segment equations (tests/reference/_enrtlsac.py) at one set of
segment fractions: the expected values of tests/nrtlsac/test_nrtlsac_segment.cpp."""
import _enrtlsac as E

TEST_FILE = "nrtlsac/test_nrtlsac_segment.cpp"


def cases():
    for m, v in enumerate(E.segment_ln_gamma([0.2, 0.1, 0.15, 0.25, 0.18, 0.12])):
        yield "segment species %d ln Gamma" % (m + 1), v, 1e-13


if __name__ == "__main__":
    for label, v, _ in cases():
        print("%-30s %.17g" % (label, v))
