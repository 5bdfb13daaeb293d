"""Nothing stored is lost, on the real program with real faults: a disk full to the last byte, a
sync that fails inside the kernel (strace injects EIO), signals, a second copy, a killed copy's
lock, a list file changed by another program, settings that cannot be read, and list files that
are no regular file. Tests that need root skip, saying so, without it."""

import os
import signal
import stat
import subprocess
import time
import unittest

from ostrane_x11 import UNDER_STRACE, Driver, OstraneTestCase, fill_disk, list_file_of, xdotool

ORIGINAL = ["Bank : me : 1", "Mail : you : 2"]
# An address-space limit, so that reading without bound fails instead of taking the machine's
# memory; a sanitizer build reserves more address space than any such limit allows.
MEMORY_LIMIT = [] if os.environ.get("ASAN_OPTIONS") else ["prlimit", "--as=4000000000"]


class DataSafety(OstraneTestCase):
    def replace_text(self, user, box, text):
        user.focus()
        user.click(box)
        user.key("ctrl+a")
        xdotool("type", "--delay", "10", text)

    def exit(self, user):
        user.focus()
        user.click("exitButton")

    def settings_bytes(self):
        with open(self.settings_path(), "rb") as f:
            return f.read()

    def strace(self, injection):
        if subprocess.run(["strace", "-V"], capture_output=True).returncode != 0:
            self.skipTest("strace is not installed")
        return ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fdatasync,fsync", "-e", f"inject={injection}"]

    # A full disk.

    def test_full_disk_at_exit_keeps_the_file_and_the_new_entry(self):
        self.put_program_on_small_disk()
        self.write_list_file(list_file_of(ORIGINAL))
        user = Driver(self.start()).unlock()
        filler = fill_disk(self.folder)
        user.add_entry("New", "u", "pw")
        self.answer_message("Warning!")  # the change could not be recorded beside the list file
        self.exit(user)
        self.answer_message("Error!", "Escape")  # back to the window, nothing closed
        self.find_window("Ostrane")
        self.assertIsNone(self.process.poll())
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))

        self.exit(user)
        self.find_window("Error!")
        os.remove(filler)  # the user frees space, then presses Return: "Try Again"
        self.answer_message("Error!")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))

    def test_full_disk_after_a_wrong_password_keeps_the_file(self):
        self.put_program_on_small_disk()
        # Out of order, so that closing rewrites it sorted: that write meets the full disk.
        original = list_file_of([f"Entry {i:02d} : user : pw{i}" for i in reversed(range(50))])
        self.write_list_file(original)
        window = self.start()
        fill_disk(self.folder)
        Driver(window).unlock("not the password")
        self.answer_message("Wrong Password")
        self.answer_message("Error!")  # nothing was changed in the window: told, and closed
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), original)

    def test_full_disk_backup_and_restore_say_so(self):
        self.put_program_on_small_disk()
        self.write_list_file(list_file_of(ORIGINAL))
        backup_path = os.path.join(self.folder, "Ostrane.bak")
        with open(backup_path, "wb") as f:
            f.write(list_file_of(["Old : backup : 0"]))
        user = Driver(self.start()).unlock()
        fill_disk(self.folder)
        user.click("maintenanceButton")
        user.click("backupButton")
        self.answer_message("Error!")  # never "Success!"
        user.focus()
        user.click("restoreButton")
        self.answer_message("Error!")
        self.exit(user)  # the list file holds the list already: nothing to write, nothing to fail
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))
        with open(backup_path, "rb") as f:
            self.assertEqual(f.read(), list_file_of(["Old : backup : 0"]))

    def test_partly_fitting_list_closes_without_saving_when_asked(self):
        self.put_program_on_small_disk()
        original = list_file_of([f"Program {i:05d} : user{i % 97}@example.org : Pa55-word-{i:06d}-x" for i in range(1301)])
        self.assertGreater(len(original), 48 * 1024 + 24 * 1024)
        self.write_list_file(original)
        user = Driver(self.start()).unlock()
        fill_disk(self.folder, leave=48 * 1024)
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.answer_message("Error!", "alt+w")  # "Close Without Saving"
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), original)
        self.assertEqual(sorted(os.listdir(self.folder)), ["Ostrane.dat", "filler", "ostrane"])

    def test_full_settings_disk_keeps_the_master_password(self):
        self.mount_small_disk(self.config, "64k")
        with open(self.settings_path(), "wb") as f:
            f.write(b"[Controls]\nNjndox=old\n")
        before = self.settings_bytes()
        user = Driver(self.start()).unlock("old")
        user.click("optionsButton")
        self.replace_text(user, "masterPasswordBox", "new")
        self.replace_text(user, "confirmPasswordBox", "new")
        user.click("savePasswordButton")
        fill_disk(self.config)
        self.exit(user)
        self.answer_message("Error!", "alt+w")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.settings_bytes(), before)
        self.assertEqual(sorted(os.listdir(self.config)), ["MyApp.ini", "filler"])

    # A sync that fails inside the kernel.

    def test_failed_sync_is_a_failed_save(self):
        self.write_list_file(list_file_of(ORIGINAL))
        backup_path = os.path.join(self.folder, "Ostrane.bak")
        with open(backup_path, "wb") as f:
            f.write(list_file_of(["Old : backup : 0"]))
        self.launch(self.strace("fdatasync,fsync:error=EIO"), UNDER_STRACE)
        user = Driver(self.find_window("Ostrane")).unlock()
        user.click("maintenanceButton")
        user.click("backupButton")
        self.answer_message("Error!")
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.answer_message("Error!", "alt+w")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))
        with open(backup_path, "rb") as f:
            self.assertEqual(f.read(), list_file_of(["Old : backup : 0"]))

    def test_try_again_after_one_failed_sync_saves_everything(self):
        self.write_list_file(list_file_of(ORIGINAL))
        # strace counts each thread's calls apart. The lock file is synced at start on a thread of
        # its own; on the window's thread the first fdatasync is the record's of the change, half a
        # second after it, the second the first save's (the settings file's).
        self.launch(self.strace("fdatasync:error=EIO:when=2"), UNDER_STRACE)
        user = Driver(self.find_window("Ostrane")).unlock()
        user.add_entry("New", "u", "pw")
        time.sleep(1.5)
        self.exit(user)
        self.answer_message("Error!")  # Return: "Try Again"
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))

    # Signals, and other copies.

    def test_signals_close_the_window_and_save(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number.name):
                self.write_list_file(list_file_of(ORIGINAL))
                user = Driver(self.start()).unlock()
                user.add_entry("New", "u", number.name)
                self.process.send_signal(number)
                self.assertEqual(self.wait_for_exit(), 0)
                self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + [f"New : u : {number.name}"]))
                # What the record of the run's changes held is stored: it is gone.
                self.assertFalse(os.path.exists(os.path.join(self.folder, "Ostrane.dat.changes")))

    def test_second_copy_on_the_same_folder_ends_untouched(self):
        self.write_list_file(list_file_of(ORIGINAL))
        first = self.start()
        files_before = sorted(os.listdir(self.folder))
        second = self.spawn()
        self.answer_message("Error!", process=second)
        self.assertEqual(self.wait_for_exit(process=second), 1)
        self.assertEqual(sorted(os.listdir(self.folder)), files_before)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))

        user = Driver(first).unlock()
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))

    def test_lock_of_a_killed_copy_is_taken_over(self):
        self.write_list_file(list_file_of(ORIGINAL))
        self.start()
        killed = self.process
        killed.kill()
        killed.wait()
        self.assertTrue(os.path.exists(os.path.join(self.folder, "Ostrane.dat.lock")))
        user = Driver(self.start()).unlock()
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))

    def test_list_file_changed_by_another_program_is_kept(self):
        self.write_list_file(list_file_of(ORIGINAL))
        user = Driver(self.start()).unlock()
        user.add_entry("New", "u", "pw")
        theirs = list_file_of(ORIGINAL + ["Synced : from : elsewhere"])
        self.write_list_file(theirs)
        self.exit(user)
        self.answer_message("Warning!")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))
        with open(self.list_path + ".changed-elsewhere", "rb") as f:
            self.assertEqual(f.read(), theirs)

    # What cannot be read is never taken for what is not there.

    def test_settings_that_are_a_fifo_are_reported(self):
        os.mkfifo(self.settings_path())
        self.write_list_file(list_file_of(ORIGINAL))
        self.launch()
        self.answer_message("Error!")
        self.assertEqual(self.wait_for_exit(), 1)
        self.assertTrue(stat.S_ISFIFO(os.stat(self.settings_path()).st_mode))
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))

    def test_settings_the_user_cannot_read_are_reported(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to start the program as another user")
        with open(self.settings_path(), "wb") as f:
            f.write(b"[Controls]\nNjndox=secret\n")
        os.chmod(self.settings_path(), 0)
        for folder in (self.work, self.folder, self.config):
            os.chmod(folder, 0o755)
        self.launch(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"], {"HOME": self.work})
        self.answer_message("Error!")
        self.assertEqual(self.wait_for_exit(), 1)
        self.assertEqual(self.settings_bytes(), b"[Controls]\nNjndox=secret\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.settings_path()).st_mode), 0)
        self.assertFalse(os.path.exists(self.list_path))

    def test_list_file_that_is_no_regular_file_is_never_touched(self):
        for kind in ("FIFO", "link to a zero device", "sparse gigabyte"):
            with self.subTest(kind=kind):
                for name in os.listdir(self.folder):
                    if name != "ostrane":
                        os.remove(os.path.join(self.folder, name))
                if kind == "FIFO":
                    os.mkfifo(self.list_path)
                elif kind == "link to a zero device":
                    if os.geteuid() != 0:
                        self.skipTest("needs root to make a device node")
                    node = os.path.join(self.folder, "zero-node")
                    os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 5))
                    os.symlink(node, self.list_path)
                else:
                    with open(self.list_path, "wb") as f:
                        f.truncate(1 << 30)
                before = os.lstat(self.list_path)
                # Bounded memory: reading a zero device or a gigabyte would fail here, not hang the machine.
                self.launch(MEMORY_LIMIT)
                self.answer_message("Error!")
                self.assertEqual(self.wait_for_exit(), 1)
                after = os.lstat(self.list_path)
                self.assertEqual((after.st_mode, after.st_size, after.st_ino), (before.st_mode, before.st_size, before.st_ino))
                self.assertFalse([n for n in os.listdir(self.folder) if n.startswith("Ostrane.dat.")])


if __name__ == "__main__":
    unittest.main()
