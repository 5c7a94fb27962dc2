"""Pieces for driving the real shuolan program end to end.

VirtualDisplay  private Xvfb + openbox (+ session bus) and an isolated HOME/XDG environment, with helpers to
                find the program's X windows, send real (XTEST) input and take screenshots.
PageServer      local HTTP server with a solid-colour test page that reports its DOM events back; tests add routes.
StandInBrowser  a desktop file made the default http/https handler that only records the URLs it is given.
App             one run of the program: logs, exit code and every process it left behind.
E2ETestCase     unittest base sharing one display, server and stand-in browser per class.

Only the Python standard library and the command-line X tools are used, so this runs under /usr/bin/python3.
"""

import contextlib
import dataclasses
import http.server
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse
import uuid
from pathlib import Path

TITLE = "朔岚微信营销软件"
DIALOG_TITLE = "提示"
ROLE_LAUNCHER = "TfrmRoot1"
ROLE_MAIN = "TfrmMain"

# The test page's background; a screenshot showing it proves the served page is on screen.
PAGE_RGB = (0x12, 0xAB, 0x34)
DEFAULT_PORT = 38917
REPO_ROOT = Path(__file__).resolve().parents[2]
DEFAULT_BIN = REPO_ROOT / "build" / "stage" / "bin" / "shuolan"

# Launcher layout, window-relative (x, y, w, h).
LAUNCHER_SIZE = (456, 323)
SUI_BUTTON1 = (224, 118, 129, 82)  # 连网模式
SUI_BUTTON2 = (224, 214, 129, 81)  # 断网模式
LAUNCHER_PROGRESS = (5, 301, 451, 17)
# Main window bands, window-relative rows.
MAIN_BROWSER_TOP = 128
MAIN_STATUS_HEIGHT = 19
MAIN_SITE_PANEL_WIDTH = 288
MAIN_SITE_CAPTION = (65, 55, 112, 17)  # relative to the site panel, whose top is the header band's (49)
MAIN_HEADER_TOP = 49

WEBKIT_NAMES = ("WebKitWebProcess", "WebKitNetworkProcess", "WebKitGPUProcess")


def program_path():
    return Path(os.environ.get("SHUOLAN_BIN") or DEFAULT_BIN)


def page_port():
    return int(os.environ.get("SHUOLAN_TEST_PORT") or DEFAULT_PORT)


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


def titlebar_button_rect(window_width, top, index):
    """Skinned title-bar button `index` (0 close, 1 max, 2 min, 3 control box): 17 x 17, laid out leftwards
    from the right edge with 2 px gaps."""
    return (window_width - 4 - (index + 1) * 17 - index * 2, top, 17, 17)


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


# ----------------------------------------------------------------------------------------------------------------
# Processes


@dataclasses.dataclass
class Proc:
    pid: int
    ppid: int
    state: str
    start: int  # clock ticks after boot
    comm: str
    cmdline: str
    exe: str

    def is_webkit(self):
        hay = f"{self.comm} {self.exe} {self.cmdline}"
        return self.comm.startswith("WebKit") or any(name in hay for name in WEBKIT_NAMES)

    def __str__(self):
        return f"{self.pid} (ppid {self.ppid}, {self.state}) {self.cmdline or self.comm}"


def _read(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except OSError:
        return None


def read_proc(pid):
    stat = _read(f"/proc/{pid}/stat")
    if not stat:
        return None
    # comm is in parentheses and may hold spaces or ')' itself, so split at the last ')'.
    comm = stat[stat.index("(") + 1:stat.rindex(")")]
    fields = stat[stat.rindex(")") + 2:].split()
    cmdline = (_read(f"/proc/{pid}/cmdline", "rb") or b"").replace(b"\0", b" ").decode(errors="replace").strip()
    try:
        exe = os.readlink(f"/proc/{pid}/exe")
    except OSError:
        exe = ""
    return Proc(pid=pid, ppid=int(fields[1]), state=fields[0], start=int(fields[19]), comm=comm,
                cmdline=cmdline, exe=exe)


def process_table():
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            proc = read_proc(int(entry))
            if proc:
                table[proc.pid] = proc
    return table


def _alive(proc):
    return proc.state not in ("Z", "X")


def _environ_has(pid, needle):
    data = _read(f"/proc/{pid}/environ", "rb")
    return bool(data) and needle in data.split(b"\0")


def local_tcp_socket(client_port, server_port):
    """Inode of this machine's IPv4 socket 127.0.0.1:client_port connected to 127.0.0.1:server_port, or None."""
    want = (f"0100007F:{client_port:04X}", f"0100007F:{server_port:04X}")
    for line in (_read("/proc/net/tcp") or "").splitlines()[1:]:
        fields = line.split()
        if (fields[1], fields[2]) == want:
            return int(fields[9])
    return None


def holds_socket(pid, inode):
    link = f"socket:[{inode}]"
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") == link:
                return True
        except OSError:
            pass
    return False


def connection_holder(client_port, server_port):
    """Which process holds the local connection from client_port to server_port, for messages."""
    inode = local_tcp_socket(client_port, server_port)
    if not inode:  # 0: closed by its process, only the kernel's end is left
        return "a connection closed already"
    for proc in process_table().values():
        if holds_socket(proc.pid, inode):
            return f"pid {proc.pid} ({proc.comm})"
    return "a process gone already"


def descendants_of(pid, table=None):
    table = table if table is not None else process_table()
    children = {}
    for proc in table.values():
        children.setdefault(proc.ppid, []).append(proc)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child.pid)
    return found


