#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing (as root), or
# prints the one apt-get line to run. With --test, also what scripts/test.sh needs.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libeigen3-dev nlohmann-json3-dev
          libcli11-dev
          liblapack-dev  # reference LAPACK: the LU tests' and bench_linear_solve's comparison
          python3 python3-numpy python3-matplotlib)  # the Python package, its tests and plots
# clang++ with its sanitizer and libFuzzer runtimes: the sanitizer, fuzzing and
# ThreadSanitizer stages of scripts/test.sh.
packages+=(clang libclang-rt-dev)
# The test command also builds programs against the installed package with pkg-config and
# gfortran, and runs corvane groups, whose SMILES reading needs RDKit (optional otherwise).
if [ "${1:-}" = "--test" ]; then
  packages+=(pkg-config gfortran)
  # The screening tests: a local Dask cluster, and the table as a pandas DataFrame. The
  # groups-from-SMILES tests: RDKit.
  packages+=(python3-dask python3-distributed python3-pandas python3-rdkit)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "missing packages; run as root:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
