"""Prints every AT-SPI event of one process as a line of JSON until it is ended; prints READY
once it listens. Run with /usr/bin/python3 on the session bus of the program:
    atspi_listen.py PID"""

import json
import sys

import pyatspi
from gi.repository import GLib

PID = int(sys.argv[1])
EVENTS = [
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:property-change",
    "object:state-changed",
    "object:children-changed",
    "object:active-descendant-changed",
    "object:announcement",
    "focus:",
]


def heard(event):
    try:
        if event.source.get_process_id() != PID:
            return
        data = event.any_data
        if hasattr(data, "getRoleName"):
            data = f"<{data.getRoleName()} | {data.name}>"
        print(
            json.dumps(
                {
                    "type": event.type,
                    "role": event.source.getRoleName(),
                    "name": event.source.name,
                    "data": data if isinstance(data, (str, int, float, type(None))) else str(data),
                }
            ),
            flush=True,
        )
    except Exception as error:  # an object gone before it was read
        print(json.dumps({"type": event.type, "error": str(error)}), flush=True)


for kind in EVENTS:
    pyatspi.Registry.registerEventListener(heard, kind)
GLib.timeout_add(300, lambda: (print("READY", flush=True), False)[1])
pyatspi.Registry.start()
