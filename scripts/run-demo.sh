#!/usr/bin/env bash
# Sets everything up, then starts the demo host with the control.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export ORVANTA_DATA_DIR="${ORVANTA_DATA_DIR:-$PWD/build/demo-data}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting mapdemo in a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/src/demo/mapdemo
fi
exec build/src/demo/mapdemo
