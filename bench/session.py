"""One benchmark session: a private X display with openbox and a session bus, the page server, the programs
launched on them (each with its process tree, its memory and its log), and the figures recorded so far.

What bench.py and console_bench.py share; login_page.py and console_page.py measure with it, report.py writes
what it recorded.
"""

import csv
import ctypes
import dataclasses
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import uuid
import zlib
from pathlib import Path

from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from support.display import start_xvfb  # noqa: E402
from support.pages import PageServer  # noqa: E402
from support.procs import live_parents as process_table  # noqa: E402
from support.procs import pss_kib, read, resident_frames  # noqa: E402

BENCH = Path(__file__).resolve().parent
PAGE = (BENCH / "page.html").read_bytes()
PAGE_RGB = (0x1E, 0x6F, 0x5C)  # body background of page.html
SCREEN = (1280, 800)
SUI_BUTTON1 = (224, 118, 129, 82)  # launcher, window-relative
# Below the kernel's ephemeral range (32768-60999 on Linux): a client connection of the run (a browser's, ours) never
# takes it as its own port, which would keep the page server from listening on it for as long as that lingers.
DEFAULT_PORT = 27931
ROLES = ("ui", "web", "network", "gpu", "other")
# Before a round the benchmark waits up to QUIET_WAIT_S seconds for the machine's 1-minute load average to fall
# below QUIET_LOAD (other programs' work widens every timing); a round that starts above it is marked as taken
# under load.
QUIET_LOAD = float(os.environ.get("BENCH_QUIET_LOAD") or 1.0)
QUIET_WAIT_S = float(os.environ.get("BENCH_QUIET_WAIT") or 120)
PR_SET_CHILD_SUBREAPER = 36


def now():
    return time.monotonic()


def ms(seconds):
    return round(seconds * 1000.0, 1)


def log(message):
    print(message, flush=True)


def poll(check, timeout, interval=0.002):
    """Time at which check() first held (the moment that check was sent), or None."""
    deadline = now() + timeout
    while True:
        t = now()
        if check():
            return t
        if t >= deadline:
            return None
        time.sleep(interval)


