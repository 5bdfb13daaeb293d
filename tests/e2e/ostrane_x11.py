"""Drives the real Ostrane program in a real X window.

Each test copies the built program into a fresh folder of its own (the list file lives beside the
program), starts it there from another current folder with a private settings folder, and finds
its window by title and process id.
"""

import errno
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from Xlib import X, Xatom, display, protocol

BINARY = os.environ.get("OSTRANE_BINARY", "")
# Under strace: no session bus for strace -f to wait on, and no leak check, which cannot run
# under ptrace in a sanitizer build.
UNDER_STRACE = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}
if os.environ.get("ASAN_OPTIONS"):
    UNDER_STRACE["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"
LIST_FILE = "Ostrane.dat"


def stored_line(entry: str) -> bytes:
    """The bytes that stand for an entry line in the list file, worked out independently."""
    return bytes(b ^ (i + 1) for i, b in enumerate(entry.encode("cp1252")))


def list_file_of(entries) -> bytes:
    return b"".join(stored_line(e) + b"\r\n" for e in entries) + b"\r\n"


def list_file_lines(data: bytes):
    """The lines of a list file as Ostrane reads them: CR or CR LF ends a line, a lone LF does
    not, and a final empty line is dropped."""
    lines, pos = [], 0
    while pos < len(data):
        end = data.find(b"\r", pos)
        if end < 0:
            lines.append(data[pos:])
            break
        lines.append(data[pos:end])
        pos = end + 1
        if pos < len(data) and data[pos : pos + 1] == b"\n":
            pos += 1
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


class OstraneTestCase(unittest.TestCase):
    """Gives each test a program folder, a settings folder and an X connection."""

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display: scripts/test.sh starts one")
        if not BINARY or not os.path.exists(BINARY):
            self.fail("OSTRANE_BINARY must name the built program")
        self.work = tempfile.mkdtemp(prefix="ostrane-e2e-")
        self.folder = os.path.join(self.work, "program")
        self.config = os.path.join(self.work, "config")
        os.makedirs(self.folder)
        os.makedirs(self.config)
        shutil.copy2(BINARY, os.path.join(self.folder, "ostrane"))
        self.display = display.Display()
        self.process = None
        self.processes = []
        self.mounts = []

    def tearDown(self):
        for process in self.processes:
            stop(process)
        for mount_point in reversed(self.mounts):
            subprocess.run(["umount", "-l", mount_point], capture_output=True)
        self.display.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def mount_small_disk(self, folder, size):
        """Mounts a tmpfs of `size` on `folder` for the test's life; skips without root."""
        if os.geteuid() != 0:
            self.skipTest("needs root to mount a small tmpfs")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder], capture_output=True)
        if result.returncode != 0:
            self.skipTest(f"mounting a tmpfs is not allowed here: {result.stderr.decode(errors='replace')}")
        self.mounts.append(folder)

    def put_program_on_small_disk(self, size="32m"):
        """The program folder becomes a tmpfs holding the program (without its debug symbols)."""
        self.mount_small_disk(self.folder, size)
        subprocess.run(["strip", "--strip-debug", "-o", os.path.join(self.folder, "ostrane"), BINARY], check=True)

    @property
    def list_path(self):
        return os.path.join(self.folder, LIST_FILE)

    def write_list_file(self, data: bytes, mode=0o600):
        with open(self.list_path, "wb") as f:
            f.write(data)
        os.chmod(self.list_path, mode)

    def read_list_file(self) -> bytes:
        with open(self.list_path, "rb") as f:
            return f.read()

    def settings_path(self):
        return os.path.join(self.config, "MyApp.ini")

    def start(self):
        """Starts the program and waits for its window."""
        self.launch()
        return self.find_window("Ostrane")

    def launch(self, prefix=(), env=None):
        """Starts the program without waiting: it may first show a message box. `prefix` runs it
        under another program (strace, setpriv, prlimit); `env` adds to its environment."""
        self.process = self.spawn(prefix, env)
        return self.process

    def spawn(self, prefix=(), env=None):
        """Starts another copy of the program in the same folder and returns it."""
        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        environment["XDG_CONFIG_HOME"] = self.config
        # With no session bus, Qt's accessibility would autolaunch one for the X display, shared
        # by every copy started after it; a second copy then sometimes waits on that bus for its
        # first message box longer than any test waits. Tests that need a bus give their own.
        environment.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent")
        environment.update(env or {})
        process = subprocess.Popen(
            [*prefix, os.path.join(self.folder, "ostrane")],
            cwd=self.work,  # not the program folder: files must still land beside the program
            env=environment,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
        )
        self.processes.append(process)
        return process

    def find_window(self, title, timeout=15.0, process=None):
        process = process or self.process
        net_wm_pid = self.display.intern_atom("_NET_WM_PID")
        net_wm_name = self.display.intern_atom("_NET_WM_NAME")
        utf8 = self.display.intern_atom("UTF8_STRING")
        root = self.display.screen().root
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process.poll() is not None:
                err = process.stderr.read() if process.stderr else b""
                self.fail(f"Ostrane ended before showing '{title}': {err.decode(errors='replace')}")
            pids = process_tree(process.pid)
            for window in root.query_tree().children:
                try:
                    pid = window.get_full_property(net_wm_pid, Xatom.CARDINAL)
                    name = window.get_full_property(net_wm_name, utf8)
                    attributes = window.get_attributes()
                except Exception:
                    continue
                if (
                    pid
                    and pid.value[0] in pids
                    and name
                    and name.value.decode() == title
                    and attributes.map_state == X.IsViewable
                ):
                    return window
            time.sleep(0.05)
        self.fail(f"no window titled '{title}' appeared")

    def answer_message(self, title, key="Return", process=None):
        """Finds the message box with this exact title and answers it with the keyboard: Return
        presses its default button."""
        box = self.find_window(title, process=process)
        xdotool("windowfocus", "--sync", box.id)
        xdotool("key", key)
        return box

    def request_close(self, window):
        """What a window manager sends when the user closes the window."""
        wm_protocols = self.display.intern_atom("WM_PROTOCOLS")
        wm_delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=wm_protocols, data=(32, [wm_delete, X.CurrentTime, 0, 0, 0])
        )
        window.send_event(event)
        self.display.flush()

    def wait_for_exit(self, timeout=15.0, process=None):
        process = process or self.process
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("Ostrane did not end")
        return process.returncode


