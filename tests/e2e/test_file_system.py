"""Nothing lost and nothing shown to anyone else, on the real program with real folders: names that
are not UTF-8, no settings folder at all, umask 000, a FUSE folder without O_TMPFILE with another
user watching, an ACL and another owner, a racing program that replaces the list file during the
save, the folder sync seen under strace, a list file removed while locked, and what a killed save
left. Tests that need root or a tool skip, saying so, without it."""

import json
import os
import pwd
import shutil
import stat
import subprocess
import time
import unittest

from ostrane_x11 import UNDER_STRACE, Driver, OstraneTestCase, list_file_of

HERE = os.path.dirname(os.path.abspath(__file__))
ORIGINAL = ["Bank : me : 1", "Mail : you : 2"]


def many_entries(count):
    return [f"Program {100000 + i} : user{i % 97} : pw{i}" for i in range(count)]


class FileSystem(OstraneTestCase):
    def need_root(self, why):
        if os.geteuid() != 0:
            self.skipTest(f"needs root to {why}")

    def need_tool(self, tool):
        if not shutil.which(tool):
            self.skipTest(f"{tool} is not installed (scripts/install-deps.sh installs it)")

    def exit(self, user):
        user.focus()
        user.click("exitButton")

    def move_program(self, folder):
        """The program and its list file move to another program folder (bytes allowed)."""
        os.makedirs(folder, exist_ok=True)
        shutil.copy2(os.path.join(self.folder, "ostrane"), os.path.join(folder, b"ostrane" if isinstance(folder, bytes) else "ostrane"))
        self.folder = folder

    def test_a_program_folder_whose_name_is_not_utf8_is_used(self):
        folder = os.path.join(os.fsencode(self.work), b"caf\xe9 program")
        self.move_program(folder)
        with open(os.path.join(folder, b"Ostrane.dat"), "wb") as f:
            f.write(list_file_of(ORIGINAL))
        root_list = os.stat("/Ostrane.dat").st_mtime_ns if os.path.exists("/Ostrane.dat") else None
        self.process = self.spawn_in(folder)
        user = Driver(self.find_window("Ostrane")).unlock()
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        with open(os.path.join(folder, b"Ostrane.dat"), "rb") as f:
            self.assertEqual(f.read(), list_file_of(ORIGINAL + ["New : u : pw"]))
        # Nothing was written to the root folder.
        self.assertEqual(os.stat("/Ostrane.dat").st_mtime_ns if os.path.exists("/Ostrane.dat") else None, root_list)

    def test_a_settings_folder_whose_name_is_not_utf8_keeps_its_master_password(self):
        config = os.path.join(os.fsencode(self.work), b"conf\xe9ig")
        os.makedirs(config)
        with open(os.path.join(config, b"MyApp.ini"), "wb") as f:
            f.write(b"[Controls]\nNjndox=s3cret\n")
        self.process = self.spawn_in(self.folder, env={"XDG_CONFIG_HOME": config})
        Driver(self.find_window("Ostrane")).unlock("")  # the empty password is wrong here
        self.answer_message("Wrong Password")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(os.listdir(config), [b"MyApp.ini"])

    def test_without_a_settings_folder_ostrane_says_so_and_writes_nothing(self):
        self.write_list_file(list_file_of(ORIGINAL))
        environment = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_CONFIG_HOME")}
        self.process = subprocess.Popen(
            [os.path.join(self.folder, "ostrane")], cwd=self.work, env=environment,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        )
        self.processes.append(self.process)
        self.answer_message("Error!")
        self.assertEqual(self.wait_for_exit(), 1)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL))
        self.assertFalse(os.path.exists("/.config/MyApp.ini"))

    def test_under_umask_000_everything_created_is_owner_only(self):
        config = os.path.join(self.config, "made", "by", "ostrane")
        self.process = self.spawn_in(self.folder, env={"XDG_CONFIG_HOME": config}, umask=0)
        user = Driver(self.find_window("Ostrane")).unlock()
        self.assertEqual(stat.S_IMODE(os.stat(self.list_path + ".lock").st_mode), 0o600)
        user.click("optionsButton")
        user.type_into("masterPasswordBox", "new")
        user.type_into("confirmPasswordBox", "new")
        user.click("savePasswordButton")
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(stat.S_IMODE(os.stat(self.list_path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(config, "MyApp.ini")).st_mode), 0o600)
        for folder in (config, os.path.dirname(config), os.path.dirname(os.path.dirname(config))):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)

    def test_on_a_fuse_folder_another_user_never_reads_a_save(self):
        self.need_root("mount a FUSE folder and run a reader as another user")
        self.need_tool("bindfs")
        backing = os.path.join(self.work, "backing")
        mounted = os.path.join(self.work, "mounted")
        os.makedirs(backing)
        os.makedirs(mounted)
        os.chmod(self.work, 0o755)
        if subprocess.run(["bindfs", backing, mounted], capture_output=True).returncode != 0:
            self.skipTest("bindfs could not mount here")
        self.mounts.append(mounted)
        os.chmod(mounted, 0o755)  # another user may look into the folder, not into the files
        self.move_program(mounted)
        self.write_list_file(list_file_of(many_entries(30000)))
        # Another user opens every file in the folder, again and again, and counts what it reads.
        watcher = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3", "-c",
             "import os,sys,time\n"
             "folder=sys.argv[1]; got=0; end=time.time()+60\n"
             "while time.time()<end and not os.path.exists(folder+'/stop'):\n"
             "  for n in os.listdir(folder):\n"
             "    if n == 'ostrane': continue\n"
             "    try:\n"
             "      with open(os.path.join(folder,n),'rb') as f: got+=len(f.read())\n"
             "    except OSError: pass\n"
             "print(got)\n", mounted],
            stdout=subprocess.PIPE, text=True,
        )
        self.processes.append(watcher)
        self.process = self.spawn_in(mounted)
        user = Driver(self.find_window("Ostrane")).unlock()
        user.click("maintenanceButton")
        for _ in range(3):
            user.click("backupButton")
            self.answer_message("Success!")
            user.focus()
            user.click("maintenanceButton")
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        open(os.path.join(backing, "stop"), "w").close()
        self.assertEqual(watcher.communicate(timeout=70)[0].strip(), "0")
        os.remove(os.path.join(backing, "stop"))
        self.assertEqual(sorted(os.listdir(mounted)), ["Ostrane.bak", "Ostrane.dat", "ostrane"])
        for name in ("Ostrane.dat", "Ostrane.bak"):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(mounted, name)).st_mode), 0o600)

    def test_owner_mode_and_acl_of_the_list_file_are_kept(self):
        self.need_root("give the list file to another user")
        self.need_tool("setfacl")
        self.write_list_file(list_file_of(ORIGINAL), mode=0o440)
        subprocess.run(["setfacl", "-m", "u:daemon:r", self.list_path], check=True)
        shutil.chown(self.list_path, "nobody", "nogroup")
        acl = subprocess.run(["getfacl", "--omit-header", self.list_path], capture_output=True, text=True).stdout
        before = os.stat(self.list_path)
        user = Driver(self.start()).unlock()
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        after = os.stat(self.list_path)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))
        self.assertEqual((after.st_uid, after.st_gid, after.st_mode), (before.st_uid, before.st_gid, before.st_mode))
        self.assertEqual(
            subprocess.run(["getfacl", "--omit-header", self.list_path], capture_output=True, text=True).stdout, acl
        )

    def test_a_save_that_cannot_keep_the_owner_says_so(self):
        self.need_root("give the list file to root and start the program as another user")
        self.write_list_file(list_file_of(ORIGINAL), mode=0o666)  # root's file, which anyone may write
        os.chmod(self.work, 0o755)
        for folder in (self.folder, self.config):
            shutil.chown(folder, "nobody", "nogroup")
        self.launch(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"], {"HOME": self.work})
        user = Driver(self.find_window("Ostrane")).unlock()
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.answer_message("Warning!")  # the list file now belongs to the user who saved it
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))
        self.assertEqual(os.stat(self.list_path).st_uid, pwd.getpwnam("nobody").pw_uid)

    def test_versions_another_program_puts_in_place_during_the_save_are_kept(self):
        entries = many_entries(32765)  # room for one more
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                for name in os.listdir(self.folder):
                    if name != "ostrane":
                        os.remove(os.path.join(self.folder, name))
                self.write_list_file(list_file_of(entries))
                user = Driver(self.start()).unlock()
                user.add_entry("Zzz", "u", "pw")
                # Another program puts version after version in place, from just before the close
                # until after it.
                stop = os.path.join(self.work, "stop")
                racer = subprocess.Popen(
                    ["/usr/bin/python3", os.path.join(HERE, "racing_replacer.py"), self.list_path, stop],
                    stdout=subprocess.PIPE, text=True,
                )
                self.processes.append(racer)
                time.sleep(0.05)
                user.focus()
                self.request_close(user.window)
                while self.process.poll() is None and not self.answer_if_asked("Warning!", timeout=0.2):
                    pass
                self.assertEqual(self.wait_for_exit(), 0)
                open(stop, "w").close()
                seen = json.loads(racer.communicate(timeout=30)[0])
                os.remove(stop)
                held = [self.read_list_file()] + [
                    open(os.path.join(self.folder, n), "rb").read()
                    for n in os.listdir(self.folder) if n.startswith("Ostrane.dat.changed-elsewhere")
                ]
                held = {int(h.split()[1]) for h in held if h.startswith(b"theirs ")}
                lost = set(seen["placed"]) - set(seen["came_back"]) - held
                self.assertEqual(lost, set(), f"{len(seen['placed'])} versions put in place")

    def test_the_folder_is_synced_after_the_rename(self):
        self.need_tool("strace")
        self.write_list_file(list_file_of(ORIGINAL))
        trace = os.path.join(self.work, "trace")
        self.launch(["strace", "-f", "-y", "-qq", "-o", trace, "-e", "trace=renameat2,rename,fsync,fdatasync"],
                    UNDER_STRACE)
        user = Driver(self.find_window("Ostrane")).unlock()
        user.add_entry("New", "u", "pw")
        self.exit(user)
        self.assertEqual(self.wait_for_exit(), 0)
        with open(trace) as f:
            lines = f.read().splitlines()
        placed = max(i for i, line in enumerate(lines) if "renameat2" in line and "Ostrane.dat" in line)
        folder_synced = [l for l in lines[placed:] if l.split("(", 1)[0].endswith("fsync") and f"<{self.folder}>" in l]
        self.assertTrue(folder_synced, "no fsync of the program folder after the list file was put in place")

    def test_a_failed_folder_sync_is_told_and_try_again_really_saves_again(self):
        self.need_tool("strace")
        self.write_list_file(list_file_of(ORIGINAL))
        with open(self.settings_path(), "w") as f:
            f.write("[Controls]\nNjndox=\n")  # holds the master password already: not written
        trace = os.path.join(self.work, "trace")
        # The first fsync is the folder's of the record of the change, half a second after it; the
        # second the new list file's own, the third its folder's.
        self.launch(["strace", "-f", "-qq", "-o", trace, "-e", "trace=fsync,renameat2", "-e",
                     "inject=fsync:error=EIO:when=3"], UNDER_STRACE)
        user = Driver(self.find_window("Ostrane")).unlock()
        user.add_entry("New", "u", "pw")
        time.sleep(1.5)
        self.exit(user)
        self.answer_message("Error!")  # Return: "Try Again"
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(self.read_list_file(), list_file_of(ORIGINAL + ["New : u : pw"]))
        with open(trace) as f:
            calls = f.read()
        # The second try wrote, synced and put the file in place again: it did not take the bytes
        # it found in place for a save.
        self.assertGreaterEqual(calls.count("fsync("), 5, calls)
        self.assertGreaterEqual(calls.count('"Ostrane.dat", RENAME_EXCHANGE'), 2, calls)

    def test_a_list_file_removed_while_locked_stays_removed(self):
        self.write_list_file(list_file_of(ORIGINAL))
        window = self.start()
        os.remove(self.list_path)
        self.request_close(window)
        self.answer_message("Warning!")
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertFalse(os.path.exists(self.list_path))

    def test_what_a_killed_save_left_is_sorted_out_at_the_next_start(self):
        self.write_list_file(list_file_of(ORIGINAL))
        old = time.time() - 100
        os.utime(self.list_path, (old, old))
        unfinished = os.path.join(self.folder, ".Ostrane.dat.0123456789ab.saving")
        with open(unfinished, "wb") as f:
            f.write(list_file_of(ORIGINAL + ["Half"])[:-7])
        stale = os.path.join(self.folder, ".Ostrane.dat.abcdefabcdef.displaced")
        with open(stale, "wb") as f:
            f.write(list_file_of(["Older"]))
        os.utime(stale, (old - 100, old - 100))
        self.launch()
        self.answer_message("Warning!")
        window = self.find_window("Ostrane")
        self.request_close(window)
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertEqual(
            sorted(n for n in os.listdir(self.folder) if n.startswith((".", "Ostrane"))),
            ["Ostrane.dat", "Ostrane.dat.interrupted-save"],
        )
        with open(self.list_path + ".interrupted-save", "rb") as f:
            self.assertEqual(f.read(), list_file_of(ORIGINAL + ["Half"])[:-7])

    def answer_if_asked(self, title, timeout=3.0):
        """Answers the message box with this title if one appears within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.process.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True)
            if found.stdout.strip():
                self.answer_message(title)
                return True
            time.sleep(0.1)
        return False

    def spawn_in(self, folder, env=None, umask=None):
        """Starts the program file in `folder` (a name of any bytes)."""
        environment = dict(os.environb)
        environment.pop(b"QT_QPA_PLATFORM", None)
        environment[b"XDG_CONFIG_HOME"] = os.fsencode(self.config)
        for key, value in (env or {}).items():
            environment[os.fsencode(key)] = os.fsencode(value)
        program = os.path.join(os.fsencode(folder), b"ostrane")
        process = subprocess.Popen(
            [program], cwd=self.work, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            preexec_fn=(lambda: os.umask(umask)) if umask is not None else None,
        )
        self.processes.append(process)
        return process


if __name__ == "__main__":
    unittest.main()
