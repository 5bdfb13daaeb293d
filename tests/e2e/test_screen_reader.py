"""The real program with a real screen reader, Orca: it announces the login box as a password field
and each control the focus reaches inside the panels, reads nothing behind the login screen in its
flat review, speaks no character of a master password, typed or deleted, confirms "Copy PW", and
speaks each entry the keys move to in the list."""

import os
import shutil
import time
import unittest

from ostrane_x11 import BINARY, centre, list_file_of
from screen_reader import ScreenReaderSession

MASTER = "Qx7vault"


def spoke_any_of(said, characters):
    """The utterances in `said` that speak one of `characters` (as Orca echoes a key) or hold
    several of them in a row."""
    found = []
    for utterance in said:
        words = utterance.strip().lower()
        if words in {c.lower() for c in characters} or any(c.lower() + " " == utterance.lower() for c in characters):
            found.append(utterance)
        elif "qx7" in words or "vault" in words or "n3w" in words:
            found.append(utterance)
    return found


class ScreenReader(unittest.TestCase):
    def setUp(self):
        for tool in ("orca", "speech-dispatcher", "Xvfb", "dbus-daemon", "xdotool"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed (scripts/install-deps.sh installs it)")
        if not BINARY or not os.path.exists(BINARY):
            self.fail("OSTRANE_BINARY must name the built program")

    def start(self, session, entries=("Bank : me : pw-bank-1",)):
        folder = os.path.join(session.dir, "program")
        os.makedirs(folder)
        shutil.copy2(BINARY, os.path.join(folder, "ostrane"))
        with open(os.path.join(folder, "Ostrane.dat"), "wb") as f:
            f.write(list_file_of(list(entries)))
        config = session.env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "MyApp.ini"), "w") as f:
            f.write(f"[Controls]\nNjndox={MASTER}\n")
        session.start_program([os.path.join(folder, "ostrane")], title="Ostrane")

    def click(self, session, control):
        x, y = centre(control)
        session.xdo("mousemove", "--sync", "--window", session.wid, x, y, "click", "1")
        time.sleep(0.8)

    def test_a_master_password_is_never_spoken_and_the_focus_always_is(self):
        with ScreenReaderSession() as session:
            self.start(session)
            said = session.speech_since(0)
            self.assertTrue(any("password text" in s.lower() for s in said), said)

            # Flat review reads what is on the screen: the login screen, and nothing behind it.
            mark = session.mark()
            for key in ("KP_Home", "KP_Up", "KP_Page_Up", "KP_Down", "KP_Right", "KP_Page_Down", "KP_End"):
                session.key(key)
            session.settle()
            said = " ".join(session.speech_since(mark))
            self.assertIn("UnLock", said)
            for behind in ("Bank", "pw-bank", "Add", "Copy PW", "Exit", "Maintainance", "Options"):
                self.assertNotIn(behind, said)

            mark = session.mark()
            session.type(MASTER[:-1] + "x")
            session.key("BackSpace")
            session.key("ctrl+a")
            session.type(MASTER)
            session.settle()
            said = session.speech_since(mark)
            self.assertEqual(spoke_any_of(said, set(MASTER)), [], said)

            # Tab reaches UnLock and comes back to the password field, each announced.
            mark = session.mark()
            session.key("Tab")
            session.settle()
            said = " ".join(session.speech_since(mark)).lower()
            self.assertIn("unlock", said)
            self.assertIn("button", said)
            session.key("space")
            session.settle()

            # The options panel: the focus inside it is announced, the new password is not.
            self.click(session, "optionsButton")
            mark = session.mark()
            for _ in range(2):  # the options panel's boxes follow "Options" in the tab order
                session.key("Tab")
            session.settle()
            said = " ".join(session.speech_since(mark)).lower()
            self.assertIn("options", said)
            self.assertIn("password text", said)
            mark = session.mark()
            session.type("N3w")
            session.settle()
            said = session.speech_since(mark)
            self.assertEqual(spoke_any_of(said, set("N3w")), [], said)

            # "Copy PW" confirms itself.
            mark = session.mark()
            self.click(session, "copyPasswordButton")
            session.settle()
            said = " ".join(session.speech_since(mark)).lower()
            self.assertIn("password copied", said)
            session.program.terminate()
            session.program.wait(timeout=15)

    def test_moving_through_the_list_speaks_each_entry(self):
        entries = ["Bank : me : pw-bank-1", "Mail : you : pw-mail-2", "Shop : us : pw-shop-3"]
        with ScreenReaderSession() as session:
            self.start(session, entries)
            session.type(MASTER)
            session.key("Tab")
            session.key("space")
            session.settle()
            # A click below the entries gives the list the focus and chooses none.
            x, y = centre("entryList")
            session.xdo("mousemove", "--sync", "--window", session.wid, x, y, "click", "1")
            session.settle()
            for key, spoken, unspoken in (("Down", "bank", "mail"), ("End", "shop", "bank"), ("Up", "mail", "shop")):
                mark = session.mark()
                session.key(key)
                session.settle()
                said = " ".join(session.speech_since(mark)).lower()
                self.assertIn(spoken, said, (key, said))
                self.assertNotIn(unspoken, said, (key, said))
            session.program.terminate()
            session.program.wait(timeout=15)


if __name__ == "__main__":
    unittest.main()
