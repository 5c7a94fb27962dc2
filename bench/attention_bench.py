#!/usr/bin/env python3
"""How fast the site's unread count reaches the dock and the tray, and what the tray icon and the dock badge cost
the program at rest.

Runs the staged program on a private display with openbox, a session bus and the end-to-end tests' stand-in tray and
dock (tests/e2e/tray_and_dock.py). In each run the page sets its title to "(N) …" --changes times; the time from the
page's change (its clock) to the dock's update and to the tray's new tooltip (theirs) is taken. Then, the page at
rest, the program's UI process is measured: its memory (smaps_rollup), its threads and its wake-ups (context
switches) over --idle seconds. With --compare, runs of another build (one without the tray and the badge, say)
alternate with ours; their pages change their titles alike and they are measured at rest the same way.

Usage: bench/attention_bench.py [--bin STAGED_PROGRAM] [--compare OTHER_PROGRAM --compare-name NAME] [--runs N]
                                [--changes N] [--idle S]
Prints the figures and writes them to bench/attention.md, which bench/report.py adds to results.md.
The page server takes SHUOLAN_TEST_PORT (the port the builds' START_URL names).
"""

import argparse
import json
import os
import queue
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import harness as h  # noqa: E402
from support.procs import read, thread_counters  # noqa: E402

PAGE = h.make_page(script="""
  (function next() {
    fetch('/cmd').then(function (r) { return r.json(); }).then(function (c) {
      if (c.title !== undefined) {
        document.title = c.title;
        report('titled', null, {value: c.title, wall: Date.now()});
      }
      next();
    }, function () { setTimeout(next, 200); });
  })();
""")
ROLLUP = ("Rss", "Pss", "Private_Dirty", "Anonymous")


def rollup(pid):
    fields = {}
    for line in (read(f"/proc/{pid}/smaps_rollup") or "").splitlines():
        name, _, rest = line.partition(":")
        if name in ROLLUP:
            fields[name] = int(rest.split()[0])
    return fields


def switches(pid):
    """Context switches of the main thread and of all threads, and the number of threads."""
    threads, _ = thread_counters(pid)
    main = threads.get(pid)
    return (main[2] + main[3] if main else 0), sum(t[2] + t[3] for t in threads.values()), len(threads)


class Bench:
    def __init__(self, args):
        self.args = args
        self.commands = queue.Queue()

    def next_command(self, req):
        try:
            command = self.commands.get(timeout=1)
        except queue.Empty:
            command = {}
        req.send(200, json.dumps(command), "application/json")

    def run(self, display, server, shell, binary, changes, shown):
        """One run; `shown`: whether the build shows the count on the dock and in the tray (and is timed)."""
        server.reset()
        app = h.App(display, binary=binary).start()
        server.accepted_client = app
        try:
            launcher = display.wait_for_window(h.ROLE_LAUNCHER, True, 30, h.TITLE)
            display.click(*launcher.abs(*h.centre(h.SUI_BUTTON1)))
            display.wait_for_window(h.ROLE_MAIN, True, 15, h.TITLE)
            if not server.wait_for_request("/cmd", 15):
                raise RuntimeError("the page did not come:\n" + app.output())
            delays = []
            for n in range(1, changes + 1):
                title = f"({n}) 订单管理"
                since = time.monotonic()
                self.commands.put({"title": title})
                titled = server.wait_for_report(lambda r: r.get("type") == "titled" and r.get("value") == title, 10)
                if not titled:
                    raise RuntimeError(f"the page did not take the title {title}")
                if not shown:
                    continue
                badge = shell.wait_for("dock", lambda r: r["props"].get("count") == n, 10, since)
                tip = shell.wait_for("tray", lambda r: r["tooltip"][1] == f"{n} 条未读消息", 10, since)
                if not (badge and tip):
                    raise RuntimeError(f"title {n}: dock {badge}, tray {tip}; the dock heard {shell.dock()[-2:]}, "
                                       f"the tray showed {shell.tray()[-2:]}\n{app.output()}")
                delays.append((badge["wall"] * 1000 - titled["wall"], tip["wall"] * 1000 - titled["wall"]))
            time.sleep(self.args.settle)  # the page and the program come to rest
            memory = rollup(app.pid)
            main0, all0, _ = switches(app.pid)
            t0 = time.monotonic()
            time.sleep(self.args.idle)
            main1, all1, threads = switches(app.pid)
            span = time.monotonic() - t0
            return {"delays": delays, "memory": memory, "threads": threads,
                    "wakeups_main": (main1 - main0) / span, "wakeups_all": (all1 - all0) / span}
        finally:
            server.accepted_client = None
            app.kill()

    def main(self):
        builds = {"ours": Path(self.args.bin).resolve()}
        if self.args.compare:
            builds["other"] = Path(self.args.compare).resolve()
        results = {name: [] for name in builds}
        with h.VirtualDisplay() as display, h.PageServer() as server:
            server.route("/", server.static(PAGE))
            server.route("/cmd", self.next_command)
            shell = h.TrayAndDock(display)
            try:
                shell.start("dock", "tray")
                for i in range(self.args.runs):
                    for name, binary in builds.items():
                        got = self.run(display, server, shell, binary, self.args.changes, name == "ours")
                        results[name].append(got)
                        print(f"run {i + 1} {name}: {summary_line(got)}", flush=True)
            finally:
                shell.stop()
        report(results, self.args)