# ----------------------------------------------------------------------------------------------------------------
# Screenshots


class Image:
    """An RGB image held in memory (8 bits per sample)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, blob):
        tokens, pos = [], 0
        while len(tokens) < 4:  # magic, width, height, maxval; '#' starts a comment up to the end of the line
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos)
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            tokens.append(blob[pos:end])
            pos = end
        if tokens[0] != b"P6":
            raise ValueError(f"not a binary PPM: {tokens[0]!r}")
        width, height, maxval = (int(t) for t in tokens[1:])
        data = blob[pos + 1:]
        if maxval > 255:
            data = data[0::2][:width * height * 3]  # big-endian 16-bit samples: the high byte is enough
        elif maxval != 255:
            data = bytes(v * 255 // maxval for v in data)
        if len(data) < width * height * 3:
            raise ValueError("truncated PPM")
        return cls(width, height, data)

    @classmethod
    def load(cls, path):
        """Reads any image ImageMagick understands (PNG from screenshot())."""
        blob = subprocess.run(["/usr/bin/convert", str(path), "-depth", "8", "ppm:-"], capture_output=True,
                              check=True, timeout=30).stdout
        return cls.from_ppm(blob)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width}x{self.height}")
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Image(w, h, b"".join(rows))

    def find(self, rgb, rect=None):
        """Bounding box (x, y, w, h) of the pixels of exactly this colour inside rect (default: everywhere), or
        None when there is none."""
        x0, y0, w, h = rect or (0, 0, self.width, self.height)
        pattern = bytes(rgb)
        left = top = right = bottom = None
        for y in range(y0, y0 + h):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x0 + w) * 3]
            i = row.find(pattern)
            while i >= 0 and i % 3:  # a match across two pixels
                i = row.find(pattern, i + 1)
            if i < 0:
                continue
            j = row.rfind(pattern)
            while j % 3:
                j = row.rfind(pattern, 0, j + 2)
            left = min(left, i // 3) if left is not None else i // 3
            right = max(right, j // 3) if right is not None else j // 3
            top = y if top is None else top
            bottom = y
        if left is None:
            return None
        return x0 + left, top, right - left + 1, bottom - top + 1


def close(rgb, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


def pixel(path, x, y):
    """(r, g, b) of one pixel of an image file."""
    return Image.load(path).pixel(x, y)


# ----------------------------------------------------------------------------------------------------------------
# X windows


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
    """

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
            # No accessibility bus: nothing in these tests uses it and it would add processes to account for.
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
        rfd, wfd = os.pipe()
        try:
            self._xvfb = _spawn(
                ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{self.width}x{self.height}x{self.depth}",
                 "-nolisten", "tcp", "-noreset"], self.tmp / "xvfb.log", pass_fds=(wfd,))
            os.close(wfd)
            wfd = None
            number = _read_line(rfd, 30)
        finally:
            os.close(rfd)
            if wfd is not None:
                os.close(wfd)
        if not number:
            raise RuntimeError(f"Xvfb did not report a display number; log: {_tail(self.tmp / 'xvfb.log')}")
        return ":" + number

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
            raise RuntimeError(f"dbus-daemon gave no address; log: {_tail(self.tmp / 'dbus.log')}")
        self._env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_wm(self):
        self._wm = _spawn(["openbox", "--sm-disable"], self.tmp / "openbox.log", env=self._env)

        def wm_ready():
            if self._wm.poll() is not None:
                raise RuntimeError(f"openbox exited ({self._wm.returncode}): {_tail(self.tmp / 'openbox.log')}")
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

    def windows(self, title=TITLE, role=None):
        """X client windows whose title (_NET_WM_NAME) is `title`, mapped or not, in stacking order."""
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

    def viewable(self, role=None, title=TITLE):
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

    def wait_for_window(self, role=None, viewable=True, timeout=20, title=TITLE):
        """The first window with this title/role that is (or, with viewable=False, is not any more) on screen.
        With viewable=False, returns True once no such window is viewable."""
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
        for title in (TITLE, DIALOG_TITLE):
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
    "GDK_DPI_SCALE",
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