def fill_disk(folder, leave=0):
    """Fills the file system of `folder` to the last byte with unbuffered writes, then frees
    `leave` bytes again. Returns the filler's path: removing it frees the space."""
    path = os.path.join(folder, "filler")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    total = 0
    try:
        size = 1 << 20
        while size:
            try:
                total += os.write(fd, b"f" * size)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise
                size //= 2
        os.ftruncate(fd, total - leave)
    finally:
        os.close(fd)
    return path


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()
    if process.stderr:
        process.stderr.close()


def process_tree(pid):
    """The process and all its descendants (a program run under strace is strace's child)."""
    pids, pending = set(), [pid]
    while pending:
        current = pending.pop()
        pids.add(current)
        try:
            for task in os.listdir(f"/proc/{current}/task"):
                with open(f"/proc/{current}/task/{task}/children") as f:
                    pending.extend(int(child) for child in f.read().split())
        except OSError:
            pass
    return pids


def twips(value: int) -> int:
    """Window positions are given in twips, 15 to a pixel."""
    return value // 15


# Centres of the controls the tests use, in window pixels: (left, top, width, height) in twips.
CONTROLS = {
    "loginPasswordBox": (1320, 1200, 2655, 285),
    "unlockButton": (1920, 2040, 1455, 495),
    "programBox": (0, 240, 2295, 285),
    "userBox": (2400, 240, 1455, 285),
    "passwordBox": (3960, 240, 1455, 285),
    "addButton": (4080, 600, 1095, 375),
    "deleteButton": (4080, 1320, 1095, 375),
    "optionsButton": (4080, 2640, 1095, 375),
    "maintenanceButton": (4080, 3360, 1095, 375),
    "exitButton": (4080, 4080, 1095, 375),
    "copyPasswordButton": (4080, 4680, 1095, 375),
    "chosenPasswordBox": (1920, 4680, 1935, 285),
    "entryList": (0, 600, 3855, 3960),
    # On the options panel, which starts 600 twips down.
    "masterPasswordBox": (720, 600 + 360, 2295, 285),
    "confirmPasswordBox": (720, 600 + 960, 2295, 285),
    "savePasswordButton": (1320, 600 + 1920, 1335, 495),
    # On the maintenance panel, which starts 3240 twips down.
    "backupButton": (240, 3240 + 120, 1215, 495),
    "restoreButton": (2400, 3240 + 120, 1215, 495),
}


def centre(name):
    left, top, width, height = CONTROLS[name]
    return twips(left + width // 2), twips(top + height // 2)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30)


class Driver:
    """Mouse and keyboard on one window of the program, as a user would use them."""

    def __init__(self, window):
        self.window = window

    def focus(self):
        xdotool("windowfocus", "--sync", self.window.id)

    def click_at(self, x, y):
        xdotool("mousemove", "--sync", "--window", self.window.id, x, y, "click", "1")
        time.sleep(0.15)

    def click(self, name):
        self.click_at(*centre(name))

    def type_into(self, name, text):
        self.focus()
        self.click(name)
        if text:
            xdotool("type", "--delay", "10", text)
        time.sleep(0.1)

    def key(self, *keys):
        xdotool("key", *keys)
        time.sleep(0.1)

    def unlock(self, password=""):
        """Types the master password on the login screen (none on a first run) and presses
        "UnLock"; returns the driver."""
        if password:
            self.type_into("loginPasswordBox", password)
        self.focus()
        self.click("unlockButton")
        return self

    def add_entry(self, program, name, password):
        self.type_into("programBox", program)
        self.type_into("userBox", name)
        self.type_into("passwordBox", password)
        self.click("addButton")


def clipboard(selection_target=None) -> bytes:
    args = ["xclip", "-o", "-selection", "clipboard"]
    if selection_target:
        args += ["-t", selection_target]
    return subprocess.run(args, capture_output=True, check=True, timeout=10).stdout


class Screenshot:
    """The pixels of a window as the X server holds them."""

    def __init__(self, window):
        geometry = window.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        image = window.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xFFFFFFFF)
        self.data = image.data if isinstance(image.data, bytes) else image.data.encode("latin-1")

    def pixel(self, x, y):
        """(red, green, blue) at x, y; the server's 24-bit visual stores blue, green, red, pad."""
        offset = (y * self.width + x) * 4
        blue, green, red = self.data[offset], self.data[offset + 1], self.data[offset + 2]
        return red, green, blue


def save_screenshot(window, name):
    """Keeps a picture of the window for a person to look at (scripts/test.sh sets the folder)."""
    folder = os.environ.get("OSTRANE_ARTIFACTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", str(window.id), os.path.join(folder, name)], check=False, timeout=30)
