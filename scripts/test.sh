#!/usr/bin/env bash
# Sets everything up and runs every test: installs the Debian packages, builds with warnings as
# errors, starts a private X server for the tests that drive the real window, and runs CTest;
# then runs the tests that need no window once more under a German locale, and lists every test
# that was skipped, with its reason.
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
skipped="$OSTRANE_ARTIFACTS/skipped.txt"
rm -f "$skipped"

cd "$build_dir"
status=0
"$root/scripts/with-xvfb.sh" ctest --output-on-failure --no-tests=error -j2 || status=$?
# Nothing may depend on the user's locale: numbers in messages, sorting, file contents.
echo "== The tests that need no window, under LANG=de_DE.UTF-8"
env LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --output-on-failure --no-tests=error -j2 -E '^(e2e_|x11_|layers_)' ||
    status=$?

if [ -s "$skipped" ]; then
    echo "== Skipped tests"
    cat "$skipped"
else
    echo "== No test was skipped"
fi
exit $status
