#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60) from its seed corpus. A crash leaves its input
# in tests/fixtures/dxf/crashes/, where the core tests replay it forever after.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_CORE_ONLY=ON -DORVANTA_FUZZ=ON -DORVANTA_BENCH=OFF >/dev/null
cmake --build build-fuzz --target dxf_reader_fuzzer record_cutter_fuzzer

crashes=tests/fixtures/dxf/crashes
mkdir -p "$crashes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/dxf_reader/* "$work/"

status=0
build-fuzz/fuzz/dxf_reader_fuzzer "$work" \
  -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$crashes/" -print_final_stats=1 2>&1 | tail -n 25 || status=$?
if [ "$status" -ne 0 ]; then
  echo "dxf_reader_fuzzer found a failing input; it is under $crashes/" >&2
  exit "$status"
fi
echo "dxf_reader_fuzzer: no failures in ${seconds} s"
rm -rf "$work"

# The record cutter: datagrams and streams of any bytes.
crashes=tests/fixtures/records/crashes
mkdir -p "$crashes"
work=$(mktemp -d)
cp fuzz/corpus/record_cutter/* "$work/"
status=0
build-fuzz/fuzz/record_cutter_fuzzer "$work" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$crashes/" -print_final_stats=1 2>&1 | tail -n 12 || status=$?
rm -rf "$work"
if [ "$status" -ne 0 ]; then
  echo "record_cutter_fuzzer found a failing input; it is under $crashes/" >&2
  exit "$status"
fi
echo "record_cutter_fuzzer: no failures in ${seconds} s"
