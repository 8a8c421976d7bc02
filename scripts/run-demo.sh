#!/usr/bin/env bash
# Sets everything up, then starts the demo host on a sample town, with the
# feed tool playing a tracking server that drives a few dozen vehicles along
# its streets at 30 to 60 km/h past a landmark: some stop now and then, a few
# fall out of touch for a minute or two.
set -euo pipefail
cd "$(dirname "$0")/.."
# BUILD names a build folder to run as it is, without setting anything up.
build="${BUILD:-}"
if [ -z "$build" ]; then
  bash scripts/setup.sh demo
  build=build
fi

export ORVANTA_DATA_DIR="${ORVANTA_DATA_DIR:-$PWD/build/demo-data}"
# mapdemo registers the control library beside it on its first run; the
# registration stays with this build rather than in the user's
# configuration folder, which other checkouts may share.
export ORVANTA_REGISTRY_FILE="${ORVANTA_REGISTRY_FILE:-$ORVANTA_DATA_DIR/registry.ini}"
# The town, the settings that open it, the feed's channel and a view with
# labels, headings, trails and stale objects faded; files already there stay.
"$build/tools/orvanta-sample-town/orvanta-sample-town" --data-folder "$ORVANTA_DATA_DIR"
town="$ORVANTA_DATA_DIR/town.dxf"

# Each background job in a process group of its own: Ctrl+C reaches this
# script only, which stops them in order.
set -m
xvfb="" demo="" feed=""
stop() {
  # mapdemo first, and waited for, so that it closes its session log while
  # its display is still there; then the feed and the virtual X server.
  if [ -n "$demo" ]; then
    kill -TERM "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
  fi
  [ -n "$feed" ] && kill -- "-$feed" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting mapdemo in a virtual X server (Xvfb)." >&2
  displayFile="$ORVANTA_DATA_DIR/xvfb.display"
  rm -f "$displayFile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayFile" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -s "$displayFile" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start." >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$displayFile")"
fi

"$build/src/demo/mapdemo" &
demo=$!

# The feed starts once the control listens on its UDP port (4444, 0x115C).
for _ in $(seq 1 300); do
  grep -q ':115C ' /proc/net/udp /proc/net/udp6 2>/dev/null && break
  kill -0 "$demo" 2>/dev/null || exit 1
  sleep 0.1
done
# GPS latitude and longitude, as the settings expect them (a data folder
# from before they did keeps the town's own metres).
crs=()
grep -qi '^POSITIONCRS=EPSG:4326' "$ORVANTA_DATA_DIR/orvanta.cfg" 2>/dev/null && crs=(--crs EPSG:4326)
"$build/tools/orvanta-feed/orvanta-feed" --udp 127.0.0.1:4444 --from 5555 "${crs[@]}" \
  --objects 36 --types 101,102,103,104,105,106,111,112 \
  --landmarks 1 --distance 40 --dxf "$town" --dxf-layer STREETS --rate 40 --seconds 86400 \
  --speed 30,60 --stopping 0.25 --quiet 0.1 \
  > "$ORVANTA_DATA_DIR/feed.log" 2>&1 &
feed=$!
cat <<INFO
mapdemo is running on the sample town; vehicles start moving in a moment.
  data folder:  $ORVANTA_DATA_DIR
  registry:     $ORVANTA_REGISTRY_FILE
  feed's log:   $ORVANTA_DATA_DIR/feed.log
Stop it by closing the window or pressing Ctrl+C here.
INFO
wait "$demo" || true
demo=""
