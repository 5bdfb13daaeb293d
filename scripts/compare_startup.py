#!/usr/bin/python3
"""Times Ostrane against a bare Qt window of the same size, side by side in one run.

For each program: start to mapped window, close request to exit, peak memory once started (the
most resident memory before the close request) and peak memory over the whole run, close included
(maximum resident set size). Ostrane closes a list file that holds its list already without writing it;
the "rewritten" trial starts from a file that differs, so its close includes the whole save. The
processor time the program's threads have used by the time its window is mapped is given beside
the start, since it moves less with the machine's load than the wall clock does; a thread that has
ended by then (Ostrane's folder lock and list file reader) is not counted, as the system keeps
only whole clock ticks of it. Runs alternate between the programs so that the machine's noise
falls on all of them alike; the figures printed are medians, and each ratio is the median of the
ratios of the runs made beside each other (each run against the bare window's run of the same
round).

Usage: compare_startup.py OSTRANE BARE_WINDOW [RUNS]   (needs DISPLAY; scripts/bench.sh sets one up)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display, protocol

ENTRIES = 32766


def list_file(count):
    lines = []
    for i in range(count):
        line = bytearray(f"Program {100000 + i} : user{i % 97}@example.org : Pa55-word-{i * 7919 % 100000}", "ascii")
        for p in range(len(line)):
            if line[p] ^ (p + 1) == 13:  # a character whose cipher would end the line is nudged
                line[p] ^= 1
        lines.append(bytes(b ^ (p + 1) for p, b in enumerate(line)) + b"\r\n")
    return b"".join(lines) + b"\r\n"


class Trial:
    def __init__(self, name, program, list_bytes=None):
        self.name = name
        self.program = program
        self.list_bytes = list_bytes
        self.start, self.cpu, self.close, self.started_memory, self.memory = [], [], [], [], []

    def run(self, xdisplay):
        work = tempfile.mkdtemp(prefix="ostrane-bench-")
        try:
            folder = os.path.join(work, "program")
            os.makedirs(folder)
            program = os.path.join(folder, os.path.basename(self.program))
            shutil.copy2(self.program, program)
            if self.list_bytes is not None:
                with open(os.path.join(folder, "Ostrane.dat"), "wb") as f:
                    f.write(self.list_bytes)
            env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
            env.pop("QT_QPA_PLATFORM", None)
            root = xdisplay.screen().root
            root.change_attributes(event_mask=X.SubstructureNotifyMask)
            xdisplay.sync()
            began = time.monotonic()
            process = subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = wait_for_map(xdisplay, process.pid)
            mapped = time.monotonic()
            cpu = processor_ms(process.pid)
            time.sleep(0.3)  # let it finish its first paint before asking it to close
            started_memory = peak_resident_mb(process.pid)
            closing = time.monotonic()
            request_close(xdisplay, window)
            _, status, usage = os.wait4(process.pid, 0)
            ended = time.monotonic()
            if status != 0:
                raise RuntimeError(f"{self.name} exited with status {status}")
            self.start.append((mapped - began) * 1000)
            self.cpu.append(cpu)
            self.close.append((ended - closing) * 1000)
            self.started_memory.append(started_memory)
            self.memory.append(usage.ru_maxrss / 1024)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def processor_ms(pid):
    """The processor time the threads of the process still running have used so far, in ms."""
    total = 0
    for thread in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{thread}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total / 1e6


def peak_resident_mb(pid):
    """The most resident memory the process has had so far (VmHWM), in MB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no VmHWM for the process")


def wait_for_map(xdisplay, pid, timeout=20.0):
    net_wm_pid = xdisplay.intern_atom("_NET_WM_PID")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        while xdisplay.pending_events():
            event = xdisplay.next_event()
            if event.type != X.MapNotify:
                continue
            try:
                owner = event.window.get_full_property(net_wm_pid, Xatom.CARDINAL)
            except Exception:
                continue
            if owner and owner.value[0] == pid and event.window.get_geometry().width > 1:
                return event.window
        time.sleep(0.0005)
    raise RuntimeError("no window was mapped")


def request_close(xdisplay, window):
    protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
    window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    xdisplay.flush()


def main():
    ostrane, bare = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    big = list_file(ENTRIES)
    trials = [
        Trial("bare window", bare),
        Trial("Ostrane, empty list", ostrane),
        Trial(f"Ostrane, {ENTRIES:,} entries", ostrane, big),
        # Without its closing empty line the file loads the same list, but no longer holds exactly
        # what Ostrane writes: closing rewrites it, with every write and sync that takes.
        Trial(f"Ostrane, {ENTRIES:,}, rewritten", ostrane, big[:-2]),
    ]
    xdisplay = display.Display()
    for trial in trials:  # warm the caches once, unmeasured
        trial.run(xdisplay)
        for figures in (trial.start, trial.cpu, trial.close, trial.started_memory, trial.memory):
            figures.clear()
    for _ in range(runs):
        for trial in trials:
            trial.run(xdisplay)

    base = trials[0]
    med = statistics.median

    def column(trial, name, unit, width):
        figures, beside = getattr(trial, name), getattr(base, name)
        ratio = med(mine / theirs for mine, theirs in zip(figures, beside))
        return f"{med(figures):>{width}.1f} {unit} {ratio:>4.2f}x"

    print(f"{runs} alternating runs each; medians, and ratios to the bare window run beside each")
    print(
        f"{'program':<36}{'start to map':>16}{'processor to map':>18}{'close to exit':>16}"
        f"{'peak once started':>19}{'peak, whole run':>17}"
    )
    for t in trials:
        print(
            f"{t.name:<36}{column(t, 'start', 'ms', 9)}{column(t, 'cpu', 'ms', 11)}{column(t, 'close', 'ms', 9)}"
            f"{column(t, 'started_memory', 'MB', 11)}{column(t, 'memory', 'MB', 9)}"
        )

if __name__ == "__main__":
    main()
