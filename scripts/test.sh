#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build (warnings as errors), then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer and the routines' precondition
# checks (with clang++ when present, whose UndefinedBehaviorSanitizer also flags pointer
# arithmetic on null; then also with the libFuzzer harnesses and a bounded run of each).
# Then the concurrent-call tests under ThreadSanitizer. Also checks that the sources compile
# warning-free with clang++ and that programs build against the installed package (CMake,
# pkg-config, the Fortran module). At the end it lists the tests of the normal build that
# were skipped, with the reason each gave, and how many of the peer-reference tests ran or were
# skipped (they skip when the shared reference folder, CORVANE_REFERENCE_DIR, is missing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh" --test
jobs="$(nproc)"
out="$root/build"

# The tests that a ctest JUnit file records as not run: their count, then one line
# "skipped: NAME: reason" each, the reason taken from the test's own skip message
# (GTEST_SKIP), else ctest's. Then the peer-reference tests (ctest label "peer-reference",
# listed from the build tree given second): how many ran and how many were skipped, and why.
skipped_summary() {
  ctest --test-dir "$2" -L peer-reference --show-only=json-v1 >"$2/peer-reference-tests.json"
  /usr/bin/python3 - "$1" "$2/peer-reference-tests.json" <<'PY'
import json
import sys
import xml.etree.ElementTree as ET

with open(sys.argv[2]) as f:
    shown = json.load(f)
peer = {t["name"] for t in shown.get("tests", [])}
folder = ""
for t in shown.get("tests", []):
    for prop in t.get("properties", []):
        if prop.get("name") == "ENVIRONMENT":
            for entry in prop.get("value", []):
                if entry.startswith("CORVANE_REFERENCE_DIR="):
                    folder = entry.split("=", 1)[1]
lines = []
peer_ran, peer_skipped = 0, []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    name = case.get("name", "?").split("  # ", 1)[0]
    if case.get("status") == "run":
        peer_ran += name in peer
        continue
    out = (case.findtext("system-out") or "").splitlines()
    reason = []
    for k, line in enumerate(out):
        if line.endswith(": Skipped"):
            for more in out[k + 1:]:
                if more.startswith("[  SKIPPED ]"):
                    break
                if more.strip():
                    reason.append(more.strip())
            break
    if not reason:
        node = case.find("skipped")
        reason = [node.get("message", "") if node is not None else "", case.get("status", "")]
    why = ' '.join(r for r in reason if r) or 'no reason given'
    lines.append(f"skipped: {name}: {why}")
    if name in peer:
        peer_skipped.append(f"  {name}: {why}")
print(f"{len(lines)} test{'' if len(lines) == 1 else 's'} skipped")
for line in lines:
    print(line)
print(f"peer-reference tests (CORVANE_REFERENCE_DIR={folder or '?'}): {peer_ran} ran, "
      f"{len(peer_skipped)} skipped" + (":" if peer_skipped else ""))
for line in peer_skipped:
    print(line)
PY
}

echo "== normal build"
cmake -G Ninja -S "$root" -B "$out/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$out/test" -j "$jobs"
# The results also go to a JUnit file, from which the skipped tests are listed at the end.
junit="$out/test/ctest-junit.xml"
rm -f "$junit"
ctest --test-dir "$out/test" -j "$jobs" --output-on-failure --output-junit "$junit"

echo "== installed package"
rm -rf "$out/prefix" "$out/consumer"
cmake --install "$out/test" --prefix "$out/prefix" >/dev/null
cmake -G Ninja -S "$root/examples/consumer" -B "$out/consumer" -DCMAKE_PREFIX_PATH="$out/prefix" >/dev/null
cmake --build "$out/consumer"
LD_LIBRARY_PATH="$out/prefix/lib:$out/prefix/lib/x86_64-linux-gnu" "$out/consumer/consumer"
# The same consumer against the build tree's export, and inside a parent project that takes
# corvane in through add_subdirectory.
cmake -G Ninja -S "$root/examples/consumer" -B "$out/consumer-tree" -Dcorvane_DIR="$out/test" >/dev/null
cmake --build "$out/consumer-tree"
"$out/consumer-tree/consumer"
rm -rf "$out/parent"
cmake -G Ninja -S "$root/tests/subproject" -B "$out/parent" -DCORVANE_SOURCE_DIR="$root" >/dev/null
cmake --build "$out/parent" -j "$jobs" --target consumer
"$out/parent/consumer"
# The installed Python package finds the installed libraries, and the installed tool finds
# the package for its plots.
pkg="$(find "$out/prefix" -path '*/python/corvane/__init__.py' -print -quit)"
PYTHONPATH="$(dirname "$(dirname "$pkg")")" /usr/bin/python3 -c "
import corvane
s = corvane.VleSystem.from_file('$root/examples/vle_ethanol_water_unifac.json')
b = s.bubble_temperature(101325.0, [0.3, 0.7])
assert 350.0 < b.T < 360.0, b
print('installed Python package: bubble T', round(b.T, 4), 'K')"
LD_LIBRARY_PATH="$out/prefix/lib:$out/prefix/lib/x86_64-linux-gnu" "$out/prefix/bin/corvane" vle "$root/examples/vle_ethanol_water_unifac.json" \
  --plot "$out/prefix/txy.svg" >/dev/null
