#!/usr/bin/python3
"""The console over a shop's line: ours and Chromium through a throttling proxy (bench/throttle.py), after a
bench/run.sh that built everything.

  bench/line_bench.py [--profile shop] [--rounds 3] [--ours NAME=ENV ...]

The console fixture is served as a deployment serves it: its script and style sheet under names that carry their
content's hash, `Cache-Control: public, max-age=31536000, immutable` with an ETag; the page itself `no-cache` with an
ETag (a 304 when the browser's copy is current). Five pages of a multi-page console (/ and /walk/2 to /walk/5) are
the same page sharing the same assets; each goes to the next once its app is mounted.

For each program, in its own folders that persist through the round:
  cold    first start, empty folders: navigation to the console mounted (the page's own performance.now())
  pss     total PSS 10 s after mounted
  reload  F5 in the running console: navigation to mounted again
  walk    F5 on page 1, then pages 2-5 one after the other: from the key to page 5 mounted
  warm    the program ended and started again on the same folders: navigation to mounted
and for each load the requests the server answered (the page's reports to the bench left out), the 304s among them,
the bytes the line carried towards the program, and the paths asked for more than once in one load.
Ours and Chromium run back to back in each round (ours first, the variants of ours named by --ours after it), so a
ratio within a round holds on a shared machine; each round notes the load average at its start.

Writes bench/line.csv (every round) and bench/line.md, which results.md takes in.
"""

import argparse
import csv
import hashlib
import json
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import console_page
from session import BENCH, DEFAULT_PORT, Run, Session, chromium_argv, log, now, poll
from support.pages import PageServer
from throttle import PROFILES, Throttle

PAGES = 5
PHASES = ("cold", "reload", "walk", "warm")
# Once the app reported itself mounted (a fetch to the bench), asks the bench for the walk's next page and goes there;
# the page is the same whether a walk is on or not, so its ETag is too.
WALK_SCRIPT = """<script>(function () {
  var fetch = window.fetch;
  window.fetch = function (url, options) {
    var sent = fetch.apply(this, arguments);
    if (options && String(options.body).indexOf('"mounted"') >= 0)
      sent.then(function () { return fetch('/bench-walk?from=' + encodeURIComponent(location.pathname)); })
          .then(function (r) { return r.text(); })
          .then(function (next) { if (next) location.href = next; });
    return sent;
  };
})();</script>"""


class Origin:
    """The console fixture with a deployment's cache headers, and a record of each answer."""

    def __init__(self, console, port):
        self.console = console
        self.server = PageServer(port, protocol="HTTP/1.1")
        self.answers = []  # (monotonic time, path, status, body bytes)
        self.walking = False
        self.assets = {}  # served name -> (body, content type, ETag)
        for name in ("app.js", "app.css"):
            body, kind = console.asset(name)
            digest = hashlib.sha256(body).hexdigest()
            stem, ext = name.rsplit(".", 1)
            self.assets[f"{stem}.{digest[:10]}.{ext}"] = (body, kind, f'"{digest[:20]}"')
        self.renames = {f"/console/{n.split('.')[0]}.{n.split('.')[-1]}": f"/console/{n}" for n in self.assets}
        self.server.route("/", lambda req: self.page(req, 1))
        for number in range(2, PAGES + 1):
            self.server.route(f"/walk/{number}", lambda req, number=number: self.page(req, number))
        self.server.route("/console/report", self.report)
        self.server.route("/bench-walk", self.next_page)
        self.server.route_prefix("/console/", self.asset)

    def answer(self, req, status, body, kind, headers):
        self.answers.append((now(), req.path, status, len(body) if status == 200 else 0))
        if status == 304:
            req.send(304, headers=headers)
        else:
            req.send(200, body, kind, headers=headers)

    def page(self, req, number):
        html = self.console.index().decode()
        for plain, hashed in self.renames.items():
            html = html.replace(f'"{plain}"', f'"{hashed}"')
        html = html.replace("</head>", WALK_SCRIPT + "\n</head>")
        body = html.encode()
        tag = f'"{hashlib.sha256(body).hexdigest()[:20]}"'
        status = 304 if req.headers.get("If-None-Match") == tag else 200
        self.answer(req, status, body, "text/html; charset=utf-8", {"Cache-Control": "no-cache", "ETag": tag})

    def asset(self, req):
        name = req.path[len("/console/"):]
        if name not in self.assets:
            self.answers.append((now(), req.path, 404, 0))
            req.send(404, "not found", "text/plain")
            return
        body, kind, tag = self.assets[name]
        status = 304 if req.headers.get("If-None-Match") == tag else 200
        self.answer(req, status, body, kind, {"Cache-Control": "public, max-age=31536000, immutable", "ETag": tag})

    def next_page(self, req):
        """The walk's page after the one asking (nothing when no walk is on or at its end); not counted."""
        here = req.query.get("from", [""])
        here = here[0] if isinstance(here, list) else here
        number = 1 if here == "/" else int(here.rsplit("/", 1)[-1]) if here.startswith("/walk/") else PAGES
        following = f"/walk/{number + 1}" if self.walking and number < PAGES else ""
        req.send(200, following, "text/plain", headers={"Cache-Control": "no-store"})

    def report(self, req):
        req.send(204)
        try:
            self.console.note(json.loads(req.body))
        except ValueError:
            pass

    def since(self, t):
        return [a for a in self.answers if a[0] >= t]


