#!/usr/bin/env bash
# Installs what Orvanta needs on Debian 12 and builds it in build/.
#   setup.sh        everything: the control, the demo, the tools, the Designer
#                   plugin, the tests and the benchmarks (ORVANTA_WERROR=ON
#                   makes warnings errors)
#   setup.sh demo   only what the demo runs: the control library, mapdemo,
#                   the feed and the sample town, with the packages they need
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-all}"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libproj-dev libgdal-dev libgeos-dev libgps-dev
  fonts-material-design-icons-iconfont fonts-dejavu-core
  xvfb xauth
)
if [ "$mode" != demo ]; then
  # qt6-tools-dev: Designer's plugin interface; file: cpack reads libraries' dependencies with it;
  # poppler-utils: the print test reads the PDF it prints back; gdal-bin: the
  # tests hold our maps and positions against GDAL's own tools; gpsd: the
# receiver tests run a real one; libdime-dev, libdxflib-dev and time: the DXF
# benchmark times other readers as whole processes.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev qt6-tools-dev file poppler-utils
    gdal-bin gpsd libdime-dev libdxflib-dev time)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = demo ]; then
  # Optimised as the full build, without debug information: the first run
  # is built sooner.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DORVANTA_TESTS=OFF -DORVANTA_BENCH=OFF
  cmake --build build --target activeOrvanta mapdemo orvanta-feed orvanta-sample-town
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TESTS=ON -DORVANTA_BENCH=ON \
    -DORVANTA_WERROR="${ORVANTA_WERROR:-OFF}"
  cmake --build build
fi
