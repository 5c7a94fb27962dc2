"""The login page (bench/page.html) in ours, Chromium and surf, and the bare gtkmm window, once each per round; ours
also idle for a while, and the size of its staged install. bench.py's docstring says what each figure measures."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from session import Run, chromium_argv, log, ms, now, poll
from support.procs import thread_counters  # noqa: E402 (session puts tests/ on the path)

PROGRAMS = ("ours", "chromium", "surf", "floor")
CLK_TCK = os.sysconf("SC_CLK_TCK")


class LoginPage:
    """The login page's runs on a session; by_role also records each program's memory by process role."""

    def __init__(self, session, by_role):
        self.session = session
        self.by_role = by_role

    def round(self, rnd):
        """Each program once; rnd None for the warm-up, which records nothing."""
        s = self.session
        if rnd is not None:
            s.record_load(rnd)
        runs = (("ours", lambda: self.run_ours(rnd, s.idle if rnd is not None else 0)),
                ("chromium", lambda: self.run_chromium(rnd)),
                ("surf", lambda: self.run_browser(rnd, "surf", ["surf", s.url])),
                ("floor", lambda: self.run_floor(rnd)))
        for name, run in runs:
            s.once_more_on_failure(name, run)

    def run_browser(self, rnd, name, argv):
        s = self.session
        run = Run(s, name, argv)
        try:
            wid, mapped, painted = s.first_window(run)
            loaded = s.need(s.server.wait("POST", "/loaded", run.t0, 60), "page load report", run)
            shown = s.need(poll(lambda: s.screen.shows_page(wid), 30), "page on screen", run)
            s.settle_until(max(loaded, shown) + 5.0)
            pss, parts, footprint = run.memory()
            if self.by_role:
                s.record_roles(rnd, name, "login", run.memory_by_role())
            s.after_settle(name)
            s.record(rnd, name, "startup_mapped_ms", ms(mapped - run.t0))
            s.record(rnd, name, "startup_painted_ms", ms(painted - run.t0))
            s.record(rnd, name, "load_ms", ms(loaded - run.t0))
            s.record(rnd, name, "page_on_screen_ms", ms(shown - run.t0))
            s.record(rnd, name, "pss_mib", round(pss, 2))
            s.record(rnd, name, "footprint_mib", round(footprint, 2) if footprint else None)
            s.keep(rnd, name, {"pss": parts})
            log(f"  {name:8s} mapped {ms(mapped - run.t0):7.1f} ms  painted {ms(painted - run.t0):7.1f} ms  "
                f"loaded {ms(loaded - run.t0):7.1f} ms  PSS {pss:6.1f} MiB")
        finally:
            run.stop()

    def run_chromium(self, rnd):
        profile = tempfile.mkdtemp(prefix="bench-chromium-profile-")
        try:
            self.run_browser(rnd, "chromium", chromium_argv(self.session.url, profile))
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def run_floor(self, rnd):
        s = self.session
        run = Run(s, "floor", [s.args.floor])
        try:
            wid, mapped, painted = s.first_window(run)
            s.settle_until(painted + 5.0)
            pss, parts, footprint = run.memory()
            s.after_settle("floor")
            s.record(rnd, "floor", "startup_mapped_ms", ms(mapped - run.t0))
            s.record(rnd, "floor", "startup_painted_ms", ms(painted - run.t0))
            s.record(rnd, "floor", "pss_mib", round(pss, 2))
            s.record(rnd, "floor", "footprint_mib", round(footprint, 2) if footprint else None)
            s.keep(rnd, "floor", {"pss": parts})
            log(f"  floor    mapped {ms(mapped - run.t0):7.1f} ms  painted {ms(painted - run.t0):7.1f} ms  "
                f"PSS {pss:6.1f} MiB")
        finally:
            run.stop()

    def run_ours(self, rnd, idle):
        """Ours through its launcher to the page; then `idle` seconds left alone (0: not)."""
        s = self.session
        run = Run(s, "ours", [s.args.bin])
        try:
            ours = s.open_ours(run)
            mapped, painted, pressed, handover = ours.mapped, ours.painted, ours.pressed, ours.handover
            # The browser area starts below the 128-pixel title bar, menu bar and header band.
            shown = s.need(poll(lambda: s.screen.shows_page(ours.main, top=128), 30), "page on screen", run)
            loaded = s.need(s.server.wait("POST", "/loaded", pressed, 30), "page load report", run)
            requested = s.server.first("GET", "/", pressed)
            s.settle_until(max(handover, shown, loaded) + 5.0)
            pss, parts, footprint = run.memory()
            if self.by_role:
                s.record_roles(rnd, "ours", "login", run.memory_by_role())
            s.after_settle("ours")
            s.record(rnd, "ours", "startup_mapped_ms", ms(mapped - run.t0))
            s.record(rnd, "ours", "startup_painted_ms", ms(painted - run.t0))
            s.record(rnd, "ours", "pss_mib", round(pss, 2))
            s.record(rnd, "ours", "footprint_mib", round(footprint, 2) if footprint else None)
            s.record(rnd, "ours", "press_to_request_ms", ms(requested - pressed) if requested else None)
            s.record(rnd, "ours", "press_to_load_ms", ms(loaded - pressed))
            s.record(rnd, "ours", "press_to_handover_ms", ms(handover - pressed))
            s.record(rnd, "ours", "handover_to_pixels_ms", ms(max(0.0, shown - handover)))
            s.record(rnd, "ours", "load_before_handover", 1 if loaded < handover else 0)
            log(f"  ours     mapped {ms(mapped - run.t0):7.1f} ms  painted {ms(painted - run.t0):7.1f} ms  "
                f"press->load {ms(loaded - pressed):7.1f} ms  hand-over->pixels {ms(max(0.0, shown - handover)):5.1f} ms"
                f"  PSS {pss:6.1f} MiB")
            details = {"pss": parts}
            if idle > 0:
                details["idle"] = self.measure_idle(rnd, run, idle)
            s.keep(rnd, "ours", details)
        finally:
            run.stop()

    def measure_idle(self, rnd, run, seconds):
        s = self.session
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
        s.record(rnd, "ours", "idle_cpu_s_per_min", round(cpu * 60.0 / span, 4))
        s.record(rnd, "ours", "idle_wakeups_main_per_s", round(main_switches / span, 3))
        s.record(rnd, "ours", "idle_wakeups_all_per_s", round(all_switches / span, 3))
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

    def installed_size(self):
        s = self.session
        stage = Path(s.args.stage)
        total = sum(p.stat().st_size for p in stage.rglob("*") if p.is_file() and not p.is_symlink())
        binary = Path(s.args.bin)
        with tempfile.TemporaryDirectory() as tmp:
            stripped = Path(tmp) / "stripped"
            subprocess.run(["strip", "-o", str(stripped), str(binary)], check=True)
            stripped_total = total - binary.stat().st_size + stripped.stat().st_size
        s.record(0, "ours", "installed_mib", round(total / 2**20, 3))
        s.record(0, "ours", "installed_binary_mib", round(binary.stat().st_size / 2**20, 3))
        s.record(0, "ours", "installed_stripped_mib", round(stripped_total / 2**20, 3))
