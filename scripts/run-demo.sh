#!/usr/bin/env bash
# Sets everything up, then starts the demo host on a sample town, with the
# feed tool playing a tracking server that drives a few dozen vehicles along
# its streets at 30 to 60 km/h past a landmark: some stop now and then, a few
# fall out of touch for a minute or two.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh demo

export ORVANTA_DATA_DIR="${ORVANTA_DATA_DIR:-$PWD/build/demo-data}"
# mapdemo registers the control library beside it on its first run; the
# registration stays with this build rather than in the user's
# configuration folder, which other checkouts may share.
export ORVANTA_REGISTRY_FILE="${ORVANTA_REGISTRY_FILE:-$ORVANTA_DATA_DIR/registry.ini}"
# The town, the settings that open it, the feed's channel and a view with
# labels, headings, trails and stale objects faded; files already there stay.
build/tools/orvanta-sample-town/orvanta-sample-town --data-folder "$ORVANTA_DATA_DIR"
town="$ORVANTA_DATA_DIR/town.dxf"

run=(build/src/demo/mapdemo)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting mapdemo in a virtual X server (xvfb-run)." >&2
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi

# Each background job in a process group of its own, so that stopping the
# demo stops the virtual X server and mapdemo under it as well.
set -m
"${run[@]}" &
demo=$!
feed=""
cleanup() { [ -n "$feed" ] && kill -- "-$feed" 2>/dev/null || true; }
trap cleanup EXIT
trap 'kill -TERM -- "-$demo" 2>/dev/null || true' INT TERM

# The feed starts once the control listens on its UDP port (4444, 0x115C).
for _ in $(seq 1 300); do
  grep -q ':115C ' /proc/net/udp /proc/net/udp6 2>/dev/null && break
  kill -0 "$demo" 2>/dev/null || exit 1
  sleep 0.1
done
build/tools/orvanta-feed/orvanta-feed --udp 127.0.0.1:4444 --from 5555 \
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
wait "$demo"
