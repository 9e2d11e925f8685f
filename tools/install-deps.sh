#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Safe to run again: it only installs what is missing, and it upgrades no
# package that is already installed (apt's own dependency needs aside).
# It prints a few lines; apt's full output goes to a log file it names.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libvorbis-dev
  fonts-dejavu-core
  nlohmann-json3-dev
  libcurl4-openssl-dev
  libsqlite3-dev
  libssl-dev
  zlib1g-dev
  libcpp-httplib-dev
  libtweeny-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
LOG="${INK_INSTALL_LOG:-${TMPDIR:-/tmp}/inktrail-install-deps.log}"
: > "$LOG"
echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
echo "install-deps: apt's output goes to $LOG"
run() {
  if ! "$@" >>"$LOG" 2>&1; then
    echo "install-deps: failed: $* (the end of $LOG follows)" >&2
    tail -n 20 "$LOG" >&2
    exit 1
  fi
}
run $SUDO apt-get update -q
run $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --no-upgrade \
  -o Dpkg::Progress-Fancy=0 -o APT::Color=0 "${missing[@]}"
echo "install-deps: done"
