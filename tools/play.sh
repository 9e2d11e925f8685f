#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: the start-up
# scene, then the main game. Without a display it runs headless on a
# virtual clock, plays the first levels by itself (--autoplay) and writes
# screenshots.
#   INK_SCENE=X          opens the scene X directly instead
#   INK_REMOTE_CONFIG=F  the remote configuration "server" (a JSON file or
#                        URL; default tools/play/remote_config.json)
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target inktrail

ARGS=(--remote-config "${INK_REMOTE_CONFIG:-$PWD/tools/play/remote_config.json}")
if [ -n "${INK_SCENE:-}" ]; then ARGS+=(--scene "$INK_SCENE"); fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/inktrail "${ARGS[@]}" "$@"
fi
OUT="${INK_SHOTS:-$PWD/out/screenshots}"
mkdir -p "$OUT"
if [ -z "${INK_SCENE:-}" ]; then
  # A fresh player in a data folder of its own: the start-up scene, then
  # three levels (level 1's tutorial, the level-complete popup, level 2's
  # hint tutorial, level 3).
  DATA="$(mktemp -d)"
  trap 'rm -rf "$DATA"' EXIT
  SHOTS=()
  for t in 1 4.5 8 12 16; do SHOTS+=(--screenshot "$OUT/game-${t}s.png@$t"); done
  ./build/inktrail --headless --fixed-dt 0.016666 --data-dir "$DATA" --autoplay 3 "${ARGS[@]}" "${SHOTS[@]}" "$@"
else
  ./build/inktrail --headless --fixed-dt 0.016666 --seconds 4 "${ARGS[@]}" \
    --screenshot "$OUT/shot-1s.png@1" --screenshot "$OUT/shot-3s.png@3" "$@"
fi
echo "No display: ran headless. Screenshots are in $OUT"
