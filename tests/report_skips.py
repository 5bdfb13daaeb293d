#!/usr/bin/python3
"""Runs one test program and gives CTest its verdict: the program's own exit code when it
failed; 77, which CTest reports as skipped, when it passed but skipped some of its tests; 0 when
every test ran. Each skip is printed and added to $OSTRANE_ARTIFACTS/skipped.txt, which
scripts/test.sh lists at the end.

Usage: report_skips.py NAME COMMAND [ARGS...]"""

import os
import re
import subprocess
import sys

SKIPPED = 77
# Qt Test: "SKIP   : TestX::fn(row) reason"; unittest -v: "test_x (module.Class.test_x) ... skipped 'reason'".
SKIP_LINE = re.compile(r"^SKIP\s+:\s+(?P<qt>.*)$|^(?P<test>\S+) \(.*\.\.\. skipped '(?P<why>.*)'$")


def main():
    name, command = sys.argv[1], sys.argv[2:]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = result.stdout.decode(errors="replace")
    sys.stdout.write(output)
    if result.returncode != 0:
        return result.returncode
    skips = []
    for line in output.splitlines():
        match = SKIP_LINE.match(line.strip())
        if match:
            skips.append(match.group("qt") or f"{match.group('test')}: {match.group('why')}")
    if not skips:
        return 0
    folder = os.environ.get("OSTRANE_ARTIFACTS")
    if folder:
        with open(os.path.join(folder, "skipped.txt"), "a") as f:
            f.writelines(f"{name}: {skip}\n" for skip in skips)
    print(f"{name}: {len(skips)} skipped")
    return SKIPPED


if __name__ == "__main__":
    sys.exit(main())
