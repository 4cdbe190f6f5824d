"""The child process of `corvane groups`: python3 -m corvane._groups_cli [--form F] -- SMILES
prints the assignment as JSON on standard output ({"error": ...} on failure); exit status 0,
2 for an unusable SMILES string or form, 3 without RDKit."""
import json
import sys

from .core import Error
from .groups import RDKitMissing, group_assignment


def main(argv):
    form = "original"
    args = list(argv)
    smiles = None
    while args:
        a = args.pop(0)
        if a == "--form" and args:
            form = args.pop(0)
        elif a == "--":
            smiles = args.pop(0) if args else None
            break
        else:
            smiles = a
    try:
        if smiles is None:
            raise Error("a SMILES string is required")
        r = group_assignment(smiles, form)
    except RDKitMissing as e:
        print(json.dumps({"error": str(e)}))
        return 3
    except Error as e:
        print(json.dumps({"error": str(e)}))
        return 2
    print(json.dumps({"smiles": r.smiles, "form": r.form,
                      "subgroups": [{"name": s, "count": c, "main": r.main_groups[s][0],
                                     "main_name": r.main_groups[s][1]} for s, c in r.subgroups.items()],
                      "unknown": r.unknown}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
