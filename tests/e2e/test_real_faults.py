"""Real faults on the real program: folders where files should be, a read-only folder, a list
file of random bytes and one of 100,000 lines. Each gets a clear message or a sound load, and
nothing stored is lost."""

import collections
import os
import random
import subprocess
import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, list_file_lines, list_file_of


class RealFaults(OstraneTestCase):
    def exit_answering(self, user, *titles):
        user.focus()
        user.click("exitButton")
        for title in titles:
            self.answer_message(title)
        self.assertEqual(self.wait_for_exit(), 0)

    def test_list_file_is_a_folder(self):
        os.mkdir(self.list_path)
        with open(os.path.join(self.list_path, "inside"), "w") as f:
            f.write("kept")
        self.launch()
        # Reported, and the program ends without reading or writing anything.
        self.answer_message("Error!")
        self.assertEqual(self.wait_for_exit(), 1)
        self.assertTrue(os.path.isdir(self.list_path))
        with open(os.path.join(self.list_path, "inside")) as f:
            self.assertEqual(f.read(), "kept")

    def test_read_only_program_folder(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to make a read-only bind mount")
        original = list_file_of(["Bank : me : 1", "Mail : you : 2"])
        self.write_list_file(original)
        if subprocess.run(["mount", "--bind", self.folder, self.folder], capture_output=True).returncode != 0:
            self.skipTest("bind mounts are not allowed here")
        try:
            if subprocess.run(["mount", "-o", "remount,ro,bind", self.folder], capture_output=True).returncode != 0:
                self.skipTest("read-only remounts are not allowed here")
            user = Driver(self.start()).unlock()
            user.type_into("programBox", "New")
            user.type_into("passwordBox", "entry")
            user.click("addButton")
            self.answer_message("Warning!")  # the change could not be recorded beside the list file
            user.focus()
            user.click("exitButton")
            # The new entry cannot be saved: the user closes without saving.
            self.answer_message("Error!", "alt+w")
            self.assertEqual(self.wait_for_exit(), 0)
            self.assertEqual(self.read_list_file(), original)
        finally:
            subprocess.run(["umount", self.folder], capture_output=True)
        self.assertEqual(self.read_list_file(), original)

    def test_backup_is_a_folder(self):
        original = list_file_of(["Bank : me : 1"])
        self.write_list_file(original)
        backup = os.path.join(self.folder, "Ostrane.bak")
        os.mkdir(backup)
        user = Driver(self.start()).unlock()
        user.click("maintenanceButton")
        user.click("backupButton")  # back up: the copy cannot replace a folder
        self.answer_message("Error!")
        user.focus()
        user.click("restoreButton")  # restore: there is no backup file to copy
        self.answer_message("Error!")
        self.exit_answering(user)
        self.assertTrue(os.path.isdir(backup))
        self.assertEqual(self.read_list_file(), original)

    def test_megabytes_of_random_bytes(self):
        generator = random.Random(2026)
        original = bytes(generator.getrandbits(8) for _ in range(4 * 1024 * 1024))
        self.write_list_file(original)
        began = time.monotonic()
        self.launch()
        self.answer_message("Warning!")
        user = Driver(self.find_window("Ostrane")).unlock()
        self.exit_answering(user)
        print(f"\nrandom 4 MiB file: start, answer, unlock and close took {time.monotonic() - began:.2f}s")
        with open(self.list_path + ".unread", "rb") as f:
            self.assertEqual(f.read(), original)
        readable = [line for line in list_file_lines(original) if len(line) <= 255]
        self.assertGreater(len(readable), 1000)
        self.assertEqual(collections.Counter(list_file_lines(self.read_list_file())), collections.Counter(readable))

    def test_hundred_thousand_lines(self):
        original = list_file_of([f"entry {i:06d} : user : pw{i}" for i in range(100000)])
        self.write_list_file(original)
        began = time.monotonic()
        user = Driver(self.start()).unlock()
        self.exit_answering(user)
        print(f"\n100,000-line file: start, unlock and close took {time.monotonic() - began:.2f}s")
        self.assertEqual(self.read_list_file(), original)


if __name__ == "__main__":
    unittest.main()
