#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and runs the whole test
# suite: every test on the offscreen platform, twice (the second time with
# temporary files under a folder named beyond ASCII); then everything under
# AddressSanitizer and UndefinedBehaviorSanitizer; the threaded code under
# ThreadSanitizer; and a bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
ORVANTA_WERROR=ON bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
# Again with the temporary files in a folder named beyond ASCII, as a user's
# home may be: names are the file system's bytes everywhere.
beyond_ascii="$(mktemp -d)/datos de señal"
mkdir -p "$beyond_ascii"
TMPDIR="$beyond_ascii" ctest --test-dir build --output-on-failure -j2

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON -DORVANTA_BENCH=OFF \
  -DORVANTA_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TSAN=ON -DORVANTA_BENCH=OFF \
  -DORVANTA_WERROR=ON
cmake --build build-tsan
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure

FUZZ_SECONDS="${FUZZ_SECONDS:-45}" bash scripts/run-fuzzers.sh