def chromium_argv(url, profile):
    # A fresh profile each time; as root Chromium refuses to start with its sandbox.
    argv = ["chromium", f"--app={url}", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    return argv


# ---------------------------------------------------------------------------------------------------------------
# X display: windows becoming viewable, screenshots, input


class WindowWatch(threading.Thread):
    """Own X connection that notes the moment each new top-level window becomes viewable."""

    def __init__(self, name):
        super().__init__(daemon=True)
        self.d = xdisplay.Display(name)
        self.d.set_error_handler(lambda *args: None)  # a window may be gone before we ask about it
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.cond = threading.Condition()
        self.pending = {}  # window id -> Window, created but not yet viewable
        self.viewable = []  # (monotonic time, window id), in order

    def run(self):
        while True:
            try:
                event = self.d.next_event()
            except xerror.ConnectionClosedError:
                return  # the display has been shut down
            t = now()
            if event.type == X.CreateNotify and event.parent.id == self.root.id and not event.override:
                try:
                    # Its own MapNotify too: a window the manager reparents maps inside the frame.
                    event.window.change_attributes(event_mask=X.StructureNotifyMask)
                except xerror.XError:
                    continue
                self.pending[event.window.id] = event.window
            elif event.type == X.MapNotify:
                self._check(t)
            elif event.type == X.DestroyNotify:
                self.pending.pop(event.window.id, None)

    def _check(self, t):
        for wid, window in list(self.pending.items()):
            try:
                state = window.get_attributes().map_state
            except (xerror.XError, AttributeError):
                self.pending.pop(wid, None)
                continue
            if state == X.IsViewable:
                del self.pending[wid]
                with self.cond:
                    self.viewable.append((t, wid))
                    self.cond.notify_all()

    def wait(self, after, accept, timeout):
        """First window that became viewable at or after `after` and that accept(window id) takes."""
        deadline = now() + timeout
        seen = set()
        with self.cond:
            while True:
                for t, wid in self.viewable:
                    if t >= after and wid not in seen:
                        seen.add(wid)
                        if accept(wid):
                            return wid, t
                left = deadline - now()
                if left <= 0:
                    return None, None
                self.cond.wait(min(left, 0.05))


class Screen:
    """Main-thread X connection: window properties, screenshots and XTEST input."""

    def __init__(self, name):
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        self.atom_role = self.d.intern_atom("WM_WINDOW_ROLE")

    def window(self, wid):
        return self.d.create_resource_object("window", wid)

    def role(self, wid):
        try:
            prop = self.window(wid).get_full_property(self.atom_role, Xatom.STRING)
        except xerror.XError:
            return None
        return prop.value.decode() if prop else None

    def wm_class(self, wid):
        try:
            return self.window(wid).get_wm_class()
        except xerror.XError:
            return None

    def rect(self, wid):
        """(x, y, w, h) of the window on the root."""
        try:
            window = self.window(wid)
            geometry = window.get_geometry()
            origin = self.root.translate_coords(window, 0, 0)
        except xerror.XError:
            return None
        return origin.x, origin.y, geometry.width, geometry.height

    def grab(self, x, y, w, h):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(SCREEN[0], x + w), min(SCREEN[1], y + h)
        if x1 <= x0 or y1 <= y0:
            return None
        return self.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF).data

    def pixel(self, x, y):
        data = self.grab(x, y, 1, 1)
        return (data[2], data[1], data[0]) if data else None  # BGRX

    def middle_is_flat(self, wid):
        """True while the middle half of the window shows one colour only (nothing painted there yet)."""
        r = self.rect(wid)
        if not r:
            return True
        x, y, w, h = r
        data = self.grab(x + w // 4, y + h // 4, max(1, w // 2), max(1, h // 2))
        if not data:
            return True
        n = len(data) // 4
        return all(data[c::4] == data[c:c + 1] * n for c in range(3))

    def shows_page(self, wid, top=0):
        """The page's background colour at both sides of the window's browser area, half-way down."""
        r = self.rect(wid)
        if not r:
            return False
        x, y, w, h = r
        mid = y + top + (h - top) // 2
        for px in (x + 20, x + w - 20):
            rgb = self.pixel(px, mid)
            if not rgb or any(abs(a - b) > 3 for a, b in zip(rgb, PAGE_RGB)):
                return False
        return True

    def click(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()
        time.sleep(0.05)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def minimise(self, wid):
        message = xevent.ClientMessage(window=self.window(wid), client_type=self.d.intern_atom("WM_CHANGE_STATE"),
                                       data=(32, [3, 0, 0, 0, 0]))  # IconicState
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()

    def save_png(self, path):
        w, h = SCREEN
        data = self.grab(0, 0, w, h)
        raw = bytearray()
        for row in range(h):
            line = data[row * w * 4:(row + 1) * w * 4]
            rgb = bytearray(w * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            raw += b"\0" + rgb

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
        Path(path).write_bytes(png)


# ---------------------------------------------------------------------------------------------------------------
# Processes: a launched program, its process tree and its memory


def tree(root_pid, tag, infrastructure):
    """Pids of root_pid's descendants, of tagged processes and of processes re-parented to us, with theirs."""
    table = process_table()
    children = {}
    for pid, (ppid, _) in table.items():
        children.setdefault(ppid, []).append(pid)
    # The session bus and the services it starts (portals, the accessibility bus) serve the whole desktop and
    # stay up from one program to the next. The bus marks those it starts with DBUS_STARTER_ADDRESS; they
    # daemonise (so may be re-parented to us) and their activation environment may carry a run's tag.
    shared, todo = set(), [pid for pid in infrastructure if pid in table]
    for pid in table:
        environ = read(f"/proc/{pid}/environ", "rb")
        if environ and any(v.startswith(b"DBUS_STARTER_ADDRESS=") for v in environ.split(b"\0")):
            todo.append(pid)
    while todo:
        pid = todo.pop()
        if pid not in shared:
            shared.add(pid)
            todo.extend(children.get(pid, []))
    needle = f"BENCH_TAG={tag}".encode()
    roots = {root_pid} if root_pid in table else set()
    me = os.getpid()
    for pid, (ppid, _) in table.items():
        if pid in shared or pid == me:
            continue
        if ppid == me:
            roots.add(pid)
        else:
            environ = read(f"/proc/{pid}/environ", "rb")
            if environ and needle in environ.split(b"\0"):
                roots.add(pid)
    found, todo = set(), list(roots)
    while todo:
        pid = todo.pop()
        if pid in found or pid in shared:
            continue
        found.add(pid)
        todo.extend(children.get(pid, []))
    return {pid: table[pid][1] for pid in found}


def smaps_rollup(pid):
    """{field: KiB} of /proc/PID/smaps_rollup."""
    out = {}
    for line in (read(f"/proc/{pid}/smaps_rollup") or "").splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
            out[parts[0][:-1]] = int(parts[1])
    return out


# Libraries the engine loads in a process whatever it is told, by what they are for: an EGL display is required by
# WebKitGTK even when it draws in software, and every Mesa driver links libLLVM; WebKit links the speech synthesiser's
# voices. Their Pss (code, and the private pages their relocations dirtied) is no setting's to remove.
LIBRARY_GROUPS = (("mesa", ("libLLVM", "/dri/", "libgallium", "libglapi", "libEGL_mesa", "libGLX_mesa", "libgbm")),
                  ("speech", ("libflite",)))


def library_pss(pid):
    """{group: Pss in KiB} of the mappings of each of LIBRARY_GROUPS' libraries; "llvm" 1 when libLLVM is mapped."""
    out = {group: 0 for group, _ in LIBRARY_GROUPS}
    out["llvm"] = 0
    group = None
    for line in (read(f"/proc/{pid}/smaps") or "").splitlines():
        parts = line.split()
        if not parts:
            continue
        if not parts[0].endswith(":"):  # a mapping's header: address range, perms, offset, device, inode, path
            path = parts[5] if len(parts) > 5 else ""
            group = next((g for g, names in LIBRARY_GROUPS if any(n in path for n in names)), None)
            out["llvm"] |= 1 if "libLLVM" in path else 0
        elif group and parts[0] == "Pss:":
            out[group] += int(parts[1])
    return out


def role(pid, comm):
    """What the process is to its program: UI, web content, network, GPU, or other."""
    if comm.startswith("WebKitWebProces"):
        return "web"
    if comm.startswith("WebKitNetworkPr"):
        return "network"
    if comm.startswith("WebKitGPUProces"):
        return "gpu"
    if comm in ("shuolan", "surf"):
        return "ui"
    if comm.startswith(("chromium", "chrome")) and not comm.startswith("chrome_crashpad"):
        try:
            # Chromium rewrites its command line into one string, its words separated by spaces.
            argv = Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").split()
        except OSError:
            return "other"
        kind = next((a.split(b"=", 1)[1].decode() for a in argv if a.startswith(b"--type=")), None)
        if kind is None:
            return "ui"
        if kind == "renderer":
            return "web"
        if kind == "gpu-process":
            return "gpu"
        if kind == "utility" and any(b"NetworkService" in a for a in argv):
            return "network"
    return "other"


class Run:
    """One program started on the session's display with a home of its own, its output in the session's logs."""

    def __init__(self, session, name, argv, extra_env=None):
        self.session, self.name = session, name
        self.tag = uuid.uuid4().hex
        self.home = Path(tempfile.mkdtemp(prefix=f"bench-{name}-"))
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.home / "runtime"),
            "DISPLAY": session.display,
            "DBUS_SESSION_BUS_ADDRESS": session.bus,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",  # no accessibility bus on this display, for every program alike
            "BENCH_TAG": self.tag,
        }
        env.update(extra_env or {})
        (self.home / "runtime").mkdir(mode=0o700)
        self.log = open(session.log_path(name), "wb")
        self.t0 = now()
        self.proc = subprocess.Popen(argv, env=env, cwd=self.home, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)

    def pids(self):
        return tree(self.proc.pid, self.tag, self.session.infrastructure)

    def memory(self):
        """Total Pss in MiB over the tree with its per-process breakdown (comm -> MiB), and the footprint: each
        physical page the tree maps counted once, in MiB (None when page frames cannot be read).

        Pss divides a library's pages among every process that maps them, in the tree or not, so it drops
        while other programs using the same libraries run on the machine; the footprint does not."""
        parts, frames = {}, set()
        for pid, comm in self.pids().items():
            parts[f"{comm}[{pid}]"] = pss_kib(pid) / 1024.0
            frames |= resident_frames(pid)
        footprint = len(frames) * 4096 / 2**20 if frames else None
        return sum(parts.values()), parts, footprint

    def total_pss(self):
        """Total Pss of the tree in MiB."""
        return sum(pss_kib(pid) for pid in self.pids()) / 1024.0

    def memory_by_role(self):
        """{role: {"pss", "anon", "file", "shmem", "mesa", "speech" (MiB; the last two library_pss()'s groups), "llvm"
        (processes mapping libLLVM), "processes"}}."""
        out = {r: {"pss": 0.0, "anon": 0.0, "file": 0.0, "shmem": 0.0, "mesa": 0.0, "speech": 0.0, "llvm": 0,
                   "processes": 0} for r in ROLES}
        for pid, comm in self.pids().items():
            roll = smaps_rollup(pid)
            if not roll:
                continue
            part = out[role(pid, comm)]
            part["pss"] += roll.get("Pss", 0) / 1024.0
            part["anon"] += roll.get("Pss_Anon", 0) / 1024.0
            part["file"] += roll.get("Pss_File", 0) / 1024.0
            part["shmem"] += roll.get("Pss_Shmem", 0) / 1024.0
            libraries = library_pss(pid)
            part["mesa"] += libraries["mesa"] / 1024.0
            part["speech"] += libraries["speech"] / 1024.0
            part["llvm"] += libraries["llvm"]
            part["processes"] += 1
        return out

    def stop(self):
        pids = set(self.pids()) | {self.proc.pid}
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.proc.pid, sig)
            except OSError:
                pass
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
            if poll(lambda: self._gone(pids), 5.0, 0.05) is not None:
                break
        self.proc.wait()
        self._reap(pids)
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def _gone(self, pids):
        self.proc.poll()
        self._reap(pids)
        table = process_table()
        return not any(pid in table for pid in pids)

    def _reap(self, pids):
        for pid in pids:
            if pid == self.proc.pid:
                continue
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass


