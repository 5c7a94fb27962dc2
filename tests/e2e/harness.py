"""Pieces for driving the real shuolan program end to end.

VirtualDisplay  the shared virtual display (tests/support/display.py), looking for the program's windows.
PageServer      local HTTP server with a solid-colour test page that reports its DOM events back; tests add routes
                (tests/support/pages.py).
StandInBrowser  a desktop file made the default http/https handler that only records the URLs it is given.
NotificationRecorder  a stand-in desktop notification service that records what it is asked to show.
TrayAndDock     a stand-in tray and dock that record the status icon and the dock badge the program shows.
App             one run of the program: logs, exit code and every process it left behind.
E2ETestCase     unittest base sharing one display, server and stand-in browser per class.
WebTestCase     E2ETestCase with a page of the class's own, clickable boxes and on-screen colour checks.

Only the Python standard library and the command-line X tools are used, so this runs under /usr/bin/python3.
"""

import contextlib
import faulthandler
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import unittest
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from support import display  # noqa: E402
from support.display import Window, WaitTimeout, wait_until  # noqa: E402,F401
from support.images import Image, close, pixel  # noqa: E402,F401
from support.pages import (PAGE_RGB, TEST_PAGE, Hit, PageServer, Request, TlsServer, make_page,  # noqa: E402,F401
                           page_port)
from support.procs import (Proc, descendants_of, environ_has, holds_socket, local_tcp_socket,  # noqa: E402,F401
                           process_table, read, read_proc)

TITLE = "朔岚微信营销软件"
CAPTION = "朔岚微信软件"  # the skinned title bars' caption
# The build's application id (APP_ID): its window class, desktop entry, icon and folders' name.
APP_ID = os.environ.get("SHUOLAN_APP_ID", "example.shuolan.client")
# The id earlier builds had (PREVIOUS_APP_ID), whose folders the program takes over; empty for none.
PREVIOUS_APP_ID = os.environ.get("SHUOLAN_PREVIOUS_APP_ID", "example.shuolan.Client")
DIALOG_TITLE = "提示"
ROLE_LAUNCHER = "TfrmRoot1"
ROLE_MAIN = "TfrmMain"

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


def program_path():
    return Path(os.environ.get("SHUOLAN_BIN") or DEFAULT_BIN)


def titlebar_button_rect(window_width, top, index):
    """Skinned title-bar button `index` (0 close, 1 max, 2 min, 3 control box): 17 x 17, laid out leftwards
    from the right edge with 2 px gaps."""
    return (window_width - 4 - (index + 1) * 17 - index * 2, top, 17, 17)


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


class VirtualDisplay(display.VirtualDisplay):
    """The shared virtual display, whose window helpers look for the program's windows and its dialogs."""

    titles = (TITLE, DIALOG_TITLE)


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
        return [p for p in descendants_of(self.pid) if p.alive]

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
            if proc.pid not in mine and proc.start >= self.start_ticks and environ_has(proc.pid, tag):
                mine[proc.pid] = proc
                mine.update((p.pid, p) for p in descendants_of(proc.pid, table))
        return sorted((p for p in mine.values() if p.alive), key=lambda p: p.pid)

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
        return [p for p in process_table().values() if p.alive and p.is_webkit() and p.start >= self.start_ticks]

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
        return (f"--- stderr ({self.stderr_path}) ---\n{display.tail(self.stderr_path, size)}\n"
                f"--- stdout ---\n{display.tail(self.stdout_path, size)}")


# ----------------------------------------------------------------------------------------------------------------
# Page server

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
        text = read(self.log) or ""
        return [line for line in text.splitlines() if line]

    def clear(self):
        self.log.unlink(missing_ok=True)

    def wait_for_urls(self, timeout):
        return wait_until(self.urls, timeout, 0.1) or []


def install_default_browser(display):
    return StandInBrowser(display).install()


# ----------------------------------------------------------------------------------------------------------------
# unittest base


# A module that hangs is ended a little before ctest's timeout for it (SHUOLAN_E2E_TIMEOUT, its seconds), with
# every thread's stack written out: where it waited, instead of a bare timeout.
if os.environ.get("SHUOLAN_E2E_TIMEOUT", "").isdigit():
    faulthandler.dump_traceback_later(max(int(os.environ["SHUOLAN_E2E_TIMEOUT"]) - 20, 10), exit=True)


class _TellingAtOnce:
    """A test result that also writes each failure and error out as it happens: unittest prints their messages only
    once the whole module is done, so a module ended for its time would lose them."""

    def __init__(self, result):
        self._result = result

    def __getattr__(self, name):
        return getattr(self._result, name)

    def _tell(self, test, err):
        if err is not None:
            text = getattr(self._result, "_exc_info_to_string", None)
            sys.stderr.write(f"\n--- {test.id()} ---\n"
                             + (text(err, test) if text else "".join(traceback.format_exception(*err))))
            sys.stderr.flush()

    def addFailure(self, test, err):
        self._tell(test, err)
        self._result.addFailure(test, err)

    def addError(self, test, err):
        self._tell(test, err)
        self._result.addError(test, err)

    def addSubTest(self, test, subtest, err):
        self._tell(subtest, err)
        self._result.addSubTest(test, subtest, err)


