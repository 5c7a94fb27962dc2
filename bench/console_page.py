"""The admin-console page on the session's page server, ours, Chromium and surf on it, and the soaks.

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
             file-backed, and whether it maps Mesa's libLLVM (on the login page too, when the console runs).
  soak       the console runs BENCH_SOAK_STEPS (1000) interactions in a loop (filter, sort, switch view and
             back, open and close a dialog), after BENCH_SOAK_WARMUP (80) of the same that bring the heaps to
             their working size, while the total PSS is sampled every BENCH_SOAK_INTERVAL (3) s,
             in ours and in Chromium, on a fixture that releases what it no longer shows and on one that
             leaks like real consoles do (unbounded search memo, charts never disposed, a window listener
             keeping each closed view alive). Growth: mean of the last tenth of the samples taken after the
             warm-up over the mean of their first tenth. After the loop the page must still answer a filter.
"""

import csv
import json
import os
import shutil
import statistics
import tempfile
import threading
import time
from pathlib import Path

from session import Run, chromium_argv, log, now, poll

STEPS = ("filter", "filter_clear", "sort", "view_form", "view_table", "dialog_open")
# Where an interaction's time went, from the page's performance.now() spans (driver.js's timed()): each part
# recorded as console_{step}_{part}_ms (median of the three).
PARTS = ("script", "wait", "layout", "paint")
# And what the engine's own entries say, where it has them (Chromium's Long Animation Frames and long tasks):
# console_{step}_{name}_ms.
ENGINE_PARTS = (("loaf_script", ("loaf", "script")), ("loaf_forced_layout", ("loaf", "forcedLayout")),
                ("loaf_style_layout", ("loaf", "styleAndLayout")), ("loaf_render", ("loaf", "render")),
                ("loaf_duration", ("loaf", "duration")), ("longtask", ("longtask",)))
FIXTURES = ("steady", "leaking")
SOAK_PROGRAMS = ("ours", "chromium")


