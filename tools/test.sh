#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: all of
# them under AddressSanitizer + UndefinedBehaviorSanitizer (an optimised
# build with the sanitizers on), then the threaded parts again under
# ThreadSanitizer. INK_PLAIN=1 adds a run of a plain build first.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

JOBS="${JOBS:-$(nproc)}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"

build() {  # build DIR TARGET CMAKE-ARGS...
  local dir="$1" target="$2"; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "$target"
}

# Sanitizer builds compile at -O1 with line tables only: about half the
# compile time of -O2 -g, and the reports keep their file:line stacks. They
# are unity builds (several sources per compiler run), which takes about 40 %
# less compiler time again; names in anonymous namespaces must therefore be
# unique across a target's files.
# The test binaries' own sources compile at -O0 (half the time of -O1; the
# code under test stays at -O1).
SANITIZER_FLAGS=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
                 -DCMAKE_UNITY_BUILD=ON -DINK_TEST_COMPILE_OPTIONS=-O0)

if [ "${INK_PLAIN:-0}" = "1" ]; then
  echo "== plain build"
  build build all
  ctest --test-dir build --output-on-failure -j "$JOBS"
fi

echo "== all tests under AddressSanitizer + UndefinedBehaviorSanitizer"
build build-asan ink_tests -DINK_SANITIZE=ON "${SANITIZER_FLAGS[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

echo "== threaded parts under ThreadSanitizer"
build build-tsan ink_tests -DINK_TSAN=ON "${SANITIZER_FLAGS[@]}" -DINK_TEST_ONLY="base;core;prefs;net;audio;platform;utils;analytics;data;ads" -DINK_BUILD_TOOLS=OFF
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j "$JOBS"
