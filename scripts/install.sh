#!/usr/bin/env bash
# Installs a built Ostrane for the current user: the program into a folder of its own (the list
# file lives beside it, so nothing in that folder but the program file is ever replaced), and a
# desktop entry with the padlock icon so desktops list it among their applications.
# Usage: scripts/install.sh BUILT_PROGRAM
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
built=${1:?usage: scripts/install.sh BUILT_PROGRAM}
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
install_dir="$data_home/ostrane"

mkdir -p "$install_dir"
chmod 700 "$install_dir"
# Replace the program file in one step, so a running Ostrane is never disturbed.
cp "$built" "$install_dir/.ostrane.new"
chmod 755 "$install_dir/.ostrane.new"
mv -f "$install_dir/.ostrane.new" "$install_dir/ostrane"

for size in 16 32; do
    icon_dir="$data_home/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$icon_dir"
    convert "$root/window/pictures/padlock-closed-$size.xpm" "$icon_dir/ostrane.png"
done

mkdir -p "$data_home/applications"
sed "s|@EXEC@|$install_dir/ostrane|" "$root/app/ostrane.desktop.in" >"$data_home/applications/ostrane.desktop"

echo "$install_dir/ostrane"
