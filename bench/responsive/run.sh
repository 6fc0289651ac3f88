#!/bin/sh
# Runs the responsiveness benchmark with the tests' tsx. BENCH_RUNS (default 1) runs;
# BENCH_SUBJECTS=client or compositing measures one of the two.
# TARVELLO_BIN names the test build (default build/test/tarvello-desktop).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
exec node --no-warnings --import tsx "$here/main.ts" "$@"
