#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Without a
# display it runs headless on a virtual clock, plays the first levels by
# itself (--autoplay) and writes screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target inktrail

SCENE="${INK_SCENE:-MainGame}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/inktrail --scene "$SCENE" "$@"
fi
OUT="${INK_SHOTS:-$PWD/out/screenshots}"
mkdir -p "$OUT"
if [ "$SCENE" = "MainGame" ]; then
  # A fresh player in a data folder of its own plays three levels: level
  # 1's tutorial, the level-complete popup, a test interstitial, level 2's
  # hint tutorial, level 3.
  DATA="$(mktemp -d)"
  trap 'rm -rf "$DATA"' EXIT
  SHOTS=()
  for t in 1.2 5 9 14 18; do SHOTS+=(--screenshot "$OUT/game-${t}s.png@$t"); done
  ./build/inktrail --headless --fixed-dt 0.016666 --data-dir "$DATA" --scene MainGame --autoplay 3 "${SHOTS[@]}" "$@"
else
  ./build/inktrail --headless --fixed-dt 0.016666 --seconds 4 --scene "$SCENE" \
    --screenshot "$OUT/shot-1s.png@1" --screenshot "$OUT/shot-3s.png@3" "$@"
fi
echo "No display: ran headless. Screenshots are in $OUT"
