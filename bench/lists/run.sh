#!/bin/sh
# Runs the track-list benchmark with the tests' tsx; arguments go to main.ts (--runs N).
# TARVELLO_BIN names the test build (default build/test/tarvello-desktop).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
exec node --experimental-websocket --no-warnings --import tsx "$here/main.ts" "$@"
