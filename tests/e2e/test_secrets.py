"""On the real program: a password leaves the window only through "Copy PW". The list's copy keys,
a hover, undo, other mouse buttons and the X primary selection hand none out, and a second Space
after "Delete" does not end the program."""

import subprocess
import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, centre, list_file_of, stop, twips, xdotool

ENTRIES = ["Bank : me : pw-bank-1", "Mail : you : pw-mail-2"]
FIRST_ROW = (twips(600), twips(600) + 8)
UNTOUCHED = b"what another program put there"


def selection(name) -> bytes:
    """What the X selection `name` holds now; nothing when no program owns it."""
    result = subprocess.run(["xclip", "-o", "-selection", name], capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else b""


class Secrets(OstraneTestCase):
    def setUp(self):
        super().setUp()
        self.write_list_file(list_file_of(ENTRIES))

    def own_clipboard(self):
        """Another program puts text on the clipboard and keeps it there while the test runs."""
        owner = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-i"],
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        owner.stdin.write(UNTOUCHED)
        owner.stdin.close()
        self.processes.append(owner)
        deadline = time.monotonic() + 5
        while selection("clipboard") != UNTOUCHED and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(selection("clipboard"), UNTOUCHED)

    def started(self):
        user = Driver(self.start())
        user.focus()
        user.unlock()
        return user

    def copy_pw(self, user):
        """Presses "Copy PW" and returns what the clipboard then holds."""
        user.click("copyPasswordButton")
        time.sleep(0.3)
        return selection("clipboard")

    def exit(self, user):
        user.focus()
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)

    def visible_windows(self):
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)], capture_output=True, timeout=10
        )
        return set(found.stdout.split())

    def test_the_list_copy_keys_copy_nothing(self):
        self.own_clipboard()
        user = self.started()
        user.click_at(*FIRST_ROW)
        for keys in ("ctrl+c", "ctrl+Insert"):
            user.key(keys)
            time.sleep(0.3)
            self.assertEqual(selection("clipboard"), UNTOUCHED, keys)
        self.assertEqual(self.copy_pw(user), b"pw-bank-1")
        self.exit(user)

    def test_hovering_an_entry_shows_no_tooltip(self):
        user = self.started()
        before = self.visible_windows()
        xdotool("mousemove", "--sync", "--window", user.window.id, *FIRST_ROW)
        xdotool("mousemove", "--sync", "--window", user.window.id, FIRST_ROW[0] + 3, FIRST_ROW[1])
        time.sleep(2.0)
        self.assertEqual(self.visible_windows(), before)
        self.exit(user)

    def test_undo_brings_no_password_back(self):
        user = self.started()
        user.add_entry("Zeta", "z", "typed-secret")
        for box in ("programBox", "passwordBox"):
            user.click(box)
            user.key("ctrl+z")
        user.click("addButton")
        self.answer_message("Error!")  # the program name box is blank again
        user.focus()

        user.click_at(*FIRST_ROW)
        user.click("deleteButton")
        user.click("chosenPasswordBox")
        user.key("ctrl+z")
        self.assertEqual(self.copy_pw(user), b"")
        self.exit(user)
        self.assertEqual(self.read_list_file(), list_file_of(["Mail : you : pw-mail-2", "Zeta : z : typed-secret"]))

    def test_right_and_middle_buttons_choose_nothing(self):
        user = self.started()
        for button in ("3", "2"):
            xdotool("mousemove", "--sync", "--window", user.window.id, *FIRST_ROW, "click", button)
            time.sleep(0.2)
            xdotool("key", "Escape")  # closes a menu, were there one
            user.focus()
        self.assertEqual(self.copy_pw(user), b"")
        self.exit(user)

    def test_a_second_space_after_delete_keeps_the_program(self):
        user = self.started()
        user.click_at(*FIRST_ROW)
        user.click("deleteButton")
        user.key("space")
        time.sleep(1.0)
        self.assertIsNone(self.process.poll(), "a Space after Delete ended Ostrane")
        self.exit(user)
        self.assertEqual(self.read_list_file(), list_file_of(["Mail : you : pw-mail-2"]))

    def test_selected_passwords_stay_off_the_primary_selection(self):
        user = self.started()
        # A box without a password still offers its selection, so the check below can see one.
        user.type_into("programBox", "ProgramName")
        user.key("ctrl+a")
        self.assertEqual(selection("primary"), b"ProgramName")

        user.type_into("passwordBox", "typed-secret")
        user.key("ctrl+a")
        user.key("shift+Home")
        user.click_at(*FIRST_ROW)
        x, y = centre("chosenPasswordBox")
        xdotool("mousemove", "--sync", "--window", user.window.id, x, y, "click", "--repeat", "2", "1")
        time.sleep(0.2)
        xdotool("mousemove", "--sync", "--window", user.window.id, x, y, "click", "--repeat", "3", "1")
        time.sleep(0.2)
        user.key("End", "shift+Home")
        held = selection("primary")
        self.assertNotIn(b"typed-secret", held)
        self.assertNotIn(b"pw-bank", held)
        self.exit(user)


if __name__ == "__main__":
    unittest.main()
