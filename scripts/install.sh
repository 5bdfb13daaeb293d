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

# The padlock at every size a desktop asks for, from its 16 and 32 pixel drawings, enlarged pixel
# for pixel so that it stays sharp.
for size in 16 22 24 32 48 64 96 128 256; do
    icon_dir="$data_home/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$icon_dir"
    source_size=$((size < 32 ? 16 : 32))
    convert "$root/window/pictures/padlock-closed-$source_size.xpm" -filter point -resize "${size}x${size}" \
        "$icon_dir/ostrane.png"
done

mkdir -p "$data_home/applications"
/usr/bin/python3 "$root/scripts/desktop_entry.py" "$root/app/ostrane.desktop.in" "$install_dir/ostrane" \
    >"$data_home/applications/ostrane.desktop"

echo "$install_dir/ostrane"
