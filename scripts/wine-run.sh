#!/usr/bin/env bash
# Runs one Windows program under Wine in a prefix of its own, on the current
# X display or, when there is none, on a private virtual display.
# Usage: wine-run.sh PROGRAM.exe [ARG...]
set -uo pipefail

. "$(dirname "$0")/lib/wine.sh"
trap wine_cleanup EXIT
wine_setup || exit 1
wine "$@"
