#!/usr/bin/env bash
# A 40,000 x 40,000 tiled GeoTIFF with overviews (made once, from the
# sample town's rendering, in $TMPDIR/orvanta-bench): the first picture of
# orvanta-render against gdal_translate -outsize for the same window, as
# paired whole processes, then the control's zoom and pan steps on it and
# the MBTiles figures (bench_geo_raster).
#
#   bash bench/geotiff.sh [side]      (default 40000)
set -euo pipefail
cd "$(dirname "$0")/.."
side="${1:-40000}"
build="${BUILD:-build}"
render="$build/tools/orvanta-render/orvanta-render"
[ -x "$render" ] || { echo "build first: bash scripts/run-tests.sh" >&2; exit 1; }
command -v gdal_translate > /dev/null || { echo "needs gdal-bin" >&2; exit 1; }
dir="${TMPDIR:-/tmp}/orvanta-bench"
mkdir -p "$dir"
big="$dir/town-$side.tif"
if [ ! -f "$big" ]; then
  echo "making $big (once)..."
  "$build/tools/orvanta-sample-town/orvanta-sample-town" "$dir/town.dxf" > /dev/null
  window=$("$render" "$dir/town.dxf" "$dir/town.png" --size 4000x2800 --print-window)
  read -r _ x0 y0 x1 y1 <<< "$window"
  gdal_translate -q -of GTiff -a_srs "$dir/town.prj" -a_ullr "$x0" "$y1" "$x1" "$y0" -outsize "$side" "$side" \
    -co TILED=YES -co COMPRESS=JPEG -co PHOTOMETRIC=YCBCR -co BIGTIFF=YES "$dir/town.png" "$big.part"
  gdaladdo -q -r nearest --config COMPRESS_OVERVIEW JPEG --config PHOTOMETRIC_OVERVIEW YCBCR \
    "$big.part" 2 4 8 16 32 64 128
  mv "$big.part" "$big"
fi
ls -l "$big"

window=$("$render" "$big" "$dir/ours.png" --size 800x566 --print-window)
read -r _ x0 y0 x1 y1 <<< "$window"
echo "== first picture, 800x566 at fit: orvanta-render against gdal_translate -outsize, 7 paired runs"
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time: apt-get install time" >&2; exit 1; }
tmp=$(mktemp -d /tmp/orvanta-geotiff-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
source bench/support/timing.sh
for _ in 1 2 3 4 5 6 7; do
  timed "$tmp/ours.t" "$render" "$big" "$dir/ours.png" --size 800x566
  timed "$tmp/gdal.t" gdal_translate -q -of PNG -projwin "$x0" "$y1" "$x1" "$y0" -outsize 800 566 "$big" "$dir/gdal.png"
done
ours=$(awk '{print $1}' "$tmp/ours.t" | median)
gdal=$(awk '{print $1}' "$tmp/gdal.t" | median)
echo "orvanta-render $ours s, gdal_translate $gdal s (medians of wall time): gdal / ours $(awk -v a="$gdal" -v b="$ours" 'BEGIN {printf "%.2f", a / b}')"

echo "== zoom and pan steps, MBTiles"
ORVANTA_GEOTIFF="$big" "$build/bench/bench_geo_raster"
