#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Without a
# display it runs headless on a virtual clock and writes screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target inktrail

SCENE="${INK_SCENE:-Showcase}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/inktrail --scene "$SCENE" "$@"
fi
OUT="${INK_SHOTS:-$PWD/out/screenshots}"
mkdir -p "$OUT"
./build/inktrail --headless --fixed-dt 0.016666 --seconds 4 --scene "$SCENE" \
  --screenshot "$OUT/shot-1s.png@1" --screenshot "$OUT/shot-3s.png@3" "$@"
echo "No display: ran headless. Screenshots are in $OUT"
