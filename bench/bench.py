#!/usr/bin/python3
"""Footprint and speed of shuolan against Chromium, surf and a bare gtkmm window, on one private X display.

Started by bench/run.sh, which installs the peers and builds both our program (START_URL pointing at the page
server below) and the gtkmm floor. Each round runs ours, chromium, surf and the floor in turn on the same page.

What is measured (monotonic clock of this process; X events come from its own connection to the display):
  start-up   process spawned -> first managed top-level window viewable (MapNotify, all ancestors mapped), and
             -> painted: the middle half of that window on screen is no longer one flat colour (the root is
             black; for the browsers a blank white page does not count, their page's login card does).
  memory     sum of Pss (smaps_rollup) over the process, its descendants and any process that carries this
             run's environment tag or was re-parented to us (we are a child subreaper), leaving out the shared
             session services the session bus starts (portals, accessibility bus), 5 s after the page
             finished loading and is on screen (ours: after the hand-over; floor: after its first paint).
             Beside it the footprint: every physical page the tree maps, counted once (page frames from
             /proc/PID/pagemap), which unlike Pss does not drop when other programs share the libraries.
  ours only  click on suiButton1 (XTEST, as xdotool sends it) -> the page's `load` report reaching the server;
             hand-over (main window viewable) -> page colour on screen in the browser area; then, idle, the CPU
             time (utime+stime of our process) and context switches of its main thread and of all its threads.
  size       bytes of every file in the staged install.
The admin-console page, the soaks and the per-process breakdown are bench/console_bench.py's (see there).
"""

import argparse
import csv
import ctypes
import json
import os
import shutil
import signal
import statistics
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

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from support.display import start_xvfb  # noqa: E402
from support.pages import PageServer  # noqa: E402
from support.procs import live_parents as process_table  # noqa: E402
from support.procs import pss_kib, read, resident_frames, stat_fields, thread_counters  # noqa: E402
import console_bench  # noqa: E402

BENCH = Path(__file__).resolve().parent
PAGE = (BENCH / "page.html").read_bytes()
PAGE_RGB = (0x1E, 0x6F, 0x5C)  # body background of page.html
SCREEN = (1280, 800)
SUI_BUTTON1 = (224, 118, 129, 82)  # launcher, window-relative
PROGRAMS = ("ours", "chromium", "surf", "floor")
CLK_TCK = os.sysconf("SC_CLK_TCK")
PR_SET_CHILD_SUBREAPER = 36


def now():
    return time.monotonic()


def ms(seconds):
    return round(seconds * 1000.0, 1)


def log(message):
    print(message, flush=True)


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


# ---------------------------------------------------------------------------------------------------------------
# Processes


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


class Run:
    def __init__(self, bench, name, argv, extra_env=None):
        self.bench, self.name = bench, name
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
            "DISPLAY": bench.display,
            "DBUS_SESSION_BUS_ADDRESS": bench.bus,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",  # no accessibility bus on this display, for every program alike
            "BENCH_TAG": self.tag,
        }
        env.update(extra_env or {})
        (self.home / "runtime").mkdir(mode=0o700)
        self.log = open(bench.logs / f"{bench.label}-{name}.log", "wb")
        self.t0 = now()
        self.proc = subprocess.Popen(argv, env=env, cwd=self.home, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)

    def pids(self):
        return tree(self.proc.pid, self.tag, self.bench.infrastructure)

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


# ---------------------------------------------------------------------------------------------------------------
# The benchmark


