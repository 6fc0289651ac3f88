#!/usr/bin/env bash
# Builds and runs every test: host tests (plain, ASan+UBSan, TSan), fuzzers for a bounded time,
# the page's lint, unit and browser tests, the test service's own tests and the end-to-end tests in the
# real client under Xvfb. Each suite runs even when an earlier one failed; the exit status says
# whether all passed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${TARVELLO_FUZZ_SECONDS:-20}
loopback=(-DTARVELLO_SERVICE_ORIGIN=http://127.0.0.1:47831 -DTARVELLO_WS_ORIGIN=ws://127.0.0.1:47831
  -DTARVELLO_MEDIA_HOST=http://127.0.0.1:47831)
# Every build here keeps line tables only: reports and backtraces name file and line, and full
# debug information would cost a tenth of the compile time.
line_tables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
# LLVM's linker links the test executables in a fifth of the system linker's time (gold, always
# there with GCC, in under half).
if command -v ld.lld >/dev/null; then linker=lld; else linker=gold; fi
link=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=$linker -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=$linker)
# The host tests run in two shares a core, a process each (README, "Test time").
shards=(-DTARVELLO_TEST_SHARDS=$((2 * jobs)))

passed=()
failed=()
failed_tests=()
notes=()
suite() {
  local name=$1
  shift
  echo
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    passed+=("$name")
    echo "=== $name: passed ($((SECONDS - start)) s)"
  else
    failed+=("$name")
    echo "=== $name: FAILED ($((SECONDS - start)) s)"
  fi
}

# configure_and_build DIR CMAKE_ARGS...
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
}

# build_once DIR CMAKE_ARGS...: every build here is made once, so its units are
# compiled in batches (README, "Test time"). Should a batch not compile, say where two files'
# file-local names clash, the build is made again unit by unit: only that decides a failure, and
# the note at the end asks for the clashing file to be kept out of the batches.
build_once() {
  local dir=$1
  configure_and_build "$@" -DTARVELLO_UNITY=ON && return 0
  notes+=("$dir: the batched build failed and was made again unit by unit; if that one passed, keep the file named in the first errors out of the batches (tests/host/CMakeLists.txt)")
  echo "--- $dir: building again unit by unit"
  configure_and_build "$@" -DTARVELLO_UNITY=OFF
}

# ctest_in DIR CTEST_ARGS...: runs ctest in DIR and keeps the names of the tests that failed, so the
# summary at the very end names them (CI logs are often read from their tail): GoogleTest's own
# names where a share of the host tests failed, else CTest's.
ctest_in() {
  local dir=$1 out status names
  shift
  out=$(mktemp)
  (cd "$dir" && ctest "$@") 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  if ((status != 0)); then
    names=$(grep -oE '^\[  FAILED  \] [A-Za-z0-9_]+\.[A-Za-z0-9_/]+' "$out" | cut -c14- | sort -u | paste -sd ' ')
    local log=$dir/Testing/Temporary/LastTestsFailed.log
    [[ -z $names && -f $log ]] && names=$(cut -d: -f2 "$log" | paste -sd ' ')
    failed_tests+=("$dir: ${names:-see above}")
  fi
  rm -f "$out"
  return "$status"
}

# The heavy third-party headers are precompiled (README, "Test time"), but not for the TSan build,
# which GCC compiles no faster with them.
pch=(-DTARVELLO_PCH=ON)

host_tests() {
  build_once build/ci-test -DCMAKE_BUILD_TYPE=Debug "${pch[@]}" -DTARVELLO_TEST_HOOKS=ON "${line_tables[@]}" "${link[@]}" "${shards[@]}" "${loopback[@]}" &&
    ctest_in build/ci-test --output-on-failure -j "$jobs" -LE integration
}

# One clang build serves the host tests under ASan+UBSan and the fuzzers: its code under test
# is optimised as the fuzzers need (the tests' own units are not, tests/host/CMakeLists.txt).
asan_dir=build/ci-asan
asan_tests() {
  build_once "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DTARVELLO_FUZZ=ON -DTARVELLO_SANITIZE=address,undefined "${pch[@]}" -DTARVELLO_BUILD_PAGE=OFF -DTARVELLO_BUILD_APP=OFF \
    "${link[@]}" "${shards[@]}" "${loopback[@]}" &&
    ctest_in "$asan_dir" --output-on-failure -j "$jobs" -LE integration
}

