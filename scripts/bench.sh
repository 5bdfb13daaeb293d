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

"$root/scripts/with-xvfb.sh" /usr/bin/python3 "$root/scripts/compare_startup.py" \
    "$build_dir/ostrane" "$build_dir/bench/bare_window" "${1:-15}"
