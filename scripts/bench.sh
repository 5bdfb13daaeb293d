#!/usr/bin/env bash
# Builds the release program and the benchmarks, runs the in-process benchmarks, then times
# Ostrane against a bare Qt window under a private X server.
# Usage: scripts/bench.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build/bench"

"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DOSTRANE_BENCH=ON -DOSTRANE_TESTS=OFF

"$build_dir/bench/bench_core"
"$build_dir/bench/bench_window"

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
DISPLAY=":$(head -n1 "$display_file")" /usr/bin/python3 "$root/scripts/compare_startup.py" \
    "$build_dir/ostrane" "$build_dir/bench/bare_window" "${1:-15}"