class LineSession(Session):
    """The bench's session with the origin behind the proxy: programs open the proxy's port."""

    def __init__(self, args, profile):
        super().__init__(args)
        dist = Path(args.work).parent / "console"
        if not (dist / "app.js").exists():
            raise SystemExit(f"no console fixture in {dist}: run bench/run.sh first")
        console = console_page.Console(self, dist)  # routes on the session's own server, which is not started
        self.console = console
        self.origin = Origin(console, args.port + 1)
        self.server = self.origin.server
        self.throttle = Throttle(args.port, args.port + 1, profile)

    def start(self):
        super().start()
        self.throttle.start()

    def stop(self):
        self.throttle.stop()
        super().stop()


def press_f5(session, wid):
    env = dict(os.environ, DISPLAY=session.display)
    subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], env=env, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", "F5"], env=env, timeout=10, check=True)
    return now()


class Program:
    """One program of a round with folders of its own that outlive each start."""

    def __init__(self, session, name, env):
        self.session, self.name, self.env = session, name, env
        self.home = Path(tempfile.mkdtemp(prefix=f"bench-line-{name}-"))
        self.profile = self.home / "chromium-profile"

    def folders(self):
        h = self.home
        return {"HOME": str(h), "XDG_CONFIG_HOME": str(h / ".config"), "XDG_DATA_HOME": str(h / ".local/share"),
                "XDG_CACHE_HOME": str(h / ".cache"), **self.env}

    def launch(self, label):
        s = self.session
        if self.name == "chromium":
            run = Run(s, f"{self.name}-{label}", chromium_argv(s.url, str(self.profile)), self.folders())
            wid, _, _ = s.first_window(run)
            return run, wid, run.t0
        run = Run(s, f"{self.name}-{label}", [s.args.bin], self.folders())
        ours = s.open_ours(run)
        return run, ours.main, ours.pressed

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)


def mounted_reports(session, after, count, timeout):
    """The first `count` mounted reports at or after `after`: [(time, report)], or None."""
    console = session.console
    deadline = now() + timeout
    with console.cond:
        while True:
            got = [(t, r) for t, r in console.reports if t >= after and r.get("kind") == "mounted"]
            if len(got) >= count:
                return got[:count]
            left = deadline - now()
            if left <= 0:
                return None
            console.cond.wait(left)


def load_figures(session, t0, t1):
    """Requests, 304s, bytes towards the program and paths asked for twice, between t0 and t1."""
    answers = [a for a in session.origin.since(t0) if a[0] <= t1]
    paths = [a[1] for a in answers]
    twice = sorted({p for p in paths if paths.count(p) > 1})
    return {"requests": len(answers), "not_modified": sum(1 for a in answers if a[2] == 304), "twice": twice}


