#!/usr/bin/env bash
# AIS vessels through a real gpsd into the control, end to end: gpsd reads
# NMEA from a UDP port, as from a decoder on the network; bench/ais_feed
# sends VESSELS vessels' position reports at their real rates (each every 2
# to 10 seconds) for SECONDS seconds; mapdemo (offscreen, the sample town on
# show, GPS on, session log on) takes gpsd's reports. Prints what was sent,
# what the control logged, and its processor time and memory.
#
#   bash bench/ais_feed.sh [vessels] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
vessels="${1:-10000}"
seconds="${2:-30}"
build="${BUILD:-build}"
[ -x "$build/src/demo/mapdemo" ] && [ -x "$build/bench/ais_feed" ] || { echo "build first: bash scripts/run-tests.sh" >&2; exit 1; }
command -v gpsd > /dev/null || [ -x /usr/sbin/gpsd ] || { echo "gpsd is needed: apt-get install gpsd" >&2; exit 1; }

data=$(mktemp -d /tmp/orvanta-ais-XXXXXX)
"$build/tools/orvanta-sample-town/orvanta-sample-town" "$data/town.dxf" > /dev/null
printf '[ORVANTA]\r\nDEFMAP=town.dxf\r\nTYPEMAP=1\r\nTCP=0\r\nUDP=0\r\nGPS=1\r\nGPSD=127.0.0.1:29470\r\nPOSITIONCRS=EPSG:4326\r\n' \
  > "$data/orvanta.cfg"
/usr/sbin/gpsd -N -n -b -S 29470 udp://127.0.0.1:29471 > "$data/gpsd.log" 2>&1 &
gpsd_pid=$!
ORVANTA_DATA_DIR="$data" ORVANTA_REGISTRY_FILE="$data/registry.ini" QT_QPA_PLATFORM=offscreen \
  "$build/src/demo/mapdemo" > "$data/mapdemo.log" 2>&1 &
demo=$!
sleep 3  # gpsd listens and the control connects
echo "== $vessels AIS vessels at 2-10 s each for $seconds s, through gpsd"
"$build/bench/ais_feed" 127.0.0.1:29471 "$vessels" "$seconds"
sleep 2  # the last reports through gpsd
ticks=$(awk '{print $14 + $15}' "/proc/$demo/stat" 2>/dev/null || echo 0)
echo "control: $(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}') s of processor time"
awk '/^VmHWM/ {print "control " $1 " " $2 / 1024 " MB"}' "/proc/$demo/status" 2>/dev/null || true
awk '$2 ~ /:731F$/ {print "gpsd source socket drops: " $NF}' /proc/net/udp 2>/dev/null || true
kill -TERM "$demo" 2>/dev/null || true
wait "$demo" 2>/dev/null || true
kill -TERM "$gpsd_pid" 2>/dev/null || true
wait "$gpsd_pid" 2>/dev/null || true
log=$(ls "$data"/*.REC 2>/dev/null | head -1)
if [ -n "$log" ]; then
  echo "session log: $(grep -c '^POSITION #GPSD' "$log" || true) positions and $(grep -c '^DATA #GPSD' "$log" || true) vessels from gpsd"
fi
[ -n "${KEEP:-}" ] && echo "kept: $data" || rm -rf "$data"