def summary_line(got):
    m = got["memory"]
    return (f"PSS {m.get('Pss')} KiB, private dirty {m.get('Private_Dirty')} KiB, threads {got['threads']}, "
            f"wake-ups {got['wakeups_main']:.2f}/s main, {got['wakeups_all']:.2f}/s all")


def spread(values):
    values = list(values)
    places = 0 if statistics.median(values) >= 100 else 1
    return f"{statistics.median(values):.{places}f} ({min(values):.{places}f}–{max(values):.{places}f})"


def report(results, args):
    """Prints the figures and writes them to bench/attention.md, which results.md takes in."""
    ours = results["ours"]
    dock = [d for r in ours for d, _ in r["delays"]]
    tray = [t for r in ours for _, t in r["delays"]]
    lines = ["## The tray icon and the dock badge", "",
             f"`bench/attention_bench.py`: {len(ours)} runs"
             + (f" each of ours and of {args.compare_name}, alternating" if "other" in results else "")
             + f"; medians (min–max). Load average {os.getloadavg()[0]:.1f} at the end.", "",
             "| figure | ours |" + (f" {args.compare_name} |" if "other" in results else ""),
             "|---|---|" + ("---|" if "other" in results else ""),
             f"| page title → dock badge, ms (n={len(dock)}) | {spread(dock)} |" + (" — |" if "other" in results else ""),
             f"| page title → tray tooltip, ms (n={len(tray)}) | {spread(tray)} |" + (" — |" if "other" in results else "")]
    rows = [(f"UI process {k}, KiB", lambda r, k=k: r["memory"][k]) for k in ROLLUP]
    rows += [("UI process threads", lambda r: r["threads"]),
             (f"idle wake-ups per s, main thread ({args.idle:.0f} s)", lambda r: r["wakeups_main"]),
             ("idle wake-ups per s, all threads", lambda r: r["wakeups_all"])]
    for title, value in rows:
        lines.append(f"| {title} | " + " | ".join(spread([value(r) for r in runs]) for runs in results.values()) + " |")
    if "other" in results:
        def difference(value):
            d = statistics.median(value(r) for r in ours) - statistics.median(value(r) for r in results["other"])
            return f"{d:+.0f}" if abs(d) >= 10 else f"{d:+.2f}"
        lines += ["", "Ours against it, difference of the medians: " + ", ".join(
            f"{title.replace('UI process ', '')} {difference(value)}" for title, value in rows) + ". "
            "PSS moves by MiB from run to run with what else the machine runs; the anonymous memory is the "
            "steadiest figure of what the program itself holds."]
    text = "\n".join(lines) + "\n"
    print("\n" + text)
    (Path(__file__).resolve().parent / "attention.md").write_text(text)


def parse():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--bin", default=str(h.program_path()))
    p.add_argument("--compare")
    p.add_argument("--compare-name", default="the other build")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--changes", type=int, default=10)
    p.add_argument("--settle", type=float, default=10)
    p.add_argument("--idle", type=float, default=20)
    return p.parse_args()


if __name__ == "__main__":
    Bench(parse()).main()
