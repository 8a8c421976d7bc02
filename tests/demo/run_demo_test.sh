#!/usr/bin/env bash
# run-demo.sh stopped with TERM, as Ctrl+C or a service stop would: mapdemo
# goes first and closes its session log, so the log ends with its end line,
# and nothing the script started is left running.
#   run_demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/demo"
printf '[ORVANTA]\r\nDEFMAP=town.dxf\r\nTYPEMAP=1\r\nSESIONLOG=1\r\n' > "$data/demo/orvanta.cfg"

env -u DISPLAY -u WAYLAND_DISPLAY BUILD="$build_dir" ORVANTA_DATA_DIR="$data/demo" \
  bash "$source_dir/scripts/run-demo.sh" > "$data/run.log" 2>&1 &
script=$!

# Running once the session log holds a position from the feed.
log=""
for _ in $(seq 1 600); do
  log=$(ls "$data"/demo/*.REC 2>/dev/null | head -1 || true)
  [ -n "$log" ] && grep -q '^POSITION #' "$log" && break
  kill -0 "$script" 2>/dev/null || { echo "run-demo.sh ended early:"; cat "$data/run.log"; exit 1; }
  sleep 0.1
done
[ -n "$log" ] && grep -q '^POSITION #' "$log" || { echo "no position logged:"; cat "$data/run.log"; exit 1; }

kill -TERM "$script"
wait "$script" || true
if ! tail -n 3 "$log" | grep -q 'ORVANTA END SESSION:'; then
  echo "the session log has no end line:"
  tail -n 5 "$log"
  exit 1
fi
# Whatever the script started carries its data folder in its environment.
left=""
for environ in /proc/[0-9]*/environ; do
  if { tr '\0' '\n' < "$environ"; } 2>/dev/null | grep -qx "ORVANTA_DATA_DIR=$data/demo"; then
    pid=${environ#/proc/}
    left="$left ${pid%/environ}"
  fi
done
if [ -n "$left" ]; then
  echo "left running:"
  for pid in $left; do ps -o pid=,args= -p "$pid" || true; done
  exit 1
fi
echo "the log ends with its end line and nothing is left running"
