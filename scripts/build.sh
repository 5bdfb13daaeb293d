#!/usr/bin/env bash
# Installs what Ostrane needs and builds it.
# Usage: scripts/build.sh BUILD_DIR [extra CMake options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:?usage: scripts/build.sh BUILD_DIR [cmake options]}
shift

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir"
