#!/usr/bin/env bash
# What a map switch leaves behind in memory: mapdemo (offscreen) starts on
# the sample town, a server switches it to a generated drawing of SIZE MB
# and back, twice. Prints the control's resident memory after each step.
#
#   bash bench/map_memory.sh [SIZE]     (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-100}"
build=build
feed="$build/tools/orvanta-feed/orvanta-feed"
data=$(mktemp -d /tmp/orvanta-memory-XXXXXX)
trap 'kill -TERM ${demo:-} 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$data"' EXIT
"$build/tools/orvanta-sample-town/orvanta-sample-town" "$data/town.dxf" > /dev/null
"$build/bench/make_drawing" "$data/large.dxf" "$size"
printf '[ORVANTA]\r\nDEFMAP=town.dxf\r\nTYPEMAP=1\r\nSESIONLOG=0\r\n' > "$data/orvanta.cfg"
printf '127.0.0.1#24444@25555\r\n' > "$data/map.udp"
printf '' > "$data/map.tcp"
ORVANTA_DATA_DIR="$data" ORVANTA_LOOPBACK_PORTS=0,0 QT_QPA_PLATFORM=offscreen "$build/src/demo/mapdemo" \
  > "$data/mapdemo.log" 2>&1 &
demo=$!
rss() { awk '/^VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$demo/status"; }
for _ in $(seq 1 300); do grep -q ':5F5C ' /proc/net/udp /proc/net/udp6 2>/dev/null && break; sleep 0.1; done
ask() { "$feed" --udp 127.0.0.1:24444 --from 25555 --objects 0 --seconds 0 "$@" 2>/dev/null | grep '^IdentifyReply' || true; }
# Asks for the map, then asks which map is on show until it is that one.
switch() {
  ask --map "$1:1" > /dev/null
  for _ in $(seq 1 600); do
    ask | grep -q "/$1\"" && return 0
    sleep 0.2
  done
  echo "the control did not show $1" >&2
}
until ask | grep -q '/town.dxf"'; do sleep 0.2; done
echo "town on show:              $(rss)"
for round in 1 2; do
  switch large.dxf
  echo "round $round, ${size} MB drawing: $(rss)"
  switch town.dxf
  echo "round $round, town again:    $(rss)"
done
