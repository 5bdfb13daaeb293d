"""Installing puts the program, a desktop entry and the icons in place and keeps the list file."""

import os
import shlex
import shutil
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
            for size in (16, 22, 24, 32, 48, 64, 96, 128, 256):
                icon = os.path.join(data_home, "icons", "hicolor", f"{size}x{size}", "apps", "ostrane.png")
                with open(icon, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
                size_seen = subprocess.run(["identify", "-format", "%wx%h", icon], capture_output=True, text=True)
                self.assertEqual(size_seen.stdout, f"{size}x{size}")


    def test_the_desktop_entry_starts_the_program_from_any_folder(self):
        validate = shutil.which("desktop-file-validate")
        for name in (b"plain", b"with & $HOME \" ` \\ % 100% and spaces", b"caf\xe9 latin-1"):
            with self.subTest(name=name), tempfile.TemporaryDirectory() as scratch:
                data_home = os.path.join(os.fsencode(scratch), name)
                env = dict(os.environb, XDG_DATA_HOME=data_home)
                subprocess.run([os.path.join(ROOT, "scripts", "install.sh"), BINARY], env=env, check=True,
                               capture_output=True, timeout=120)
                entry_path = os.path.join(data_home, b"applications", b"ostrane.desktop")
                if validate:
                    checked = subprocess.run([validate, entry_path], capture_output=True)
                    self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                # The installed program is swapped for one that says it was started.
                program = os.path.join(data_home, b"ostrane", b"ostrane")
                with open(program, "w") as f:
                    f.write("#!/bin/sh\necho started\n")
                with open(entry_path, encoding="utf-8") as f:
                    line = next(l for l in f.read().splitlines() if l.startswith("Exec="))
                started = subprocess.run(exec_arguments(line[len("Exec="):]), env=env, capture_output=True, timeout=30)
                self.assertEqual(started.stdout, b"started\n")


def exec_arguments(value):
    """The command of an Exec value, as a desktop reads it: the string's escapes first, then "%%"
    is "%", then arguments split at spaces, where a double-quoted one takes a backslash before
    any of " ` $ \\ as that character."""
    unescaped, i = [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            unescaped.append({"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(value[i + 1], value[i + 1]))
            i += 2
        else:
            unescaped.append(value[i])
            i += 1
    line = "".join(unescaped).replace("%%", "%")
    arguments, i = [], 0
    while i < len(line):
        if line[i] == " ":
            i += 1
        elif line[i] == '"':
            argument, i = [], i + 1
            while line[i] != '"':
                if line[i] == "\\" and line[i + 1] in '"`$\\':
                    i += 1
                argument.append(line[i])
                i += 1
            arguments.append("".join(argument))
            i += 1
        else:
            end = line.find(" ", i)
            end = len(line) if end < 0 else end
            arguments.append(line[i:end])
            i = end
    return arguments


if __name__ == "__main__":
    unittest.main()
