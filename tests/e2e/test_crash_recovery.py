"""A run's work survives the run's end, however it ends, on the real program: killed with
SIGKILL after each kind of change, its X server killed under it, a wrong master password at the
next start, a record damaged at its end; and strace shows what a change costs on disk."""

import os
import re
import shutil
import signal
import stat
import struct
import subprocess
import time
import unittest
import zlib

from Xlib import display as xdisplay

from ostrane_x11 import UNDER_STRACE, Driver, OstraneTestCase, list_file_of, process_tree, xdotool

ORIGINAL = ["Bank : me : 1", "Mail : you : 2"]
RECORD = "Ostrane.dat.changes"


def record_changes(data: bytes):
    """The kinds and payloads of the whole changes of a record, read independently of the program."""
    assert data[:8] == b"OSTRCHG1", data[:8]
    changes, pos = [], 20
    while pos + 17 <= len(data):
        kind = data[pos : pos + 1]
        (length,) = struct.unpack_from("<I", data, pos + 9)
        end = pos + 13 + length
        if end + 4 > len(data) or struct.unpack_from("<I", data, end)[0] != zlib.crc32(data[pos:end]):
            break
        changes.append((kind.decode(), data[pos + 13 : end]))
        pos = end + 4
    return changes


class CrashRecovery(OstraneTestCase):
    @property
    def record_path(self):
        return os.path.join(self.folder, RECORD)

    def read_record(self) -> bytes:
        with open(self.record_path, "rb") as f:
            return f.read()

    def write_settings(self, password):
        with open(self.settings_path(), "wb") as f:
            f.write(b"[Controls]\nNjndox=" + password.encode() + b"\n")

    def settings_text(self):
        with open(self.settings_path(), "rb") as f:
            return f.read().decode()

    def replace_text(self, user, box, text):
        user.focus()
        user.click(box)
        user.key("ctrl+a")
        xdotool("type", "--delay", "10", text)

    def wait_for_record(self, kinds, timeout=10.0):
        """Waits until the record holds changes of exactly these kinds: the program has handled
        the clicks that made them."""
        deadline = time.monotonic() + timeout
        found = None
        while time.monotonic() < deadline:
            if os.path.exists(self.record_path):
                found = "".join(kind for kind, _ in record_changes(self.read_record()))
                if found == kinds:
                    return
            time.sleep(0.05)
        self.fail(f"the record holds {found!r}, not {kinds!r}")

    def kill(self, process=None):
        """SIGKILL to the program, also when it runs under strace, then to strace."""
        process = process or self.process
        for pid in sorted(process_tree(process.pid) - {process.pid}, reverse=True):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=10)

    def recover(self, password, title="Recovered!"):
        """Starts the program, unlocks it with the stored master password and answers what it
        says of the changes it recovered."""
        user = Driver(self.start()).unlock(password)
        self.answer_message(title)
        self.find_window("Ostrane")
        return user

    def exit_and_wait(self, user):
        user.focus()
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)

    def test_sigkill_after_add_delete_and_password_change_loses_nothing(self):
        self.write_list_file(list_file_of(ORIGINAL))
        self.write_settings("old")
        user = Driver(self.start()).unlock("old")
        user.add_entry("New", "u", "pw")
        user.focus()
        user.click_at(20, 40 + 8)  # the first entry, "Bank : me : 1"
        user.click("deleteButton")
        user.click("optionsButton")
        self.replace_text(user, "masterPasswordBox", "new")
        self.replace_text(user, "confirmPasswordBox", "new")
        user.click("savePasswordButton")
        self.wait_for_record("LADP")
        self.kill()

        # Nothing was written but the record, which only its owner may read.
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))
        self.assertIn("Njndox=old", self.settings_text())
        self.assertEqual(stat.S_IMODE(os.stat(self.record_path).st_mode), 0o600)
        payloads = b"".join(payload for _, payload in record_changes(self.read_record()))
        self.assertNotIn(b"New", payloads)  # entries are kept in the list file's cipher

        user = self.recover("old")  # the lock screen checks the stored master password
        self.exit_and_wait(user)
        self.assertEqual(self.read_list_file(), list_file_of(["Mail : you : 2", "New : u : pw"]))
        self.assertIn("Njndox=new", self.settings_text())
        self.assertFalse(os.path.exists(self.record_path))
        self.assertEqual(sorted(os.listdir(self.folder)), ["Ostrane.dat", "ostrane"])

    def test_lost_x_server_loses_nothing(self):
        if not shutil.which("Xvfb"):
            self.skipTest("Xvfb is not installed")
        # Xvfb picks a free display and writes its number to the file it is given.
        number_file = os.path.join(self.work, "display")
        with open(number_file, "w") as numbers:
            server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(numbers.fileno()), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                pass_fds=(numbers.fileno(),),
                stderr=subprocess.DEVNULL,
            )
        deadline = time.monotonic() + 10
        number = ""
        while not number.endswith("\n") and time.monotonic() < deadline:
            time.sleep(0.05)
            with open(number_file) as numbers:
                number = numbers.read()
        number = number.strip()
        self.assertTrue(number, "Xvfb did not start")
        self.processes.append(server)
        self.write_list_file(list_file_of(ORIGINAL))
        main_display, main_name = self.display, os.environ["DISPLAY"]
        self.display = xdisplay.Display(f":{number}")
        os.environ["DISPLAY"] = f":{number}"
        try:
            user = Driver(self.start()).unlock()
            user.add_entry("New", "u", "pw")
            self.wait_for_record("LA")
            server.kill()
            server.wait(timeout=10)
            code = self.wait_for_exit()
        finally:
            self.display, os.environ["DISPLAY"] = main_display, main_name
        self.assertNotEqual(code, 0)  # the display went away under it
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))

        user = self.recover("")
        self.exit_and_wait(user)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))
        self.assertFalse(os.path.exists(self.record_path))

    def test_wrong_password_keeps_the_record_for_the_right_one(self):
        self.write_list_file(list_file_of(ORIGINAL))
        self.write_settings("right")
        user = Driver(self.start()).unlock("right")
        user.add_entry("New", "u", "pw")
        self.wait_for_record("LA")
        self.kill()
        record = self.read_record()

        Driver(self.start()).unlock("wrong")
        self.answer_message("Wrong Password")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_record(), record)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))

        user = self.recover("right")
        self.exit_and_wait(user)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))

    def test_bytes_appended_to_the_record_cost_only_themselves(self):
        self.write_list_file(list_file_of(ORIGINAL))
        user = Driver(self.start()).unlock()
        user.add_entry("New", "u", "pw")
        user.add_entry("Other", "u", "pw2")
        self.wait_for_record("LAA")
        self.kill()
        record = self.read_record() + b"\x41\x00\x01garbage"
        with open(self.record_path, "wb") as f:
            f.write(record)

        user = self.recover("", title="Warning!")
        self.exit_and_wait(user)
        self.assertEqual(
            self.read_list_file(), list_file_of(["Bank : me : 1", "Mail : you : 2", "New : u : pw", "Other : u : pw2"])
        )
        with open(self.record_path + ".unreadable", "rb") as f:
            self.assertEqual(f.read(), record)

    def test_one_add_at_32766_entries_writes_only_the_record_and_syncs_it_within_a_second(self):
        if subprocess.run(["strace", "-V"], capture_output=True).returncode != 0:
            self.skipTest("strace is not installed")
        entries = [f"Entry {i:05d} : user{i} : password{i}" for i in range(32765)]
        self.write_list_file(list_file_of(entries))
        log = os.path.join(self.work, "strace.log")
        tracer = ["strace", "-f", "-qq", "-tt", "-y", "-e", "trace=openat,write,pwrite64,fdatasync,fsync", "-o", log]
        self.launch(tracer, env=UNDER_STRACE)
        user = Driver(self.find_window("Ostrane", timeout=60)).unlock()
        user.add_entry("Zzz", "u", "pw")
        self.wait_for_record("LA")
        time.sleep(1.5)
        self.kill()
        with open(log, encoding="utf-8", errors="replace") as f:
            calls = f.read().splitlines()

        def seconds(line):
            hours, minutes, rest = re.search(r"(\d+):(\d+):(\d+\.\d+)", line).groups()
            return int(hours) * 3600 + int(minutes) * 60 + float(rest)

        list_file = os.path.join(self.folder, "Ostrane.dat")
        record = os.path.join(self.folder, RECORD)
        self.assertEqual([c for c in calls if re.search(rf"(write|pwrite64)\(\d+<{re.escape(list_file)}>", c)], [])
        writes = [c for c in calls if re.search(rf"write\(\d+<{re.escape(record)}>", c)]
        self.assertEqual(len(writes), 1, writes)
        written = int(re.search(r"= (\d+)$", writes[0]).group(1))
        self.assertLess(written, 300, writes[0])
        syncs = [c for c in calls if re.search(rf"(fdatasync|fsync)\(\d+<{re.escape(record)}>\) = 0", c)]
        self.assertTrue(syncs, "the record was never synced")
        delay = seconds(syncs[0]) - seconds(writes[0])
        self.assertLess(delay, 1.0, (writes[0], syncs[0]))
        print(f"one Add at 32,766 entries: {written} bytes written to the record, synced {delay:.3f} s later")

        user = self.recover("")
        self.exit_and_wait(user)
        self.assertEqual(self.read_list_file(), list_file_of(entries + ["Zzz : u : pw"]))


if __name__ == "__main__":
    unittest.main()