class Bench:
    def __init__(self, args):
        self.args = args
        self.rounds = args.rounds
        self.idle = args.idle
        self.rows = []  # (round, program, metric, value)
        self.details = {}  # program -> last recorded round's breakdowns
        self.out = Path(args.out)
        self.logs = Path(args.work) / "logs"
        self.logs.mkdir(parents=True, exist_ok=True)
        self.label = "setup"
        self.infrastructure = set()
        self.procs = []
        self.console = None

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
        self.server = PageServer(self.args.port, page=PAGE, protocol="HTTP/1.1", headers={"Cache-Control": "no-store"})
        self.server.route("/loaded", lambda req: req.send(204))  # the page's POST on `load`
        console_bench.attach(self)
        self.server.start()
        self.infrastructure = {p.pid for p in self.procs}
        self.url = f"http://127.0.0.1:{self.args.port}/"
        log(f"display {self.display}, page {self.url}, {self.rounds} rounds, {self.idle:g} s idle")

    def stop(self):
        self.server.close()
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    # -- recording --------------------------------------------------------------------------------------------

    def record(self, rnd, program, metric, value):
        if rnd is None or value is None:
            return
        self.rows.append((rnd, program, metric, value))

    def need(self, value, what, run):
        if value is None:
            raise RuntimeError(f"{run.name}: {what} did not happen (log: {self.logs / (self.label + '-' + run.name + '.log')})")
        return value

    def settle_until(self, t):
        delay = t - now()
        if delay > 0:
            time.sleep(delay)

    # -- one run per program ----------------------------------------------------------------------------------

    def first_window(self, run, accept=lambda wid: True):
        def managed(wid):
            r = self.screen.rect(wid)
            return bool(r and r[2] >= 100 and r[3] >= 100 and self.screen.wm_class(wid) and accept(wid))

        wid, mapped = self.watch.wait(run.t0, managed, 60)
        self.need(wid, "first window", run)
        painted = self.need(poll(lambda: not self.screen.middle_is_flat(wid), 30), "first paint", run)
        return wid, mapped, painted

    def run_browser(self, rnd, name, argv):
        run = Run(self, name, argv)
        try:
            wid, mapped, painted = self.first_window(run)
            loaded = self.need(self.server.wait("POST", "/loaded", run.t0, 60), "page load report", run)
            shown = self.need(poll(lambda: self.screen.shows_page(wid), 30), "page on screen", run)
            self.settle_until(max(loaded, shown) + 5.0)
            pss, parts, footprint = run.memory()
            if self.console:
                self.console.login_breakdown(rnd, name, run)
            self.after_settle(name)
            self.record(rnd, name, "startup_mapped_ms", ms(mapped - run.t0))
            self.record(rnd, name, "startup_painted_ms", ms(painted - run.t0))
            self.record(rnd, name, "load_ms", ms(loaded - run.t0))
            self.record(rnd, name, "page_on_screen_ms", ms(shown - run.t0))
            self.record(rnd, name, "pss_mib", round(pss, 2))
            self.record(rnd, name, "footprint_mib", round(footprint, 2) if footprint else None)
            self.keep(rnd, name, {"pss": parts})
            log(f"  {name:8s} mapped {ms(mapped - run.t0):7.1f} ms  painted {ms(painted - run.t0):7.1f} ms  "
                f"loaded {ms(loaded - run.t0):7.1f} ms  PSS {pss:6.1f} MiB")
        finally:
            run.stop()

    def run_floor(self, rnd):
        run = Run(self, "floor", [self.args.floor])
        try:
            wid, mapped, painted = self.first_window(run)
            self.settle_until(painted + 5.0)
            pss, parts, footprint = run.memory()
            self.after_settle("floor")
            self.record(rnd, "floor", "startup_mapped_ms", ms(mapped - run.t0))
            self.record(rnd, "floor", "startup_painted_ms", ms(painted - run.t0))
            self.record(rnd, "floor", "pss_mib", round(pss, 2))
            self.record(rnd, "floor", "footprint_mib", round(footprint, 2) if footprint else None)
            self.keep(rnd, "floor", {"pss": parts})
            log(f"  floor    mapped {ms(mapped - run.t0):7.1f} ms  painted {ms(painted - run.t0):7.1f} ms  "
                f"PSS {pss:6.1f} MiB")
        finally:
            run.stop()

    def run_ours(self, rnd, idle):
        run = Run(self, "ours", [self.args.bin])
        try:
            launcher, mapped, painted = self.first_window(run, lambda wid: self.screen.role(wid) == "TfrmRoot1")
            time.sleep(1.0)  # a person reads the launcher before choosing a mode
            x, y, _, _ = self.screen.rect(launcher)
            bx, by, bw, bh = SUI_BUTTON1
            self.screen.click(x + bx + bw // 2, y + by + bh // 2)
            pressed = now()
            main, handover = self.watch.wait(pressed, lambda wid: self.screen.role(wid) == "TfrmMain", 30)
            self.need(main, "hand-over to the main window", run)
            # The browser area starts below the 128-pixel title bar, menu bar and header band.
            shown = self.need(poll(lambda: self.screen.shows_page(main, top=128), 30), "page on screen", run)
            loaded = self.need(self.server.wait("POST", "/loaded", pressed, 30), "page load report", run)
            requested = self.server.first("GET", "/", pressed)
            self.settle_until(max(handover, shown, loaded) + 5.0)
            pss, parts, footprint = run.memory()
            if self.console:
                self.console.login_breakdown(rnd, "ours", run)
            self.after_settle("ours")
            self.record(rnd, "ours", "startup_mapped_ms", ms(mapped - run.t0))
            self.record(rnd, "ours", "startup_painted_ms", ms(painted - run.t0))
            self.record(rnd, "ours", "pss_mib", round(pss, 2))
            self.record(rnd, "ours", "footprint_mib", round(footprint, 2) if footprint else None)
            self.record(rnd, "ours", "press_to_request_ms", ms(requested - pressed) if requested else None)
            self.record(rnd, "ours", "press_to_load_ms", ms(loaded - pressed))
            self.record(rnd, "ours", "press_to_handover_ms", ms(handover - pressed))
            self.record(rnd, "ours", "handover_to_pixels_ms", ms(max(0.0, shown - handover)))
            self.record(rnd, "ours", "load_before_handover", 1 if loaded < handover else 0)
            log(f"  ours     mapped {ms(mapped - run.t0):7.1f} ms  painted {ms(painted - run.t0):7.1f} ms  "
                f"press->load {ms(loaded - pressed):7.1f} ms  hand-over->pixels {ms(max(0.0, shown - handover)):5.1f} ms"
                f"  PSS {pss:6.1f} MiB")
            details = {"pss": parts}
            if idle > 0:
                details["idle"] = self.measure_idle(rnd, run, idle)
            self.keep(rnd, "ours", details)
        finally:
            run.stop()

    def measure_idle(self, rnd, run, seconds):
        pid = run.proc.pid
        helpers = {p: c for p, c in run.pids().items() if p != pid}
        before, cpu_before = thread_counters(pid)
        helpers_before = {p: thread_counters(p) for p in helpers}
        t_start = now()
        time.sleep(seconds)
        after, cpu_after = thread_counters(pid)
        helpers_after = {p: thread_counters(p) for p in helpers}
        span = now() - t_start

        def switches(old, new):
            return new[2] + new[3] - ((old[2] + old[3]) if old else 0)

        threads = []
        for tid, new in sorted(after.items()):
            old = before.get(tid)
            threads.append({"tid": tid, "comm": new[0], "switches": switches(old, new),
                            "cpu_ms": round((new[4] - (old[4] if old else 0)) / 1e6, 2), "new": old is None})
        main_switches = switches(before.get(pid), after[pid]) if pid in after else 0
        all_switches = sum(t["switches"] for t in threads)
        cpu = (cpu_after - cpu_before) / CLK_TCK
        self.record(rnd, "ours", "idle_cpu_s_per_min", round(cpu * 60.0 / span, 4))
        self.record(rnd, "ours", "idle_wakeups_main_per_s", round(main_switches / span, 3))
        self.record(rnd, "ours", "idle_wakeups_all_per_s", round(all_switches / span, 3))
        processes = []
        for p, comm in helpers.items():
            old_threads, old_cpu = helpers_before[p]
            new_threads, new_cpu = helpers_after[p]
            total = sum(switches(old_threads.get(t), v) for t, v in new_threads.items())
            processes.append({"pid": p, "comm": comm, "switches_per_s": round(total / span, 2),
                              "cpu_s_per_min": round((new_cpu - old_cpu) / CLK_TCK * 60.0 / span, 3)})
        log(f"  ours     idle {span:.0f} s: CPU {cpu * 60.0 / span:.3f} s/min, wake-ups main {main_switches / span:.2f}/s, "
            f"all threads {all_switches / span:.2f}/s")
        return {"seconds": round(span, 1), "threads": threads, "helpers": processes}

    def keep(self, rnd, name, details):
        if rnd is not None:
            self.details[name] = dict(details, round=rnd)

    def after_settle(self, name):
        if self.label.startswith("round") and self.args.shots:
            self.screen.save_png(self.logs / f"{self.label}-{name}.png")

    # -- rounds -----------------------------------------------------------------------------------------------

    def run_chromium(self, rnd):
        # A fresh profile each time; as root Chromium refuses to start with its sandbox.
        profile = tempfile.mkdtemp(prefix="bench-chromium-profile-")
        argv = ["chromium", f"--app={self.url}", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")
        try:
            self.run_browser(rnd, "chromium", argv)
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def round(self, rnd):
        if rnd is not None:
            self.record(rnd, "machine", "loadavg_1min", float(read("/proc/loadavg").split()[0]))
        runs = (("ours", lambda: self.run_ours(rnd, self.idle if rnd is not None else 0)),
                ("chromium", lambda: self.run_chromium(rnd)),
                ("surf", lambda: self.run_browser(rnd, "surf", ["surf", self.url])),
                ("floor", lambda: self.run_floor(rnd)))
        for name, run in runs:
            try:
                run()
            except RuntimeError as failure:
                # One retry: on a shared machine a run can fall over for reasons of its neighbours.
                log(f"  {name}: {failure}; once more")
                run()
        if self.console:
            self.console.round(rnd)

    def installed_size(self):
        stage = Path(self.args.stage)
        total = sum(p.stat().st_size for p in stage.rglob("*") if p.is_file() and not p.is_symlink())
        binary = Path(self.args.bin)
        with tempfile.TemporaryDirectory() as tmp:
            stripped = Path(tmp) / "stripped"
            subprocess.run(["strip", "-o", str(stripped), str(binary)], check=True)
            stripped_total = total - binary.stat().st_size + stripped.stat().st_size
        self.record(0, "ours", "installed_mib", round(total / 2**20, 3))
        self.record(0, "ours", "installed_binary_mib", round(binary.stat().st_size / 2**20, 3))
        self.record(0, "ours", "installed_stripped_mib", round(stripped_total / 2**20, 3))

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

    def execute(self):
        self.start()
        try:
            self.installed_size()
            for _ in range(self.args.warmup):
                self.label = "warmup"
                log("warm-up (not recorded)")
                self.round(None)
            for rnd in range(1, self.rounds + 1):
                self.label = f"round{rnd}"
                log(f"round {rnd}/{self.rounds}")
                self.round(rnd)
                write_results(self)  # a run cut short keeps the rounds it finished
            if self.console:
                self.console.soaks()
        finally:
            self.stop()
        write_results(self)
        report(self)


# ---------------------------------------------------------------------------------------------------------------
# Results


RATIO_METRICS = (("pss_mib", ("chromium", "surf", "floor")),
                 ("footprint_mib", ("chromium", "surf", "floor")),
                 ("startup_painted_ms", ("chromium", "surf", "floor")),
                 ("startup_mapped_ms", ("chromium", "surf", "floor"))) + console_bench.RATIO_METRICS


def ratio_rows(rows):
    values = {(r, p, m): v for r, p, m, v in rows}
    out = []
    for metric, peers in RATIO_METRICS:
        for peer in peers:
            for rnd in sorted({r for r, p, m, _ in rows if p == "ours" and m == metric}):
                ours, other = values.get((rnd, "ours", metric)), values.get((rnd, peer, metric))
                if ours is not None and other:
                    out.append((rnd, f"ours/{peer}", metric, round(ours / other, 4)))
    return out


def summarise(rows):
    groups = {}
    for _, program, metric, value in rows:
        groups.setdefault((program, metric), []).append(value)
    return {key: {"n": len(v), "median": statistics.median(v), "min": min(v), "max": max(v),
                  "mean": statistics.fmean(v)}
            for key, v in groups.items()}


def write_results(bench):
    rows = bench.rows + ratio_rows(bench.rows)
    bench.out.mkdir(parents=True, exist_ok=True)
    with open(bench.out / "results.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["round", "program", "metric", "value"])
        writer.writerows(rows)
    summary = summarise(rows)
    with open(bench.out / "summary.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["program", "metric", "n", "median", "min", "max"])
        for (program, metric), s in sorted(summary.items()):
            writer.writerow([program, metric, s["n"], round(s["median"], 4), s["min"], s["max"]])
    (Path(bench.args.work) / "details.json").write_text(json.dumps(bench.details, indent=1, ensure_ascii=False))
    return rows, summary


def fmt(value):
    if value is None:
        return "—"
    if abs(value) >= 100:
        return f"{value:.0f}"
    if abs(value) >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}" if abs(value) >= 0.1 or value == 0 else f"{value:.3f}"


def cell(summary, program, metric):
    s = summary.get((program, metric))
    if not s:
        return "—"
    if s["n"] == 1:
        return fmt(s["median"])
    return f"{fmt(s['median'])} ({fmt(s['min'])}–{fmt(s['max'])})"


def goals(summary):
    def med(program, metric):
        s = summary.get((program, metric))
        return s["median"] if s else None

    def check(name, figure, ok):
        return {"goal": name, "figure": figure, "pass": bool(ok)}

    out = []
    for peer, limit in (("chromium", 0.5), ("surf", 0.75)):
        r = med(f"ours/{peer}", "pss_mib")
        f = med(f"ours/{peer}", "footprint_mib")
        out.append(check(f"total PSS ≤ {limit} × {peer}", f"{fmt(r)} × (footprint: {fmt(f)} ×)", r is not None and r <= limit))
    r = med("ours/chromium", "startup_painted_ms")
    out.append(check("launcher on screen ≤ 0.3 × chromium's first window", f"{fmt(r)} ×", r is not None and r <= 0.3))
    r = med("ours/floor", "startup_painted_ms")
    out.append(check("launcher on screen ≤ 1.5 × gtkmm floor", f"{fmt(r)} ×", r is not None and r <= 1.5))
    s = summary.get(("ours", "load_before_handover"))
    rounds = f"{round(s['mean'] * s['n'])} of {s['n']} rounds" if s else "—"
    out.append(check("page load finished before the hand-over, every round", rounds,
                     s is not None and s["min"] == 1))
    s = summary.get(("ours", "handover_to_pixels_ms"))
    out.append(check("page pixels on screen ≤ 50 ms after the hand-over",
                     f"{fmt(s['median'])} ms (max {fmt(s['max'])})" if s else "—", s is not None and s["median"] <= 50))
    w = med("ours", "idle_wakeups_main_per_s")
    out.append(check("idle: no wake-ups of our own (main thread)",
                     f"{fmt(w)}/s main, {fmt(med('ours', 'idle_wakeups_all_per_s'))}/s all threads",
                     w is not None and w == 0))
    c = med("ours", "idle_cpu_s_per_min")
    out.append(check("idle: ≤ 0.05 CPU s per minute", f"{fmt(c)} s/min", c is not None and c <= 0.05))
    m = med("ours", "installed_mib")
    out.append(check("installed size ≤ 2 MiB", f"{fmt(m)} MiB (stripped: {fmt(med('ours', 'installed_stripped_mib'))} MiB)",
                     m is not None and m <= 2.0))
    return out


def versions():
    def pkg(name):
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
        return out.stdout.strip() or "?"

    cpu = next((l.split(":", 1)[1].strip() for l in (read("/proc/cpuinfo") or "").splitlines()
                if l.startswith("model name")), "?")
    return (f"{os.cpu_count()} × {cpu}, kernel {os.uname().release}; chromium {pkg('chromium')}, surf {pkg('surf')}, "
            f"WebKitGTK {pkg('libwebkit2gtk-4.1-0')}, gtkmm {pkg('libgtkmm-3.0-1v5')}")


METRIC_NAMES = [
    ("startup_mapped_ms", "start-up: first window viewable, ms"),
    ("startup_painted_ms", "start-up: first window painted, ms"),
    ("load_ms", "page load finished (from process start), ms"),
    ("pss_mib", "total PSS 5 s after load, MiB"),
    ("footprint_mib", "footprint then (each physical page once), MiB"),
]
OURS_NAMES = [
    ("press_to_request_ms", "mode press → page requested, ms"),
    ("press_to_load_ms", "mode press → page load finished, ms"),
    ("press_to_handover_ms", "mode press → hand-over (main window viewable), ms"),
    ("handover_to_pixels_ms", "hand-over → page pixels on screen, ms"),
    ("idle_cpu_s_per_min", "idle: CPU s per minute (our process)"),
    ("idle_wakeups_main_per_s", "idle: wake-ups per s, main thread"),
    ("idle_wakeups_all_per_s", "idle: wake-ups per s, all our threads"),
    ("installed_mib", "installed size, MiB"),
    ("installed_binary_mib", "of which the binary, MiB"),
    ("installed_stripped_mib", "installed size with the binary stripped, MiB"),
]


def results_markdown(bench, summary, goal_list):
    lines = [f"Rounds: {bench.rounds} (ours, chromium, surf, floor in turn), idle period {bench.idle:g} s. "
             f"Figures: median (min–max).", "",
             f"Machine: {versions()}; 1-minute load average at the rounds' start {cell(summary, 'machine', 'loadavg_1min')}.",
             ""]
    lines += ["| metric | ours | chromium | surf | gtkmm floor |", "|---|---|---|---|---|"]
    for metric, title in METRIC_NAMES:
        lines.append(f"| {title} | " + " | ".join(cell(summary, p, metric) for p in PROGRAMS) + " |")
    lines += ["", "| ratio ours/peer, per round | ours/chromium | ours/surf | ours/floor |", "|---|---|---|---|"]
    for metric, title in (("pss_mib", "total PSS"), ("footprint_mib", "footprint"), ("startup_painted_ms", "start-up, painted"),
                          ("startup_mapped_ms", "start-up, viewable")):
        lines.append(f"| {title} | " + " | ".join(cell(summary, f"ours/{p}", metric) for p in ("chromium", "surf", "floor")) + " |")
    lines += ["", "| ours | figure |", "|---|---|"]
    for metric, title in OURS_NAMES:
        lines.append(f"| {title} | {cell(summary, 'ours', metric)} |")
    s = summary.get(("ours", "load_before_handover"))
    if s:
        lines.append(f"| page load finished before the hand-over | {round(s['mean'] * s['n'])} of {s['n']} rounds |")
    lines += ["", "| goal | figure | result |", "|---|---|---|"]
    for g in goal_list:
        lines.append(f"| {g['goal']} | {g['figure']} | {'PASS' if g['pass'] else 'MISS'} |")
    return "\n".join(lines)


def details_markdown(bench):
    lines = []
    for name in PROGRAMS:
        d = bench.details.get(name)
        if not d:
            continue
        parts = sorted(d["pss"].items(), key=lambda kv: -kv[1])
        lines.append(f"- {name} (round {d['round']}): " + ", ".join(f"{k.split('[')[0]} {v:.1f}" for k, v in parts))
    idle = bench.details.get("ours", {}).get("idle")
    out = ["### PSS by process, MiB", ""] + lines
    if idle:
        out += ["", f"### Our threads while idle (round {bench.details['ours']['round']}, {idle['seconds']:g} s)", "",
                "| thread | context switches | CPU ms |", "|---|---|---|"]
        for t in idle["threads"]:
            mark = " (started while idle)" if t["new"] else ""
            out.append(f"| {t['comm']}{' (main)' if t['tid'] == min(x['tid'] for x in idle['threads']) else ''}{mark} "
                       f"| {t['switches']} | {t['cpu_ms']:.2f} |")
        out += ["", "| helper process | wake-ups per s | CPU s per min |", "|---|---|---|"]
        for p in idle["helpers"]:
            out.append(f"| {p['comm']} | {p['switches_per_s']} | {p['cpu_s_per_min']} |")
    return "\n".join(out)


def chart(bench, summary):
    work = Path(bench.args.work)
    data = work / "chart.dat"
    colours = {"ours": "#1e6f5c", "chromium": "#4a78c2", "surf": "#c98a2e", "floor": "#8a8a8a"}
    with open(data, "w") as f:
        for metric in ("startup_painted_ms", "pss_mib"):
            f.write(f"# {metric}\n")
            for i, program in enumerate(PROGRAMS):
                s = summary.get((program, metric))
                if s:
                    colour = int(colours[program][1:], 16)
                    f.write(f"{i} {program} {s['median']} {s['min']} {s['max']} {colour}\n")
            f.write("\n\n")
    script = f"""
set terminal pngcairo size 1100,480 font "Noto Sans,10"
set output "{bench.out / 'chart.png'}"
set multiplot layout 1,2 title "shuolan vs. Chromium, surf and a bare gtkmm window ({bench.rounds} rounds; bars: median, whiskers: min–max)"
set style fill solid 0.85 border -1
set boxwidth 0.6
set grid ytics
set xrange [-0.6:3.6]
set yrange [0:*]
set key off
set title "Start-up: process start to first window painted (ms)"
plot "{data}" index 0 using 1:3:6:xtic(2) with boxes lc rgb variable, \\
     "" index 0 using 1:3:4:5 with yerrorbars lc rgb "black" pt 7 ps 0.4, \\
     "" index 0 using 1:5:(sprintf("%.0f", $3)) with labels offset 0,0.8
set title "Memory: total PSS of the process tree (MiB)"
plot "{data}" index 1 using 1:3:6:xtic(2) with boxes lc rgb variable, \\
     "" index 1 using 1:3:4:5 with yerrorbars lc rgb "black" pt 7 ps 0.4, \\
     "" index 1 using 1:5:(sprintf("%.0f", $3)) with labels offset 0,0.8
unset multiplot
"""
    (work / "chart.gp").write_text(script)
    result = subprocess.run(["gnuplot", str(work / "chart.gp")], capture_output=True, text=True)
    if result.returncode != 0:
        log(f"gnuplot failed: {result.stderr.strip()}")


def report(bench):
    rows, summary = write_results(bench)
    goal_list = goals(summary)
    table = results_markdown(bench, summary, goal_list)
    text = ("# Footprint and speed: latest results\n\n"
            "Written by `bench/run.sh`; see the docstring of `bench/bench.py` for what each figure measures.\n\n"
            + table + "\n\n" + details_markdown(bench) + "\n\n![chart](chart.png)\n\n"
            + console_bench.markdown(bench, summary, fmt) + "\n")
    (bench.out / "results.md").write_text(text)
    chart(bench, summary)
    console_bench.soak_chart(bench)
    log("")
    log(f"{'program':15s} {'metric':28s} {'median':>10s} {'min':>10s} {'max':>10s}")
    for (program, metric), s in sorted(summary.items()):
        log(f"{program:15s} {metric:28s} {s['median']:10.3f} {s['min']:10.3f} {s['max']:10.3f}")
    log("")
    log("per-round ratios ours/peer:")
    for rnd, program, metric, value in ratio_rows(bench.rows):
        if metric in ("pss_mib", "startup_painted_ms"):
            log(f"  round {rnd}: {program:14s} {metric:20s} {value:.3f}")
    log("")
    for g in goal_list:
        log(f"{'PASS' if g['pass'] else 'MISS'}  {g['goal']}: {g['figure']}")
    log(f"\nwrote {bench.out / 'results.csv'}, summary.csv, results.md, chart.png")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="our staged program")
    parser.add_argument("--stage", required=True, help="the staged install, for its size")
    parser.add_argument("--floor", required=True, help="the gtkmm floor program")
    parser.add_argument("--port", type=int, default=38931)
    parser.add_argument("--out", default=str(BENCH))
    parser.add_argument("--work", required=True, help="scratch folder for logs and the chart's data")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS") or 5))
    parser.add_argument("--idle", type=float, default=float(os.environ.get("BENCH_IDLE_SECONDS") or 60))
    parser.add_argument("--warmup", type=int, default=int(os.environ.get("BENCH_WARMUP") or 1))
    parser.add_argument("--shots", action="store_true", default=bool(os.environ.get("BENCH_SHOTS")),
                        help="save a screenshot of each program once it settled, next to the logs")
    parser.add_argument("--report-only", action="store_true",
                        help="measure nothing: rewrite results.md, summary.csv and the chart from results.csv")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("at least one round")
    for name in ("bin", "stage", "floor", "out", "work"):
        setattr(args, name, str(Path(getattr(args, name)).resolve()))
    bench = Bench(args)
    if args.report_only:
        bench.reload()
        report(bench)
    else:
        bench.execute()


if __name__ == "__main__":
    sys.exit(main())
