#!/usr/bin/env bash
# orvanta-dxfinfo against three other DXF readers (libdime, GDAL's DXF
# driver, dxflib) on the same generated R12 drawing of about MB megabytes,
# as whole processes: each reader in turn with orvanta-dxfinfo, run for run
# (ours, theirs, ours, theirs ...), RUNS pairs each. Prints the median wall
# and processor seconds, the peak memory and the median of the pair by pair
# ratios peer / orvanta-dxfinfo, and the ratio against the fastest peer; the
# goal is 8x the fastest peer.
#
#   bash bench/dxf_peers.sh            (MB=100, RUNS=5: about a minute here)
#   MB=20 bash bench/dxf_peers.sh      (quicker)
#
# The three counting programs (bench/peers/*.cpp, for this benchmark only:
# the product never links them) are built here with g++ into
# $BUILD/dxf-peers when their source is newer. Needs libdime-dev, libgdal-dev,
# libdxflib-dev, pkg-config and time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
mb="${MB:-100}"
runs="${RUNS:-5}"
goal=8
ours="$build/tools/orvanta-dxfinfo/orvanta-dxfinfo"
if [ ! -x "$ours" ] || [ ! -x "$build/bench/make_drawing" ]; then
  echo "build first: bash scripts/run-tests.sh" >&2
  exit 1
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time: apt-get install time" >&2; exit 1; }

tmp=$(mktemp -d /tmp/orvanta-dxf-peers-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# The counting programs, each left out when its library is missing.
own="$build/dxf-peers"
mkdir -p "$own"
peer_flags() {
  case "$1" in
    dime_count) echo "-ldime" ;;
    gdal_count) pkg-config --cflags --libs gdal 2> /dev/null || echo "-I/usr/include/gdal -lgdal" ;;
    dxflib_count) echo "-isystem /usr/include/dxflib -ldxflib" ;;
  esac
}
declare -A peer_bin
peers=()
for name in dime_count gdal_count dxflib_count; do
  src="bench/peers/$name.cpp"
  if [ ! -x "$own/$name" ] || [ "$src" -nt "$own/$name" ]; then
    echo "building $own/$name"
    # shellcheck disable=SC2046
    if ! g++ -std=c++20 -O2 -o "$own/$name" "$src" $(peer_flags "$name") 2> "$tmp/$name.build"; then
      echo "  $name left out, it does not build (its library missing?):"
      sed -n 1,5p "$tmp/$name.build" | sed 's/^/    /'
      continue
    fi
  fi
  peer_bin[$name]="$own/$name"
  peers+=("$name")
done
[ ${#peers[@]} -gt 0 ] || { echo "no peer reader could be built" >&2; exit 1; }

drawing="$tmp/drawing.dxf"
"$build/bench/make_drawing" "$drawing" "$mb"
size=$(du -m "$drawing" | cut -f1)

# One read of each, which also brings the file into the page cache: each
# must end with status 0 and find about the entities we find (GDAL gives
# each block reference's attribute a feature of its own, so it finds more).
"$ours" "$drawing" > "$tmp/ours.out" 2>&1 || { echo "orvanta-dxfinfo failed on the drawing:" >&2; tail -5 "$tmp/ours.out" >&2; exit 1; }
entities=$(awk '/^Entities:/ {f = 1; next} /^[^ ]/ {f = 0} f {s += $2} END {print s + 0}' "$tmp/ours.out")
echo "== a $size MB R12 drawing: orvanta-dxfinfo reads $entities entities"
good=()
for name in "${peers[@]}"; do
  status=0
  "${peer_bin[$name]}" "$drawing" > "$tmp/$name.out" 2> "$tmp/$name.err" || status=$?
  count=$(awk 'NR == 1 {print $2 + 0}' "$tmp/$name.out")
  if [ "$status" -ne 0 ]; then
    echo "$name: FAILED, exit status $status: $(head -c 300 "$tmp/$name.err")"
  elif [ "$count" -lt $((entities * 9 / 10)) ]; then
    echo "$name: read only $count (of $entities): left out of the timing"
  else
    echo "$name: reads it, $(head -1 "$tmp/$name.out")"
    good+=("$name")
  fi
done
[ ${#good[@]} -gt 0 ] || { echo "no peer read the drawing" >&2; exit 1; }

source bench/support/timing.sh

echo "== $runs paired runs per peer, whole processes (ours, theirs, ours, theirs ...)"
: > "$tmp/ours.t"
for name in "${good[@]}"; do
  : > "$tmp/$name.t"
  : > "$tmp/$name.pair"
  for _ in $(seq "$runs"); do
    timed "$tmp/ours.$name.t" "$ours" "$drawing"
    timed "$tmp/$name.t" "${peer_bin[$name]}" "$drawing"
    paste -d' ' <(tail -1 "$tmp/ours.$name.t") <(tail -1 "$tmp/$name.t") | awk '{printf "%.2f\n", $5 / $1}' >> "$tmp/$name.pair"
  done
  cat "$tmp/ours.$name.t" >> "$tmp/ours.t"
done

row() {  # NAME FILE [RATIO]
  local wall cpu peak
  wall=$(awk '{print $1}' "$2" | median)
  cpu=$(awk '{print $2 + $3}' "$2" | median)
  peak=$(awk '{print $4 / 1024}' "$2" | median)
  printf "%-16s %9.3f %9.3f %9.0f   %s\n" "$1" "$wall" "$cpu" "$peak" "${3:-}"
}
printf "%-16s %9s %9s %9s   %s\n" reader "wall s" "cpu s" "peak MB" "peer / orvanta (median of pairs)"
row orvanta-dxfinfo "$tmp/ours.t"
# The fastest peer is the one with the smallest ratio: the pairs hold when
# the machine's speed drifts, the separate medians less so.
fastest="" fastest_ratio=""
for name in "${good[@]}"; do
  ratio=$(median < "$tmp/$name.pair")
  row "${name%_count}" "$tmp/$name.t" "$(printf '%.2fx  (pairs: %s)' "$ratio" "$(tr '\n' ' ' < "$tmp/$name.pair" | sed 's/ $//')")"
  if [ -z "$fastest" ] || awk -v a="$ratio" -v b="$fastest_ratio" 'BEGIN {exit !(a < b)}'; then
    fastest=$name fastest_ratio=$ratio
  fi
done
echo "(medians; cpu = user + sys; peak = the process's largest resident set)"
echo "against the fastest peer, ${fastest%_count}: $(printf '%.2f' "$fastest_ratio")x (goal: ${goal}x the fastest peer)"
