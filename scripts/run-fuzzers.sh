#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60) from its seed corpus. A failing input is left
# in the fixtures' crashes folder of its kind, where the core tests replay
# it forever after.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_CORE_ONLY=ON -DORVANTA_FUZZ=ON -DORVANTA_BENCH=OFF >/dev/null
cmake --build build-fuzz --target dxf_reader_fuzzer record_cutter_fuzzer text_readers_fuzzer

# fuzz NAME CORPUS CRASHES MAX_LEN
fuzz() {
  local name=$1 corpus=$2 crashes=$3 max_len=$4 status=0 work
  mkdir -p "$crashes"
  work=$(mktemp -d)
  cp "$corpus"/* "$work/"
  "build-fuzz/fuzz/$name" "$work" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 2>&1 | tail -n 12 || status=$?
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    echo "$name found a failing input; it is under $crashes/" >&2
    exit "$status"
  fi
  echo "$name: no failures in ${seconds} s"
}

fuzz dxf_reader_fuzzer fuzz/corpus/dxf_reader tests/fixtures/dxf/crashes 65536
fuzz record_cutter_fuzzer fuzz/corpus/record_cutter tests/fixtures/records/crashes 16384
fuzz text_readers_fuzzer fuzz/corpus/text_readers tests/fixtures/text/crashes 16384