def one_program(session, rnd, program, rows):
    s, origin = session, session.origin
    figures = {}

    def phase(name, start, end, ms, down0):
        f = load_figures(s, start, end)
        f.update(ms=round(ms, 1), kbytes=round((s.throttle.down_bytes - down0) / 1000.0, 1))
        figures[name] = f
        for metric in ("ms", "kbytes", "requests", "not_modified"):
            rows.append((rnd, program.name, f"{name}_{metric}", f[metric]))
        rows.append((rnd, program.name, f"{name}_twice", " ".join(f["twice"])))

    origin.walking = False
    down0, t0 = s.throttle.down_bytes, now()
    run, wid, start = program.launch(f"round{rnd}-cold")
    try:
        got = s.need(mounted_reports(s, start, 1, 90), "console mounted (cold)", run)
        t_mounted, report = got[0]
        time.sleep(2.0)  # late requests of the load
        phase("cold", t0, now(), report["ms"], down0)
        s.settle_until(t_mounted + 10.0)
        pss = run.total_pss()
        rows.append((rnd, program.name, "pss_mib", round(pss, 1)))
        figures["pss"] = pss

        down0 = s.throttle.down_bytes
        key = press_f5(s, wid)
        got = s.need(mounted_reports(s, key, 1, 90), "console mounted (reload)", run)
        time.sleep(2.0)
        phase("reload", key, now(), got[0][1]["ms"], down0)

        origin.walking = True
        down0 = s.throttle.down_bytes
        key = press_f5(s, wid)
        got = s.need(mounted_reports(s, key, PAGES, 180), "page 5 of the walk mounted", run)
        time.sleep(2.0)
        phase("walk", key, now(), (got[-1][0] - key) * 1000.0, down0)
        origin.walking = False
        time.sleep(3.0)  # what a browser writes to its cache after a load, before the user quits
    finally:
        run.stop()

    down0, t0 = s.throttle.down_bytes, now()
    run, wid, start = program.launch(f"round{rnd}-warm")
    try:
        got = s.need(mounted_reports(s, start, 1, 90), "console mounted (warm)", run)
        time.sleep(2.0)
        phase("warm", t0, now(), got[0][1]["ms"], down0)
    finally:
        run.stop()
    log(f"  {program.name:14s} " + "  ".join(
        f"{p} {figures[p]['ms']:7.0f} ms {figures[p]['kbytes']:7.1f} kB {figures[p]['requests']:2d} req "
        f"({figures[p]['not_modified']} 304)" + (f" twice: {' '.join(figures[p]['twice'])}" if figures[p]['twice'] else "")
        for p in PHASES) + f"  PSS {figures['pss']:.0f} MiB")


