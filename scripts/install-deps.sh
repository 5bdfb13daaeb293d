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
    x11-session-utils x11-xserver-utils
    bindfs acl attr
    desktop-file-utils locales
)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
# The tests also run under a German locale, which must really be there.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || german_missing=1
[ ${#missing[@]} -eq 0 ] && [ -z "${german_missing:-}" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${sudo[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
fi