class E2ETestCase(unittest.TestCase):
    """One display, page server and stand-in browser per test class; a fresh program for every run.

    Runs started with launched() are killed when the block ends, so a failing case leaves nothing behind for the
    next one."""

    display = server = browser = None
    HANDOVER_TIMEOUT = 12

    def run(self, result=None):
        return super().run(_TellingAtOnce(result) if result is not None else None)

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

    def heard(self, app, window_role=None):
        """What a screen reader finds in the program's windows (or only in those of `window_role`, "alert" for
        message boxes): {role, name, text, showing, checked, focused, box} for each node of its accessibility tree, the page inside the
        web view included. The program must run with NO_AT_BRIDGE=0."""
        reader = Path(display.__file__).with_name("a11y.py")
        args = [str(app.proc.pid)] + ([window_role] if window_role else [])
        out = subprocess.run(["/usr/bin/python3", str(reader), *args], env=self.display.env(),
                             capture_output=True, text=True, timeout=60, check=True)
        return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]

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

    def choose_window_command(self, main, mnemonic):
        """Opens the main window's window menu from its control box and chooses a command by its mnemonic key, as a
        keyboard user does once the menu is open."""
        before = self.display.mapped_top_windows()
        self.display.click(*main.abs(*centre(titlebar_button_rect(main.w, 2, 3))))
        if not wait_until(lambda: self.display.mapped_top_windows() - before, 5, 0.1):
            self.fail(f"the window menu did not open; screen: {self.snapshot('no-menu')}" + self.diag())
        self.display.key(mnemonic)

    def quit_through_the_exit_question(self, app, main):
        """Ends the program as the user does, through the exit question, and checks that it ended cleanly (under the
        sanitizers a leak makes the exit code non-zero)."""
        self.display.click(*main.abs(*centre(titlebar_button_rect(main.w, 2, 0))))
        self.display.key("Return", self.window(title=DIALOG_TITLE, timeout=5))
        code = app.wait(10)
        self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())

    def settings_file(self):
        """The program's settings file on this display."""
        return Path(self.display.env()["XDG_CONFIG_HOME"]) / APP_ID / "settings.ini"

    def http_cache_folder(self):
        """The web engine's HTTP cache on this display."""
        return Path(self.display.env()["XDG_CACHE_HOME"]) / APP_ID / "webkit" / "WebKitCache"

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


# ----------------------------------------------------------------------------------------------------------------
# Pages of the web tests: clickable boxes, colours, downloads

SITE_HOST = os.environ.get("SHUOLAN_SITE_HOST", "site.test.example")
# Colours of pages other than the test page, to tell on screen which one shows.
AGAIN_RGB = (0x20, 0x40, 0xC0)
TLS_RGB = (0xC8, 0x1E, 0x1E)
ERROR_PAGE_RGB = (0xF4, 0xF4, 0xF4)  # the program's page after repeated crashes
BOX_W, BOX_H = 200, 80
# Clickable boxes on the test pages, clear of the points wait_for_page() looks at.
BOX_STYLE = (f".box {{ position: absolute; display: block; box-sizing: border-box; width: {BOX_W}px; "
             f"height: {BOX_H}px; margin: 0; border: 0; padding: 8px; background: #2a4d8f; color: #fff; "
             "font: 16px sans-serif; text-align: left; }")


def box(tag, box_id, left, top, text, **attrs):
    extra = "".join(f' {k}="{v}"' for k, v in attrs.items())
    return f'<{tag} class="box" id="{box_id}" style="left: {left}px; top: {top}px"{extra}>{text}</{tag}>'


def hex_colour(rgb):
    return "#" + "".join(f"{v:02x}" for v in rgb)


# What the HTTPS server behind a bad certificate serves: a page in its own colour.
TLS_PAGE = make_page(style=f"html, body {{ background: {hex_colour(TLS_RGB)}; }}")


