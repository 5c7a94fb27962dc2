#!/usr/bin/python3
"""Speedometer 3 in ours, surf and Chromium in one run, after a bench/run.sh that built everything.

  bench/speedometer_bench.py --speedometer PATH [--rounds 2] [--variant NAME=PROGRAM:VAR=VALUE[;VAR=VALUE] ...]

PATH is a local copy of github WebKit/Speedometer (nothing of it is in this repository); the benchmark serves it
itself on the start page's port, with a few lines added to its index.html that start the run once the page is on
screen (a second after it became visible) and send the score back. Without PATH, or without its index.html, it says
so and ends without measuring. Ours opens it as its start page, through the launcher as a person does; surf and
Chromium (an --app window) open the same address. The programs run one after the other in each round, in the same
order every round, so the scores within a round compare; the load average at each round's start is noted.
--variant adds a run of ours, surf or chromium with more in its environment: a benchmark build's choices
(BENCH_WEB_*, web/EngineTuning.h) or any variable the engine reads (e.g. surf:LANGUAGE=zh_CN).

Writes bench/speedometer.csv (every round) and bench/speedometer.md, which results.md takes in.
"""

import argparse
import csv
import json
import os
import statistics
import shutil
import subprocess
import tempfile
import time
import urllib.parse
from pathlib import Path

from session import BENCH, DEFAULT_PORT, Run, Session, chromium_argv, log, now
from support.pages import PageServer

HOOK = """<script>
(function () {
  // Speedometer 3.x: its start button, and its score in #result-number once the last iteration is done.
  function send(body) { fetch('/bench-score', {method: 'POST', body: JSON.stringify(body)}); }
  window.addEventListener('error', function (e) { send({error: String(e.message)}); });
  var started = false;
  var poll = setInterval(function () {
    var button = document.querySelector('.start-tests-button');
    if (!started) {
      if (document.visibilityState !== 'visible' || !button || document.readyState !== 'complete') return;
      started = true;
      setTimeout(function () { button.click(); }, 1000);
      return;
    }
    var score = document.getElementById('result-number');
    var text = score ? score.textContent.trim() : '';
    if (!text) return;
    clearInterval(poll);
    send({score: text, width: innerWidth, height: innerHeight});
  }, 250);
})();
</script>"""
VIEWPORT = (1280, 653)  # ours' page area in its maximised main window on the bench's 1280 x 800 screen
KINDS = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
         ".json": "application/json", ".svg": "image/svg+xml", ".png": "image/png", ".jpg": "image/jpeg",
         ".woff2": "font/woff2", ".woff": "font/woff", ".ttf": "font/ttf", ".txt": "text/plain", ".wasm": "application/wasm"}


class Scores:
    def __init__(self, root, server, leave_out=()):
        self.root = root.resolve()
        self.leave_out = list(leave_out)
        self.got = []  # (time, report)
        server.route("/", lambda req: req.send(302, headers={"Location": "/index.html"}))
        server.route("/index.html", self.index)
        server.route("/bench-score", self.score)
        server.route_prefix("/", self.file)

    def index(self, req):
        page = (self.root / "index.html").read_text()
        req.send(200, page.replace("</head>", HOOK + "\n</head>", 1), KINDS[".html"])

    def file(self, req):
        path = (self.root / urllib.parse.unquote(req.path).lstrip("/")).resolve()
        if path.is_dir():
            path = path / "index.html"
        if self.root not in path.parents or not path.is_file():
            log(f"  Speedometer: not found: {req.path}")
            req.send(404, "not found", "text/plain")
            return
        body = path.read_bytes()
        if path.name == "tests.mjs" and self.leave_out:
            # The suites left out are disabled in the list the runner reads, for every program alike.
            for name in self.leave_out:
                body = body.replace(f'name: "{name}",'.encode(), f'name: "{name}",\n    disabled: true,'.encode())
        req.send(200, body, KINDS.get(path.suffix, "application/octet-stream"))

    def score(self, req):
        req.send(204)
        try:
            self.got.append((now(), json.loads(req.body)))
        except ValueError:
            pass

    def wait(self, after, timeout):
        deadline, told = now() + timeout, 0
        while now() < deadline:
            mine = [r for t, r in self.got if t >= after]
            for r in mine[told:]:
                if "error" in r:
                    log(f"  a script error on the page, the run goes on: {r['error']}")
            told = len(mine)
            for r in mine:
                if "score" in r:
                    return r
            time.sleep(0.5)
        return None


def run_one(session, scores, name, program, argv, env):
    run = Run(session, f"{name}-speedometer", argv, env)
    try:
        if program == "ours":
            start = session.open_ours(run).pressed
        else:
            wid, _, _ = session.first_window(run)
            start = run.t0
            # The same page area as ours' maximised main window: a smaller one clips Speedometer's stage, and
            # surf's own (800 x 600) makes a suite's chart fail at every iteration, which shortens the run.
            subprocess.run(["xdotool", "windowsize", str(wid), str(VIEWPORT[0]), str(VIEWPORT[1])],
                           env=dict(os.environ, DISPLAY=session.display), timeout=10, check=False)
        got = session.need(scores.wait(start, 600), "a Speedometer score", run)
        try:
            score = float(got.get("score"))
        except (TypeError, ValueError):
            raise RuntimeError(f"{name}: the run ended without a score ({got.get('score')!r})") from None
        return score, now() - start, (got.get("width"), got.get("height"))
    finally:
        run.stop()


