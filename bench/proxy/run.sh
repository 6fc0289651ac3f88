#!/bin/sh
# Runs the proxy benchmark with the tests' tsx; arguments go to main.ts
# (--requests N per round, --rounds N, --warmup N).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
exec node --no-warnings --import tsx "$here/main.ts" "$@"
