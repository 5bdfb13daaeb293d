"""Unlock, add entries, copy a password and exit on the real program."""

import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, clipboard, list_file_of, twips, xdotool

FIRST_ROW = (twips(600), twips(600) + 8)


class Entries(OstraneTestCase):
    def copied(self, user, expected):
        """Presses "Copy PW" and waits for the clipboard to hold `expected`; returns what it holds."""
        user.click("copyPasswordButton")
        deadline = time.monotonic() + 5
        while clipboard() != expected and time.monotonic() < deadline:
            time.sleep(0.1)
        return clipboard()

    def test_unlock_add_copy_exit(self):
        window = self.start()
        user = Driver(window)
        user.focus()
        user.click("unlockButton")  # the first run's master password is empty

        user.type_into("programBox", "Zeta")
        user.type_into("passwordBox", "pw2")
        user.click("addButton")
        user.type_into("programBox", "Alpha")
        user.type_into("userBox", "a")
        user.type_into("passwordBox", "pw1")
        user.click("addButton")

        # The list is sorted: Alpha comes first, in the list's first row.
        user.click_at(*FIRST_ROW)
        self.assertEqual(self.copied(user, b"pw1"), b"pw1")
        self.assertIn(b"x-kde-passwordManagerHint", clipboard("TARGETS"))

        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(["Alpha : a : pw1", "Zeta :  : pw2"]))

    def test_what_the_mouse_chooses_is_what_is_shown_copied_and_deleted(self):
        self.write_list_file(list_file_of(["Alpha : a : pw1", "Beta : b : pw2"]))
        user = Driver(self.start())
        user.focus()
        user.click("unlockButton")
        user.click_at(*FIRST_ROW)
        user.key("Down")  # the keyboard chooses Beta
        self.assertEqual(self.copied(user, b"pw2"), b"pw2")

        # Press on Alpha, leave the list with the button held, release beside it.
        xdotool("mousemove", "--sync", "--window", user.window.id, *FIRST_ROW)
        xdotool("mousedown", "1")
        xdotool("mousemove", "--sync", "--window", user.window.id, twips(3855) + 6, FIRST_ROW[1])
        xdotool("mouseup", "1")
        time.sleep(0.15)
        self.assertEqual(self.copied(user, b"pw1"), b"pw1")

        # Ctrl+click on the chosen entry keeps it chosen, so "Delete" removes it.
        xdotool("mousemove", "--sync", "--window", user.window.id, *FIRST_ROW)
        xdotool("keydown", "ctrl", "click", "1", "keyup", "ctrl")
        time.sleep(0.15)
        self.assertEqual(self.copied(user, b"pw1"), b"pw1")
        user.click("deleteButton")
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(["Beta : b : pw2"]))


if __name__ == "__main__":
    unittest.main()