def _tail(path, size=2000):
    data = _read(path, "rb") or b""
    return data[-size:].decode(errors="replace")


# ----------------------------------------------------------------------------------------------------------------
# The program


class App:
    """One run of the program on a VirtualDisplay."""

    _runs = 0

    def __init__(self, display, binary=None, args=(), env=None):
        self.display = display
        self.binary = Path(binary) if binary else program_path()
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.proc = None
        self.tag = None
        self.start_ticks = None

    def start(self):
        if not os.access(self.binary, os.X_OK):
            raise RuntimeError(f"program not found or not executable: {self.binary} (set SHUOLAN_BIN)")
        App._runs += 1
        self.tag = uuid.uuid4().hex
        env = self.display.env()
        env.update(self.extra_env)
        env["SHUOLAN_E2E_TAG"] = self.tag  # inherited by everything the program spawns, even once re-parented
        stem = self.display.tmp / f"app-{App._runs}"
        self.stdout_path, self.stderr_path = stem.with_suffix(".out"), stem.with_suffix(".err")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([str(self.binary)] + self.args, env=env, cwd=str(self.display.tmp),
                                         stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True)
        me = read_proc(self.proc.pid)
        self.start_ticks = me.start if me else 0
        return self

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.kill()

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait(self, timeout):
        """Exit code (negative: killed by that signal), or None if still running after timeout seconds."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def descendants(self):
        """Live processes below the running program in the parent chain."""
        if not self.running():
            return []
        return [p for p in descendants_of(self.pid) if _alive(p)]

    def processes(self):
        """Every live process that is the program's, even once re-parented after the program died: the program,
        its descendants, and anything carrying the environment tag the program was started with."""
        table = process_table()
        tag = f"SHUOLAN_E2E_TAG={self.tag}".encode()
        mine = {}
        # Once reaped, the program's pid may belong to a stranger: from then on only the tag tells.
        if self.proc.poll() is None and self.pid in table:
            mine[self.pid] = table[self.pid]
            mine.update((p.pid, p) for p in descendants_of(self.pid, table))
        for proc in table.values():
            if proc.pid not in mine and proc.start >= self.start_ticks and _environ_has(proc.pid, tag):
                mine[proc.pid] = proc
                mine.update((p.pid, p) for p in descendants_of(proc.pid, table))
        return sorted((p for p in mine.values() if _alive(p)), key=lambda p: p.pid)

    def webkit_processes(self):
        return [p for p in self.processes() if p.is_webkit()]

    def web_processes(self):
        """The WebKitWebProcess processes themselves (not the bubblewrap wrappers that carry the same command
        line)."""
        return [p for p in self.processes()
                if p.comm.startswith("WebKitWebProc") or os.path.basename(p.exe) == "WebKitWebProcess"]

    def owns_connection(self, client_port, server_port):
        """Whether the local TCP connection from client_port to server_port is one of this run's (its network
        process's) connections."""
        inode = local_tcp_socket(client_port, server_port)
        if not inode:
            return False
        procs = self.processes()
        # The network process makes the requests; look there first.
        procs.sort(key=lambda p: not p.comm.startswith("WebKitNetwork"))
        return any(holds_socket(p.pid, inode) for p in procs)

    def webkit_started_since(self):
        """All WebKit helper processes on the machine started after the program, ours or not (for diagnostics)."""
        return [p for p in process_table().values() if _alive(p) and p.is_webkit() and p.start >= self.start_ticks]

    def leftovers(self, timeout=0):
        """The program's processes still alive (the program itself included while it runs), waiting up to timeout
        seconds for them to go."""
        left = []

        def gone():
            nonlocal left
            left = self.processes()
            return not left

        wait_until(gone, timeout, 0.2)
        return left

    def kill(self):
        """Kills the program and everything it started; safe to call more than once."""
        if self.proc is None:
            return
        for _ in range(3):
            procs = self.processes() if self.tag else []
            if self.proc.poll() is None:
                procs.append(read_proc(self.pid))
            for proc in filter(None, procs):
                try:
                    os.kill(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                pass
            if not self.leftovers(2):
                break

    def output(self, size=4000):
        """Tail of the program's stderr and stdout, for failure messages."""
        return (f"--- stderr ({self.stderr_path}) ---\n{_tail(self.stderr_path, size)}\n"
                f"--- stdout ---\n{_tail(self.stdout_path, size)}")


# ----------------------------------------------------------------------------------------------------------------
# Page server

def make_page(body="", script="", style=""):
    """The test page (solid PAGE_RGB background, a heading and the input #t, every DOM event of interest reported
    to /report) with extra markup, style and script. The extra script runs after the reporting is set up and may
    call report(type, event_or_null, extra_fields)."""
    return _TEST_PAGE.replace("/*style*/", style).replace("<!--body-->", body).replace("/*script*/", script)


_TEST_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>shuolan e2e page</title>
<style>
html, body { margin: 0; height: 100%; background: #12ab34; color: #fff; font: 16px sans-serif; }
h1 { margin: 0; padding: 8px 12px; font-size: 20px; }
#t { margin: 0 12px; width: 240px; }
/*style*/
</style></head>
<body><h1>shuolan e2e page</h1><input id="t" type="text" autocomplete="off"><!--body-->
<script>
(function () {
  var seq = 0;
  function report(type, e, extra) {
    var r = {seq: ++seq, type: type, button: null, detail: null, key: null, value: null, x: null, y: null,
             target: null, shift: null, ctrl: null, alt: null};
    if (e) {
      if (typeof e.button === 'number') r.button = e.button;
      if (typeof e.detail === 'number') r.detail = e.detail;
      if (e.key !== undefined) r.key = e.key;
      if (typeof e.clientX === 'number') { r.x = e.clientX; r.y = e.clientY; }
      if (typeof e.shiftKey === 'boolean') { r.shift = e.shiftKey; r.ctrl = e.ctrlKey; r.alt = e.altKey; }
      if (e.target && e.target.value !== undefined) r.value = e.target.value;
      if (e.target && e.target.id) r.target = e.target.id;
    }
    for (var k in (extra || {})) r[k] = extra[k];
    // text/plain keeps it a simple request, so pages served from other origins can report too.
    var xhr = new XMLHttpRequest();
    xhr.open('POST', '/report', true);
    xhr.setRequestHeader('Content-Type', 'text/plain');
    xhr.send(JSON.stringify(r));
  }
  ['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu', 'keydown', 'input'].forEach(function (t) {
    document.addEventListener(t, function (e) { report(t, e); }, true);
  });
  window.addEventListener('load', function () { report('load', null); });
  /*script*/
})();
</script>
</body></html>
"""
TEST_PAGE = make_page()


@dataclasses.dataclass
class Hit:
    """One request the server received."""
    method: str
    path: str        # without the query
    query: dict
    time: float      # time.monotonic()
    headers: dict
    body: bytes


class Request:
    """What a route handler gets: the request, and ways to answer it.

    A handler either calls send() once, or start() followed by any number of write() calls (downloads), or
    blocks on server.stopping / an event of its own first (a page that never answers)."""

    def __init__(self, handler, server, hit):
        self._h = handler
        self.server = server
        self.method, self.path, self.query = hit.method, hit.path, hit.query
        self.headers, self.body = hit.headers, hit.body
        self.answered = False

    def start(self, status=200, headers=None, content_type=None, length=None, version=None):
        """Sends the status line and headers; version "HTTP/1.1" answers as HTTP/1.1 (the default is 1.0)."""
        self.answered = True
        if version:
            self._h.protocol_version = version
        self._h.send_response(status)
        if content_type:
            self._h.send_header("Content-Type", content_type)
        if length is not None:
            self._h.send_header("Content-Length", str(length))
        for name, value in (headers.items() if isinstance(headers, dict) else (headers or [])):
            self._h.send_header(name, value)
        self._h.end_headers()

    def write(self, data):
        self._h.wfile.write(data.encode() if isinstance(data, str) else data)
        self._h.wfile.flush()

    def drop(self):
        """Closes the connection once the handler returns, even one that HTTP/1.1 would keep open."""
        self._h.close_connection = True

    def send(self, status=200, body=b"", content_type="text/html; charset=utf-8", headers=None):
        body = body.encode() if isinstance(body, str) else body
        self.start(status, headers, content_type if body else None, len(body))
        if body and self.method != "HEAD":
            self.write(body)


class PageServer:
    """Threaded HTTP server on 127.0.0.1 recording every request and every DOM event report.

    routes maps a path (no query) to handler(request: Request); add more with route() or replace one ("/" too).
    Unknown paths get 404. While accepted_client is set (E2ETestCase.launched() sets it to the run) only that
    program's requests are served and recorded."""

    def __init__(self, port=None, page=TEST_PAGE):
        self.port = port if port is not None else page_port()
        self.routes = {
            "/": self.static(page),
            "/report": self._report,
            "/favicon.ico": lambda req: req.send(204),
        }
        self.stopping = threading.Event()
        # When set (an App), requests from any other process are refused and not recorded.
        self.accepted_client = None
        self.refused = []  # "METHOD /path from <process>" of the requests refused for that
        self._cond = threading.Condition()
        self._requests = []
        self._reports = []
        self._httpd = None
        self._thread = None

    @staticmethod
    def static(body, content_type="text/html; charset=utf-8", status=200, headers=None):
        """A handler that always answers with this body."""
        return lambda req: req.send(status, body, content_type, headers)

    def route(self, path, handler):
        self.routes[path] = handler

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}{path}"

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            server_version = "shuolan-e2e/1"

            def log_message(self, *args):
                pass

            def _dispatch(self):
                parsed = urllib.parse.urlsplit(self.path)
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                owner = server.accepted_client
                if owner is not None and not owner.owns_connection(self.client_address[1], server.port):
                    # Another program built with this start address (an in-process test, say): neither
                    # recorded nor served, so it cannot pass for the program under test.
                    with server._cond:
                        server.refused.append(f"{self.command} {parsed.path} from "
                                              f"{connection_holder(self.client_address[1], server.port)}")
                    self.send_error(503, "this server serves another program")
                    return
                hit = Hit(self.command, parsed.path, urllib.parse.parse_qs(parsed.query), time.monotonic(),
                          dict(self.headers.items()), body)
                with server._cond:
                    server._requests.append(hit)
                    server._cond.notify_all()
                req = Request(self, server, hit)
                handler = server.routes.get(parsed.path)
                try:
                    if handler is None:
                        req.send(404, "not found", "text/plain")
                    else:
                        handler(req)
                        if not req.answered and not server.stopping.is_set():
                            req.send(500, "handler gave no answer", "text/plain")
                except (BrokenPipeError, ConnectionResetError):
                    pass

            do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = _dispatch

            def do_OPTIONS(self):
                if urllib.parse.urlsplit(self.path).path != "/report":
                    self._dispatch()
                    return
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Headers", "Content-Type")
                self.end_headers()

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            block_on_close = False  # a route may hang on purpose; do not wait for it when stopping
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                pass  # clients (WebKit) drop connections whenever they like

        try:
            self._httpd = Server(("127.0.0.1", self.port), Handler)
        except OSError as e:
            raise RuntimeError(f"cannot listen on 127.0.0.1:{self.port}: {e}") from e
        self._thread = threading.Thread(target=self._httpd.serve_forever, kwargs={"poll_interval": 0.1},
                                        name="page-server", daemon=True)
        self._thread.start()

    def stop(self):
        self.stopping.set()
        if self._httpd:
            self._httpd.shutdown()
            self._httpd.server_close()
            self._httpd = None

    def reset(self):
        """Forgets recorded requests and reports (between tests sharing one server)."""
        with self._cond:
            self._requests.clear()
            self._reports.clear()
            self.refused.clear()

    def _report(self, req):
        try:
            data = json.loads(req.body.decode("utf-8"))
        except ValueError:
            req.send(400, "bad report", "text/plain")
            return
        data["time"] = time.monotonic()
        with self._cond:
            self._reports.append(data)
            self._cond.notify_all()
        req.send(204, headers={"Access-Control-Allow-Origin": "*"})

    # -- what happened -------------------------------------------------------------------------------------------

    @property
    def requests(self):
        with self._cond:
            return list(self._requests)

    @property
    def reports(self):
        with self._cond:
            return list(self._reports)

    def requests_for(self, path, method="GET"):
        """Requests for this path (query ignored); method None for any method."""
        return [h for h in self.requests if h.path == path and (method is None or h.method == method)]

    def _wait(self, source, predicate, timeout):
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for item in source():
                    if predicate(item):
                        return item
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)

    def wait_for_report(self, predicate, timeout):
        """The first report (dict) matching predicate, waiting up to timeout seconds; None if none came."""
        if isinstance(predicate, str):
            kind = predicate
            predicate = lambda r: r.get("type") == kind  # noqa: E731
        return self._wait(lambda: self._reports, predicate, timeout)

    # The page numbers its reports (from 1 at each load) and they may reach the server out of order; these
    # tell one page's events apart by that number.

    def mark(self):
        """The highest report number so far: the page's later events have higher ones."""
        with self._cond:
            return max((r.get("seq", 0) for r in self._reports), default=0)

    def events(self, mark, types=None):
        """The page's reports after mark (of these types), in the order the page made them."""
        return sorted((r for r in self.reports if r.get("seq", 0) > mark and (types is None or r["type"] in types)),
                      key=lambda r: r["seq"])

    def wait_for_event(self, mark, kind, timeout=5, **fields):
        """The first report of this type after mark whose fields have these values; None after timeout seconds."""
        return self.wait_for_report(
            lambda r: r.get("seq", 0) > mark and r.get("type") == kind
            and all(r.get(k) == v for k, v in fields.items()), timeout)

    def wait_for_request(self, path, timeout, method="GET", nth=1):
        """The nth request for this path (1: the first), waiting up to timeout seconds; None if it did not come."""
        return self._wait(
            lambda: [h for h in self._requests if h.path == path and method in (None, h.method)][nth - 1:],
            lambda h: True, timeout)


