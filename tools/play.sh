#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: the start-up
# scene, then the main game. Without a display it runs headless on a
# virtual clock and writes screenshots.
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
./build/inktrail --headless --fixed-dt 0.016666 --seconds 6 "${ARGS[@]}" \
  --screenshot "$OUT/shot-1s.png@1" --screenshot "$OUT/shot-5s.png@5" "$@"
echo "No display: ran headless. Screenshots are in $OUT"
