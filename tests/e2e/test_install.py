"""Installing puts the program, a desktop entry and the icons in place and keeps the list file."""

import os
import subprocess
import tempfile
import unittest

from ostrane_x11 import BINARY

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class Install(unittest.TestCase):
    def test_install_twice_keeps_the_list_file(self):
        with tempfile.TemporaryDirectory() as data_home:
            env = dict(os.environ, XDG_DATA_HOME=data_home)
            install = [os.path.join(ROOT, "scripts", "install.sh"), BINARY]
            subprocess.run(install, env=env, check=True, capture_output=True, timeout=120)
            folder = os.path.join(data_home, "ostrane")
            with open(os.path.join(folder, "Ostrane.dat"), "wb") as f:
                f.write(b"kept\r\n\r\n")
            subprocess.run(install, env=env, check=True, capture_output=True, timeout=120)

            self.assertEqual(sorted(os.listdir(folder)), ["Ostrane.dat", "ostrane"])
            with open(os.path.join(folder, "Ostrane.dat"), "rb") as f:
                self.assertEqual(f.read(), b"kept\r\n\r\n")
            self.assertTrue(os.access(os.path.join(folder, "ostrane"), os.X_OK))
            with open(os.path.join(data_home, "applications", "ostrane.desktop")) as f:
                entry = f.read()
            self.assertIn(f'Exec="{folder}/ostrane"', entry)
            self.assertIn("Icon=ostrane", entry)
            for size in (16, 32):
                icon = os.path.join(data_home, "icons", "hicolor", f"{size}x{size}", "apps", "ostrane.png")
                with open(icon, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
                size_seen = subprocess.run(["identify", "-format", "%wx%h", icon], capture_output=True, text=True)
                self.assertEqual(size_seen.stdout, f"{size}x{size}")


if __name__ == "__main__":
    unittest.main()
