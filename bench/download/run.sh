#!/bin/sh
# Runs the download benchmark (or, with "playback" first, the stored-song playback measurement)
# with the tests' tsx; `--runs N` (default 3), BENCH_MB (default 200).
# TARVELLO_BIN names the test build (default build/test/tarvello-desktop).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../tests"
script=main.ts
if [ "$1" = "playback" ]; then script=playback.ts; shift; fi
exec node --no-warnings --import tsx "$here/$script" "$@"
