#!/usr/bin/python3
"""Ours alone on both pages for one engine lever, the soaks alone, or the report; after a bench/run.sh that built
everything.

  levers     `bench/console_bench.py --lever NAME` runs only ours on both pages and files the medians under
             NAME in bench/levers.csv (one build per lever: each is tried alone against the same baseline).
  soaks      `bench/console_bench.py --soaks-only` runs the soaks again (BENCH_SOAK_FIXTURES=leaking: only that
             fixture's), puts them in place of those in the results of the last bench/run.sh and writes the report anew.
  report     `bench/console_bench.py --report-only` writes the report anew from the results of the last run.
What each figure measures: bench/bench.py and bench/console_page.py.
"""

import argparse
import csv
import os
import statistics
from pathlib import Path

import console_page
import report
from login_page import LoginPage
from session import BENCH, DEFAULT_PORT, Session, log


def lever(session, login, console, name, rounds, peers):
    """Ours on the login page and the console, a warm-up and `rounds` rounds, with the peers on the console right
    after ours (a ratio within one round); the rows filed under name in levers.csv, replacing that lever's earlier
    rows."""
    session.start()
    try:
        session.label = f"lever-{name}-warmup"
        login.run_ours(None, 0)
        for rnd in range(1, rounds + 1):
            session.label = f"lever-{name}-round{rnd}"
            log(f"lever {name}: round {rnd}/{rounds}")
            session.record_load(rnd)
            login.run_ours(rnd, 0)
            console.round(rnd, ("ours",) + peers)
    finally:
        session.stop()
    rows = [(name, r, p, m, v) for r, p, m, v in session.rows if p in ("ours", "machine") + peers]
    path = session.out / "levers.csv"
    kept = []
    if path.exists():
        with open(path, newline="") as f:
            kept = [(r["lever"], r["round"], r.get("program") or "ours", r["metric"], r["value"])
                    for r in csv.DictReader(f) if r["lever"] != name]
    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["lever", "round", "program", "metric", "value"])
        writer.writerows(kept + rows)
    for metric in ("pss_mib", "console_pss_mib", "console_pss_minimised_mib", "console_interaction_ms", "console_mounted_ms"):
        values = [v for _, _, p, m, v in rows if m == metric and p == "ours"]
        if values:
            log(f"{name}: {metric} median {statistics.median(values):.1f}")


def soaks_only(session, console):
    """The soaks (those of BENCH_SOAK_FIXTURES), in place of those of the last run's results."""
    session.reload()
    again = console_page.soak_fixtures()
    session.rows = [r for r in session.rows if not any(r[2].startswith(f"soak_{f}_") for f in again)]
    console.soak_samples = console_page.read_soak_samples(session.out, [f for f in console_page.FIXTURES if f not in again])
    session.start()
    try:
        console.soaks()
    finally:
        session.stop()
    report.report(session)


def main():
    parser = argparse.ArgumentParser(description="ours only, both pages; medians filed in bench/levers.csv")
    parser.add_argument("--lever", help="name of the build under test, e.g. baseline, cache-model")
    parser.add_argument("--report-only", action="store_true",
                        help="write the report anew from the results of the last run (after editing levers.md, say)")
    parser.add_argument("--soaks-only", action="store_true",
                        help="run only the soaks, adding them to the results of the last bench/run.sh, and report")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS") or 3))
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
    parser.add_argument("--out", default=str(BENCH))
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="start ours with this in its environment (a lever WebKit or a benchmark build reads there)")
    parser.add_argument("--no-peer", action="store_true", help="ours alone: no Chromium on the console after ours")
    opts = parser.parse_args()
    if not opts.lever and not opts.soaks_only and not opts.report_only:
        parser.error("--lever NAME, --soaks-only or --report-only")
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
                              work=str(build / "bench"), rounds=opts.rounds, idle=0.0, shots=False)
    session = Session(args)
    console = console_page.attach(session)
    if console is None:
        raise SystemExit("build the console fixture first (bench/run.sh does)")
    if opts.report_only:
        session.reload()
        console.soak_samples = console_page.read_soak_samples(session.out, console_page.FIXTURES)
        report.report(session)
    elif opts.soaks_only:
        soaks_only(session, console)
    else:
        peers = () if opts.no_peer else ("chromium",)
        lever(session, LoginPage(session, by_role=True), console, opts.lever, opts.rounds, peers)


if __name__ == "__main__":
    main()
