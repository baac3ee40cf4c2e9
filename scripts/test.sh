#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows presets and runs
# every test: native tests under CTest, Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)

cmake --preset linux
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs"

# The same portable tests with address and undefined-behaviour sanitizers.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows
