#!/usr/bin/python3
"""Several accounts side by side on the login page: the total PSS of ours with 1, 2 and 4 accounts open, against
Chromium with one profile (its own --user-data-dir, its own browser) per account, and what each further account adds.

Ours starts with the accounts after the first marked open in its settings file, so they open by themselves after
the hand-over, as after a restart; the figure is taken once every account's window shows the page and the pages
have settled for 5 s. Writes bench/accounts.md.

  bench/accounts_bench.py --bin build-bench/stage/bin/shuolan [--port P] [--rounds N] [--app-id ID]
(the program's START_URL must point at http://127.0.0.1:P/, as bench/run.sh builds it)
"""

import argparse
import os
import shutil
import statistics
import tempfile
import time
from pathlib import Path

from session import BENCH, DEFAULT_PORT, Run, Session, chromium_argv, log, now, poll
from support.procs import pss_kib  # noqa: E402 (session puts tests/ on the path)

COUNTS = (1, 2, 4)


def settings_with_accounts(folder, app_id, count):
    """A settings file with `count` accounts, the ones after the first open."""
    path = Path(folder) / app_id / "settings.ini"
    path.parent.mkdir(parents=True)
    text = f"[accounts]\nnext={count}\n"
    text += "".join(f"[account a{n}]\nname=门店{n}\nopen=true\n" for n in range(1, count))
    path.write_text(text)


def ours(session, app_id, count):
    config = tempfile.mkdtemp(prefix="bench-accounts-config-")
    settings_with_accounts(config, app_id, count)
    run = Run(session, f"ours-{count}", [session.args.bin], {"XDG_CONFIG_HOME": config})
    try:
        pressed = session.open_ours(run).pressed
        loaded = poll(lambda: len([h for h in session.server.requests
                                   if h.method == "POST" and h.path == "/loaded" and h.time >= pressed]) >= count,
                      60, 0.05)
        session.need(loaded, f"{count} login pages loaded", run)
        time.sleep(5.0)
        return run.memory()[0]
    finally:
        run.stop()
        shutil.rmtree(config, ignore_errors=True)


def chromium(session, count):
    profiles = [tempfile.mkdtemp(prefix="bench-accounts-chromium-") for _ in range(count)]
    runs = []
    try:
        since = now()
        for n, profile in enumerate(profiles):
            runs.append(Run(session, f"chromium-{count}-{n}", chromium_argv(session.url, profile)))
        loaded = poll(lambda: len([h for h in session.server.requests
                                   if h.method == "POST" and h.path == "/loaded" and h.time >= since]) >= count,
                      90, 0.05)
        session.need(loaded, f"{count} login pages loaded", runs[0])
        time.sleep(5.0)
        # The browsers' trees may overlap (helpers re-parented to the session): each process counted once.
        pids = set().union(*(set(run.pids()) for run in runs))
        return sum(pss_kib(pid) for pid in pids) / 1024.0
    finally:
        for run in runs:
            run.stop()
        for profile in profiles:
            shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True)
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--app-id", default="example.shuolan.client")
    parser.add_argument("--out", default=str(BENCH))
    args = parser.parse_args()
    args.work = tempfile.mkdtemp(prefix="bench-accounts-")
    args.idle, args.shots = 0, False
    session = Session(args)
    session.start()
    figures = {(p, c): [] for p in ("ours", "chromium") for c in COUNTS}
    loads = []
    try:
        for rnd in range(1, args.rounds + 1):
            session.label = f"accounts-round{rnd}"
            loads.append(os.getloadavg()[0])
            for count in COUNTS:
                figures["ours", count].append(ours(session, args.app_id, count))
                figures["chromium", count].append(chromium(session, count))
                log(f"round {rnd}, {count} accounts: ours {figures['ours', count][-1]:.0f} MiB, "
                    f"Chromium {figures['chromium', count][-1]:.0f} MiB")
    finally:
        session.stop()
    median = {k: statistics.median(v) for k, v in figures.items()}
    lines = ["# Several accounts on the login page: total PSS, MiB", "",
             f"Medians of {args.rounds} rounds (bench/accounts_bench.py --bin {args.bin}); Chromium: one --app window "
             f"with a profile of its own per account; 1-minute load average at the rounds' starts "
             f"{min(loads):.1f}–{max(loads):.1f} (PSS falls when other programs map the same libraries).", "",
             "| accounts | ours | Chromium | ours / Chromium | ours: each account after the first |",
             "|---|---|---|---|---|"]
    for count in COUNTS:
        extra = ((median["ours", count] - median["ours", 1]) / (count - 1)) if count > 1 else None
        lines.append(f"| {count} | {median['ours', count]:.0f} | {median['chromium', count]:.0f} | "
                     f"{median['ours', count] / median['chromium', count]:.2f} | "
                     + (f"+{extra:.0f}" if extra is not None else "") + " |")
    (Path(args.out) / "accounts.md").write_text("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
