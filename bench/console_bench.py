#!/usr/bin/python3
"""The admin-console page, the soaks and the per-process breakdown, for bench/bench.py.

The console (bench/console/: Vue, Element Plus and ECharts from the npm registry at pinned versions, bundled
by run.sh into build-bench/console) is served by the bench's page server: under /console/, and at / while a
console run is on, so our program, whose start page is /, opens it as it opens the login page.

What is measured, besides what bench.py measures on the login page:
  console    the page's own reports (performance.now(), from navigation start): app mounted, and each
             interaction (filter the table, clear the filter, sort, switch to the form view and back, open a
             dialog) from the action to the next painted frame, three times each, after the page became
             visible; total PSS 5 s after the last interaction; ours also 10 s after the window was
             minimised.
  breakdown  Pss of each process of the tree by role (UI, web, network, GPU, other), anonymous and
             file-backed, and whether it maps Mesa's libLLVM.
  soak       the console runs BENCH_SOAK_STEPS (1000) interactions in a loop (filter, sort, switch view and
             back, open and close a dialog), after BENCH_SOAK_WARMUP (80) of the same that bring the heaps to
             their working size, while the total PSS is sampled every BENCH_SOAK_INTERVAL (3) s,
             in ours and in Chromium, on a fixture that releases what it no longer shows and on one that
             leaks like real consoles do (unbounded search memo, charts never disposed, a window listener
             keeping each closed view alive). Growth: mean of the last tenth of the samples taken after the
             warm-up over the mean of their first tenth. After the loop the page must still answer a filter.
  levers     `bench/console_bench.py --lever NAME` runs only ours on both pages and files the medians under
             NAME in bench/levers.csv (one build per lever: each is tried alone against the same baseline).
"""

import argparse
import csv
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from Xlib import X
from Xlib.protocol import event as xevent

BENCH = Path(__file__).resolve().parent
STEPS = ("filter", "filter_clear", "sort", "view_form", "view_table", "dialog_open")
ROLES = ("ui", "web", "network", "gpu", "other")
FIXTURES = ("steady", "leaking")
SOAK_PROGRAMS = ("ours", "chromium")
# Ratios ours/peer that bench.py works out per round, beside its own.
RATIO_METRICS = (("console_pss_mib", ("chromium", "surf")),
                 ("console_footprint_mib", ("chromium", "surf")),
                 ("console_mounted_ms", ("chromium", "surf")),
                 ("console_interaction_ms", ("chromium", "surf")))


def core():
    """bench.py's module: the running script, or imported when this file runs on its own."""
    main = sys.modules.get("__main__")
    if main is not None and hasattr(main, "Run") and hasattr(main, "Bench"):
        return main
    import bench  # noqa: E402 (bench/ is this file's folder)
    return bench


def log(message):
    print(message, flush=True)


def smaps_rollup(pid):
    """{field: KiB} of /proc/PID/smaps_rollup."""
    out = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                    out[parts[0][:-1]] = int(parts[1])
    except OSError:
        pass
    return out


def maps_llvm(pid):
    try:
        with open(f"/proc/{pid}/maps") as f:
            return any("libLLVM" in line for line in f)
    except OSError:
        return False


def role(pid, comm):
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


def breakdown(pids):
    """{role: {"pss", "anon", "file", "shmem" (MiB), "llvm" (processes mapping libLLVM)}} over the tree."""
    out = {r: {"pss": 0.0, "anon": 0.0, "file": 0.0, "shmem": 0.0, "llvm": 0, "processes": 0} for r in ROLES}
    for pid, comm in pids.items():
        roll = smaps_rollup(pid)
        if not roll:
            continue
        part = out[role(pid, comm)]
        part["pss"] += roll.get("Pss", 0) / 1024.0
        part["anon"] += roll.get("Pss_Anon", 0) / 1024.0
        part["file"] += roll.get("Pss_File", 0) / 1024.0
        part["shmem"] += roll.get("Pss_Shmem", 0) / 1024.0
        part["llvm"] += 1 if maps_llvm(pid) else 0
        part["processes"] += 1
    return out