@dataclasses.dataclass
class HandOver:
    """Ours from its start to its main window: monotonic times, and the main window."""
    mapped: float  # the launcher viewable
    painted: float  # the launcher painted
    pressed: float  # the press on suiButton1 (the online mode)
    handover: float  # the main window viewable
    main: int  # the main window's id


# ---------------------------------------------------------------------------------------------------------------
# The session


class Session:
    """The private desktop the programs run on, the page server they load from, and what was recorded.

    args: the benchmark's options (bin, stage, floor, port, out, work, rounds, idle, shots)."""

    def __init__(self, args):
        self.args = args
        self.rounds = args.rounds
        self.idle = args.idle
        self.rows = []  # (round, program, metric, value)
        self.details = {}  # program -> last recorded round's breakdowns
        self.out = Path(args.out)
        self.logs = Path(args.work) / "logs"
        self.logs.mkdir(parents=True, exist_ok=True)
        self.label = "setup"  # names the logs and screenshots of what runs now: warmup, round1, soak1-steady...
        self.infrastructure = set()
        self.procs = []
        self.url = f"http://127.0.0.1:{args.port}/"
        # Serving starts with start(); a page (the console) may add its routes before.
        self.server = PageServer(args.port, page=PAGE, protocol="HTTP/1.1", headers={"Cache-Control": "no-store"})
        self.server.route("/loaded", lambda req: req.send(204))  # the login page's POST on `load`

    # -- environment ------------------------------------------------------------------------------------------

    def start(self):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)  # helpers that daemonise stay ours to count and end
        # Well above the low display numbers other virtual displays take first: WebKit's sandboxed processes
        # reach the display's socket through the file system, so it must stay ours.
        self.display, xvfb = start_xvfb(*SCREEN, numbers=range(131, 231), args=["-br"])
        self.procs.append(xvfb)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.bus = bus.stdout.readline().decode().strip()
        self.procs.append(bus)
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "HOME": tempfile.mkdtemp(prefix="bench-wm-")}
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        self.screen = Screen(self.display)
        check = self.screen.d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        if poll(lambda: self.screen.root.get_full_property(check, Xatom.WINDOW), 10, 0.05) is None:
            raise RuntimeError("openbox did not start")
        self.watch = WindowWatch(self.display)
        self.watch.start()
        self.server.start()
        self.infrastructure = {p.pid for p in self.procs}
        log(f"display {self.display}, page {self.url}, {self.rounds} rounds, {self.idle:g} s idle")

    def stop(self):
        self.server.close()
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    # -- programs ---------------------------------------------------------------------------------------------

    def log_path(self, name):
        return self.logs / f"{self.label}-{name}.log"

    def first_window(self, run, accept=lambda wid: True):
        """The program's first managed top-level window: (window id, time viewable, time painted)."""
        def managed(wid):
            r = self.screen.rect(wid)
            return bool(r and r[2] >= 100 and r[3] >= 100 and self.screen.wm_class(wid) and accept(wid))

        wid, mapped = self.watch.wait(run.t0, managed, 60)
        self.need(wid, "first window", run)
        painted = self.need(poll(lambda: not self.screen.middle_is_flat(wid), 30), "first paint", run)
        return wid, mapped, painted

    def open_ours(self, run):
        """Ours from the launcher to the main window, as a person goes: the launcher on screen, a moment to read
        it, the press on the online mode, and the hand-over to the main window."""
        launcher, mapped, painted = self.first_window(run, lambda wid: self.screen.role(wid) == "TfrmRoot1")
        time.sleep(1.0)  # a person reads the launcher before choosing a mode
        x, y, _, _ = self.screen.rect(launcher)
        bx, by, bw, bh = SUI_BUTTON1
        self.screen.click(x + bx + bw // 2, y + by + bh // 2)
        pressed = now()
        main, handover = self.watch.wait(pressed, lambda wid: self.screen.role(wid) == "TfrmMain", 30)
        self.need(main, "hand-over to the main window", run)
        return HandOver(mapped=mapped, painted=painted, pressed=pressed, handover=handover, main=main)

    def once_more_on_failure(self, what, measure):
        """measure(), and on a failure once more: on a shared machine a run can fall over for reasons of its
        neighbours."""
        try:
            measure()
        except RuntimeError as failure:
            log(f"  {what}: {failure}; once more")
            measure()

    def need(self, value, what, run):
        if value is None:
            raise RuntimeError(f"{run.name}: {what} did not happen (log: {self.log_path(run.name)})")
        return value

    def settle_until(self, t):
        delay = t - now()
        if delay > 0:
            time.sleep(delay)

    def after_settle(self, name):
        if self.label.startswith("round") and self.args.shots:
            self.screen.save_png(self.logs / f"{self.label}-{name}.png")

    # -- recording --------------------------------------------------------------------------------------------

    def record(self, rnd, program, metric, value):
        if rnd is None or value is None:
            return
        self.rows.append((rnd, program, metric, value))

    def record_load(self, rnd):
        """The machine's 1-minute load average at a round's start, after waiting for a quiet machine."""
        self.wait_for_quiet(rnd, "")

    def wait_for_quiet(self, rnd, prefix):
        """Waits (up to QUIET_WAIT_S) for the load average to fall below QUIET_LOAD; records {prefix}loadavg_1min,
        {prefix}quiet_wait_s and {prefix}under_load (1: the round starts on a busy machine)."""
        def load():
            return float(read("/proc/loadavg").split()[0])

        start = now()
        quiet = poll(lambda: load() < QUIET_LOAD, QUIET_WAIT_S, 1.0)
        waited = now() - start
        value = load()
        if quiet is None:
            log(f"  load average {value:.2f} after {waited:.0f} s (limit {QUIET_LOAD:g}): this part runs under load")
        elif waited >= 1.0:
            log(f"  load average {value:.2f} after waiting {waited:.0f} s")
        self.record(rnd, "machine", f"{prefix}loadavg_1min", value)
        self.record(rnd, "machine", f"{prefix}quiet_wait_s", round(waited, 1))
        self.record(rnd, "machine", f"{prefix}under_load", 0 if quiet is not None else 1)

    def record_roles(self, rnd, name, page, roles):
        """Run.memory_by_role() as {page}_{role}_{pss,anon,file,mesa,speech}_mib and {page}_{role}_llvm."""
        for r, part in roles.items():
            if not part["processes"]:
                continue
            for kind in ("pss", "anon", "file", "mesa", "speech"):
                self.record(rnd, name, f"{page}_{r}_{kind}_mib", round(part[kind], 2))
            self.record(rnd, name, f"{page}_{r}_llvm", part["llvm"])

    def keep(self, rnd, name, details):
        """The breakdowns of a recorded round (not of the warm-up), the last round's kept for results.md."""
        if rnd is not None:
            self.details[name] = dict(details, round=rnd)

    def reload(self):
        """The measurements of an earlier run, from results.csv and the details it left in the work folder."""
        with open(self.out / "results.csv", newline="") as f:
            self.rows = [(int(r["round"]), r["program"], r["metric"],
                          int(r["value"]) if r["value"].lstrip("-").isdigit() else float(r["value"]))
                         for r in csv.DictReader(f) if "/" not in r["program"]]
        details = Path(self.args.work) / "details.json"
        self.details = json.loads(details.read_text()) if details.exists() else {}
        self.rounds = max(r for r, *_ in self.rows)
        idle = self.details.get("ours", {}).get("idle")
        self.idle = round(idle["seconds"]) if idle else 0
