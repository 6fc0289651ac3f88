#!/bin/sh
# Runs the start-up benchmark with the tests' tsx; arguments go to main.ts (--runs N).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
exec node --experimental-websocket --no-warnings --import tsx "$here/main.ts" "$@"
