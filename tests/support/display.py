"""A private virtual display: Xvfb with the openbox window manager (and a session bus), an isolated HOME/XDG
environment for the programs run on it, and helpers to find their windows, send real (XTEST) input and take
screenshots. Run as a script it starts one around a command:

  display.py COMMAND [ARG...]   runs COMMAND with DISPLAY set to a fresh display, which ends with it
"""

import dataclasses
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import weakref
from pathlib import Path

if __package__ in (None, ""):  # run as a script: make the package importable
    sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from support.images import Image  # noqa: E402
from support.procs import read  # noqa: E402


class WaitTimeout(AssertionError):
    """A condition the test waited for did not come; an AssertionError so unittest reports a failure."""


def wait_until(predicate, timeout, interval=0.1):
    """Polls predicate until it returns something truthy; returns that value, or None after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)



@dataclasses.dataclass
class Window:
    id: int
    title: str
    role: str
    x: int
    y: int
    w: int
    h: int
    map_state: str
    net_state: tuple

    @property
    def viewable(self):
        return self.map_state == "IsViewable"

    @property
    def maximized(self):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= set(self.net_state)

    @property
    def hidden(self):
        return "_NET_WM_STATE_HIDDEN" in self.net_state

    @property
    def rect(self):
        return (self.x, self.y, self.w, self.h)

    def abs(self, x, y):
        """Screen position of a window-relative point."""
        return self.x + x, self.y + y

    def __str__(self):
        return (f"0x{self.id:x} {self.title!r} role={self.role!r} {self.w}x{self.h}+{self.x}+{self.y} "
                f"{self.map_state} {' '.join(s.replace('_NET_WM_STATE_', '') for s in self.net_state)}")


_TREE_LINE = re.compile(r'^\s*(0x[0-9a-fA-F]+|\d+) "(.*)":')


class VirtualDisplay:
    """Xvfb + openbox on a free display number, and an isolated environment for the program.

    A private session bus (dbus-daemon) is started too when available, so the program's D-Bus use (GApplication,
    dconf, portals) stays inside the test and no auto-launched bus is left behind; SHUOLAN_E2E_SESSION_BUS=0 turns
    it off.

    titles: the window titles the window helpers look for when given none (the first) and describe() lists.
    """

    titles = ()

    def __init__(self, width=1280, height=800, depth=24, session_bus=None):
        self.width, self.height, self.depth = width, height, depth
        if session_bus is None:
            session_bus = os.environ.get("SHUOLAN_E2E_SESSION_BUS", "1") != "0"
        self.session_bus = session_bus and shutil.which("dbus-daemon") is not None
        self.tmp = None
        self.display = None
        self._xvfb = self._wm = self._bus = None
        self._env = None

    # -- life cycle --------------------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="shuolan-e2e-"))
        dirs = {name: self.tmp / sub for name, sub in (
            ("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"), ("XDG_DATA_HOME", "home/.local/share"),
            ("XDG_CACHE_HOME", "home/.cache"), ("XDG_RUNTIME_DIR", "runtime"))}
        for path in dirs.values():
            path.mkdir(parents=True, exist_ok=True)
        dirs["XDG_RUNTIME_DIR"].chmod(0o700)

        self.display = self._start_xvfb()
        env = {k: v for k, v in os.environ.items() if k not in _SCRUBBED_ENV}
        env.update({k: str(v) for k, v in dirs.items()})
        env.update({
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "GDK_BACKEND": "x11",
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            # No accessibility bridge unless a test reads the tree (NO_AT_BRIDGE=0): it adds processes to account for.
            "NO_AT_BRIDGE": "1",
        })
        self._env = env
        if self.session_bus:
            self._start_bus()
        self._start_wm()

    def stop(self):
        for proc in (self._wm, self._bus, self._xvfb):
            _terminate_group(proc)
        self._wm = self._bus = self._xvfb = None
        if self.tmp and os.environ.get("SHUOLAN_E2E_KEEP_TMP") != "1":
            shutil.rmtree(self.tmp, ignore_errors=True)

    def env(self):
        """Environment for processes that belong on this display (a copy; callers may extend it)."""
        return dict(self._env)

    def _start_xvfb(self):
        display, self._xvfb = start_xvfb(self.width, self.height, self.depth, self.tmp / "xvfb.log")
        return display

    def _start_bus(self):
        rfd, wfd = os.pipe()
        try:
            self._bus = _spawn(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog", f"--print-address={wfd}"],
                self.tmp / "dbus.log", pass_fds=(wfd,), env=self._env)
            os.close(wfd)
            wfd = None
            address = _read_line(rfd, 15)
        finally:
            os.close(rfd)
            if wfd is not None:
                os.close(wfd)
        if not address:
            raise RuntimeError(f"dbus-daemon gave no address; log: {tail(self.tmp / 'dbus.log')}")
        self._env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_wm(self):
        self._wm = _spawn(["openbox", "--sm-disable"], self.tmp / "openbox.log", env=self._env)

        def wm_ready():
            if self._wm.poll() is not None:
                raise RuntimeError(f"openbox exited ({self._wm.returncode}): {tail(self.tmp / 'openbox.log')}")
            out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            m = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
            if not m:
                return False
            # The check window must exist and name the WM; the root property alone may be stale.
            return "Openbox" in self.run(["xprop", "-id", m.group(1), "_NET_WM_NAME"], check=False)

        if not wait_until(wm_ready, 30, 0.1):
            raise RuntimeError("openbox did not take over the display")

    # -- tools ---------------------------------------------------------------------------------------------------

    def run(self, args, check=True, timeout=20, input=None):
        """Runs an X tool on this display; returns its stdout (text)."""
        res = subprocess.run(args, env=self._env, capture_output=True, timeout=timeout, input=input)
        if check and res.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, args))} failed ({res.returncode}): "
                               f"{res.stderr.decode(errors='replace').strip()}")
        return res.stdout.decode(errors="replace")

    # -- windows -------------------------------------------------------------------------------------------------

    def windows(self, title=None, role=None):
        """X client windows whose title (_NET_WM_NAME) is `title` (default: the first of titles), mapped or not, in
        stacking order."""
        title = title if title is not None else self.titles[0]
        tree = self.run(["xwininfo", "-root", "-tree", "-int"], check=False)
        found = []
        for line in tree.splitlines():
            m = _TREE_LINE.match(line)
            if not m or m.group(2) != title:
                continue
            win = self.window_info(int(m.group(1), 0))
            if win and win.title == title and (role is None or win.role == role):
                found.append(win)
        return found

    def window_info(self, wid):
        """Window details, or None when the window went away meanwhile."""
        props = self.run(["xprop", "-id", str(wid), "_NET_WM_NAME", "WM_WINDOW_ROLE", "_NET_WM_STATE"],
                         check=False)
        info = self.run(["xwininfo", "-id", str(wid)], check=False)
        geo = {k: re.search(rf"{k}:\s+(-?\d+)", info) for k in
               ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        state = re.search(r"Map State:\s+(\w+)", info)
        if not state or not all(geo.values()):
            return None
        name = re.search(r'^_NET_WM_NAME\([^)]*\) = "(.*)"$', props, re.M)
        role = re.search(r'^WM_WINDOW_ROLE\([^)]*\) = "(.*)"$', props, re.M)
        net = re.search(r"^_NET_WM_STATE\(ATOM\) = (.*)$", props, re.M)
        return Window(id=wid, title=name.group(1) if name else "", role=role.group(1) if role else "",
                      x=int(geo["Absolute upper-left X"].group(1)), y=int(geo["Absolute upper-left Y"].group(1)),
                      w=int(geo["Width"].group(1)), h=int(geo["Height"].group(1)), map_state=state.group(1),
                      net_state=tuple(s.strip() for s in net.group(1).split(",")) if net else ())

    def viewable(self, role=None, title=None):
        return [w for w in self.windows(title, role) if w.viewable]

    def mapped_top_windows(self):
        """Ids of the root's children that are on screen: window-manager frames and override-redirect windows
        (menus, tooltips, popups). A new one means something popped up."""
        out = self.run(["xwininfo", "-root", "-children", "-int"], check=False)
        ids = [int(m.group(1)) for m in re.finditer(r"^\s+(\d+) ", out, re.M)]
        return {wid for wid in ids
                if "IsViewable" in self.run(["xwininfo", "-id", str(wid)], check=False)}

    def client_windows(self):
        """Every window the window manager manages (_NET_CLIENT_LIST), whatever its title."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        ids = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out.partition("#")[2])]
        return [w for w in map(self.window_info, ids) if w]

    def wait_for_window(self, role=None, viewable=True, timeout=20, title=None):
        """The first window with this title/role that is (or, with viewable=False, is not any more) on screen.
        With viewable=False, returns True once no such window is viewable."""
        title = title if title is not None else self.titles[0]
        if viewable:
            found = wait_until(lambda: self.viewable(role, title), timeout, 0.2)
        else:
            found = wait_until(lambda: not self.viewable(role, title), timeout, 0.2)
        if not found:
            state = "appear" if viewable else "go away"
            raise WaitTimeout(f"window {title!r} role={role!r} did not {state} within {timeout} s; "
                              f"windows now:\n{self.describe()}")
        return found[0] if viewable else True

    def describe(self):
        """All named top-level client windows, one per line, for failure messages."""
        lines = []
        for title in self.titles:
            lines += [f"  {w}" for w in self.windows(title)]
        return "\n".join(lines) or "  (none)"

    # -- input (XTEST, so the window manager sees it like a user's) ------------------------------------------------

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def move(self, x, y):
        if self.pointer() == (x, y):
            return  # some xdotool builds block in --sync when nothing needs to move
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)], timeout=10)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.run(["xdotool", "click", str(button)])

    def double_click(self, x, y, button=1):
        self.move(x, y)
        self.run(["xdotool", "click", "--repeat", "2", "--delay", "80", str(button)])

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        """Makes window the window manager's active window, so keys (and the WM's own key bindings) go to it."""
        wid = window.id if isinstance(window, Window) else int(window)
        for _ in range(3):
            if self.active_window() == wid:
                return
            try:
                self.run(["xdotool", "windowactivate", "--sync", str(wid)], timeout=5)
            except (subprocess.TimeoutExpired, RuntimeError):
                time.sleep(0.5)  # a window mapped a moment ago may not be managed yet
        if self.active_window() != wid:
            raise WaitTimeout(f"window 0x{wid:x} could not be activated; windows now:\n{self.describe()}")

    def key(self, keysym, window=None):
        """Presses a key combination such as "Return" or "alt+F4", first activating `window` if given."""
        if window is not None:
            self.activate(window)
        self.run(["xdotool", "key", "--clearmodifiers", keysym])

    def type(self, text, window=None):
        """Types text. After clicking into a page, wait for its click report first: keys sent right behind a
        click can reach the page before the click has focused anything."""
        if window is not None:
            self.activate(window)
        self.bind_keysyms(text)
        self.run(["xdotool", "type", "--delay", "30", "--", text], timeout=60)

    def bind_keysyms(self, text):
        """Gives every character of text that no key produces a spare keycode of its own, for good.

        xdotool would otherwise map such a character to a scratch keycode just for its key press and map it
        back right after; a client that reads its keymap lazily after the MappingNotify (GDK does) may then
        look the key up once it is unmapped again and see no character at all. With the keysyms bound before
        typing and never changed afterwards, xdotool finds them in the keymap and remaps nothing."""
        keymap = self._keymap()
        present = {sym for syms in keymap.values() for sym in syms}
        wanted = {}
        for char in text:
            sym = _keysym_of(char)
            if ord(char) > 0x7F and sym not in present:
                wanted[sym] = f"U{ord(char):04X}"
        if not wanted:
            return
        spare = [code for code, syms in sorted(keymap.items()) if not any(syms)]
        if len(spare) < len(wanted):
            raise RuntimeError(f"{len(wanted)} characters to bind but only {len(spare)} spare keycodes")
        bindings = dict(zip(spare, wanted))
        args = ["xmodmap"]
        for code, sym in bindings.items():
            args += ["-e", f"keycode {code} = {wanted[sym]}"]
        self.run(args)

        def bound():
            now = self._keymap()
            return all(now.get(code, [0])[0] == sym for code, sym in bindings.items())

        if not wait_until(bound, 10, 0.05):
            raise RuntimeError(f"the X server did not take the key bindings {args[1:]}")

    def _keymap(self):
        """{keycode: [keysym values]} as the X server reports it now (0 for NoSymbol)."""
        keymap = {}
        for line in self.run(["xmodmap", "-pk"]).splitlines():
            fields = line.split()
            if fields and fields[0].isdigit():
                keymap[int(fields[0])] = [int(f, 16) for f in fields[1:] if f.startswith("0x")]
        return keymap

    # -- screenshots -------------------------------------------------------------------------------------------

    def screenshot(self, path, rect=None):
        """Saves the root window (or the screen rectangle x, y, w, h of it) to path; returns path."""
        args = ["import", "-window", "root"]
        if rect:
            x, y, w, h = rect
            args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.run(args + [str(path)], timeout=30)
        return path

    def capture(self):
        """The whole screen as an in-memory Image."""
        blob = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self._env,
                              capture_output=True, check=True, timeout=30).stdout
        return Image.from_ppm(blob)


