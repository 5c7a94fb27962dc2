#!/usr/bin/python3
"""Footprint and speed of shuolan against Chromium, surf and a bare gtkmm window, on one private X display.

Started by bench/run.sh, which installs the peers and builds both our program (START_URL pointing at the page
server of bench/session.py) and the gtkmm floor. Each round runs ours, chromium, surf and the floor in turn on the
same page.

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
The admin-console page, the soaks and the per-process breakdown are bench/console_page.py's (see there).
The display, the page server, the programs' process trees and the bookkeeping are bench/session.py's; the
runs on the login page bench/login_page.py's; results.csv, results.md and the charts bench/report.py's.
"""

import argparse
import os
import sys
from pathlib import Path

import console_page
import report
from login_page import LoginPage
from session import BENCH, DEFAULT_PORT, Session, log


def measure(session, login, console, warmup):
    """The warm-up, the rounds (each program on the login page, then on the console) and the soaks; results.csv
    is rewritten after each round, so a run cut short keeps the rounds it finished."""
    session.start()
    try:
        login.installed_size()
        for _ in range(warmup):
            session.label = "warmup"
            log("warm-up (not recorded)")
            login.round(None)
        for rnd in range(1, session.rounds + 1):
            session.label = f"round{rnd}"
            log(f"round {rnd}/{session.rounds}")
            login.round(rnd)
            if console:
                console.round(rnd)
            report.write_results(session)
        if console:
            console.soaks()
    finally:
        session.stop()
    report.write_results(session)
    report.report(session)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="our staged program")
    parser.add_argument("--stage", required=True, help="the staged install, for its size")
    parser.add_argument("--floor", required=True, help="the gtkmm floor program")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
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
    session = Session(args)
    if args.report_only:
        session.reload()
        report.report(session)
    else:
        console = console_page.attach(session)
        measure(session, LoginPage(session, by_role=console is not None), console, args.warmup)


if __name__ == "__main__":
    sys.exit(main())
