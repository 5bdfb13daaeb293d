#!/usr/bin/env bash
# Installs the Debian packages Ostrane needs to build, run and test; with --fuzz, also clang and
# its sanitizer runtimes for the fuzzers.
# Runs apt-get as root, or through sudo when started by another user.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libbenchmark-dev
    fonts-liberation2
    xvfb xdotool xclip xauth python3 python3-xlib imagemagick
    strace util-linux binutils
    at-spi2-core dbus-daemon dbus-x11 python3-pyatspi
    orca speech-dispatcher
)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
