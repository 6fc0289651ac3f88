#!/bin/sh
# Runs the insight canvas benchmark with the tests' tsx.
# TARVELLO_BIN names the test build (default build/test/tarvello-desktop).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
exec node --no-warnings --import tsx "$here/main.ts" "$@"
