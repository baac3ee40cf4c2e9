#!/usr/bin/env bash
# Builds the libFuzzer targets and runs one for a given time.
# Usage: scripts/fuzz.sh NAME [SECONDS]   (NAME: a fuzz/<NAME>_fuzz.cpp target: config, mo, icon)
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: scripts/fuzz.sh NAME [SECONDS]}
seconds=${2:-600}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${name}_fuzz"
corpus=build/fuzz/corpus/$name
mkdir -p "$corpus" build/fuzz/findings
seeds=fuzz/seeds/$name
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
exec build/fuzz/bin/"${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix=build/fuzz/findings/"$name"- "$corpus"
