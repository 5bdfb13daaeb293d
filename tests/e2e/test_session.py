"""The end of a desktop session, with the real session manager xsm: Ostrane has saved the run's work
before it answers the manager, asks about a failed save only when the manager lets it, and never
leaves the manager waiting for ever."""

import os
import shutil
import subprocess
import tempfile
import time
import types
import unittest

from ostrane_x11 import BINARY, UNDER_STRACE, centre, fill_disk, list_file_of
from session_manager import Run

ORIGINAL = ["Bank : me : 1", "Mail : you : 2"]


def add_an_entry(run):
    """Unlocks the window (no master password is stored) and adds one entry."""
    window = run.client_win
    run.xdo("windowfocus", "--sync", window["win"].id)

    def click(control):
        x, y = centre(control)
        run.xdo("mousemove", "--sync", window["x"] + x, window["y"] + y, "click", "1")
        time.sleep(0.15)

    click("unlockButton")
    for box, text in (("programBox", "Session"), ("userBox", "u"), ("passwordBox", "pw")):
        click(box)
        run.xdo("type", "--delay", "10", text)
    click("addButton")


class SessionEnd(unittest.TestCase):
    def setUp(self):
        for tool in ("xsm", "iceauth", "strace", "Xvfb", "xdotool", "stdbuf"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed (scripts/install-deps.sh installs it)")
        self.work = tempfile.mkdtemp(prefix="ostrane-session-")
        self.folder = os.path.join(self.work, "program")
        os.makedirs(self.folder)
        self.mounted = False

    def tearDown(self):
        if self.mounted:
            subprocess.run(["umount", "-l", self.folder], capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def put_program_on_a_full_disk(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to mount a small tmpfs as a full disk")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", self.folder], check=True)
        self.mounted = True

    def end_session(self, **choices):
        shutil.copy2(BINARY, os.path.join(self.folder, "ostrane"))
        with open(os.path.join(self.folder, "Ostrane.dat"), "wb") as f:
            f.write(list_file_of(ORIGINAL))
        if self.mounted:
            fill_disk(self.folder)
        args = types.SimpleNamespace(
            program=[os.path.join(self.folder, "ostrane")],
            strace=True,
            env=[f"XDG_CONFIG_HOME={os.path.join(self.work, 'config')}"] + [f"{k}={v}" for k, v in UNDER_STRACE.items()],
            saved_file=os.path.join(self.folder, "Ostrane.dat"),
            prepare=add_an_entry,
            save_type="Both",
            interact="Any",
            dialog="ignore",
            dialog_title="Error!",
            dialog_keys=None,
            bad_save="ignore",
            timeout=10,
            keep=False,
            expect_no_save=False,
        )
        for key, value in choices.items():
            setattr(args, key, value)
        result = Run(args).run()
        self.assertNotIn("error", result, result)
        return result

    def list_file(self):
        with open(os.path.join(self.folder, "Ostrane.dat"), "rb") as f:
            return f.read()

    def test_a_logout_saves_before_ostrane_answers(self):
        for trigger, save_type in (("sigterm", "Local"), ("gui-shutdown", "Both"), ("gui-shutdown", "Global")):
            with self.subTest(trigger=trigger, save_type=save_type):
                result = self.end_session(trigger=trigger, save_type=save_type, expect="exit")
                self.assertTrue(result["strace"]["saved_before_done"], result["timeline_from_trigger"])
                self.assertTrue(result["expect_met"], result)
                self.assertEqual(self.list_file(), list_file_of(ORIGINAL + ["Session : u : pw"]))
                # Everything is stored, so the record of the run's changes is gone.
                self.assertFalse(os.path.exists(os.path.join(self.folder, "Ostrane.dat.changes")))

    def test_a_failed_save_asked_about_and_cancelled_cancels_the_logout(self):
        self.put_program_on_a_full_disk()
        result = self.end_session(trigger="gui-shutdown", interact="Any", dialog="cancel", expect="cancelled")
        self.assertTrue(result["expect_met"], result["timeline_from_trigger"])
        self.assertTrue(result["client_alive"])

    def test_a_failed_save_the_manager_may_not_ask_about_never_keeps_it_waiting(self):
        self.put_program_on_a_full_disk()
        # No interaction allowed: Ostrane tells the manager the save failed, the manager asks its
        # user, who goes on with the logout; Ostrane then ends without asking anything.
        result = self.end_session(trigger="sigterm", dialog="ignore", bad_save="ok", expect="exit")
        self.assertEqual(result["xsm_done_success"], ["False"], result["timeline_from_trigger"])
        self.assertTrue(result["xsm_sent_die"])
        self.assertFalse(result["client_alive"], result["timeline_from_trigger"])
        self.assertEqual(self.list_file(), list_file_of(ORIGINAL))


if __name__ == "__main__":
    unittest.main()
