#!/usr/bin/env bash
# Builds the libFuzzer targets and runs one for a given time, or, for CI,
# each of them in turn for a bounded time over its corpus.
# Usage: scripts/fuzz.sh NAME [SECONDS]   (NAME: a fuzz/<NAME>_fuzz.cpp target: config, mo, icon)
#        scripts/fuzz.sh --ci [SECONDS]   every target, SECONDS each (default 60)
# A crash, a leak or an input that takes longer than 20 s fails the run; the
# input that did it is kept as build/fuzz/findings/<NAME>-<kind>-<hash>, and
# the corpus each run grows is kept in build/fuzz/corpus/<NAME>.
set -euo pipefail
cd "$(dirname "$0")/.."

run_one() {  # NAME SECONDS
  local name=$1 seconds=$2 corpus=build/fuzz/corpus/$1 seeds=fuzz/seeds/$1
  mkdir -p "$corpus" build/fuzz/findings
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  build/fuzz/bin/"${name}_fuzz" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$name"- "$corpus"
}

if [ "${1:-}" = "--ci" ]; then
  seconds=${2:-60}
  names=()
  for src in fuzz/*_fuzz.cpp; do names+=("$(basename "$src" _fuzz.cpp)"); done
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j 2 --target "${names[@]/%/_fuzz}"
  failed=()
  mkdir -p build/fuzz/findings
  for name in "${names[@]}"; do
    echo "fuzz: $name for $seconds s over build/fuzz/corpus/$name"
    before=$(ls build/fuzz/findings | wc -l)
    if ! run_one "$name" "$seconds" >"build/fuzz/$name.log" 2>&1; then
      failed+=("$name")
      tail -40 "build/fuzz/$name.log" >&2
    fi
    grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "build/fuzz/$name.log" || true
    [ "$(ls build/fuzz/findings | wc -l)" = "$before" ] || ls -1 build/fuzz/findings >&2
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: ${failed[*]} failed; the inputs are kept in build/fuzz/findings/" >&2
    exit 1
  fi
  echo "fuzz: ${names[*]} ran $seconds s each without a finding"
  exit 0
fi

name=${1:?usage: scripts/fuzz.sh NAME [SECONDS] | --ci [SECONDS]}
seconds=${2:-600}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${name}_fuzz"
run_one "$name" "$seconds"
