"""The real program as a screen reader sees it, over AT-SPI on a private session bus."""

import json
import os
import signal
import subprocess
import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, list_file_of

HERE = os.path.dirname(os.path.abspath(__file__))
MASTER = "Qx7vault"
SECRETS = ("Qx7", "vaul", "N3w")


class Accessibility(OstraneTestCase):
    # One private session bus for the whole class: pyatspi binds itself to the first accessibility
    # bus it meets in a process, so every test of the class shares that bus.
    @classmethod
    def setUpClass(cls):
        cls.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            start_new_session=True,  # the bus and the accessibility bus it starts end together
        )
        cls.address = cls.bus.stdout.readline().decode().strip()
        cls.previous_address = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        if not cls.address:
            return
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.address
        # Asking for the accessibility bus starts it and its registry.
        subprocess.run(
            ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            check=True,
            capture_output=True,
            timeout=30,
        )

    @classmethod
    def tearDownClass(cls):
        os.killpg(cls.bus.pid, signal.SIGTERM)
        cls.bus.wait()
        cls.bus.stdout.close()
        if cls.previous_address is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.previous_address

    def setUp(self):
        super().setUp()
        self.listeners = []
        if not self.address:
            self.skipTest("no session bus could be started")

    def tearDown(self):
        for listener in self.listeners:
            if listener.poll() is None:
                os.killpg(listener.pid, signal.SIGKILL)
                listener.wait()
            listener.stdout.close()
        super().tearDown()

    def application(self, pyatspi, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            time.sleep(0.2)
        self.fail("Ostrane did not appear on the accessibility bus")

    def accessibles(self, node):
        """Every accessible below `node`, as (role name, name, node)."""
        found = []
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            found.append((child.getRoleName(), child.name, child))
            found.extend(self.accessibles(child))
        return found

    def pyatspi(self):
        try:
            import pyatspi
        except ImportError:
            self.skipTest("python3-pyatspi is not installed")
        return pyatspi

    def start_listening(self):
        """An AT-SPI client that records every event of the program until heard() is called."""
        listener = subprocess.Popen(
            ["/usr/bin/python3", "-u", os.path.join(HERE, "atspi_listen.py"), str(self.process.pid)],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
            start_new_session=True,
        )
        self.listeners.append(listener)
        if listener.stdout.readline().strip() != "READY":
            self.fail("the AT-SPI listener did not start")
        return listener

    def heard(self, listener):
        time.sleep(1.0)
        os.killpg(listener.pid, signal.SIGTERM)
        lines = listener.stdout.read().splitlines()
        listener.wait()
        listener.stdout.close()
        return [json.loads(line) for line in lines if line.startswith("{")]

    def start_locked(self):
        self.write_list_file(list_file_of(["Bank : me : pw-bank-1", "Mail : you : pw-mail-2"]))
        with open(self.settings_path(), "w") as f:
            f.write(f"[Controls]\nNjndox={MASTER}\n")
        self.launch(env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        return Driver(self.find_window("Ostrane"))

    def readable(self, node):
        """Every name, description and text an AT-SPI client can read in the tree below `node`."""
        found = [node.name or "", node.description or ""]
        try:
            text = node.queryText()
            found.append(text.getText(0, -1))
        except NotImplementedError:
            pass
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                found.extend(self.readable(child))
        return found

    def test_nothing_behind_the_login_screen_exists_for_assistive_tools(self):
        pyatspi = self.pyatspi()
        user = self.start_locked()
        app = self.application(pyatspi)
        self.assertEqual([(w.getRoleName(), w.name) for w in app], [("frame", "Ostrane")])
        window = app.getChildAtIndex(0)
        self.assertEqual([(c.getRoleName(), c.name) for c in window], [("panel", "Login Screen")])
        readable = "\n".join(self.readable(app))
        for secret in ("Bank", "pw-bank", "Mail", MASTER):
            self.assertNotIn(secret, readable)

        user.unlock(MASTER)
        time.sleep(0.5)
        panels = {c.name for c in window if c.getRoleName() == "panel"}
        self.assertTrue({"Options", "Maintenance"} <= panels, panels)
        self.assertIn("Bank : me : pw-bank-1", "\n".join(self.readable(app)))
        user.focus()
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)

    def test_no_listener_hears_a_master_password(self):
        self.pyatspi()
        user = self.start_locked()
        listener = self.start_listening()
        user.type_into("loginPasswordBox", MASTER[:-1] + "x")
        user.key("BackSpace", "ctrl+a")
        xdotool_type(MASTER)
        user.focus()
        user.click("unlockButton")
        user.click("optionsButton")
        user.type_into("masterPasswordBox", "")
        user.key("ctrl+a")
        xdotool_type("N3wpass")
        user.type_into("confirmPasswordBox", "N3wpass")
        # A box without a password is heard as usual, so the listener does hear typing.
        user.type_into("programBox", "Prog")
        events = self.heard(listener)

        typed = [e for e in events if e["type"].startswith("object:text-changed")]
        self.assertTrue(any(e["name"] == "Program / Application Name" and e["data"] == "P" for e in typed), typed)
        self.assertEqual([e for e in typed if e.get("role") == "password text"], [])
        for event in events:
            for secret in SECRETS:
                self.assertNotIn(secret, str(event.get("data")), event)
        user.focus()
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)

    def test_a_screen_reader_finds_every_control_by_name(self):
        try:
            import pyatspi
        except ImportError:
            self.skipTest("python3-pyatspi is not installed")
        self.write_list_file(list_file_of(["Bank : me : 1", "Mail : you : 2"]))
        self.launch(env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        user = Driver(self.find_window("Ostrane"))
        app = self.application(pyatspi)
        found = {(role, name) for role, name, _ in self.accessibles(app)}
        self.assertIn(("password text", "Master Password"), found)
        self.assertIn(("push button", "UnLock"), found)

        user.focus()
        user.click("unlockButton")
        time.sleep(0.5)
        everything = self.accessibles(app)
        found = {(role, name) for role, name, _ in everything}
        for expected in [
            ("text", "Program / Application Name"),
            ("text", "User Name"),
            ("text", "Password"),
            ("text", "Selected Password"),
            ("push button", "Add"),
            ("push button", "Copy PW"),
            ("link", "Email Support"),
            ("password text", "Confirm Master Password"),
        ]:
            self.assertIn(expected, found)
        lists = [node for role, name, node in everything if role == "list" and name == "Passwords"]
        self.assertEqual(len(lists), 1)
        self.assertEqual([lists[0].getChildAtIndex(i).name for i in range(lists[0].childCount)],
                         ["Bank : me : 1", "Mail : you : 2"])
        # Nothing a screen reader reads out on the screen is nameless.
        for role, name, node in everything:
            if role in ("text", "password text", "push button", "link", "list") and node.getState().contains(
                pyatspi.STATE_SHOWING
            ):
                self.assertTrue(name.strip(), f"a {role} without a name")

        user.focus()
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)


def xdotool_type(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True, timeout=30)
    time.sleep(0.1)


if __name__ == "__main__":
    unittest.main()
