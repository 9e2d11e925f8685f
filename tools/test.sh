#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the normal build, then the tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer, then the threaded parts under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

JOBS="${JOBS:-$(nproc)}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"

build() {  # build DIR CMAKE-ARGS...
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

echo "== build and test"
build build
ctest --test-dir build --output-on-failure -j "$JOBS"

if [ "${INK_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  build build-asan -DINK_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS"

  echo "== ThreadSanitizer (threaded parts)"
  build build-tsan -DINK_TSAN=ON -DINK_TEST_ONLY="base;core;prefs;net;audio"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$JOBS"
fi
