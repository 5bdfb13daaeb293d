"""The options and maintenance panels on the real program."""

import unittest

from ostrane_x11 import Driver, OstraneTestCase, list_file_of


class Panels(OstraneTestCase):
    def unlock(self, password=""):
        return Driver(self.start()).unlock(password)

    def test_new_master_password_is_needed_next_time(self):
        user = self.unlock()
        user.click("optionsButton")
        user.type_into("masterPasswordBox", "N3w pass")
        user.type_into("confirmPasswordBox", "N3w pass")
        user.click("savePasswordButton")
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)
        with open(self.settings_path()) as f:
            self.assertIn("Njndox=N3w pass", f.read())

        # The old, empty password is now wrong: the program says so and ends.
        before = self.read_list_file()
        user = self.unlock()
        self.answer_message("Wrong Password")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), before)

        # The new one unlocks: "Exit" is reachable only once the login screen is gone.
        user = self.unlock("N3w pass")
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)

    def test_backup_add_restore(self):
        user = self.unlock()
        user.add_entry("Alpha", "a", "pw1")
        user.click("maintenanceButton")
        user.click("backupButton")
        self.answer_message("Success!")
        user.add_entry("Beta", "", "pw2")
        user.focus()
        user.click("maintenanceButton")
        user.click("restoreButton")
        self.answer_message("Success!")
        user.focus()
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)

        with open(f"{self.folder}/Ostrane.bak", "rb") as f:
            backup = f.read()
        self.assertEqual(backup, list_file_of(["Alpha : a : pw1"]))
        self.assertEqual(self.read_list_file(), backup)


if __name__ == "__main__":
    unittest.main()