_SCRUBBED_ENV = {
    "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "BROWSER", "LC_ALL",
    "LANGUAGE", "PYTHONHOME", "PYTHONPATH", "GTK_THEME", "GTK_MODULES", "GIO_EXTRA_MODULES", "GDK_SCALE",
    "GDK_DPI_SCALE", "FC_LANG", "GTK_IM_MODULE", "QT_IM_MODULE", "XMODIFIERS", "IBUS_ADDRESS",
}


def _keysym_of(char):
    """The keysym X gives a character: Latin-1 ones are their own code, all others 0x01000000 + code point."""
    code = ord(char)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 | code


def _spawn(args, log, **kwargs):
    """Starts a helper in its own process group (so it can be ended with all its children), stderr to log."""
    with open(log, "wb") as err:
        return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                start_new_session=True, **kwargs)


def _read_line(fd, timeout):
    """Reads one line that a child writes to the pipe fd (the -displayfd / --print-address protocol)."""
    buf = b""
    deadline = time.monotonic() + timeout
    while b"\n" not in buf:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 256)
        if not chunk:
            break
        buf += chunk
    return buf.decode().strip() or None


def _terminate_group(proc, grace=5):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(grace)
    except ProcessLookupError:
        proc.wait(grace)


def tail(path, size=2000):
    """The end of a log file, for messages."""
    data = read(path, "rb") or b""
    return data[-size:].decode(errors="replace")


