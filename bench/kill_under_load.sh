#!/usr/bin/env bash
# kill -9 in the middle of a full-load stream: mapdemo (offscreen, session log
# on) takes 10,000 objects and 100,000 positions a second over UDP from
# orvanta-feed, and is killed without warning half way. Every record the
# feed saw acknowledged must be in the session log, since a batch's log
# entries reach the system before any of its replies leave. Prints the
# acknowledged and logged counts and exits 1 when an acknowledged record is
# missing.
#
#   bash bench/kill_under_load.sh [rate] [seconds before the kill]
set -euo pipefail
cd "$(dirname "$0")/.."
rate="${1:-100000}"
before="${2:-4}"
build="${BUILD:-build}"
feed="$build/tools/orvanta-feed/orvanta-feed"
[ -x "$build/src/demo/mapdemo" ] && [ -x "$feed" ] || { echo "build first: bash scripts/run-tests.sh" >&2; exit 1; }

data=$(mktemp -d /tmp/orvanta-kill-XXXXXX)
trap 'rm -rf "$data"' EXIT
"$build/tools/orvanta-sample-town/orvanta-sample-town" "$data/town.dxf" > /dev/null
printf '[ORVANTA]\r\nDEFMAP=town.dxf\r\nTYPEMAP=1\r\nSESIONLOG=1\r\n' > "$data/orvanta.cfg"
printf '127.0.0.1#4444@5555\r\n' > "$data/map.udp"
printf '' > "$data/map.tcp"
ORVANTA_DATA_DIR="$data" ORVANTA_REGISTRY_FILE="$data/registry.ini" QT_QPA_PLATFORM=offscreen \
  "$build/src/demo/mapdemo" > "$data/mapdemo.log" 2>&1 &
demo=$!
sleep 2  # the control binds its channels first
"$feed" --udp 127.0.0.1:4444 --from 5555 --objects 10000 --landmarks 100 --distance 10 --rate "$rate" \
  --seconds $((before + 4)) --extent 0,0,1200,840 --drain 1 > "$data/feed.log" 2>&1 &
feeder=$!
sleep "$before"
kill -9 "$demo"
wait "$demo" 2>/dev/null || true
wait "$feeder" || true
acked=$(sed -n 's/^received:.* \([0-9][0-9]*\) ObjectAcks.*/\1/p' "$data/feed.log")
log=$(ls "$data"/*.REC | head -1)
logged=$(grep -c -E '^(DATA|POSITION) #' "$log" || true)
echo "killed after ${before} s at ${rate} positions/s"
[ -n "$acked" ] || { echo "the feed's report has no acknowledged count:" >&2; cat "$data/feed.log" >&2; exit 1; }
echo "acknowledged: $acked records; in the session log: $logged"
if [ "$acked" -gt "$logged" ]; then
  echo "LOST: $((acked - logged)) acknowledged records are not in the log"
  exit 1
fi
echo "every acknowledged record is in the log"