def write(out, profile, rows, loads, programs):
    # Other profiles' rows stay; this profile's are replaced.
    kept = []
    if (out / "line.csv").exists():
        with open(out / "line.csv", newline="") as f:
            kept = [[r["profile"], r["round"], r["program"], r["metric"], r["value"]] for r in csv.DictReader(f)
                    if r["profile"] != profile]
    with open(out / "line.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["profile", "round", "program", "metric", "value"])
        writer.writerows(kept + [[profile, *r] for r in rows])
    rtt, mbit = PROFILES[profile]

    def value(rnd, program, metric):
        return next((v for r, p, m, v in rows if r == rnd and p == program and m == metric), None)

    rounds = sorted({r for r, *_ in rows})
    lines = [f"## The console over a shop's line ({profile}: {rtt} ms round trip, {mbit:g} Mbit/s)", "",
             "Written by `bench/line_bench.py`: ours and Chromium through `bench/throttle.py`, the console served "
             "with a deployment's cache headers (hashed assets immutable with an ETag, the page `no-cache` with an "
             "ETag). Each load: navigation to the app mounted (the walk: F5 on page 1 to page 5 mounted), kB the line "
             "carried towards the program, requests the server answered (304s among them), paths asked for twice in "
             "one load. Every round, ours first and Chromium right after; taken on a machine shared with other "
             "engineers' builds and tests, so the times are under load and only the ratios within a round compare.",
             ""]
    lines.append("| round | load at start | program | " + " | ".join(
        f"{p}: ms | kB | req (304)" for p in PHASES) + " | PSS 10 s after mounted, MiB |")
    lines.append("|---|---|---|" + "---|---|---|" * len(PHASES) + "---|")
    for rnd in rounds:
        for program in programs:
            cells = []
            for p in PHASES:
                ms = value(rnd, program, f"{p}_ms")
                if ms is None:
                    cells += ["—", "—", "—"]
                    continue
                twice = value(rnd, program, f"{p}_twice")
                cells += [f"{ms:.0f}", f"{value(rnd, program, p + '_kbytes'):.1f}",
                          f"{value(rnd, program, p + '_requests')} ({value(rnd, program, p + '_not_modified')})"
                          + (f" twice: {twice}" if twice else "")]
            pss = value(rnd, program, "pss_mib")
            lines.append(f"| {rnd} | {loads.get(rnd, 0):.2f} | {program} | " + " | ".join(cells)
                         + f" | {pss if pss is not None else '—'} |")
    lines += ["", "Ratios to Chromium within each round (median, min–max over the rounds):", "",
              "| program | " + " | ".join(f"{p} time" for p in PHASES) + " | " + " | ".join(
                  f"{p} bytes" for p in PHASES) + " | PSS |",
              "|---|" + "---|" * (2 * len(PHASES) + 1)]
    for program in programs:
        if program == "chromium":
            continue
        cells = []
        for metric in [f"{p}_ms" for p in PHASES] + [f"{p}_kbytes" for p in PHASES] + ["pss_mib"]:
            ratios = []
            for rnd in rounds:
                a, b = value(rnd, program, metric), value(rnd, "chromium", metric)
                if a is not None and b:
                    ratios.append(a / b)
            cells.append(f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f})" if ratios else "—")
        lines.append(f"| {program} | " + " | ".join(cells) + " |")
    text = "\n".join(lines) + "\n"
    path = out / "line.md"
    # Earlier profiles' sections stay; this profile's is replaced.
    kept = path.read_text() if path.exists() else ""
    sections = [s for s in re.split(r"(?m)^(?=## The console over a shop's line)", kept) if s.strip()
                and not s.startswith(f"## The console over a shop's line ({profile}:")]
    path.write_text("".join(sections + [text + "\n"]))
    log(f"wrote {out / 'line.csv'} and {path}")


def main():
    parser = argparse.ArgumentParser(description="the console over a throttled line, ours and Chromium")
    parser.add_argument("--profile", choices=sorted(PROFILES), default="shop")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS") or 3))
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
    parser.add_argument("--out", default=str(BENCH))
    parser.add_argument("--ours", action="append", default=[], metavar="NAME=VAR=VALUE[;VAR=VALUE]",
                        help="a variant of ours with these in its environment (a benchmark build's BENCH_WEB_*)")
    parser.add_argument("--no-peer", action="store_true", help="ours alone")
    opts = parser.parse_args()
    build = Path(opts.build).resolve()
    args = argparse.Namespace(bin=str(build / "stage/bin/shuolan"), stage=str(build / "stage"),
                              floor=str(build / "floor/floor"), port=opts.port, out=str(Path(opts.out).resolve()),
                              work=str(build / "bench"), rounds=opts.rounds, idle=0.0, shots=False)
    variants = [("ours", {})]
    for given in opts.ours:
        name, _, assignments = given.partition("=")
        variants.append((name, dict(a.split("=", 1) for a in assignments.split(";") if a)))
    if not opts.no_peer:
        variants.insert(1, ("chromium", {}))
    session = LineSession(args, opts.profile)
    session.start()
    rows, loads = [], {}
    try:
        for rnd in range(1, opts.rounds + 1):
            session.label = f"line-{opts.profile}-round{rnd}"
            loads[rnd] = float(Path("/proc/loadavg").read_text().split()[0])
            log(f"{opts.profile} line, round {rnd}/{opts.rounds}, load average {loads[rnd]:.2f}")
            for name, env in variants:
                def attempt(name=name, env=env):
                    program, mine = Program(session, name, env), []  # fresh folders for each try
                    try:
                        one_program(session, rnd, program, mine)
                    finally:
                        program.close()
                    rows.extend(mine)
                try:
                    session.once_more_on_failure(name, attempt)
                except RuntimeError as failure:
                    log(f"  {name}: {failure}")
            write(Path(args.out), opts.profile, rows, loads, [n for n, _ in variants])
    finally:
        session.stop()


if __name__ == "__main__":
    main()