def total_pss(pids):
    return sum(smaps_rollup(pid).get("Pss", 0) for pid in pids) / 1024.0


def chromium_argv(url, profile):
    # As bench.py starts it on the login page: a fresh profile; as root Chromium refuses its sandbox.
    argv = ["chromium", f"--app={url}", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    return argv


class Console:
    """The console page on the bench's server, its reports, and the runs on it."""

    def __init__(self, bench, dist):
        self.bench = bench
        self.dist = Path(dist)
        self.active = False
        self.page_config = {"soak": 0, "leak": False}
        self.reports = []  # (monotonic time, report)
        self.cond = threading.Condition()
        self.soak_samples = []  # (program, fixture, soak number, seconds since soak start, total PSS MiB)
        self._route(bench.server)

    # -- page server -------------------------------------------------------------------------------------------

    def _route(self, server):
        """Adds the console's paths to the page server: while the console is the page under test, "/" is the
        console instead of the login page."""
        console = self
        login = server.routes["/"]

        def root(req):
            if console.active:
                req.send(200, console.index(), "text/html; charset=utf-8")
            else:
                login(req)

        def asset(req):
            body, kind = console.asset(req.path[len("/console/"):])
            if body is None:
                req.send(404, "not found", "text/plain")
            else:
                req.send(200, body, kind)

        def report(req):
            req.send(204)
            try:
                console.note(json.loads(req.body))
            except ValueError:
                pass

        server.route("/", root)
        server.route("/console/report", report)
        server.route_prefix("/console/", asset)

    def index(self):
        config = json.dumps(self.page_config)
        page = (self.dist / "index.html").read_text()
        return page.replace("<!--BENCH-CONFIG-->", f"<script>window.__BENCH__ = {config};</script>").encode()

    def asset(self, name):
        kinds = {".js": "text/javascript", ".css": "text/css", ".html": "text/html; charset=utf-8",
                 ".woff": "font/woff", ".woff2": "font/woff2", ".ttf": "font/ttf"}
        path = (self.dist / name).resolve()
        if self.dist.resolve() not in path.parents or not path.is_file():
            return None, None
        return path.read_bytes(), kinds.get(path.suffix, "application/octet-stream")

    def note(self, report):
        with self.cond:
            self.reports.append((time.monotonic(), report))
            self.cond.notify_all()
        if report.get("kind") == "error":
            log(f"  console page error: {report.get('message')}")

    def wait(self, kind, after, timeout):
        """(time, report) of the first report of this kind at or after `after`, or (None, None)."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, r in self.reports:
                    if t >= after and r.get("kind") in (kind, "error"):
                        return (t, r) if r.get("kind") == kind else (None, None)
                left = deadline - time.monotonic()
                if left <= 0:
                    return None, None
                self.cond.wait(left)

    # -- one run ---------------------------------------------------------------------------------------------

    def open_ours(self, run):
        """Launcher, the mode press, and the hand-over, as on the login page: (press, hand-over, main wid)."""
        b, k = self.bench, core()
        launcher, _, _ = b.first_window(run, lambda wid: b.screen.role(wid) == "TfrmRoot1")
        time.sleep(1.0)
        x, y, _, _ = b.screen.rect(launcher)
        bx, by, bw, bh = k.SUI_BUTTON1
        b.screen.click(x + bx + bw // 2, y + by + bh // 2)
        pressed = k.now()
        main, handover = b.watch.wait(pressed, lambda wid: b.screen.role(wid) == "TfrmMain", 30)
        b.need(main, "hand-over to the main window", run)
        return pressed, handover, main

    def minimise(self, wid):
        screen = self.bench.screen
        window = screen.window(wid)
        message = xevent.ClientMessage(window=window, client_type=screen.d.intern_atom("WM_CHANGE_STATE"),
                                       data=(32, [3, 0, 0, 0, 0]))  # IconicState
        screen.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        screen.d.sync()

    def run_page(self, rnd, name, argv=None):
        """One program on the console page: start, interactions, memory. Records console_* metrics."""
        b, k = self.bench, core()
        self.active, self.page_config = True, {"soak": 0, "leak": False}
        run = k.Run(b, f"{name}-console", argv or [b.args.bin])
        try:
            if name == "ours":
                pressed, handover, wid = self.open_ours(run)
                shown = b.need(k.poll(lambda: b.screen.shows_page(wid, top=128), 60), "console on screen", run)
                start = pressed
            else:
                wid, _, _ = b.first_window(run)
                shown = b.need(k.poll(lambda: b.screen.shows_page(wid), 60), "console on screen", run)
                start = run.t0
            t_mounted, mounted = self.wait("mounted", start, 60)
            b.need(mounted, "console mounted report", run)
            t_done, done = self.wait("interactions", start, 120)
            b.need(done, "console interactions report", run)
            b.settle_until(max(t_done, shown) + 5.0)
            pss, parts, footprint = run.memory()
            roles = breakdown(run.pids())
            b.after_settle(f"{name}-console")
            b.record(rnd, name, "console_pss_mib", round(pss, 2))
            b.record(rnd, name, "console_footprint_mib", round(footprint, 2) if footprint else None)
            b.record(rnd, name, "console_mounted_ms", round(mounted["ms"], 1))
            self.record_roles(rnd, name, "console", roles)
            medians = {step: statistics.median(v) for step, v in done["results"].items()}
            for step, value in medians.items():
                b.record(rnd, name, f"console_{step}_ms", round(value, 1))
            b.record(rnd, name, "console_interaction_ms", round(statistics.fmean(medians.values()), 1))
            line = (f"  {name:8s} console mounted {mounted['ms']:7.1f} ms  interactions "
                    + " ".join(f"{s} {medians.get(s, 0):.0f}" for s in STEPS) + f"  PSS {pss:6.1f} MiB")
            if name == "ours":
                b.record(rnd, name, "console_press_to_mounted_ms", round((t_mounted - pressed) * 1000.0, 1))
                b.record(rnd, name, "console_handover_to_pixels_ms", round(max(0.0, shown - handover) * 1000.0, 1))
                self.minimise(wid)
                time.sleep(10.0)
                minimised = total_pss(run.pids())
                b.record(rnd, name, "console_pss_minimised_mib", round(minimised, 2))
                line += f"  minimised {minimised:6.1f} MiB"
            log(line)
            b.keep(rnd, f"{name}-console", {"pss": parts, "roles": roles})
        finally:
            run.stop()
            self.active = False

    def record_roles(self, rnd, name, page, roles):
        for r, part in roles.items():
            if not part["processes"]:
                continue
            for kind in ("pss", "anon", "file"):
                self.bench.record(rnd, name, f"{page}_{r}_{kind}_mib", round(part[kind], 2))
            self.bench.record(rnd, name, f"{page}_{r}_llvm", part["llvm"])

    def login_breakdown(self, rnd, name, run):
        """Called by bench.py right after it measured a program on the login page."""
        if name != "floor":
            self.record_roles(rnd, name, "login", breakdown(run.pids()))

    def round(self, rnd, programs=("ours", "chromium", "surf")):
        if rnd is None:
            return  # the warm-up round warms the login page only
        for name in programs:
            try:
                self.run_program(rnd, name)
            except RuntimeError as failure:
                log(f"  {name} (console): {failure}; once more")
                self.run_program(rnd, name)

    def run_program(self, rnd, name):
        if name == "ours":
            self.run_page(rnd, "ours")
        elif name == "surf":
            self.run_page(rnd, "surf", ["surf", self.bench.url])
        else:
            profile = tempfile.mkdtemp(prefix="bench-chromium-profile-")
            try:
                self.run_page(rnd, "chromium", chromium_argv(self.bench.url, profile))
            finally:
                shutil.rmtree(profile, ignore_errors=True)

    # -- soak ------------------------------------------------------------------------------------------------

    def soaks(self):
        count = int(os.environ.get("BENCH_SOAKS") or 1)
        steps = int(os.environ.get("BENCH_SOAK_STEPS") or 1000)
        # The leaking fixture grows by gigabytes; on a shared machine its loop may be kept shorter.
        leak_steps = int(os.environ.get("BENCH_SOAK_LEAK_STEPS") or steps)
        if count <= 0 or steps <= 0:
            return
        for number in range(1, count + 1):
            for fixture in FIXTURES:
                for name in SOAK_PROGRAMS:
                    self.bench.label = f"soak{number}-{fixture}"
                    try:
                        self.soak(number, name, fixture, leak_steps if fixture == "leaking" else steps)
                    except RuntimeError as failure:
                        log(f"  soak {name} {fixture}: {failure}")

    def soak(self, number, name, fixture, steps):
        b, k = self.bench, core()
        interval = float(os.environ.get("BENCH_SOAK_INTERVAL") or 3)
        warmup = int(os.environ.get("BENCH_SOAK_WARMUP") or 80) // 4 * 4  # whole rounds of the loop
        self.active, self.page_config = True, {"soak": steps, "warmup": warmup, "leak": fixture == "leaking"}
        profile = tempfile.mkdtemp(prefix="bench-chromium-profile-") if name == "chromium" else None
        run = k.Run(b, f"{name}-soak", chromium_argv(b.url, profile) if profile else [b.args.bin])
        try:
            if name == "ours":
                start, _, wid = self.open_ours(run)
                b.need(k.poll(lambda: b.screen.shows_page(wid, top=128), 60), "console on screen", run)
            else:
                start = run.t0
                wid, _, _ = b.first_window(run)
                b.need(k.poll(lambda: b.screen.shows_page(wid), 60), "console on screen", run)
            b.need(self.wait("mounted", start, 60)[1], "console mounted report", run)
            log(f"  soak {number} {fixture:7s} {name:8s} {warmup} + {steps} interactions")
            samples, done, last_progress = [], None, k.now()
            while done is None:
                samples.append((k.now(), total_pss(run.pids())))
                t, done = self.wait("soak-done", start, interval)
                progress = [t for t, r in self.reports if t >= last_progress and r.get("kind") == "progress"]
                if progress:
                    last_progress = progress[-1]
                if done is None and (k.now() - last_progress > 300 or run.proc.poll() is not None):
                    raise RuntimeError("the soak stopped making progress")
            samples.append((k.now(), total_pss(run.pids())))
            _, alive = self.wait("alive", start, 60)
            warm = next((t for t, r in self.reports if t >= start and r.get("kind") == "warm"), samples[0][0])
            counted = [p for t, p in samples if t >= warm]
            tenth = max(1, len(counted) // 10)
            first = statistics.fmean(counted[:tenth])
            last = statistics.fmean(counted[-tenth:])
            growth = (last / first - 1.0) * 100.0
            for t, p in samples:  # seconds from the end of the warm-up
                self.soak_samples.append((name, fixture, number, round(t - warm, 2), round(p, 2)))
            b.record(number, name, f"soak_{fixture}_first_mib", round(first, 2))
            b.record(number, name, f"soak_{fixture}_last_mib", round(last, 2))
            b.record(number, name, f"soak_{fixture}_end_mib", round(samples[-1][1], 2))
            b.record(number, name, f"soak_{fixture}_peak_mib", round(max(p for _, p in samples), 2))
            b.record(number, name, f"soak_{fixture}_growth_pct", round(growth, 2))
            b.record(number, name, f"soak_{fixture}_seconds", round(done["ms"] / 1000.0, 1))
            b.record(number, name, f"soak_{fixture}_alive", 1 if alive else 0)
            if alive:
                b.record(number, name, f"soak_{fixture}_alive_filter_ms", round(alive["ms"], 1))
            log(f"  soak {number} {fixture:7s} {name:8s} {done['ms'] / 1000.0:6.1f} s  PSS {first:7.1f} -> {last:7.1f} MiB"
                f" ({growth:+.1f} %), end {samples[-1][1]:7.1f} MiB, {'answers' if alive else 'NO ANSWER'}")
        finally:
            run.stop()
            self.active = False
            if profile:
                shutil.rmtree(profile, ignore_errors=True)
        self.write_soak_csv()

    def write_soak_csv(self):
        with open(self.bench.out / "soak.csv", "w", newline="") as f:
            writer = csv.writer(f)
            writer.writerow(["program", "fixture", "soak", "seconds", "pss_mib"])
            writer.writerows(self.soak_samples)


# ---------------------------------------------------------------------------------------------------------------
# Results


def attach(bench):
    """Gives bench.py's Bench its console; the fixture was built by run.sh into WORK/../console."""
    dist = Path(bench.args.work).parent / "console"
    bench.console = Console(bench, dist) if (dist / "app.js").exists() else None
    if bench.console is None:
        log(f"no console fixture in {dist}: the console page and the soaks are left out")
    return bench.console


def median(summary, program, metric):
    s = summary.get((program, metric))
    return s["median"] if s else None


def goals(summary, fmt):
    def check(name, figure, ok):
        return {"goal": name, "figure": figure, "pass": bool(ok)}

    out = []
    for peer in ("chromium", "surf"):
        r = median(summary, f"ours/{peer}", "console_pss_mib")
        out.append(check(f"console: total PSS ≤ 0.6 × {peer}", f"{fmt(r)} ×", r is not None and r <= 0.6))
    r = median(summary, "ours/chromium", "console_mounted_ms")
    out.append(check("console: navigation → mounted ≤ 0.8 × chromium", f"{fmt(r)} ×", r is not None and r <= 0.8))
    worst = None
    for step in STEPS:
        ours, peer = median(summary, "ours", f"console_{step}_ms"), median(summary, "chromium", f"console_{step}_ms")
        if ours is not None and peer:
            worst = max(worst or 0.0, ours / peer)
    r = median(summary, "ours/chromium", "console_interaction_ms")
    out.append(check("console: interactions ≤ 0.8 × chromium", f"mean of the steps {fmt(r)} ×, worst step {fmt(worst)} ×",
                     r is not None and r <= 0.8))
    g = median(summary, "ours", "soak_steady_growth_pct")
    c = median(summary, "chromium", "soak_steady_growth_pct")
    out.append(check("soak, steady fixture: our growth ≤ 10 %", f"{fmt(g)} % (chromium {fmt(c)} %)", g is not None and g <= 10))
    ours, peer = median(summary, "ours", "soak_leaking_end_mib"), median(summary, "chromium", "soak_leaking_end_mib")
    alive = summary.get(("ours", "soak_leaking_alive"))
    r = ours / peer if ours is not None and peer else None
    out.append(check("soak, leaking fixture: ours at the end ≤ 0.3 × chromium's, and still answering",
                     f"{fmt(ours)} / {fmt(peer)} MiB = {fmt(r)} ×; answers: {'yes' if alive and alive['min'] == 1 else 'no'}",
                     r is not None and r <= 0.3 and alive and alive["min"] == 1))
    return out


def roles_table(summary, fmt):
    lines = ["| program, page | UI (anon / file) | web (anon / file) | network (anon / file) | GPU | other | libLLVM mapped in |",
             "|---|---|---|---|---|---|---|"]
    for page in ("login", "console"):
        for program in ("ours", "chromium", "surf"):
            def part(r):
                p = median(summary, program, f"{page}_{r}_pss_mib")
                if p is None:
                    return "—"
                return (f"{fmt(p)} ({fmt(median(summary, program, f'{page}_{r}_anon_mib'))} / "
                        f"{fmt(median(summary, program, f'{page}_{r}_file_mib'))})")

            if median(summary, program, f"{page}_web_pss_mib") is None and median(summary, program, f"{page}_ui_pss_mib") is None:
                continue
            llvm = [r for r in ROLES if (median(summary, program, f"{page}_{r}_llvm") or 0) > 0]
            gpu, other = median(summary, program, f"{page}_gpu_pss_mib"), median(summary, program, f"{page}_other_pss_mib")
            lines.append(f"| {program}, {page} | {part('ui')} | {part('web')} | {part('network')} | {fmt(gpu)} | {fmt(other)} | "
                         f"{', '.join(llvm) or 'none'} |")
    return lines


def soak_table(summary, fmt):
    lines = ["| soak | program | PSS first tenth, MiB | last tenth, MiB | growth | at the end, MiB | peak, MiB | "
             "loop, s | answers after |", "|---|---|---|---|---|---|---|---|---|"]
    for fixture in FIXTURES:
        for program in SOAK_PROGRAMS:
            if median(summary, program, f"soak_{fixture}_growth_pct") is None:
                continue
            m = lambda metric: median(summary, program, f"soak_{fixture}_{metric}")  # noqa: E731
            alive = m("alive_filter_ms")
            lines.append(f"| {fixture} | {program} | {fmt(m('first_mib'))} | {fmt(m('last_mib'))} | {fmt(m('growth_pct'))} % | "
                         f"{fmt(m('end_mib'))} | {fmt(m('peak_mib'))} | {fmt(m('seconds'))} | "
                         f"{'filter in ' + fmt(alive) + ' ms' if alive is not None else 'no'} |")
    return lines


def levers_table(out, fmt):
    path = Path(out) / "levers.csv"
    if not path.exists():
        return []
    groups = {}
    order = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["lever"] not in order:
                order.append(row["lever"])
            groups.setdefault((row["lever"], row["metric"]), []).append(float(row["value"]))

    def m(lever, metric):
        v = groups.get((lever, metric))
        return statistics.median(v) if v else None

    base = order[0] if order else None
    columns = (("pss_mib", "login PSS"), ("console_pss_mib", "console PSS"),
               ("console_web_anon_mib", "console web anon"), ("console_ui_pss_mib", "console UI"),
               ("console_pss_minimised_mib", "console minimised"), ("console_mounted_ms", "mounted, ms"),
               ("console_interaction_ms", "interactions, ms"), ("handover_to_pixels_ms", "hand-over → pixels, ms"))
    lines = ["| lever (each alone on top of the baseline) | rounds | " + " | ".join(t for _, t in columns) + " | load avg |",
             "|---|---|" + "---|" * len(columns) + "---|"]
    for lever in order:
        cells = []
        for metric, _ in columns:
            v, b = m(lever, metric), m(base, metric)
            if v is None:
                cells.append("—")
            elif lever != base and b:
                cells.append(f"{fmt(v)} ({(v / b - 1) * 100:+.0f} %)")
            else:
                cells.append(fmt(v))
        rounds = len(groups.get((lever, "console_pss_mib"), []))
        lines.append(f"| {lever} | {rounds} | " + " | ".join(cells) + f" | {fmt(m(lever, 'loadavg_1min'))} |")
    return lines


def markdown(bench, summary, fmt):
    """The console's, the soaks' and the levers' sections of results.md."""
    s = lambda p, metric: summary.get((p, metric))  # noqa: E731

    def cell(p, metric):
        v = s(p, metric)
        if not v:
            return "—"
        return fmt(v["median"]) if v["n"] == 1 else f"{fmt(v['median'])} ({fmt(v['min'])}–{fmt(v['max'])})"

    lines = ["## Admin console", "",
             "A Vue 3 + Element Plus + ECharts console (bench/console/): side menu, search form, two charts, a 500-row "
             "table, a form view and a dialog. Interactions are timed by the page, from the action to the next painted "
             "frame; median of three per round.", "",
             "| metric | ours | chromium | surf |", "|---|---|---|---|"]
    names = [("console_mounted_ms", "navigation start → app mounted, ms")]
    names += [(f"console_{step}_ms", f"{step.replace('_', ' ')} → next frame, ms") for step in STEPS]
    names += [("console_interaction_ms", "mean of the interactions, ms"),
              ("console_pss_mib", "total PSS 5 s after the interactions, MiB"),
              ("console_footprint_mib", "footprint then, MiB")]
    for metric, title in names:
        lines.append(f"| {title} | " + " | ".join(cell(p, metric) for p in ("ours", "chromium", "surf")) + " |")
    lines += ["", "| ratio ours/peer, per round | ours/chromium | ours/surf |", "|---|---|---|"]
    for metric, title in (("console_pss_mib", "total PSS"), ("console_footprint_mib", "footprint"),
                          ("console_mounted_ms", "navigation → mounted"), ("console_interaction_ms", "interactions (mean)")):
        lines.append(f"| {title} | {cell('ours/chromium', metric)} | {cell('ours/surf', metric)} |")
    lines += ["", "| ours on the console | figure |", "|---|---|",
              f"| mode press → console mounted, ms | {cell('ours', 'console_press_to_mounted_ms')} |",
              f"| hand-over → console pixels on screen, ms | {cell('ours', 'console_handover_to_pixels_ms')} |",
              f"| total PSS 10 s after the window was minimised, MiB | {cell('ours', 'console_pss_minimised_mib')} |"]
    lines += ["", "### PSS by process role, MiB (median; anonymous / file-backed)", ""] + roles_table(summary, fmt)
    soak = soak_table(summary, fmt)
    if len(soak) > 2:
        steps = os.environ.get("BENCH_SOAK_STEPS") or "1000"
        leak_steps = os.environ.get("BENCH_SOAK_LEAK_STEPS") or steps
        if leak_steps != steps:
            steps = f"{steps} (leaking fixture: {leak_steps})"
        lines += ["", "## Soak", "",
                  f"{steps} interactions in a loop (filter, sort, switch view and back, open and close a dialog), after "
                  f"{os.environ.get('BENCH_SOAK_WARMUP') or 80} of the same as a warm-up; total PSS sampled every few "
                  "seconds; growth = last tenth of the samples after the warm-up over their first tenth. The steady fixture "
                  "releases what it no longer shows; the leaking one memoises every search, never disposes its charts and "
                  "leaves a window listener holding each closed orders view.", ""] + soak
        lines += ["", "![soak](soak.png)"]
    levers = levers_table(bench.out, fmt)
    if levers:
        lines += ["", "## Memory levers, one at a time", "",
                  "Ours only, on both pages, each lever built alone on top of the baseline (`bench/console_bench.py "
                  "--lever NAME`, medians; bench/levers.csv). Percentages against the baseline row. PSS on a shared "
                  "machine moves with what else runs; see the load average.", ""] + levers
        notes = Path(bench.out) / "levers.md"
        if notes.exists():
            lines += ["", notes.read_text().strip()]
    lines += ["", "| console goal | figure | result |", "|---|---|---|"]
    for g in goals(summary, fmt):
        lines.append(f"| {g['goal']} | {g['figure']} | {'PASS' if g['pass'] else 'MISS'} |")
    return "\n".join(lines)


def soak_chart(bench):
    path = Path(bench.out) / "soak.csv"
    if not path.exists():
        return
    work = Path(bench.args.work)
    colours = {"ours": "#1e6f5c", "chromium": "#4a78c2"}
    series = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["soak"] == "1":
                series.setdefault((row["fixture"], row["program"]), []).append((row["seconds"], row["pss_mib"]))
    plots = []
    for fixture in FIXTURES:
        lines = []
        for program in SOAK_PROGRAMS:
            points = series.get((fixture, program))
            if not points:
                continue
            data = work / f"soak-{fixture}-{program}.dat"
            data.write_text("".join(f"{t} {p}\n" for t, p in points))
            lines.append(f'"{data}" using 1:2 with lines lw 2 lc rgb "{colours[program]}" title "{program}"')
        if lines:
            plots.append((fixture, lines))
    if not plots:
        return
    script = [f'set terminal pngcairo size 1100,420 font "Noto Sans,10"', f'set output "{Path(bench.out) / "soak.png"}"',
              f'set multiplot layout 1,{len(plots)} title "Soak: total PSS while the console runs its interaction loop"',
              "set grid", "set key top left", "set yrange [0:*]", 'set xlabel "seconds from the end of the warm-up"',
              'set ylabel "MiB"', 'set arrow from 0, graph 0 to 0, graph 1 nohead dt 2 lc rgb "#888888"']
    for fixture, lines in plots:
        script += [f'set title "{fixture} fixture"', "plot " + ", ".join(lines)]
    script.append("unset multiplot")
    (work / "soak.gp").write_text("\n".join(script) + "\n")
    result = subprocess.run(["gnuplot", str(work / "soak.gp")], capture_output=True, text=True)
    if result.returncode != 0:
        log(f"gnuplot failed: {result.stderr.strip()}")


# ---------------------------------------------------------------------------------------------------------------
# One lever


def lever_main():
    parser = argparse.ArgumentParser(description="ours only, both pages; medians filed in bench/levers.csv")
    parser.add_argument("--lever", help="name of the build under test, e.g. baseline, cache-model")
    parser.add_argument("--soaks-only", action="store_true",
                        help="run only the soaks, adding them to the results of the last bench/run.sh, and report")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS") or 3))
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--port", type=int, default=38931)
    parser.add_argument("--out", default=str(BENCH))
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="start ours with this in its environment (a lever WebKit reads from there)")
    opts = parser.parse_args()
    k = core()
    build = Path(opts.build).resolve()
    program = build / "stage/bin/shuolan"
    if opts.env:
        wrapper = build / "bench" / "with-env.sh"
        wrapper.parent.mkdir(parents=True, exist_ok=True)
        wrapper.write_text("#!/bin/sh\nexec env " + " ".join(f"'{e}'" for e in opts.env) + f" '{program}'\n")
        wrapper.chmod(0o755)
        program = wrapper
    args = argparse.Namespace(bin=str(program), stage=str(build / "stage"),
                              floor=str(build / "floor/floor"), port=opts.port, out=str(Path(opts.out).resolve()),
                              work=str(build / "bench"), rounds=opts.rounds, idle=0.0, warmup=0, shots=False,
                              report_only=False)
    if opts.soaks_only:
        args.floor = str(build / "floor/floor")
        bench = k.Bench(args)
        bench.reload()
        bench.rows = [r for r in bench.rows if not r[2].startswith("soak_")]
        bench.start()
        try:
            bench.console.soaks()
        finally:
            bench.stop()
        k.report(bench)
        return
    if not opts.lever:
        parser.error("--lever NAME or --soaks-only")
    bench = k.Bench(args)
    bench.start()
    rows = []
    try:
        if bench.console is None:
            raise SystemExit("build the console fixture first (bench/run.sh does)")
        bench.label = f"lever-{opts.lever}-warmup"
        bench.run_ours(None, 0)
        for rnd in range(1, opts.rounds + 1):
            bench.label = f"lever-{opts.lever}-round{rnd}"
            log(f"lever {opts.lever}: round {rnd}/{opts.rounds}")
            bench.record(rnd, "machine", "loadavg_1min", float(Path("/proc/loadavg").read_text().split()[0]))
            bench.run_ours(rnd, 0)
            bench.console.round(rnd, ("ours",))
    finally:
        bench.stop()
    rows = [(opts.lever, r, m, v) for r, p, m, v in bench.rows if p in ("ours", "machine")]
    path = Path(args.out) / "levers.csv"
    kept = []
    if path.exists():
        with open(path, newline="") as f:
            kept = [(r["lever"], r["round"], r["metric"], r["value"]) for r in csv.DictReader(f) if r["lever"] != opts.lever]
    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["lever", "round", "metric", "value"])
        writer.writerows(kept + rows)
    for metric in ("pss_mib", "console_pss_mib", "console_pss_minimised_mib", "console_interaction_ms", "console_mounted_ms"):
        values = [v for _, _, m, v in rows if m == metric]
        if values:
            log(f"{opts.lever}: {metric} median {statistics.median(values):.1f}")


if __name__ == "__main__":
    lever_main()