# ----------------------------------------------------------------------------------------------------------------
# Stand-in default browser

_RECORDER = """import sys
with open({log!r}, "a", encoding="utf-8") as f:
    for arg in sys.argv[1:]:
        f.write(arg + "\\n")
"""


class StandInBrowser:
    """Makes a recorder the default http/https handler in the display's isolated XDG dirs (GIO and xdg-open both
    read these), so links the program hands to "the default browser" end up in a file instead."""

    def __init__(self, display):
        self.display = display
        base = display.tmp / "browser"
        base.mkdir(exist_ok=True)
        self.log = base / "urls.log"
        self.script = base / "recorder.py"

    def install(self, also=()):
        """also: more URI schemes ("mailto") or MIME types ("text/plain") to take, so that handing those to the
        desktop gets recorded too."""
        env = self.display.env()
        self.script.write_text(_RECORDER.format(log=str(self.log)))
        apps = Path(env["XDG_DATA_HOME"]) / "applications"
        apps.mkdir(parents=True, exist_ok=True)
        types = ["x-scheme-handler/http", "x-scheme-handler/https"]
        types += [t if "/" in t else f"x-scheme-handler/{t}" for t in also]
        (apps / "recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
            f"Exec=/usr/bin/python3 {self.script} %u\n"
            f"MimeType={''.join(t + ';' for t in types)}\n")
        mimeapps = ("[Default Applications]\n" + "".join(f"{t}=recorder.desktop\n" for t in types)
                    + "\n[Added Associations]\n" + "".join(f"{t}=recorder.desktop;\n" for t in types))
        (Path(env["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(mimeapps)
        (apps / "mimeapps.list").write_text(mimeapps)  # the older location some tools still read
        if shutil.which("update-desktop-database"):
            subprocess.run(["update-desktop-database", str(apps)], env=env, capture_output=True, timeout=30)
        return self

    def urls(self):
        text = _read(self.log) or ""
        return [line for line in text.splitlines() if line]

    def clear(self):
        self.log.unlink(missing_ok=True)

    def wait_for_urls(self, timeout):
        return wait_until(self.urls, timeout, 0.1) or []


def install_default_browser(display):
    return StandInBrowser(display).install()


# ----------------------------------------------------------------------------------------------------------------
# unittest base


class E2ETestCase(unittest.TestCase):
    """One display, page server and stand-in browser per test class; a fresh program for every run.

    Runs started with launched() are killed when the block ends, so a failing case leaves nothing behind for the
    next one."""

    display = server = browser = None
    HANDOVER_TIMEOUT = 12

    @classmethod
    def setUpClass(cls):
        binary = program_path()
        if not os.access(binary, os.X_OK):
            raise RuntimeError(f"program not found or not executable: {binary} (build and stage it, or set "
                               f"SHUOLAN_BIN)")
        stack = contextlib.ExitStack()
        cls.addClassCleanup(stack.close)
        cls.display = stack.enter_context(VirtualDisplay())
        cls.server = stack.enter_context(PageServer())
        cls.browser = install_default_browser(cls.display)

    def setUp(self):
        self.app = None

    @contextlib.contextmanager
    def launched(self, **kwargs):
        """A fresh run of the program, with the server's and the stand-in browser's records cleared."""
        self.server.reset()
        self.browser.clear()
        app = self.app = App(self.display, **kwargs).start()
        self.server.accepted_client = app
        try:
            yield app
        finally:
            self.server.accepted_client = None
            app.kill()

    def diag(self, app=None):
        """Windows, requests and program output, for failure messages."""
        app = app or self.app
        reqs = ", ".join(f"{h.method} {h.path}" for h in self.server.requests) or "none"
        if self.server.refused:
            reqs += f" (refused as not the program's: {', '.join(self.server.refused)})"
        reports = ", ".join(f"{r.get('type')}" + (f" {r['key']!r}" if r.get("key") else "")
                            for r in self.server.reports) or "none"
        state = ""
        if app:
            code = app.proc.poll()
            state = f"program {'running' if code is None else f'exited with {code}'}\n{app.output()}"
        return f"\nwindows:\n{self.display.describe()}\nrequests: {reqs}\npage reports: {reports}\n{state}"

    def snapshot(self, label):
        """Saves the screen for a failure message; the file outlives the display's temporary folder."""
        fd, path = tempfile.mkstemp(prefix="shuolan-e2e-", suffix=f"-{label}.png")
        os.close(fd)
        return self.display.screenshot(path)

    def assert_nothing_left(self, app, timeout=5):
        """The ended program's processes (WebKit helpers included) are all gone within timeout seconds."""
        left = app.leftovers(timeout)
        if left:
            others = [str(p) for p in app.webkit_started_since() if p.pid not in {q.pid for q in left}]
            self.fail("processes left behind:\n  " + "\n  ".join(map(str, left))
                      + (f"\nother WebKit processes started since: {others}" if others else ""))

    def window(self, role=None, timeout=20, title=TITLE, viewable=True):
        """display.wait_for_window, failing with the program's state and output when the window does not come."""
        try:
            return self.display.wait_for_window(role, viewable, timeout, title)
        except WaitTimeout as e:
            raise WaitTimeout(f"{e}{self.diag()}") from None

    def launcher(self, timeout=30):
        return self.window(ROLE_LAUNCHER, timeout)

    def press(self, launcher, button_rect):
        self.display.click(*launcher.abs(*centre(button_rect)))
        return time.monotonic()

    def main_window(self, timeout=None):
        return self.window(ROLE_MAIN, timeout or self.HANDOVER_TIMEOUT)

    def to_main(self):
        """In a launched() block: presses the first mode button and returns the main window once it is on
        screen showing the start page."""
        self.press(self.launcher(), SUI_BUTTON1)
        main = self.main_window()
        self.wait_for_page(main)
        return main

    def browser_rect(self, main):
        """The embedded browser's screen rectangle in the main window."""
        top = main.y + MAIN_BROWSER_TOP
        return (main.x, top, main.w, main.y + main.h - MAIN_STATUS_HEIGHT - top)

    def wait_for_page(self, main, timeout=15):
        """Waits until the test page's colour fills the embedded browser's free area; returns the screen Image."""
        x, y, w, h = self.browser_rect(main)
        # Away from the heading and the input box at the page's top left.
        points = [(x + w // 2, y + h // 2), (x + w - 30, y + h - 10), (x + 30, y + h - 10), (x + w - 30, y + 10)]
        shot = None

        def shows_page():
            nonlocal shot
            shot = self.display.capture()
            return all(close(shot.pixel(px, py), PAGE_RGB) for px, py in points)

        if not wait_until(shows_page, timeout, 0.3):
            got = {p: shot.pixel(*p) for p in points} if shot else {}
            self.fail(f"test page colour {PAGE_RGB} not shown in the browser area {x, y, w, h}; pixels: {got}"
                      + self.diag())
        return shot
