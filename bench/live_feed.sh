#!/usr/bin/env bash
# The control under a tracking server's full load, end to end: mapdemo
# (offscreen, the sample town on show, session log on) against orvanta-feed
# over loopback, 10,000 objects and 100 landmarks moving for 10 seconds,
# once over UDP and once over TCP. Prints the feed's report (sent,
# acknowledged, missing) and the entries logged.
#
# Each transport first measures its reference: the same feed against
# record_echo, a bare C loop that answers each record in batches. With the
# rate "max" (the default) the feed keeps 1,024 records unanswered at most
# (WINDOW=N for another number) and sends as fast as answers come back, so
# nothing is lost; the control's rate over the echo's is the ratio printed. A number is a fixed rate in
# positions a second instead (100000 for the figures of earlier runs).
# With MAP_EVERY=S the server also switches the map every S seconds between
# the sample town and a generated drawing of MAP_MB megabytes (20 by
# default), and the control's memory is shown at the end. VIEW gives the
# control view options for the run, as KEY=VALUE lines of its view file (the
# channel strip: VIEW=CHANNELS=1). POSITIONCRS=EPSG:4326 has the feed send
# latitude and longitude and the control transform every position onto the
# projected town. GEOFENCES=N puts N geofences of 1,000 vertices each over
# the town (map units) for the control to check every position against.
# BUILD names another build folder (a build of an earlier commit, to
# compare); the echo still comes from build/ (ECHO_BUILD for another).
#
#   bash bench/live_feed.sh [udp|tcp|both] [rate] [seconds] [objects]
#   MAP_EVERY=2 bash bench/live_feed.sh both
#   MAP_MB=100 MAP_EVERY=5 bash bench/live_feed.sh udp 4000 12 1000
#   VIEW="CHANNELS=1 TIMESTAMPS=1" bash bench/live_feed.sh both
#   POSITIONCRS=EPSG:4326 bash bench/live_feed.sh both
#   GEOFENCES=100 bash bench/live_feed.sh both
#
# Run it on a quiet machine: the control and the feed take a core each.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-both}"
rate="${2:-max}"
seconds="${3:-10}"
objects="${4:-10000}"
build="${BUILD:-build}"
feed="$build/tools/orvanta-feed/orvanta-feed"
echo_bin="${ECHO_BUILD:-build}/bench/record_echo"
[ -x "$build/src/demo/mapdemo" ] && [ -x "$feed" ] && [ -x "$echo_bin" ] || { echo "build first: bash scripts/run-tests.sh" >&2; exit 1; }
pace=(--rate "$rate")
[ "$rate" = max ] && pace=(--rate 100000000 --window "${WINDOW:-1024}")

# Positions a second from the feed's report.
achieved() { awk '/^rate:/ {print $(NF - 3)}' "$1"; }

# The reference: the feed against the echo, over the same transport.
echo_rate() {
  local transport=$1 out
  out=$(mktemp /tmp/orvanta-echo-XXXXXX)
  local args=(--objects "$objects" --landmarks 100 --distance 10 "${pace[@]}" --seconds "$seconds" --extent 0,0,1200,840)
  if [ "$transport" = udp ]; then
    "$echo_bin" udp 4444 & local echo_pid=$!
    "$feed" --udp 127.0.0.1:4444 --from 5555 "${args[@]}" > "$out" || true
    kill "$echo_pid" 2>/dev/null; wait "$echo_pid" 2>/dev/null || true
  else
    "$echo_bin" tcp 127.0.0.1:6666 & local echo_pid=$!
    "$feed" --tcp 6666 --bind 127.0.0.1 "${args[@]}" > "$out" || true
    wait "$echo_pid" 2>/dev/null || true
  fi
  grep -E '^(rate|missing):' "$out" | sed 's/^/echo /' >&2
  achieved "$out"
  rm -f "$out"
}

