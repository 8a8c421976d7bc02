#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: every test on the
# offscreen platform, then the pure core again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DORVANTA_CORE_ONLY=ON -DORVANTA_SANITIZE=ON -DORVANTA_BENCH=OFF
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure

if [ -x scripts/run-fuzzers.sh ]; then
  bash scripts/run-fuzzers.sh
fi
