#!/usr/bin/env bash
# Sets everything up and starts Ostrane: installs the Debian packages it needs, builds it, installs
# the program into its own folder and starts it from there. The list file "Ostrane.dat" lives beside
# the installed program, so that folder is never cleaned or rebuilt; only the program file in it is
# replaced. A desktop entry and the icon are installed too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DOSTRANE_TESTS=OFF

# install.sh decides where the program goes, and says so.
program=$("$root/scripts/install.sh" "$root/build/release/ostrane")
install_dir=$(dirname "$program")
echo "Ostrane is installed in $install_dir"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "There is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Run this from a desktop session, or start $install_dir/ostrane from one later." >&2
    exit 1
fi
exec "$program"
