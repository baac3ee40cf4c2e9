#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows presets and runs
# every test: native tests under CTest, Windows tests under Wine. Each preset
# is one workflow of CMakePresets.json (configure, build, test).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset linux
# The same portable tests with address and undefined-behaviour sanitizers.
CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset asan
# The Windows tests run one at a time, as they always have: each is a whole
# Wine session of one test binary, and several at once only compete for cores.
CTEST_PARALLEL_LEVEL=1 cmake --workflow --preset windows
