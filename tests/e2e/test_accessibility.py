"""The real program as a screen reader sees it, over AT-SPI on a private session bus."""

import os
import signal
import subprocess
import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, list_file_of


class Accessibility(OstraneTestCase):
    def setUp(self):
        super().setUp()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            start_new_session=True,  # the bus and the accessibility bus it starts end together
        )
        address = self.bus.stdout.readline().decode().strip()
        if not address:
            self.skipTest("no session bus could be started")
        self.previous_address = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        # Asking for the accessibility bus starts it and its registry.
        subprocess.run(
            ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            check=True,
            capture_output=True,
            timeout=30,
        )

    def tearDown(self):
        super().tearDown()
        os.killpg(self.bus.pid, signal.SIGTERM)
        self.bus.wait()
        self.bus.stdout.close()
        if self.previous_address is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.previous_address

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


if __name__ == "__main__":
    unittest.main()
