"""Replaces a file again and again with versions of its own, as a sync client landing other
machines' versions might, until a file named STOP appears; then prints, as JSON, every version it
put in place and every one that came back to it. Each version goes in with RENAME_EXCHANGE, so
that what it displaces comes back to the replacer and every version can be accounted for.

Usage: racing_replacer.py FILE STOP"""

import ctypes
import json
import os
import sys
import time

AT_FDCWD = -100
RENAME_EXCHANGE = 2
libc = ctypes.CDLL(None, use_errno=True)

target, stop = sys.argv[1], sys.argv[2]
staged = target + ".racer"
placed, came_back, number = [], [], 0
while not os.path.exists(stop):
    number += 1
    with open(staged, "wb") as f:
        f.write(b"theirs %d\r\n\r\n" % number)
    if libc.renameat2(AT_FDCWD, staged.encode(), AT_FDCWD, target.encode(), RENAME_EXCHANGE) != 0:
        os.rename(staged, target)  # nothing stood there
    else:
        with open(staged, "rb") as f:
            back = f.read()
        if back.startswith(b"theirs "):
            came_back.append(int(back.split()[1]))
        os.remove(staged)
    placed.append(number)
    time.sleep(0.001)
print(json.dumps({"placed": placed, "came_back": came_back}))