class WebTestCase(E2ETestCase):
    """A test page of the class's own at "/" (None: the harness's)."""

    PAGE = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.PAGE is not None:
            cls.server.route("/", cls.server.static(cls.PAGE))

    def box_centre(self, main, left, top):
        """Screen position of the middle of the box at page position (left, top)."""
        return main.abs(left + BOX_W // 2, MAIN_BROWSER_TOP + top + BOX_H // 2)

    def click_box(self, main, box_id, left, top, navigates=False):
        """Clicks a box and waits until the page has seen the click on it. A link that navigates away takes the
        page's report of the click with it, so for those the caller checks the click's outcome instead."""
        mark = self.server.mark()
        self.display.click(*self.box_centre(main, left, top))
        if not navigates:
            self.assertIsNotNone(self.server.wait_for_event(mark, "click", target=box_id),
                                 f"the page did not see the click on #{box_id}" + self.diag())

    def middle(self, main):
        """The colour in the middle of the browser area now."""
        x, y, w, height = self.browser_rect(main)
        return self.display.capture().pixel(x + w // 2, y + height // 2)

    def shows(self, main, rgb, timeout):
        """Whether the middle of the browser area shows this colour within timeout seconds."""
        return wait_until(lambda: close(self.middle(main), rgb), timeout, 0.1)


# The download save dialog (title, window role).
SAVE_TITLE, SAVE_ROLE = "保存文件", "SaveDownload"


def empty_download_folder(display):
    """An empty folder made the user's Downloads folder (where the save dialog starts); returns it."""
    env = display.env()
    folder = Path(env["HOME"]) / "e2e-downloads"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    (Path(env["XDG_CONFIG_HOME"]) / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/e2e-downloads"\n')
    return folder


# ----------------------------------------------------------------------------------------------------------------
# The desktop's notification service, stood in for

class StandIn:
    """A stand-in desktop service: a helper script on the display's session bus, which writes its ready file once it
    serves; stopped by stop() or, with started_for(), at the test class's cleanup."""

    def __init__(self, display, folder):
        self.display = display
        self.dir = display.tmp / folder
        self.dir.mkdir(exist_ok=True)
        self.procs = []

    def _spawn(self, script, args, ready, name):
        ready.unlink(missing_ok=True)
        err_path = self.dir / f"{name}.err"
        with open(err_path, "wb") as err:
            self.procs.append(subprocess.Popen(["/usr/bin/python3", str(Path(__file__).with_name(script)), *args],
                                               env=self.display.env(), stdout=subprocess.DEVNULL, stderr=err,
                                               start_new_session=True))
        if not wait_until(ready.exists, 15):
            raise RuntimeError(f"the stand-in {name} did not start: " + err_path.read_text(errors="replace"))

    def stop(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.terminate()
                proc.wait(10)
        self.procs = []

    @classmethod
    def started_for(cls, test_class, *args):
        """One on the test class's display, running until the class's cleanup."""
        stand_in = cls(test_class.display, *args)
        test_class.addClassCleanup(stand_in.stop)
        stand_in.start()
        return stand_in


class NotificationRecorder(StandIn):
    """Owns org.freedesktop.Notifications on the display's session bus and writes every Notify call to a file;
    click() makes it report a notification's action as the user's choice."""

    def __init__(self, display):
        super().__init__(display, "notifications")
        self.log = self.dir / "sent.jsonl"
        self.clicks = self.dir / "clicks"

    def start(self):
        self._spawn("notification_recorder.py", [str(self.log), str(self.clicks), str(self.dir / "ready")],
                    self.dir / "ready", "recorder")

    def sent(self):
        text = self.log.read_text() if self.log.exists() else ""
        return [json.loads(line) for line in text.splitlines() if line]

    def wait_for(self, count, timeout):
        return wait_until(lambda: len(self.sent()) >= count and self.sent(), timeout) or self.sent()

    def click(self, notification_id, action="default"):
        """Reports the user's choice of an action of the notification ("default": a click on it)."""
        with open(self.clicks, "a") as f:
            f.write(f"{notification_id} {action}\n")


class TrayAndDock(StandIn):
    """A stand-in tray (StatusNotifierWatcher and host) and dock (LauncherEntry listener) on the display's session
    bus (tray_and_dock.py); each starts when asked. The records are what each has shown, oldest first."""

    def __init__(self, display):
        super().__init__(display, "tray-and-dock")

    def start(self, *parts):
        for part in parts:
            self._spawn("tray_and_dock.py", [part, str(self.dir)], self.dir / f"{part}.ready", part)

    @classmethod
    def started_for(cls, test_class, *parts):
        stand_in = super().started_for(test_class)
        stand_in.start(*parts)
        return stand_in

    def records(self, part):
        text = read(self.dir / f"{part}.jsonl") or ""
        return [json.loads(line) for line in text.splitlines() if line]

    def tray(self, event="state"):
        return [r for r in self.records("tray") if r["event"] == event]

    def dock(self):
        return self.records("dock")

    def wait_for(self, part, predicate, timeout, since=0.0):
        """The first record of `part` ("tray" state or "dock" update) seen after `since` (monotonic) that satisfies
        the predicate, or None."""
        def found():
            recs = self.tray() if part == "tray" else self.dock()
            return next((r for r in recs if r["t"] >= since and predicate(r)), None)
        return wait_until(found, timeout)

    def choose(self, label):
        """Chooses the tray icon's menu item with this label, as a user does."""
        with open(self.dir / "commands", "a") as f:
            f.write(f"click {label}\n")
