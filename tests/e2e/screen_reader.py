"""A real screen reader for the end-to-end tests: Orca, on its own Xvfb, private session bus and
accessibility bus, with a speech-dispatcher whose only voice writes each utterance to a file.
Orca's debug file says what it spoke ("SPEECH OUTPUT: '...'") and what it took for the focus.

    with ScreenReaderSession() as session:        # Xvfb, buses, speech-dispatcher, Orca
        session.start_program([...], env={...}, title="Ostrane")
        mark = session.mark()
        session.type("Qx7")
        session.settle()                          # until Orca stops talking
        said = session.speech_since(mark)
    # every process it started, and any Orca started on its own, is ended by its PID

What matters (Debian 12, Orca 43, speech-dispatcher 0.11):
  * Orca refuses to start while another process named "orca" runs under the same user, on any
    display, so sessions take turns through a lock file.
  * Without a sound card speech-dispatcher needs AudioOutputMethod "libao".
  * Orca writes its debug file in 8 KB blocks; a sitecustomize for Orca alone opens that one file
    line-buffered, so what it said can be read as it says it.
  * Orca says "Screen reader on." about 2 s after it starts, and follows a new window about 2 s
    after that window appears.
"""
import os, re, signal, subprocess, sys, tempfile, time, shutil, uuid

ORCA_READY = "Screen reader on."
LOCK_FILE = "/tmp/ostrane-screen-reader.lock"
SHIM = """import builtins, os
_target = os.environ.get("OSTRANE_SCREEN_READER_DEBUG_FILE")
_open = builtins.open
def _line_buffered_open(file, mode="r", buffering=-1, *a, **k):
    if _target and file == _target and "w" in mode and buffering == -1:
        buffering = 1
    return _open(file, mode, buffering, *a, **k)
builtins.open = _line_buffered_open
"""


class HarnessError(RuntimeError):
    pass


