#!/usr/bin/env bash
# Fuzzes the list file reader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer:
# one target reads any bytes as a list file, the other checks that parse, serialise, parse gives
# the same entries and that a file Ostrane wrote comes back byte for byte.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build_dir="$root/build/fuzz"

"$root/scripts/install-deps.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTRANE_FUZZ=ON -DOSTRANE_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target fuzz_list_file_parse fuzz_list_file_round_trip fuzz_change_record

status=0
for target in fuzz_list_file_parse fuzz_list_file_round_trip fuzz_change_record; do
    # The repository's seeds stay as they are; what the fuzzer finds goes to a corpus of its own.
    corpus="$build_dir/corpus/$target"
    mkdir -p "$corpus" "$build_dir/crashes"
    echo "== $target for ${seconds}s"
    if ! "$build_dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$build_dir/crashes/$target-" -print_final_stats=1 \
        "$corpus" "$root/tests/fuzz/corpus" 2>"$build_dir/$target.log"; then
        status=1
        echo "$target FOUND A FAULT; see $build_dir/$target.log and $build_dir/crashes/" >&2
    fi
    grep -E '^stat::(number_of_executed_units|new_units_added)|^#[0-9]+.*DONE' "$build_dir/$target.log" || true
done
exit $status
