"""A real X session manager, Debian's xsm, run headless under its own Xvfb with one client: the
program under test. It starts xsm with a scratch HOME whose .xsmstartup holds only that program,
waits for its window and its registration, lets the test prepare the window, then ends the session
(xsm's Shutdown through its own buttons, or its signals), answers the client's failure question
and xsm's "Save Failure" popup as asked, and says what happened: xsm's protocol lines, and from
the client's own system calls under strace whether its save came before its SaveYourselfDone.

Needs: xvfb, x11-session-utils (xsm), x11-xserver-utils (iceauth, without which xsm rejects every
client), xdotool, python3-xlib, strace.

Things that matter: xsm reads resources only from $XENVIRONMENT; a radio toggle clicked while set
is unset, and xsm then crashes at OK; a session started from .xsmstartup has no name, and the OK
button stays insensitive until one is typed; SIGTERM to xsm is a shutdown with save type Local and
no interaction, after which Qt sends only saveStateRequest, not commitDataRequest.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, display

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION = "test"

# xsm ignores -xrm but reads $XENVIRONMENT. Give the dialog widgets unique widths so they can be
# found in the X window tree (Athena child windows have no names) and keep xsm's main window clear
# of the client window (no window manager places anything; both would sit at +0+0).
XSM_RESOURCES = {
    "XSm.geometry": "+0+600",
    "*saveTypeLocal.width": 107, "*saveTypeGlobal.width": 109, "*saveTypeBoth.width": 111,
    "*interactStyleNone.width": 113, "*interactStyleErrors.width": 115, "*interactStyleAny.width": 117,
    "*saveCancelButton.width": 119, "*badSaveOkButton.width": 121, "*badSaveCancelButton.width": 123,
    "*badSaveOkButton.resize": "False", "*badSaveCancelButton.resize": "False",
}
WIDTH = {"Local": 107, "Global": 109, "Both": 111, "None": 113, "Errors": 115, "Any": 117,
         "bad-ok": 121, "bad-cancel": 123}
DIALOG_KEYS = {"cancel": "Escape", "tryagain": "Return", "discard": "alt+w"}


class HarnessError(Exception):
    pass


class Run:
    def __init__(self, args):
        self.args = args
        self.t0 = time.time()
        self.steps = []
        self.xsm_lines = []  # (arrival time, line)
        self.lock = threading.Lock()
        self.dir = tempfile.mkdtemp(prefix="xsm-run-", dir="/tmp")
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.home)
        self.xvfb = self.xsm = None
        self.client_pid = None
        self.dpy = None
        self.env = None

    # ---- bookkeeping -------------------------------------------------------------------------
    def step(self, name, fn, *a):
        start = time.time()
        try:
            return fn(*a)
        finally:
            self.steps.append({"step": name, "ms": round((time.time() - start) * 1000, 1)})

    def wait(self, what, pred, timeout):
        end = time.time() + timeout
        while time.time() < end:
            v = pred()
            if v:
                return v
            time.sleep(0.02)
        raise HarnessError("timed out waiting for " + what)

    def xsm_has(self, pattern, after=0.0):
        rx = re.compile(pattern)
        with self.lock:
            return next((t for t, l in self.xsm_lines if t >= after and rx.search(l)), None)

    # ---- processes ---------------------------------------------------------------------------
    def start_xvfb(self):
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(w,), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.dir, "xvfb.log"), "w"),
                                     start_new_session=True)
        os.close(w)
        num = b""
        while not num.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise HarnessError("Xvfb did not report a display")
            num += chunk
        os.close(r)
        self.display_name = ":" + num.decode().strip()
        self.dpy = display.Display(self.display_name)

    def start_xsm(self):
        res = os.path.join(self.dir, "xsm.res")
        with open(res, "w") as f:
            f.writelines(f"{k}: {v}\n" for k, v in XSM_RESOURCES.items())
        cmd = list(self.args.program)
        if self.args.strace:
            cmd = ["strace", "-f", "-ttt", "-xx", "-s", "256", "-o", os.path.join(self.dir, "client.strace"),
                   "-e", "trace=connect,write,writev,sendmsg,rename,renameat,renameat2,exit_group"] + cmd
        # xsm runs under stdbuf, whose LD_PRELOAD its clients would inherit.
        cmd = ["env", "-u", "LD_PRELOAD"] + cmd
        # xsm starts each .xsmstartup line as a command split at blanks (no shell quoting).
        with open(os.path.join(self.home, ".xsmstartup"), "w") as f:
            f.write(" ".join(cmd) + "\n")
        env = {k: v for k, v in os.environ.items() if k not in ("SESSION_MANAGER", "XAUTHORITY")}
        env.pop("QT_QPA_PLATFORM", None)
        env.update(HOME=self.home, DISPLAY=self.display_name, XENVIRONMENT=res, ICEAUTHORITY=os.path.join(
            self.home, ".ICEauthority"), SM_SAVE_DIR=self.home, XDG_RUNTIME_DIR=self.dir,
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        for kv in self.args.env:
            k, _, v = kv.partition("=")
            env[k] = v
        self.env = env
        self.saved_file = self.args.saved_file
        # stdbuf: xsm's -verbose trace goes through stdio; line buffering lets us time its lines.
        self.xsm = subprocess.Popen(["stdbuf", "-oL", "-eL", "xsm", "-verbose", "-session", SESSION], env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        out = open(os.path.join(self.dir, "xsm.out"), "w")

        def reader():
            for raw in self.xsm.stdout:
                line = raw.decode(errors="replace").rstrip("\n")
                now = time.time()
                with self.lock:
                    self.xsm_lines.append((now, line))
                out.write(f"{now:.6f} {line}\n")
                out.flush()
        threading.Thread(target=reader, daemon=True).start()

    # ---- X windows ---------------------------------------------------------------------------
    def toplevels(self):
        out = []
        for w in self.dpy.screen().root.query_tree().children:
            try:
                a = w.get_attributes()
                if a.map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
                out.append({"win": w, "name": w.get_wm_name(), "class": w.get_wm_class(),
                            "x": g.x + g.border_width, "y": g.y + g.border_width,
                            "w": g.width, "h": g.height, "or": a.override_redirect})
            except Exception:
                pass
        return out

    def descendants(self, win, ox=0, oy=0):
        out = []
        for c in win.query_tree().children:
            try:
                if c.get_attributes().map_state != X.IsViewable:
                    continue
                g = c.get_geometry()
            except Exception:
                continue
            x, y = ox + g.x + g.border_width, oy + g.y + g.border_width
            out.append({"win": c, "x": x, "y": y, "w": g.width, "h": g.height})
            out += self.descendants(c, x, y)
        return out

    def find_top(self, pred):
        return next((t for t in self.toplevels() if pred(t)), None)

    def xdo(self, *a):
        subprocess.run(["xdotool", *map(str, a)], env=self.env, check=True, stdin=subprocess.DEVNULL)

    def click(self, widget):
        cx, cy = widget["x"] + widget["w"] // 2, widget["y"] + widget["h"] // 2
        self.xdo("mousemove", "--sync", cx, cy)
        self.xdo("click", 1)

    def toggle_is_set(self, w):
        img = self.dpy.screen().root.get_image(w["x"] + 3, w["y"] + w["h"] // 2, 1, 1, X.ZPixmap, 0xffffffff)
        return sum(img.data[:3]) < 3 * 128  # a set Athena toggle is drawn inverted (dark)

    def xsm_widget_with_width(self, popup_class, width):
        top = self.wait(popup_class, lambda: self.find_top(lambda t: t["class"] and t["class"][0] == popup_class), 5)
        found = [d for d in self.descendants(top["win"], top["x"], top["y"]) if d["w"] == width]
        if not found:
            raise HarnessError(f"no widget of width {width} in {popup_class}")
        return top, found[0]

    # ---- scenario steps ------------------------------------------------------------------------
    def wait_for_client(self):
        top = self.wait("client window", lambda: self.find_top(
            lambda t: not t["or"] and t["class"] and t["class"][1] != "XSm" and t["w"] > 10), 30)
        self.client_win = top
        pid = top["win"].get_full_property(self.dpy.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
        self.client_pid = pid.value[0] if pid else None
        # Registered and through xsm's first SaveYourself (sent to every new client).
        self.wait("client registration", lambda: self.xsm_has(r"received SAVE YOURSELF DONE"), 10)
        self.wait("xsm main window", lambda: self.find_top(lambda t: t["name"] and t["name"].startswith("xsm:")), 5)

    def trigger(self):
        self.trigger_time = time.time()
        t = self.args.trigger
        if t == "sigterm":
            self.xsm.send_signal(signal.SIGTERM)
            return
        if t == "sigusr1":
            self.xsm.send_signal(signal.SIGUSR1)
            return
        main = self.find_top(lambda t_: t_["name"] and t_["name"].startswith("xsm:"))
        buttons = [d for d in self.descendants(main["win"], main["x"], main["y"]) if d["h"] < 30]
        # 2x2 grid: Client List | Session Log / Checkpoint | Shutdown
        bottom = max(b["y"] for b in buttons)
        row = sorted((b for b in buttons if b["y"] == bottom), key=lambda b: b["x"])
        if t == "gui-checkpoint":
            self.click(row[0])
        else:
            # Shutdown is a menu button: press, pick "With Checkpoint" (first entry), release.
            b = row[-1]
            self.xdo("mousemove", "--sync", b["x"] + b["w"] // 2, b["y"] + b["h"] // 2)
            self.xdo("mousedown", 1)
            menu = self.wait("shutdown menu", lambda: self.find_top(lambda t_: t_["or"] and t_["h"] > 20), 3)
            self.xdo("mousemove", "--sync", menu["x"] + menu["w"] // 2, menu["y"] + 8)
            self.xdo("mouseup", 1)
        top, w = self.xsm_widget_with_width("savePopup", WIDTH[self.args.save_type])
        # A session started from .xsmstartup has no name yet and the OK button stays insensitive
        # until one is typed; the popup's keyboard focus is its name field.
        self.xdo("mousemove", "--sync", top["x"] + top["w"] // 2, top["y"] + 5)
        self.xdo("windowfocus", "--sync", top["win"].id)
        self.xdo("type", "--delay", 5, SESSION)
        # Clicking a radio toggle that is already set unsets it, and xsm then dereferences the
        # missing choice and segfaults at OK: click only toggles that are not set (set = filled).
        for choice in (self.args.save_type, self.args.interact):
            w = self.xsm_widget_with_width("savePopup", WIDTH[choice])[1]
            if not self.toggle_is_set(w):
                self.click(w)
            try:
                self.wait("xsm to select " + choice, lambda: self.toggle_is_set(w), 2)
            except HarnessError:
                raise HarnessError("could not select " + choice)
        # OK ("Shutdown"/"Checkpoint") is the leftmost button of the bottom row.
        kids = self.descendants(top["win"], top["x"], top["y"])
        low = max(k["y"] for k in kids)
        ok = min((k for k in kids if k["y"] == low), key=lambda k: k["x"])
        self.trigger_time = time.time()
        self.click(ok)

    def answer_dialogs(self, deadline):
        """Answer the client's failure dialog and xsm's Save Failure popup until the end is seen."""
        answered_dialog = answered_bad = 0
        while time.time() < deadline:
            if self.finished():
                return
            if self.args.dialog != "ignore":
                dlg = self.find_top(lambda t: t["name"] == self.args.dialog_title)
                if dlg and dlg["win"].id != getattr(self, "_last_dialog", None):
                    time.sleep(0.1)
                    keys = self.args.dialog_keys or DIALOG_KEYS[self.args.dialog]
                    self.xdo("windowfocus", "--sync", dlg["win"].id)
                    self.xdo("key", "--clearmodifiers", keys)
                    self._last_dialog = dlg["win"].id
                    answered_dialog += 1
                    self.events.append({"t": time.time(), "harness": f"answered client dialog with {keys}"})
            if self.args.bad_save != "ignore" and not answered_bad:
                bad = self.find_top(lambda t: t["class"] and t["class"][0] == "badSavePopup")
                if bad:
                    kids = self.descendants(bad["win"], bad["x"], bad["y"])
                    want = WIDTH["bad-ok" if self.args.bad_save == "ok" else "bad-cancel"]
                    b = next((k for k in kids if k["w"] == want), None)
                    if b:
                        self.click(b)
                        answered_bad = 1
                        self.events.append({"t": time.time(), "harness": f"clicked xsm Save Failure {self.args.bad_save}"})
            time.sleep(0.05)

    def finished(self):
        e = self.args.expect
        if e == "exit":
            return self.xsm.poll() is not None and not self.client_alive()
        if e == "cancelled":
            return self.xsm_has(r"sent SHUTDOWN CANCELLED", self.trigger_time)
        if e == "checkpoint":
            return self.xsm_has(r"sent SAVE COMPLETE", self.trigger_time)
        return False  # hang: wait out the timeout

    def client_alive(self):
        if not self.client_pid:
            return False
        try:
            with open(f"/proc/{self.client_pid}/stat") as f:
                return f.read().split(") ")[1][0] != "Z"
        except OSError:
            return False

    # ---- evidence ----------------------------------------------------------------------------
    def client_log(self):
        return []

    def strace_verdict(self):
        """From the client's own syscalls: did the save land before SaveYourselfDone was written?"""
        path = os.path.join(self.dir, "client.strace")
        if not os.path.exists(path):
            return None
        ice_fds, saves, dones, interacts = set(), [], [], []
        # The file is put in place by its path, or by its name in its folder (renameat2 with a
        # folder descriptor).
        saved = re.compile(rb'["/]' + re.escape(os.path.basename(self.saved_file).encode()) + rb'"')
        for line in open(path, "rb"):
            m = re.match(rb"(\d+) +(\d+\.\d+) (\w+)\((\d+)?(.*)", line)
            if not m:
                continue
            pid, t, call, fd, rest = m.groups()
            t = float(t)
            text = re.sub(rb"\\x([0-9a-f]{2})", lambda g: bytes([int(g.group(1), 16)]), rest)
            if call == b"connect" and b"/tmp/.ICE-unix/" in text and rest.rstrip().endswith(b"= 0"):
                ice_fds.add((pid, fd))
            elif call.startswith(b"rename") and saved.search(text) and rest.rstrip().endswith(b"= 0"):
                saves.append(t)
            elif call == b"write" and (pid, fd) in ice_fds:
                data = bytes.fromhex(re.search(rb'"((?:\\x[0-9a-f]{2})*)"', rest).group(1).replace(b"\\x", b"").decode())
                # ICE messages: [major, minor, ...]; SM minor 8 = SaveYourselfDone, 7 = InteractDone.
                i = 0
                while i + 8 <= len(data):
                    major, minor = data[i], data[i + 1]
                    length = int.from_bytes(data[i + 4:i + 8], "little")
                    if major == 0:  # ICE's own messages (connection/protocol setup)
                        pass
                    elif minor == 8:
                        dones.append({"t": t, "success": bool(data[i + 2])})
                    elif minor in (5, 7):
                        interacts.append({"t": t, "msg": "InteractRequest" if minor == 5 else
                                          f"InteractDone(cancelShutdown={bool(data[i + 2])})"})
                    i += 8 + 8 * length
        after = [d for d in dones if d["t"] >= self.trigger_time]
        first_done = after[0] if after else None
        save_after_trigger = [s for s in saves if s >= self.trigger_time]
        interacts = [m for m in interacts if m["t"] >= self.trigger_time]
        return {"saves": save_after_trigger, "save_yourself_done": after, "interaction_msgs": interacts,
                "saved_before_done": bool(first_done and save_after_trigger and save_after_trigger[0] < first_done["t"])}

    def verdict(self):
        v = {"display": self.display_name, "dir": self.dir, "client_pid": self.client_pid,
             "client_alive": self.client_alive(), "xsm_alive": self.xsm.poll() is None, "xsm_returncode": self.xsm.poll()}
        xs = [{"t": t, "xsm": l} for t, l in self.xsm_lines if t >= self.trigger_time and re.search(
            r"sent|received SAVE|INTERACT|CANCEL|GOING AWAY|All clients|CONNECTION CLOSED", l)]
        v["strace"] = self.strace_verdict()
        timeline = sorted(xs + self.client_log() + self.events, key=lambda e: e["t"])
        for e in timeline:
            e["t"] = round(e["t"] - self.trigger_time, 4)
        v["timeline_from_trigger"] = [e for e in timeline if e["t"] >= -0.001]
        done = self.xsm_has(r"received SAVE YOURSELF DONE", self.trigger_time)
        v["xsm_saw_done_at"] = round(done - self.trigger_time, 4) if done else None
        v["xsm_done_success"] = [l.split("Success = ")[1].rstrip("]") for t, l in self.xsm_lines
                                 if t >= self.trigger_time and "received SAVE YOURSELF DONE" in l]
        v["saved_file_exists"] = os.path.exists(self.saved_file)
        e = self.args.expect
        if e == "exit":
            ok = not v["client_alive"] and not v["xsm_alive"] and (self.args.expect_no_save or v["xsm_done_success"][:1] == ["True"])
            ok = ok and (not v["saved_file_exists"] if self.args.expect_no_save else v["saved_file_exists"])
            if v["strace"] is not None and not self.args.expect_no_save:
                ok = ok and v["strace"]["saved_before_done"]
        elif e == "cancelled":
            ok = bool(self.xsm_has(r"sent SHUTDOWN CANCELLED", self.trigger_time)) and v["client_alive"] and v["xsm_alive"]
        elif e == "checkpoint":
            ok = bool(self.xsm_has(r"sent SAVE COMPLETE", self.trigger_time)) and v["client_alive"]
            if v["strace"] is not None and not self.args.expect_no_save:
                ok = ok and v["strace"]["saved_before_done"]
        else:  # hang: after the timeout the manager still waits for the client (an answer, or its exit after DIE)
            ok = v["xsm_alive"] and v["client_alive"] and not self.xsm_has(r"SHUTDOWN CANCELLED|SAVE COMPLETE", self.trigger_time)
        v["xsm_sent_die"] = bool(self.xsm_has(r"sent DIE", self.trigger_time))
        v["expect"], v["expect_met"] = e, bool(ok)
        return v

    # ---- teardown ----------------------------------------------------------------------------
    def teardown(self):
        for p in (self.client_pid,):
            if p and self.client_alive():
                try:
                    os.kill(p, signal.SIGKILL)
                except OSError:
                    pass
        for proc in (self.xsm, self.xvfb):
            if proc and proc.poll() is None:
                proc.kill()  # SIGKILL: SIGTERM would make xsm start a shutdown of its own
                proc.wait(5)
        for proc in (self.xsm, self.xvfb):  # anything left in their own process groups (e.g. strace)
            if proc:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except OSError:
                    pass
        if self.xsm:
            for sock in (f"/tmp/.ICE-unix/{self.xsm.pid}",):
                if os.path.exists(sock):
                    os.unlink(sock)
        if not self.args.keep:
            shutil.rmtree(self.dir, ignore_errors=True)

    def run(self):
        self.events, self.trigger_time = [], time.time()
        try:
            self.step("start Xvfb", self.start_xvfb)
            self.step("start xsm + client", self.start_xsm)
            self.step("wait for client window and registration", self.wait_for_client)
            if self.args.prepare:
                self.step("prepare the window", self.args.prepare, self)
            self.step("trigger " + self.args.trigger, self.trigger)
            deadline = time.time() + self.args.timeout
            self.step("wait for the end", self.answer_dialogs, deadline)
            time.sleep(0.2)  # let late log lines arrive
            result = self.verdict()
            error = None
        except HarnessError as e:
            result, error = {"dir": self.dir}, str(e)
        finally:
            self.step("teardown", self.teardown)
        result["steps"] = self.steps
        result["total_s"] = round(time.time() - self.t0, 2)
        if error:
            result["error"] = error
        return result
