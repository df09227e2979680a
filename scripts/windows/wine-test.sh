#!/bin/bash
# Runs one Qt Test suite under Wine for ctest (its CMAKE_CROSSCOMPILING_EMULATOR) and prints the
# suite's report. Under Wine the report written to standard output does not arrive here, so the suite
# writes it to a file, which is shown when the suite ends.
# Usage: wine-test.sh SUITE.exe [ARGS...]
set -uo pipefail
suite=$1
shift
report=$(mktemp --suffix=.txt)
trap 'rm -f "$report"' EXIT
wine "$suite" "$@" -o "Z:${report//\//\\},txt"
status=$?
cat "$report"
[ "$status" -eq 0 ] || echo "wine-test.sh: ${suite##*/} exited with status $status" >&2
exit "$status"
