"""Unlock, add entries, copy a password and exit on the real program."""

import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, clipboard, list_file_of, twips


class Entries(OstraneTestCase):
    def test_unlock_add_copy_exit(self):
        window = self.start()
        user = Driver(window)
        user.focus()
        user.click("Command8")  # the first run's master password is empty

        user.type_into("Text1", "Zeta")
        user.type_into("Text2", "pw2")
        user.click("Command1")
        user.type_into("Text1", "Alpha")
        user.type_into("Text9", "a")
        user.type_into("Text2", "pw1")
        user.click("Command1")

        # The list is sorted: Alpha comes first, in the list's first row.
        user.click_at(twips(600), twips(600) + 8)
        user.click("Command3")
        deadline = time.monotonic() + 5
        while clipboard() != b"pw1" and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(clipboard(), b"pw1")
        self.assertIn(b"x-kde-passwordManagerHint", clipboard("TARGETS"))

        user.click("Command4")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(["Alpha : a : pw1", "Zeta :  : pw2"]))


if __name__ == "__main__":
    unittest.main()
