"""Start-up and shut-down of the real program: the list file comes back byte for byte."""

import os
import stat
import subprocess
import unittest

from ostrane_x11 import BINARY, OstraneTestCase, list_file_of


class StartAndClose(OstraneTestCase):
    def test_close_request_writes_the_list_file_back_unchanged(self):
        entries = [
            "",
            "Bank : me : 12 34",
            "bank : you : x",
            "Mail :  : secret",
            "x" * 41 + " : LF",  # a space at position 42 is stored as LF
            "x" * 64 + "A : byte 0",  # "A" at position 65 is stored as byte 0
            "Zoo\u00e9 : \u20ac : z",
        ]
        original = list_file_of(entries)
        self.write_list_file(original, mode=0o640)
        window = self.start()
        self.request_close(window)
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), original)
        self.assertEqual(stat.S_IMODE(os.stat(self.list_path).st_mode), 0o640)
        with open(self.settings_path()) as f:
            self.assertIn("Njndox=", f.read())
        self.assertEqual(stat.S_IMODE(os.stat(self.settings_path()).st_mode), 0o600)

    def test_first_run_creates_private_files(self):
        window = self.start()
        self.request_close(window)
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), b"\r\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.list_path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(self.settings_path()).st_mode), 0o600)
        self.assertEqual(sorted(os.listdir(self.folder)), ["Ostrane.dat", "ostrane"])


class WithoutDisplay(unittest.TestCase):
    def test_says_there_is_no_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        result = subprocess.run([BINARY], env=env, capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"no display", result.stderr)


if __name__ == "__main__":
    unittest.main()
