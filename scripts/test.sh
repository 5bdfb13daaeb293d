#!/usr/bin/env bash
# Sets everything up and runs every test: installs the Debian packages, builds with warnings as
# errors, starts a private X server for the tests that drive the real window, and runs CTest.
# With --sanitize, the whole suite runs on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and any report fails the test that caused it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ "${1:-}" = "--sanitize" ]; then
    build_dir="$root/build/sanitize"
    options=(-DCMAKE_BUILD_TYPE=Debug -DOSTRANE_SANITIZE=ON)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
    build_dir="$root/build/test"
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

"$root/scripts/build.sh" "$build_dir" "${options[@]}" -DOSTRANE_WERROR=ON -DOSTRANE_TESTS=ON

export OSTRANE_ARTIFACTS="$root/artifacts"
mkdir -p "$OSTRANE_ARTIFACTS"

cd "$build_dir"
"$root/scripts/with-xvfb.sh" ctest --output-on-failure --no-tests=error -j2