test -s "$out/prefix/txy.svg"
# The same program through pkg-config, with the prefix moved to another place: the .pc
# file and the tool's run path are relative, so nothing points back at the old prefix.
rm -rf "$out/prefix-moved" && mv "$out/prefix" "$out/prefix-moved"
moved="$out/prefix-moved"
pcdir="$(dirname "$(find "$moved" -name corvane.pc | head -n 1)")"
pc() { PKG_CONFIG_PATH="$pcdir" pkg-config "$@" corvane; }
case "$(pc --cflags)" in *"$moved/"*) ;; *) echo "corvane.pc: $(pc --cflags)" >&2; exit 1 ;; esac
libdir="$(pc --variable=libdir)"
# shellcheck disable=SC2046
c++ -std=c++20 "$root/examples/consumer/main.cpp" $(pc --cflags) $(pc --libs) \
    -o "$out/consumer/consumer-pc"
LD_LIBRARY_PATH="$libdir" "$out/consumer/consumer-pc"
# Model objects and a bubble point through corvane-model.pc, as the README builds them: its
# run path finds the libraries in the moved prefix without LD_LIBRARY_PATH.
case "$(PKG_CONFIG_PATH="$pcdir" pkg-config --libs corvane-model)" in
  *"$moved/"*) ;; *) echo "corvane-model.pc: no path into $moved" >&2; exit 1 ;; esac
cat >"$out/consumer/model_main.cpp" <<'CPP'
#include <corvane/model.hpp>
#include <corvane/vle.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string ex = argv[1];
  auto m = corvane::Model::from_file(ex + "/nrtl_methanol_water.json");
  const corvane::Result r = m.evaluate(333.15, std::vector<double>{0.4, 0.6});
  const corvane::Excess e = corvane::excess(r);
  auto s = corvane::VleSystem::from_file(ex + "/vle_ethanol_water_unifac.json");
  const corvane::BubblePoint b = s.bubble_temperature(101325.0, std::vector<double>{0.3, 0.7});
  std::printf("model objects: ln gamma %.6f %.6f, GE %.3f J/mol, bubble T %.4f K\n",
              r.ln_gamma[0], r.ln_gamma[1], e.ge, b.T);
  return std::isfinite(e.ge) && b.T > 350.0 && b.T < 360.0 ? 0 : 1;
}
CPP
# shellcheck disable=SC2046
c++ -std=c++20 "$out/consumer/model_main.cpp" \
    $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs corvane-model) -o "$out/consumer/model-pc"
env -u LD_LIBRARY_PATH "$out/consumer/model-pc" "$moved/share/corvane/examples"
env -u LD_LIBRARY_PATH "$moved/bin/corvane" models >/dev/null
env -u LD_LIBRARY_PATH "$moved/bin/corvane" eval "$moved/share/corvane/examples/vanlaar_ethanol_water.json" >/dev/null
test -f "$moved/share/corvane/examples/consumer/main.cpp"
# The installed Fortran module, built here with gfortran: a program calls two models through
# it and compares every output with the same calls made from C.
fdir="$out/fortran" && rm -rf "$fdir" && mkdir -p "$fdir"
# shellcheck disable=SC2046
(cd "$fdir" && gfortran -std=f2018 -Wall -Werror -c "$(pc --variable=includedir)/corvane/corvane.f90" \
   && cc -std=c11 -Wall -Wextra -Werror $(pc --cflags) -c "$root/fortran/test/c_reference.c" \
   && gfortran -std=f2018 -Wall -Werror "$root/fortran/test/check_models.f90" corvane.o \
        c_reference.o $(pc --libs) -o check_models)
LD_LIBRARY_PATH="$libdir" "$fdir/check_models"

echo "== sanitizer build"
sanitize_compiler=()
if command -v clang++ >/dev/null; then
  sanitize_compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCORVANE_BUILD_FUZZERS=ON)
fi
cmake -G Ninja -S "$root" -B "$out/sanitize" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
      -DCORVANE_CHECK_PRECONDITIONS=ON -DCORVANE_BUILD_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${sanitize_compiler[@]}" >/dev/null
cmake --build "$out/sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$out/sanitize" -j "$jobs" --output-on-failure

echo "== thread sanitizer: concurrent calls"
tsan_compiler=()
if command -v clang++ >/dev/null; then
  tsan_compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)
fi
cmake -G Ninja -S "$root" -B "$out/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCORVANE_SANITIZE_THREAD=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_CLI=OFF \
      "${tsan_compiler[@]}" >/dev/null
cmake --build "$out/tsan" -j "$jobs" --target test_consistency test_threads test_model_threads
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$out/tsan" -j "$jobs" --output-on-failure \
  -R 'Concurrent'

if command -v clang++ >/dev/null; then
  echo "== clang++ warnings (an optimised build; the sanitizer build above is the debug one)"
  cmake -G Ninja -S "$root" -B "$out/clang" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build "$out/clang" -j "$jobs"
fi
echo "== tests skipped in the normal build"
skipped_summary "$junit" "$out/test"
echo "== all passed"
