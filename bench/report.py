"""What a benchmark session recorded, written out: results.csv with the ratios ours/peer per round, summary.csv,
results.md (the login page's tables and goals, then the console's, the soaks' and the memory levers') and the
charts (chart.png, soak.png)."""

import csv
import json
import os
import statistics
import subprocess
from pathlib import Path

from console_page import FIXTURES, PARTS, SOAK_PROGRAMS, STEPS, soak_steps
from login_page import PROGRAMS
from session import QUIET_LOAD, QUIET_WAIT_S, ROLES, log
from support.procs import read  # noqa: E402 (session puts tests/ on the path)

# The metrics worked out as ours/peer per round, and the peers of each.
RATIO_METRICS = (("pss_mib", ("chromium", "surf", "floor")),
                 ("footprint_mib", ("chromium", "surf", "floor")),
                 ("startup_painted_ms", ("chromium", "surf", "floor")),
                 ("startup_mapped_ms", ("chromium", "surf", "floor")),
                 ("console_pss_mib", ("chromium", "surf")),
                 ("console_footprint_mib", ("chromium", "surf")),
                 ("console_mounted_ms", ("chromium", "surf")),
                 ("console_interaction_ms", ("chromium", "surf")))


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


def write_results(session):
    rows = session.rows + ratio_rows(session.rows)
    session.out.mkdir(parents=True, exist_ok=True)
    with open(session.out / "results.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["round", "program", "metric", "value"])
        writer.writerows(rows)
    summary = summarise(rows)
    with open(session.out / "summary.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["program", "metric", "n", "median", "min", "max"])
        for (program, metric), s in sorted(summary.items()):
            writer.writerow([program, metric, s["n"], round(s["median"], 4), s["min"], s["max"]])
    (Path(session.args.work) / "details.json").write_text(json.dumps(session.details, indent=1, ensure_ascii=False))
    return rows, summary


def fmt(value):
    if value is None:
        return "—"
    if abs(value) >= 100:
        return f"{value:.0f}"
    if abs(value) >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}" if abs(value) >= 0.1 or value == 0 else f"{value:.3f}"


def median(summary, program, metric):
    s = summary.get((program, metric))
    return s["median"] if s else None


def cell(summary, program, metric):
    s = summary.get((program, metric))
    if not s:
        return "—"
    if s["n"] == 1:
        return fmt(s["median"])
    return f"{fmt(s['median'])} ({fmt(s['min'])}–{fmt(s['max'])})"


def check(name, figure, ok):
    return {"goal": name, "figure": figure, "pass": bool(ok)}


def goals(summary):
    def med(program, metric):
        return median(summary, program, metric)

    out = []
    for peer, limit in (("chromium", 0.35), ("surf", 0.75)):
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


def results_markdown(session, summary, goal_list):
    lines = [f"Rounds: {session.rounds} (ours, chromium, surf, floor in turn), idle period {session.idle:g} s. "
             f"Figures: median (min–max).", "",
             f"Machine: {versions()}; 1-minute load average at the rounds' start {cell(summary, 'machine', 'loadavg_1min')}.",
             ""]
    lines += rounds_table(session) + [""]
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


def rounds_table(session):
    """Each round's load average when its login page and its console part began, how long the benchmark waited
    for it to fall, and whether the part ran under load anyway."""
    values = {(r, m): v for r, p, m, v in session.rows if p == "machine"}
    rounds = sorted({r for r, m in values if m == "loadavg_1min"})
    if not rounds:
        return []
    lines = [f"Before each part of a round the benchmark waits up to {fmt(QUIET_WAIT_S)} s for the 1-minute load average to "
             f"fall below {fmt(QUIET_LOAD)}; a part that starts above it is marked under load.", "",
             "| round | login: load at start | waited, s | console: load at start | waited, s | under load |",
             "|---|---|---|---|---|---|"]
    for rnd in rounds:
        busy = [part for part, prefix in (("login", ""), ("console", "console_"))
                if values.get((rnd, f"{prefix}under_load"))]
        lines.append(f"| {rnd} | {fmt(values.get((rnd, 'loadavg_1min')))} | {fmt(values.get((rnd, 'quiet_wait_s')))} | "
                     f"{fmt(values.get((rnd, 'console_loadavg_1min')))} | {fmt(values.get((rnd, 'console_quiet_wait_s')))} | "
                     f"{', '.join(busy) if busy else 'no'} |")
    return lines


def details_markdown(session):
    lines = []
    for name in PROGRAMS:
        d = session.details.get(name)
        if not d:
            continue
        parts = sorted(d["pss"].items(), key=lambda kv: -kv[1])
        lines.append(f"- {name} (round {d['round']}): " + ", ".join(f"{k.split('[')[0]} {v:.1f}" for k, v in parts))
    idle = session.details.get("ours", {}).get("idle")
    out = ["### PSS by process, MiB", ""] + lines
    if idle:
        out += ["", f"### Our threads while idle (round {session.details['ours']['round']}, {idle['seconds']:g} s)", "",
                "| thread | context switches | CPU ms |", "|---|---|---|"]
        for t in idle["threads"]:
            mark = " (started while idle)" if t["new"] else ""
            out.append(f"| {t['comm']}{' (main)' if t['tid'] == min(x['tid'] for x in idle['threads']) else ''}{mark} "
                       f"| {t['switches']} | {t['cpu_ms']:.2f} |")
        out += ["", "| helper process | wake-ups per s | CPU s per min |", "|---|---|---|"]
        for p in idle["helpers"]:
            out.append(f"| {p['comm']} | {p['switches_per_s']} | {p['cpu_s_per_min']} |")
    return "\n".join(out)


def chart(session, summary):
    work = Path(session.args.work)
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
set output "{session.out / 'chart.png'}"
set multiplot layout 1,2 title "shuolan vs. Chromium, surf and a bare gtkmm window ({session.rounds} rounds; bars: median, whiskers: min–max)"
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


def report(session):
    rows, summary = write_results(session)
    goal_list = goals(summary)
    table = results_markdown(session, summary, goal_list)
    text = ("# Footprint and speed: latest results\n\n"
            "Written by `bench/run.sh`; see the docstring of `bench/bench.py` for what each figure measures.\n\n"
            + table + "\n\n" + details_markdown(session) + "\n\n![chart](chart.png)\n\n"
            + console_markdown(session, summary) + "\n")
    # Measured on their own: attention_bench.py's, line_bench.py's (the shop's line) and speedometer_bench.py's.
    for part in ("attention.md", "line.md", "speedometer.md"):
        path = Path(__file__).resolve().parent / part
        if path.exists():
            text += "\n" + path.read_text()
    (session.out / "results.md").write_text(text)
    chart(session, summary)
    soak_chart(session)
    log("")
    log(f"{'program':15s} {'metric':28s} {'median':>10s} {'min':>10s} {'max':>10s}")
    for (program, metric), s in sorted(summary.items()):
        log(f"{program:15s} {metric:28s} {s['median']:10.3f} {s['min']:10.3f} {s['max']:10.3f}")
    log("")
    log("per-round ratios ours/peer:")
    for rnd, program, metric, value in ratio_rows(session.rows):
        if metric in ("pss_mib", "startup_painted_ms"):
            log(f"  round {rnd}: {program:14s} {metric:20s} {value:.3f}")
    log("")
    for g in goal_list:
        log(f"{'PASS' if g['pass'] else 'MISS'}  {g['goal']}: {g['figure']}")
    log(f"\nwrote {session.out / 'results.csv'}, summary.csv, results.md, chart.png")


# ---------------------------------------------------------------------------------------------------------------
# The console, the soaks and the levers


def console_goals(summary):
    out = []
    for peer, limit in (("chromium", 0.4), ("surf", 0.6)):
        r = median(summary, f"ours/{peer}", "console_pss_mib")
        out.append(check(f"console: total PSS ≤ {limit} × {peer}", f"{fmt(r)} ×", r is not None and r <= limit))
    r = median(summary, "ours/chromium", "console_mounted_ms")
    out.append(check("console: navigation → mounted ≤ 0.7 × chromium", f"{fmt(r)} ×", r is not None and r <= 0.7))
    worst, worst_step = None, None
    for step in STEPS:
        ours, peer = median(summary, "ours", f"console_{step}_ms"), median(summary, "chromium", f"console_{step}_ms")
        if ours is not None and peer and (worst is None or ours / peer > worst):
            worst, worst_step = ours / peer, step
    r = median(summary, "ours/chromium", "console_interaction_ms")
    out.append(check("console: interactions, mean of the six ≤ 0.8 × chromium", f"{fmt(r)} ×", r is not None and r <= 0.8))
    out.append(check("console: no interaction above 1.0 × chromium", f"worst: {worst_step} {fmt(worst)} ×",
                     worst is not None and worst <= 1.0))
    g = median(summary, "ours", "soak_steady_growth_pct")
    c = median(summary, "chromium", "soak_steady_growth_pct")
    out.append(check("soak, steady fixture: our growth ≤ chromium's and ≤ 10 %", f"{fmt(g)} % (chromium {fmt(c)} %)",
                     g is not None and g <= 10 and (c is None or g <= c)))
    ours, peer = median(summary, "ours", "soak_leaking_end_mib"), median(summary, "chromium", "soak_leaking_end_mib")
    alive = summary.get(("ours", "soak_leaking_alive"))
    r = ours / peer if ours is not None and peer else None
    out.append(check("soak, leaking fixture: ours at the end ≤ 0.3 × chromium's, and still answering",
                     f"{fmt(ours)} / {fmt(peer)} MiB = {fmt(r)} ×; answers: {'yes' if alive and alive['min'] == 1 else 'no'}",
                     r is not None and r <= 0.3 and alive and alive["min"] == 1))
    return out


def breakdown_table(summary):
    """Per interaction and program: the total and where it went (driver.js's spans), and for an engine with Long
    Animation Frames what those say."""
    lines = ["| interaction | program | total | script | wait for the frame | style + layout | paint + compositing | "
             "LoAF: script (forced layout) | LoAF: style + layout | LoAF: rendering | long tasks |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for step in STEPS:
        for program in ("ours", "chromium", "surf"):
            if median(summary, program, f"console_{step}_script_ms") is None:
                continue
            m = lambda part: median(summary, program, f"console_{step}_{part}_ms")  # noqa: E731
            loaf = m("loaf_script")
            script = f"{fmt(loaf)} ({fmt(m('loaf_forced_layout'))})" if loaf is not None else "—"
            lines.append(f"| {step.replace('_', ' ')} | {program} | {fmt(median(summary, program, f'console_{step}_ms'))} | "
                         + " | ".join(fmt(m(part)) for part in PARTS)
                         + f" | {script} | {fmt(m('loaf_style_layout'))} | {fmt(m('loaf_render'))} | {fmt(m('longtask'))} |")
    return lines if len(lines) > 2 else []


def roles_table(summary):
    lines = ["| program, page | UI (anon / file) | web (anon / file) | network (anon / file) | GPU | other | libLLVM mapped in | "
             "of the total: Mesa and LLVM / speech voices |",
             "|---|---|---|---|---|---|---|---|"]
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
            def library(group):
                values = [median(summary, program, f"{page}_{r}_{group}_mib") for r in ROLES]
                return fmt(sum(v for v in values if v is not None)) if any(v is not None for v in values) else "—"

            lines.append(f"| {program}, {page} | {part('ui')} | {part('web')} | {part('network')} | {fmt(gpu)} | {fmt(other)} | "
                         f"{', '.join(llvm) or 'none'} | {library('mesa')} / {library('speech')} |")
    return lines


def soak_table(summary):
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


# The levers whose rounds results.md breaks down interaction by interaction: the baseline and the one kept.
BREAKDOWN_LEVERS = ("baseline", "kept")


def lever_summaries(out):
    """{lever: summary of its rows in levers.csv, as summarise() makes them}."""
    path = Path(out) / "levers.csv"
    if not path.exists():
        return {}
    rows = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            rows.setdefault(row["lever"], []).append((row["round"], row.get("program") or "ours", row["metric"],
                                                      float(row["value"])))
    return {lever: summarise(r) for lever, r in rows.items()}


def levers_table(out):
    path = Path(out) / "levers.csv"
    if not path.exists():
        return []
    groups, order, per_round = {}, [], {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            program = row.get("program") or "ours"
            if row["lever"] not in order:
                order.append(row["lever"])
            value = float(row["value"])
            if program == "chromium":
                per_round[(row["lever"], row["round"], row["metric"], "chromium")] = value
                continue
            if program == "ours":
                per_round[(row["lever"], row["round"], row["metric"], "ours")] = value
            groups.setdefault((row["lever"], row["metric"]), []).append(value)
    # Ours over Chromium on the console, within each round (run back to back), then the median over the rounds.
    for (lever, rnd, metric, program), value in list(per_round.items()):
        peer = per_round.get((lever, rnd, metric, "chromium"))
        if program == "ours" and peer:
            groups.setdefault((lever, f"{metric}/chromium"), []).append(value / peer)

    def m(lever, metric):
        v = groups.get((lever, metric))
        return statistics.median(v) if v else None

    base = "baseline" if "baseline" in order else (order[0] if order else None)
    order = [base] + [lever for lever in order if lever != base] if base else order
    columns = (("pss_mib", "login PSS"), ("console_pss_mib", "console PSS"),
               ("console_web_anon_mib", "console web anon"), ("console_ui_pss_mib", "console UI"),
               ("console_pss_minimised_mib", "console minimised"), ("console_mounted_ms", "mounted, ms"),
               ("console_interaction_ms", "interactions, ms"), ("handover_to_pixels_ms", "hand-over → pixels, ms"))
    ratios = (("console_interaction_ms/chromium", "interactions / chromium"),
              ("console_mounted_ms/chromium", "mounted / chromium"), ("console_pss_mib/chromium", "console PSS / chromium"))
    lines = ["| lever (each alone on top of the baseline) | rounds | " + " | ".join(t for _, t in columns + ratios)
             + " | load avg |", "|---|---|" + "---|" * (len(columns) + len(ratios)) + "---|"]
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
        cells += [fmt(m(lever, metric)) for metric, _ in ratios]
        rounds = len(groups.get((lever, "console_pss_mib"), []))
        load = m(lever, "loadavg_1min")
        busy = (m(lever, "under_load") or 0) > 0 or (m(lever, "console_under_load") or 0) > 0
        lines.append(f"| {lever} | {rounds} | " + " | ".join(cells) + f" | {fmt(load)}{' (under load)' if busy else ''} |")
    return lines


def console_markdown(session, summary):
    """The console's, the soaks' and the levers' sections of results.md."""
    def cell_of(p, metric):
        return cell(summary, p, metric)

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
        lines.append(f"| {title} | " + " | ".join(cell_of(p, metric) for p in ("ours", "chromium", "surf")) + " |")
    lines += ["", "| ratio ours/peer, per round | ours/chromium | ours/surf |", "|---|---|---|"]
    for metric, title in (("console_pss_mib", "total PSS"), ("console_footprint_mib", "footprint"),
                          ("console_mounted_ms", "navigation → mounted"), ("console_interaction_ms", "interactions (mean)")):
        lines.append(f"| {title} | {cell_of('ours/chromium', metric)} | {cell_of('ours/surf', metric)} |")
    breakdown = breakdown_table(summary)
    if breakdown:
        lines += ["", "### Where each interaction's time goes, ms (medians)", "",
                  "From the page's performance.now() around each interaction (bench/console/src/driver.js): script is "
                  "the handler and Vue's re-render with the layout the components force; then the wait for the "
                  "frame's requestAnimationFrame; style + layout, forced from that callback; paint + compositing, the "
                  "rest until the engine turns to the next task. The same spans in both engines; Chromium's "
                  "rasterisation runs on other threads and is not in them, WebKit's painting without a GPU is. Long "
                  "Animation Frames and long tasks are Chromium's own entries (WebKit has neither); the LoAF columns "
                  "sum the frames that overlap the interaction.", ""] + breakdown
    lines += ["", "| ours on the console | figure |", "|---|---|",
              f"| mode press → console mounted, ms | {cell_of('ours', 'console_press_to_mounted_ms')} |",
              f"| hand-over → console pixels on screen, ms | {cell_of('ours', 'console_handover_to_pixels_ms')} |",
              f"| total PSS 10 s after the window was minimised, MiB | {cell_of('ours', 'console_pss_minimised_mib')} |"]
    lines += ["", "### PSS by process role, MiB (median; anonymous / file-backed)", ""] + roles_table(summary)
    soak = soak_table(summary)
    if len(soak) > 2:
        steps, leak_steps = soak_steps()
        if leak_steps != steps:
            steps = f"{steps} (leaking fixture: {leak_steps})"
        lines += ["", "## Soak", "",
                  f"{steps} interactions in a loop (filter, sort, switch view and back, open and close a dialog), after "
                  f"{os.environ.get('BENCH_SOAK_WARMUP') or 80} of the same as a warm-up; total PSS sampled every few "
                  "seconds; growth = last tenth of the samples after the warm-up over their first tenth. The steady fixture "
                  "releases what it no longer shows; the leaking one memoises every search, never disposes its charts and "
                  "leaves a window listener holding each closed orders view.", ""] + soak
        lines += ["", "![soak](soak.png)"]
    levers = levers_table(session.out)
    if levers:
        lines += ["", "## Engine levers, one at a time", "",
                  "Ours on both pages, then Chromium on the console in the same round, each lever alone on top of the "
                  "baseline (`bench/console_bench.py --lever NAME --env VARIABLE=VALUE`, no rebuild; medians; "
                  "bench/levers.csv). Percentages against the baseline row; the ratios to Chromium are taken within "
                  "each round. See the load average: a lever marked under load ran on a busy machine.", ""] + levers
        summaries = lever_summaries(session.out)
        for lever in BREAKDOWN_LEVERS:
            table = breakdown_table(summaries[lever]) if lever in summaries else []
            if table:
                lines += ["", f"### Where each interaction's time goes, lever {lever}, ms (medians)", ""] + table
        notes = session.out / "levers.md"
        if notes.exists():
            lines += ["", notes.read_text().strip()]
    lines += ["", "| console goal | figure | result |", "|---|---|---|"]
    for g in console_goals(summary):
        lines.append(f"| {g['goal']} | {g['figure']} | {'PASS' if g['pass'] else 'MISS'} |")
    return "\n".join(lines)


def soak_chart(session):
    path = session.out / "soak.csv"
    if not path.exists():
        return
    work = Path(session.args.work)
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
    script = ['set terminal pngcairo size 1100,420 font "Noto Sans,10"', f'set output "{session.out / "soak.png"}"',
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