tsan_tests() {
  build_once build/ci-tsan -DCMAKE_BUILD_TYPE=Debug -DTARVELLO_BUILD_PAGE=OFF -DTARVELLO_BUILD_APP=OFF \
    -DTARVELLO_SANITIZE=thread "${line_tables[@]}" "${link[@]}" "${shards[@]}" "${loopback[@]}" &&
    ctest_in build/ci-tsan --output-on-failure -j "$jobs" -LE integration
}

integration_tests() {
  [[ -d build/ci-test ]] || return 1
  (cd build/ci-test && dbus-run-session -- ctest --output-on-failure -L integration --no-tests=ignore) || {
    failed_tests+=("build/ci-test (integration): see above")
    return 1
  }
}

# Runs the fuzzers the ASan+UBSan build made.
fuzzers() {
  compgen -G "$asan_dir/tests/host/*_fuzz" >/dev/null || { echo "no fuzzers: the ASan+UBSan build did not make them"; return 1; }
  # Each fuzzer runs on one core; they run side by side, as many at a time as there are cores,
  # and their logs are shown in order once all have finished.
  local ok=0 fuzzer name names=() work
  work=$(mktemp -d)
  for fuzzer in "$asan_dir"/tests/host/*_fuzz; do
    [[ -x $fuzzer ]] || continue
    while (($(jobs -pr | wc -l) >= jobs)); do wait -n; done
    name=$(basename "$fuzzer")
    names+=("$name")
    mkdir -p "$work/$name.corpus"
    (
      "$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=4096 "$work/$name.corpus" >"$work/$name.log" 2>&1
      echo $? >"$work/$name.status"
    ) &
  done
  wait
  for name in "${names[@]}"; do
    echo "--- $name for ${fuzz_seconds} s"
    if [[ $(cat "$work/$name.status" 2>/dev/null) == 0 ]]; then
      tail -1 "$work/$name.log"
    else
      ok=1
      tail -40 "$work/$name.log"
    fi
  done
  rm -rf "$work"
  return $ok
}

page_lint() { (cd web && npm run --silent lint); }
page_unit_tests() { (cd web && npx vitest run); }
page_browser_tests() { (cd web && npm run --silent test:browser); }
service_tests() { (cd tests && npm test --silent); }
end_to_end_tests() {
  local out status shots=$root/build/e2e-failures
  out=$(mktemp)
  # A wait or a case that fails reports its clients and saves a screenshot of each here; the
  # report in the output names the file.
  rm -rf "$shots"
  TARVELLO_E2E_FAILURES=$shots TARVELLO_BIN=$root/build/ci-test/tarvello-desktop node --test tests/e2e/ 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  # The innermost failing cases, by name.
  ((status == 0)) || failed_tests+=("end to end: $(grep -E '^ {4,}not ok' "$out" | sed -E 's/^ *not ok [0-9]+ - //' | head -8 | paste -sd '|')")
  [[ -d $shots ]] && notes+=("screenshots of the clients of failed end-to-end waits and cases: build/e2e-failures")
  rm -f "$out"
  return "$status"
}

scripts/deps.sh || exit 1
mkdir -p build
run_start=$SECONDS
suite "host tests" host_tests
suite "host integration tests" integration_tests
suite "host tests under ASan+UBSan" asan_tests
suite "host tests under TSan" tsan_tests
suite "fuzzers" fuzzers
suite "page lint" page_lint
suite "page unit tests" page_unit_tests
suite "page browser tests" page_browser_tests
suite "test service tests" service_tests
suite "end-to-end tests" end_to_end_tests

echo
for name in "${failed[@]}"; do echo "failed: $name"; done
for tests in "${failed_tests[@]}"; do echo "failed tests in $tests"; done
for note in "${notes[@]}"; do echo "note: $note"; done
echo "suites: ${#passed[@]} passed, ${#failed[@]} failed"
# The whole run has a budget of 45 minutes on 2 cores (README, "Test time"): shown, not enforced,
# so that a suite that pushes past it is seen when it is added.
total=$((SECONDS - run_start))
printf 'total: %d min %02d s on %d cores; budget on 2 cores: 45 min\n' $((total / 60)) $((total % 60)) "$jobs"
((${#failed[@]} == 0))
