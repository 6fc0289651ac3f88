#!/bin/sh
# Runs the gapless benchmark with the tests' tsx. BENCH_ROUNDS (default 2) passes of the queue
# per subject. TARVELLO_BIN names the test build (default build/test/tarvello-desktop).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
exec node --no-warnings --import tsx "$here/main.ts" "$@"