run_one() {
  local transport=$1
  local reference
  reference=$(echo_rate "$transport")
  local data
  data=$(mktemp -d /tmp/orvanta-live-XXXXXX)
  "$build/tools/orvanta-sample-town/orvanta-sample-town" "$data/town.dxf" > /dev/null
  local maps=()
  if [ -n "${MAP_EVERY:-}" ]; then
    "$build/bench/make_drawing" "$data/large.dxf" "${MAP_MB:-20}"
    maps=(--map large.dxf:1 --map town.dxf:1 --map-every "$MAP_EVERY")
  fi
  printf '[ORVANTA]\r\nDEFMAP=town.dxf\r\nTYPEMAP=1\r\n' > "$data/orvanta.cfg"
  local crs=()
  if [ -n "${POSITIONCRS:-}" ]; then
    printf 'POSITIONCRS=%s\r\n' "$POSITIONCRS" >> "$data/orvanta.cfg"
    crs=(--crs "$POSITIONCRS" --map-crs "$(cat "$data/town.prj")")
  fi
  if [ -n "${GEOFENCES:-}" ]; then
    "$build/bench/make_fences" "$data/geofences.geojson" "$GEOFENCES" 1000 1200 840
  fi
  if [ -n "${VIEW:-}" ]; then
    { printf '[VIEW]\r\n'; for line in $VIEW; do printf '%s\r\n' "$line"; done; } > "$data/orvanta.view"
  fi
  if [ "$transport" = udp ]; then
    printf '127.0.0.1#4444@5555\r\n' > "$data/map.udp"
    printf '' > "$data/map.tcp"
  else
    printf '' > "$data/map.udp"
    printf '127.0.0.1#6666@0\r\n' > "$data/map.tcp"
  fi
  # The demo registers the control library in a registry file of the run's own.
  ORVANTA_DATA_DIR="$data" ORVANTA_REGISTRY_FILE="$data/registry.ini" QT_QPA_PLATFORM=offscreen \
    "$build/src/demo/mapdemo" > "$data/mapdemo.log" 2>&1 &
  local demo=$!
  local args=(--objects "$objects" --landmarks 100 --distance 10 "${pace[@]}" --seconds "$seconds"
              --extent 0,0,1200,840 "${crs[@]}" "${maps[@]}")
  echo "== $transport: $objects objects, 100 landmarks${GEOFENCES:+, $GEOFENCES geofences}, $rate positions/s for $seconds s"
  local report="$data/feed.out"
  if [ "$transport" = udp ]; then
    sleep 2  # the control binds its channels first
    "$feed" --udp 127.0.0.1:4444 --from 5555 "${args[@]}" > "$report" &
    local feeder=$!
    # Read while the feed's socket is still open.
    sleep $((${seconds%.*} + 1))
    awk '$2 ~ /:15B3$/ {print "feed socket drops: " $NF}' /proc/net/udp 2>/dev/null || true
    wait "$feeder" || true
  else
    "$feed" --tcp 6666 --bind 127.0.0.1 --drain 10 "${args[@]}" > "$report" || true
  fi
  cat "$report"
  awk -v c="$(achieved "$report")" -v e="$reference" \
    'BEGIN {if (e > 0) printf "intake: control %.0f positions/s, echo %.0f/s: %.2f of the echo (goal 0.80)\n", c, e, c / e}'
  if [ "$transport" = udp ]; then
    # Datagrams the kernel dropped for want of room, at each end (the last
    # field of /proc/net/udp, by local port: 4444 the control, 5555 the feed).
    awk '$2 ~ /:115C$/ {print "control socket drops: " $NF} $2 ~ /:15B3$/ {print "feed socket drops: " $NF}' \
      /proc/net/udp /proc/net/udp6 2>/dev/null || true
  fi
  # The control's processor time over the whole run, user and system.
  local ticks
  ticks=$(awk '{print $14 + $15}' "/proc/$demo/stat" 2>/dev/null || echo 0)
  echo "control: $(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}') s of processor time"
  awk '/^VmHWM|^VmRSS/ {print "control " $1 " " $2 / 1024 " MB"}' "/proc/$demo/status" 2>/dev/null || true
  [ -n "${MAP_EVERY:-}" ] && echo "maps shown: $(grep -c '^MAP #' "$(ls "$data"/*.REC | head -1)") requests logged"
  kill -TERM "$demo" 2>/dev/null || true
  wait "$demo" 2>/dev/null || true
  local log
  log=$(ls "$data"/*.REC 2>/dev/null | head -1)
  if [ -n "$log" ]; then
    echo "session log: $(grep -c '^POSITION #' "$log" || true) positions, $(grep -c '^DATA #' "$log" || true) objects logged"
  fi
  [ -n "${KEEP:-}" ] && echo "kept: $data" || rm -rf "$data"
}

case "$mode" in
  udp|tcp) run_one "$mode" ;;
  both) run_one udp; run_one tcp ;;
  *) echo "mode: udp, tcp or both" >&2; exit 2 ;;
esac