def write(out, rows, loads, programs, commit, left_out):
    with open(out / "speedometer.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["round", "program", "score", "seconds", "viewport"])
        writer.writerows(rows)
    rounds = sorted(loads)
    by = {(r, p): (s, sec, vp) for r, p, s, sec, vp in rows}
    lines = ["## Speedometer 3", "",
             f"Written by `bench/speedometer_bench.py` from a local copy of github WebKit/Speedometer ({commit}), "
             f"served by the benchmark, its default suites{' but ' + ', '.join(left_out) if left_out else ''}; the run "
             "starts a second after the page is on screen; surf's and Chromium's windows are given ours' page area, "
             "1280 x 653 (the page area each run had is in speedometer.csv). Score (higher is "
             "better) and the run's length from the press or the program's start. In each round the programs run "
             "one after the other; the machine is shared with other engineers' builds and tests, so the figures were "
             "taken under load and only the ratios within a round compare.", "",
             "| round | load at start | " + " | ".join(programs) + " |", "|---|---|" + "---|" * len(programs)]
    for rnd in rounds:
        cells = []
        for p in programs:
            got = by.get((rnd, p))
            cells.append(f"{got[0]:.2f} ({got[1]:.0f} s)" if got else "—")
        lines.append(f"| {rnd} | {loads[rnd]:.2f} | " + " | ".join(cells) + " |")
    if "surf" in programs:
        lines += ["", "| ratio within a round, median (min–max) | to surf | to Chromium |", "|---|---|---|"]
        for p in programs:
            if p in ("surf", "chromium"):
                continue
            cells = []
            for peer in ("surf", "chromium"):
                ratios = [by[(r, p)][0] / by[(r, peer)][0] for r in rounds if (r, p) in by and (r, peer) in by]
                cells.append(f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f})" if ratios else "—")
            lines.append(f"| {p} | " + " | ".join(cells) + " |")
    (out / "speedometer.md").write_text("\n".join(lines) + "\n")
    log(f"wrote {out / 'speedometer.csv'} and {out / 'speedometer.md'}")


def main():
    parser = argparse.ArgumentParser(description="Speedometer 3: ours, surf and Chromium")
    parser.add_argument("--speedometer", default=os.environ.get("BENCH_SPEEDOMETER"),
                        help="a local copy of github WebKit/Speedometer (or BENCH_SPEEDOMETER)")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS") or 2))
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
    parser.add_argument("--out", default=str(BENCH))
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=PROGRAM:VAR=VALUE[;VAR=VALUE]")
    parser.add_argument("--peers", default="surf chromium")
    # In surf (same WebKitGTK as ours) Perf-Dashboard throws at every iteration ("undefined is not a function" at
    # `for (let point of view)`), which cuts that suite short and lifts surf's score; left out for everyone.
    parser.add_argument("--leave-out", default="Perf-Dashboard", help="suites left out, by name, space-separated")
    opts = parser.parse_args()
    root = Path(opts.speedometer) if opts.speedometer else None
    if not root or not (root / "index.html").is_file():
        log("Speedometer: no local copy given (--speedometer PATH or BENCH_SPEEDOMETER, a checkout of github "
            "WebKit/Speedometer); left out")
        return
    commit = (root / ".commit").read_text().strip() if (root / ".commit").exists() else "its commit not noted"
    build = Path(opts.build).resolve()
    args = argparse.Namespace(bin=str(build / "stage/bin/shuolan"), stage=str(build / "stage"),
                              floor=str(build / "floor/floor"), port=opts.port, out=str(Path(opts.out).resolve()),
                              work=str(build / "bench"), rounds=opts.rounds, idle=0.0, shots=False)
    session = Session(args)
    session.server = PageServer(opts.port, protocol="HTTP/1.1")
    scores = Scores(root, session.server, opts.leave_out.split())
    variants = [("ours", "ours", {})]
    for given in opts.variant:
        name, _, rest = given.partition("=")
        program, _, assignments = rest.partition(":")
        variants.append((name, program, dict(a.split("=", 1) for a in assignments.split(";") if a)))
    variants += [(p, p, {}) for p in opts.peers.split()]
    session.start()
    rows, loads = [], {}
    try:
        for rnd in range(1, opts.rounds + 1):
            session.label = f"speedometer-round{rnd}"
            loads[rnd] = float(Path("/proc/loadavg").read_text().split()[0])
            log(f"Speedometer, round {rnd}/{opts.rounds}, load average {loads[rnd]:.2f}")
            for name, program, env in variants:
                profile = tempfile.mkdtemp(prefix="bench-chromium-profile-") if program == "chromium" else None
                argv = (chromium_argv(session.url, profile) if program == "chromium" else ["surf", session.url]
                        if program == "surf" else [args.bin])
                try:
                    score, seconds, viewport = run_one(session, scores, name, program, argv, env)
                    rows.append((rnd, name, score, round(seconds, 1), f"{viewport[0]}x{viewport[1]}"))
                    log(f"  {name:16s} {score:6.2f}  {seconds:5.0f} s  window {viewport[0]}x{viewport[1]}")
                except RuntimeError as failure:
                    log(f"  {name}: {failure}")
                finally:
                    if profile:
                        shutil.rmtree(profile, ignore_errors=True)
            write(Path(args.out), rows, loads, [n for n, _, _ in variants], commit, scores.leave_out)
    finally:
        session.stop()


if __name__ == "__main__":
    main()