class ScreenReaderSession:
    def __init__(self, orca=True, base=None, keep=False, screen="1024x768x24", verbose=False,
                 lock_timeout=600):
        self.lock_timeout = lock_timeout
        self.use_orca = orca
        self.keep = keep
        self.verbose = verbose
        self.screen = screen
        self.tag = "ostrane-screen-reader-" + uuid.uuid4().hex
        self.dir = tempfile.mkdtemp(prefix="ostrane-orca-", dir=base)
        self.procs = []          # Popen objects we started (each its own process group)
        self.program = None
        self.debug_file = os.path.join(self.dir, "orca-debug.out")
        self.speech_file = os.path.join(self.dir, "speech.log")
        self.env = None

    # ------------------------------------------------------------------ setup
    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _log(self, *a):
        if self.verbose:
            print("[harness]", *a, file=sys.stderr, flush=True)

    def _spawn(self, argv, env, name, stdout=None):
        out = stdout if stdout is not None else open(os.path.join(self.dir, name + ".log"), "wb")
        err = open(os.path.join(self.dir, name + ".err"), "wb")
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                             start_new_session=True, close_fds=True)
        err.close()
        if stdout is None:
            out.close()
        self.procs.append(p)
        self._log("started", name, p.pid)
        return p

    def _lock(self, timeout):
        # Orca refuses to start while any other process named "orca" runs under the same
        # uid ("Another screen reader process is already running"; it checks with pgrep,
        # machine-wide, not per display).  So sessions of one user are serialised here.
        import fcntl
        self._lockf = open(LOCK_FILE, "a")
        end = time.time() + timeout
        while True:
            try:
                fcntl.flock(self._lockf, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.time() > end:
                    raise HarnessError("another Orca session holds " + LOCK_FILE)
                time.sleep(0.5)

    def start(self):
        d = self.dir
        if self.use_orca:
            self._lock(self.lock_timeout)
        home, run = os.path.join(d, "home"), os.path.join(d, "run")
        for p in (home, run, os.path.join(home, ".config"), os.path.join(home, ".local/share"),
                  os.path.join(home, ".cache")):
            os.makedirs(p, exist_ok=True)
        os.chmod(run, 0o700)
        # A clean environment: nothing from the caller's desktop/session leaks in, and the
        # tag lets stop() find every descendant (dbus-activated, daemonised, autospawned).
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
            "HOME": home, "XDG_RUNTIME_DIR": run,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "TMPDIR": d, "OSTRANE_SCREEN_READER_TAG": self.tag,
            "NO_AT_BRIDGE": "0", "GTK_A11Y": "atspi",
        }
        # 1. Xvfb, display chosen by the server (-displayfd)
        r, w = os.pipe()
        x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", self.screen,
                              "-nolisten", "tcp", "-noreset"], env=env, pass_fds=(w,),
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(x)
        os.close(w)
        num = self._read_line(r, 10, "Xvfb display number")
        os.close(r)
        env["DISPLAY"] = ":" + num.strip()
        # 2. private session bus
        r, w = os.pipe()
        b = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--print-address=%d" % w], env=env, pass_fds=(w,),
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(b)
        os.close(w)
        env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(r, 10, "dbus address").strip()
        os.close(r)
        # 3. accessibility bus (activated by asking org.a11y.Bus for its address)
        out = subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                              "--reply-timeout=10000", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                             env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=20)
        m = re.search(r'string "([^"]+)"', out.stdout)
        if not m:
            raise HarnessError("a11y bus: " + out.stdout + out.stderr)
        self.a11y_address = m.group(1)
        self.env = env
        # 4. speech-dispatcher whose only module appends utterances to a file
        if self.use_orca:
            conf = os.path.join(d, "speechd")
            os.makedirs(os.path.join(conf, "modules"), exist_ok=True)
            with open(os.path.join(conf, "speechd.conf"), "w") as f:
                f.write('AddModule "filelog" "sd_generic" "filelog.conf"\n'
                        'DefaultModule filelog\nDefaultLanguage "en"\nAudioOutputMethod "libao"\n'
                        'LogDir "%s"\n' % d)
            with open(os.path.join(conf, "modules", "filelog.conf"), "w") as f:
                f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' >> %s"\n'
                        'AddVoice "en" "MALE1" "default"\n'
                        'GenericMaxChunkLength 10000\nGenericDelimiters ""\n' % self.speech_file)
            sock = os.path.join(run, "speechd.sock")
            self._spawn(["speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S", sock,
                         "-C", conf, "-m", "/usr/lib/speech-dispatcher-modules"], env, "speechd")
            self._wait(lambda: os.path.exists(sock), 10, "speech-dispatcher socket")
            env["SPEECHD_ADDRESS"] = "unix_socket:" + sock
            # 5. Orca with a fresh preferences folder
            prefs = os.path.join(d, "orca-prefs")
            os.makedirs(prefs, exist_ok=True)
            # Orca writes its debug file block-buffered (8 KB), so the file lags behind
            # what was said.  A sitecustomize shim, for the Orca process only, opens
            # that one file line-buffered; nothing installed is changed.
            shim = os.path.join(d, "orca-shim")
            os.makedirs(shim, exist_ok=True)
            with open(os.path.join(shim, "sitecustomize.py"), "w") as f:
                f.write(SHIM)
            oenv = dict(env, PYTHONPATH=shim, OSTRANE_SCREEN_READER_DEBUG_FILE=self.debug_file)
            self.orca = self._spawn(["orca", "-u", prefs, "--debug-file", self.debug_file],
                                    oenv, "orca")
            def ready():
                if self.orca.poll() is not None:
                    raise HarnessError("Orca exited: " + open(os.path.join(d, "orca.err")).read()
                                       + open(os.path.join(d, "orca.log")).read())
                return ORCA_READY in self._debug_text()
            self._wait(ready, 30, "Orca start-up")
            time.sleep(1.0)
        return self

    def _read_line(self, fd, timeout, what):
        import select
        buf = b""
        end = time.time() + timeout
        while not buf.endswith(b"\n"):
            left = end - time.time()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise HarnessError("timeout waiting for " + what)
            ch = os.read(fd, 256)
            if not ch:
                break
            buf += ch
        return buf.decode()

    def _wait(self, cond, timeout, what, step=0.1):
        end = time.time() + timeout
        while time.time() < end:
            if cond():
                return
            time.sleep(step)
        raise HarnessError("timeout waiting for " + what)

    # --------------------------------------------------------------- program
    def start_program(self, argv, env=None, title=None, focus_timeout=20):
        e = dict(self.env)
        e.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                  "QT_ACCESSIBILITY": "1"})
        e.update(env or {})
        self.program = self._spawn(list(argv), e, "program")
        if title:
            self.wid = self.wait_window(title, self.program.pid)
            self.xdo("windowfocus", "--sync", self.wid)
        if self.use_orca and title:
            # Orca follows the app once it logged a window:activate for it
            try:
                self._wait(lambda: re.search(r"window:activate.*%s|%s.*window:activate"
                                             % (re.escape(title), re.escape(title)),
                                             self._debug_text()) is not None, focus_timeout,
                           "Orca seeing the window")
            except HarnessError:
                self._log("no window:activate seen for", title)
            self.settle()
        return self.program

    def wait_window(self, title, pid=None, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            r = subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(title)],
                               env=self.env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
            for wid in r.stdout.split():
                if pid is None:
                    return wid
                p = subprocess.run(["xdotool", "getwindowpid", wid], env=self.env,
                                   capture_output=True, text=True, stdin=subprocess.DEVNULL)
                if p.stdout.strip() == str(pid):
                    return wid
            time.sleep(0.2)
        raise HarnessError("window %r not found" % title)

    # ---------------------------------------------------------------- input
    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    def key(self, *keys, delay=0.6):
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(delay)

    def type(self, text, delay_ms=250, after=0.8):
        self.xdo("type", "--delay", delay_ms, text)
        time.sleep(after)

    # --------------------------------------------------------------- output
    def _debug_text(self):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        return len(self._debug_text())

    def settle(self, quiet=1.5, timeout=15):
        """Wait until Orca's debug log stops growing for `quiet` seconds."""
        end = time.time() + timeout
        last, since = -1, time.time()
        while time.time() < end:
            n = len(self._debug_text())
            if n != last:
                last, since = n, time.time()
            elif time.time() - since >= quiet:
                return
            time.sleep(0.1)

    def log_since(self, mark=0):
        return self._debug_text()[mark:]

    def speech_since(self, mark=0):
        return re.findall(r"SPEECH OUTPUT: '(.*?)' ?(?:\[?\{.*)?$", self.log_since(mark), re.M)

    def focus_since(self, mark=0):
        return [l.strip() for l in self.log_since(mark).splitlines()
                if "locusOfFocus" in l or "LOCUS OF FOCUS" in l.upper()]

    def run_python(self, code, timeout=60):
        """Run Python code (e.g. a pyatspi probe) in the session's environment."""
        r = subprocess.run(["/usr/bin/python3", "-c", code], env=self.env, capture_output=True,
                           text=True, timeout=timeout, stdin=subprocess.DEVNULL)
        return r.stdout + (("\n[stderr]\n" + r.stderr) if r.stderr.strip() else "")

    def popen_python(self, code):
        """Start a Python probe (e.g. an event listener) in the background; caller reads .stdout."""
        p = subprocess.Popen(["/usr/bin/python3", "-u", "-c", code], env=self.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, start_new_session=True)
        self.procs.append(p)
        return p

    def start_probe(self, code, ready="READY", timeout=20):
        """popen_python + wait until the probe prints `ready` (e.g. after registering listeners)."""
        p = self.popen_python(code)
        end, lines = time.time() + timeout, []
        while time.time() < end:
            line = p.stdout.readline()
            if not line:
                break
            lines.append(line)
            if line.strip() == ready:
                p._early = lines
                return p
        raise HarnessError("probe not ready: " + "".join(lines))

    def stop_probe(self, p, linger=1.0):
        """Stop a probe started with start_probe and return everything it printed."""
        time.sleep(linger)
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        out = p.stdout.read()
        p.wait(timeout=5)
        return "".join(getattr(p, "_early", [])) + out

    # -------------------------------------------------------------- teardown
    def _tagged_pids(self):
        pids = []
        me = os.getpid()
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == me:
                continue
            try:
                with open("/proc/%s/environ" % name, "rb") as f:
                    if ("OSTRANE_SCREEN_READER_TAG=" + self.tag).encode() in f.read().split(b"\0"):
                        pids.append(int(name))
            except OSError:
                pass
        return pids

    def stop(self):
        # Newest first: program, probes, Orca, speechd, bus, Xvfb.  Each has its own group.
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    try:
                        os.killpg(p.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    p.wait(timeout=5)
        # Anything that escaped its group (dbus-activated a11y bus, registryd,
        # a daemonised speech-dispatcher Orca may autospawn) carries our tag.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            pids = self._tagged_pids()
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            end = time.time() + 3
            while pids and time.time() < end:
                pids = [p for p in pids if os.path.exists("/proc/%d" % p) and not _zombie(p)]
                time.sleep(0.1)
        if getattr(self, "_lockf", None):
            self._lockf.close()          # releases the flock
            self._lockf = None
        if not self.keep:
            shutil.rmtree(self.dir, ignore_errors=True)


def _zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True
