#!/usr/bin/env bash
# Builds the demo configuration (the service is the test service on loopback), starts that
# service and opens the client. Without a display the client runs under Xvfb, a screenshot is
# saved and its path printed, and everything stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
port=47831
build=build/demo

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELLO_BUILD_TESTS=OFF \
  -DTARVELLO_SERVICE_ORIGIN="http://127.0.0.1:$port" -DTARVELLO_WS_ORIGIN="ws://127.0.0.1:$port" \
  -DTARVELLO_MEDIA_HOST="http://127.0.0.1:$port" >/dev/null
cmake --build "$build"

# The end-to-end tests use the same port; queue behind them on their lock (a dead owner's lock
# is taken over).
lock=/tmp/tarvello-e2e-$port.lock
until mkdir "$lock" 2>/dev/null; do
  owner=$(cat "$lock/pid" 2>/dev/null || true)
  if [[ -n $owner ]] && ! kill -0 "$owner" 2>/dev/null; then rm -rf "$lock"; continue; fi
  echo "Waiting for another run to free port $port ..."
  sleep 2
done
echo $$ >"$lock/pid"

# Each process started in the background leads a process group of its own, and stopping the demo
# ends the whole group: what those processes start in turn (the bus daemon of dbus-run-session,
# the accessibility bus the client's toolkit launches) would otherwise outlive its parent.
pids=()
start() {
  setsid "$@" &
  pids+=($!)
}
groups_alive() {
  local pid
  for pid in "${pids[@]}"; do kill -0 -- "-$pid" 2>/dev/null && return 0; done
  return 1
}
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for _ in $(seq 50); do groups_alive || break; sleep 0.1; done
  for pid in "${pids[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$lock"
}
trap cleanup EXIT INT TERM

log=$(mktemp -t tarvello-service.XXXXXX)
start node tests/service/start.mjs --port "$port" >"$log" 2>&1
for _ in $(seq 100); do
  grep -q "tarvello test service ready on" "$log" && break
  kill -0 "${pids[-1]}" 2>/dev/null || { cat "$log" >&2; echo "The test service did not start (is port $port taken?)." >&2; exit 1; }
  sleep 0.1
done
echo "Test service: http://127.0.0.1:$port (accounts in tests/service/README.md)"

if [[ -n ${DISPLAY:-} ]]; then
  if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    exec_client=(dbus-run-session -- "$build/tarvello-desktop")
  else
    exec_client=("$build/tarvello-desktop")
  fi
  "${exec_client[@]}"
  exit $?
fi

display=:$((90 + RANDOM % 100))
start Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1
sleep 1
DISPLAY=$display start openbox >/dev/null 2>&1
data=$(mktemp -d -t tarvello-demo.XXXXXX)
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$data/.asoundrc"
DISPLAY=$display HOME=$data XDG_DATA_HOME=$data/data XDG_CACHE_HOME=$data/cache XDG_CONFIG_HOME=$data/config \
  start dbus-run-session -- "$build/tarvello-desktop" >"$data/client.log" 2>&1
sleep 8
shot=$root/build/demo-screenshot.png
DISPLAY=$display import -window root "$shot"
echo "No display: the client ran under Xvfb ($display). Screenshot: $shot"