# Display numbers tried when the caller names none. Xvfb's own choice (-displayfd without a number) only sees the
# servers of its network namespace, so an end-to-end module in a namespace of its own would take a number another
# namespace's server uses and replace that server's socket file; the lock files below are seen by every namespace.
_DISPLAY_NUMBERS = range(20, 130)


def _claim_display(number):
    """Takes display number's lock file, as X servers do, for this process; a lock whose owner has gone is taken
    over. False when another process holds the number."""
    lock = Path(f"/tmp/.X{number}-lock")
    for _ in range(2):
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            try:
                owner = int(lock.read_text().strip())
            except (OSError, ValueError):
                return False
            if owner <= 0 or Path(f"/proc/{owner}").exists():
                return False
            lock.unlink(missing_ok=True)
            continue
        with os.fdopen(fd, "w") as f:
            f.write(f"{os.getpid():10d}\n")
        return True
    return False


def start_xvfb(width, height, depth=24, log=os.devnull, numbers=None, args=()):
    """Xvfb on the first of numbers whose display is free (None: the first free one of a range kept for tests), in
    a process group of its own with stderr to log. The display's lock file is this process's until the server's
    process object goes. Returns (":N", process)."""
    for number in numbers if numbers is not None else _DISPLAY_NUMBERS:
        if Path(f"/tmp/.X11-unix/X{number}").exists() or not _claim_display(number):
            continue
        lock = Path(f"/tmp/.X{number}-lock")
        rfd, wfd = os.pipe()
        try:
            xvfb = _spawn(["Xvfb", f":{number}", "-displayfd", str(wfd), "-screen", "0", f"{width}x{height}x{depth}",
                           "-nolisten", "tcp", "-noreset", *args],
                          log, pass_fds=(wfd,))
            os.close(wfd)
            wfd = None
            ready = _read_line(rfd, 30)
        finally:
            os.close(rfd)
            if wfd is not None:
                os.close(wfd)
        if ready and xvfb.poll() is None:
            weakref.finalize(xvfb, lock.unlink, missing_ok=True)
            return ":" + ready, xvfb
        _terminate_group(xvfb)
        lock.unlink(missing_ok=True)
    raise RuntimeError(f"Xvfb did not start on any free display; log: {tail(log)}")


def main(argv):
    """Runs argv on a fresh display (DISPLAY set, nothing else of the environment changed); its exit code."""
    if not argv:
        print(__doc__.rsplit("\n\n", 1)[1], file=sys.stderr)
        return 2
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))  # unwinds: the display ends too
    with VirtualDisplay(session_bus=False) as display:
        print(f"{argv[0]} runs on DISPLAY={display.display}", flush=True)
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        env["DISPLAY"] = display.display
        return subprocess.run(argv, env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