class Console:
    """The console page on the session's server, its reports, and the runs on it."""

    def __init__(self, session, dist):
        self.session = session
        self.dist = Path(dist)
        self.active = False
        self.page_config = {"soak": 0, "leak": False}
        self.reports = []  # (monotonic time, report)
        self.cond = threading.Condition()
        self.soak_samples = []  # (program, fixture, soak number, seconds since soak start, total PSS MiB)
        self._route(session.server)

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

    def run_page(self, rnd, name, argv=None):
        """One program on the console page: start, interactions, memory. Records console_* metrics."""
        s = self.session
        self.active, self.page_config = True, {"soak": 0, "leak": False}
        run = Run(s, f"{name}-console", argv or [s.args.bin])
        try:
            if name == "ours":
                ours = s.open_ours(run)
                pressed, handover, wid = ours.pressed, ours.handover, ours.main
                shown = s.need(poll(lambda: s.screen.shows_page(wid, top=128), 60), "console on screen", run)
                start = pressed
            else:
                wid, _, _ = s.first_window(run)
                shown = s.need(poll(lambda: s.screen.shows_page(wid), 60), "console on screen", run)
                start = run.t0
            t_mounted, mounted = self.wait("mounted", start, 60)
            s.need(mounted, "console mounted report", run)
            t_done, done = self.wait("interactions", start, 120)
            s.need(done, "console interactions report", run)
            s.settle_until(max(t_done, shown) + 5.0)
            pss, parts, footprint = run.memory()
            roles = run.memory_by_role()
            s.after_settle(f"{name}-console")
            s.record(rnd, name, "console_pss_mib", round(pss, 2))
            s.record(rnd, name, "console_footprint_mib", round(footprint, 2) if footprint else None)
            s.record(rnd, name, "console_mounted_ms", round(mounted["ms"], 1))
            s.record_roles(rnd, name, "console", roles)
            medians = {step: statistics.median(v) for step, v in done["results"].items()}
            for step, value in medians.items():
                s.record(rnd, name, f"console_{step}_ms", round(value, 1))
            s.record(rnd, name, "console_interaction_ms", round(statistics.fmean(medians.values()), 1))
            self.record_breakdown(rnd, name, done.get("breakdown") or {})
            line = (f"  {name:8s} console mounted {mounted['ms']:7.1f} ms  interactions "
                    + " ".join(f"{step} {medians.get(step, 0):.0f}" for step in STEPS) + f"  PSS {pss:6.1f} MiB")
            if name == "ours":
                s.record(rnd, name, "console_press_to_mounted_ms", round((t_mounted - pressed) * 1000.0, 1))
                s.record(rnd, name, "console_handover_to_pixels_ms", round(max(0.0, shown - handover) * 1000.0, 1))
                s.screen.minimise(wid)
                time.sleep(10.0)
                minimised = run.total_pss()
                s.record(rnd, name, "console_pss_minimised_mib", round(minimised, 2))
                line += f"  minimised {minimised:6.1f} MiB"
            log(line)
            s.keep(rnd, f"{name}-console", {"pss": parts, "roles": roles})
        finally:
            run.stop()
            self.active = False

    def record_breakdown(self, rnd, name, breakdown):
        """Medians of each step's parts (PARTS, and ENGINE_PARTS where the engine reported them)."""
        def value(timing, path):
            for key in path:
                timing = timing.get(key) if isinstance(timing, dict) else None
            return timing

        for step, timings in breakdown.items():
            for part in PARTS:
                values = [t[part] for t in timings if t.get(part) is not None]
                if values:
                    self.session.record(rnd, name, f"console_{step}_{part}_ms", round(statistics.median(values), 1))
            for part, path in ENGINE_PARTS:
                values = [v for v in (value(t, path) for t in timings) if v is not None]
                if values:
                    self.session.record(rnd, name, f"console_{step}_{part}_ms", round(statistics.median(values), 1))

    def round(self, rnd, programs=("ours", "chromium", "surf")):
        if rnd is None:
            return  # the warm-up round warms the login page only
        # Ours and the peers back to back, after waiting for as quiet a machine as the limit allows.
        self.session.wait_for_quiet(rnd, "console_")
        for name in programs:
            self.session.once_more_on_failure(f"{name} (console)", lambda: self.run_program(rnd, name))

    def run_program(self, rnd, name):
        if name == "ours":
            self.run_page(rnd, "ours")
        elif name == "surf":
            self.run_page(rnd, "surf", ["surf", self.session.url])
        else:
            profile = tempfile.mkdtemp(prefix="bench-chromium-profile-")
            try:
                self.run_page(rnd, "chromium", chromium_argv(self.session.url, profile))
            finally:
                shutil.rmtree(profile, ignore_errors=True)

    # -- soak ------------------------------------------------------------------------------------------------

    def soaks(self):
        count = int(os.environ.get("BENCH_SOAKS") or 1)
        steps, leak_steps = soak_steps()
        if count <= 0 or steps <= 0:
            return
        # BENCH_SOAK_PROGRAMS (e.g. "ours") soaks only those; BENCH_SOAK_LEAK_STEPS=0 leaves the leaking fixture out.
        programs = [p for p in (os.environ.get("BENCH_SOAK_PROGRAMS") or " ".join(SOAK_PROGRAMS)).split()
                    if p in SOAK_PROGRAMS]
        for number in range(1, count + 1):
            for fixture in soak_fixtures():
                if (leak_steps if fixture == "leaking" else steps) <= 0:
                    continue
                for name in programs:
                    self.session.label = f"soak{number}-{fixture}"
                    try:
                        self.soak(number, name, fixture, leak_steps if fixture == "leaking" else steps)
                    except RuntimeError as failure:
                        log(f"  soak {name} {fixture}: {failure}")

    def soak(self, number, name, fixture, steps):
        s = self.session
        interval = float(os.environ.get("BENCH_SOAK_INTERVAL") or 3)
        warmup = int(os.environ.get("BENCH_SOAK_WARMUP") or 80) // 4 * 4  # whole rounds of the loop
        self.active, self.page_config = True, {"soak": steps, "warmup": warmup, "leak": fixture == "leaking"}
        profile = tempfile.mkdtemp(prefix="bench-chromium-profile-") if name == "chromium" else None
        run = Run(s, f"{name}-soak", chromium_argv(s.url, profile) if profile else [s.args.bin])
        try:
            if name == "ours":
                ours = s.open_ours(run)
                start, wid = ours.pressed, ours.main
                s.need(poll(lambda: s.screen.shows_page(wid, top=128), 60), "console on screen", run)
            else:
                start = run.t0
                wid, _, _ = s.first_window(run)
                s.need(poll(lambda: s.screen.shows_page(wid), 60), "console on screen", run)
            s.need(self.wait("mounted", start, 60)[1], "console mounted report", run)
            log(f"  soak {number} {fixture:7s} {name:8s} {warmup} + {steps} interactions")
            samples, done, last_progress = [], None, now()
            while done is None:
                samples.append((now(), run.total_pss()))
                t, done = self.wait("soak-done", start, interval)
                progress = [t for t, r in self.reports if t >= last_progress and r.get("kind") == "progress"]
                if progress:
                    last_progress = progress[-1]
                if done is None and (now() - last_progress > 300 or run.proc.poll() is not None):
                    raise RuntimeError("the soak stopped making progress")
            samples.append((now(), run.total_pss()))
            _, alive = self.wait("alive", start, 60)
            warm = next((t for t, r in self.reports if t >= start and r.get("kind") == "warm"), samples[0][0])
            counted = [p for t, p in samples if t >= warm]
            tenth = max(1, len(counted) // 10)
            first = statistics.fmean(counted[:tenth])
            last = statistics.fmean(counted[-tenth:])
            growth = (last / first - 1.0) * 100.0
            for t, p in samples:  # seconds from the end of the warm-up
                self.soak_samples.append((name, fixture, number, round(t - warm, 2), round(p, 2)))
            s.record(number, name, f"soak_{fixture}_first_mib", round(first, 2))
            s.record(number, name, f"soak_{fixture}_last_mib", round(last, 2))
            s.record(number, name, f"soak_{fixture}_end_mib", round(samples[-1][1], 2))
            s.record(number, name, f"soak_{fixture}_peak_mib", round(max(p for _, p in samples), 2))
            s.record(number, name, f"soak_{fixture}_growth_pct", round(growth, 2))
            s.record(number, name, f"soak_{fixture}_seconds", round(done["ms"] / 1000.0, 1))
            s.record(number, name, f"soak_{fixture}_alive", 1 if alive else 0)
            if alive:
                s.record(number, name, f"soak_{fixture}_alive_filter_ms", round(alive["ms"], 1))
            log(f"  soak {number} {fixture:7s} {name:8s} {done['ms'] / 1000.0:6.1f} s  PSS {first:7.1f} -> {last:7.1f} MiB"
                f" ({growth:+.1f} %), end {samples[-1][1]:7.1f} MiB, {'answers' if alive else 'NO ANSWER'}")
        finally:
            run.stop()
            self.active = False
            if profile:
                shutil.rmtree(profile, ignore_errors=True)
        self.write_soak_csv()

    def write_soak_csv(self):
        with open(self.session.out / "soak.csv", "w", newline="") as f:
            writer = csv.writer(f)
            writer.writerow(["program", "fixture", "soak", "seconds", "pss_mib"])
            writer.writerows(self.soak_samples)


def soak_steps():
    """(steady fixture's loop, leaking fixture's loop): BENCH_SOAK_STEPS (1000) and BENCH_SOAK_LEAK_STEPS. The
    leaking fixture grows by gigabytes in minutes in both engines (6 GiB within five minutes of a loop of 1,000):
    its loop is 120 unless asked otherwise."""
    steps = int(os.environ.get("BENCH_SOAK_STEPS") or 1000)
    return steps, int(os.environ.get("BENCH_SOAK_LEAK_STEPS") or min(steps, 120))


def soak_fixtures():
    """The fixtures to soak: BENCH_SOAK_FIXTURES (e.g. "leaking"), all of them by default."""
    chosen = (os.environ.get("BENCH_SOAK_FIXTURES") or " ".join(FIXTURES)).split()
    return [f for f in FIXTURES if f in chosen]


def read_soak_samples(out, fixtures):
    """The samples soak.csv holds for these fixtures, as Console.soak_samples keeps them."""
    path = Path(out) / "soak.csv"
    if not path.exists():
        return []
    with open(path, newline="") as f:
        return [(r["program"], r["fixture"], int(r["soak"]), float(r["seconds"]), float(r["pss_mib"]))
                for r in csv.DictReader(f) if r["fixture"] in fixtures]


def attach(session):
    """The console on the session's page server, or None when its fixture was not built (run.sh builds it into
    WORK/../console). Before the session starts."""
    dist = Path(session.args.work).parent / "console"
    if not (dist / "app.js").exists():
        log(f"no console fixture in {dist}: the console page and the soaks are left out")
        return None
    return Console(session, dist)

