#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows presets and runs
# every test: native tests under CTest, Windows tests under Wine. Each preset
# is one workflow of CMakePresets.json (configure, build, test). Then the
# release checks that need whole builds: a second build of the release files
# in another folder must come out byte for byte the same, and every fuzz
# target runs for a bounded time. Each step's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

times=()
step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  times+=("$(printf '%-12s %4d s' "$name" $(( SECONDS - start )))")
}
report() {
  echo "test.sh: time per step"
  printf '  %s\n' "${times[@]}"
}
trap report EXIT

step linux env CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset linux
# The same portable tests with address and undefined-behaviour sanitizers.
step asan env CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset asan
# The Windows tests run one at a time, as they always have: each is a whole
# Wine session of one test binary, and several at once only compete for cores.
step windows env CTEST_PARALLEL_LEVEL=1 cmake --workflow --preset windows
# dorvane.exe and the zip, built again in another folder, are the same bytes
# (the release script checks the MSI and the .deb too).
step reproducible ./scripts/repro-check.sh
# Each parser of outside input under libFuzzer over its corpus; a finding
# fails the run and its input is kept in build/fuzz/findings/.
step fuzz ./scripts/fuzz.sh --ci "${DORVANE_FUZZ_SECONDS:-60}"
