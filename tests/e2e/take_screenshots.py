#!/usr/bin/python3
"""Runs the program on a private virtual display and saves launcher.png and main.png.

  take_screenshots.py [--bin PATH] [--out DIR] [--keep] [--no-server]

launcher.png is the launcher window alone; main.png the whole screen after the hand-over to the main window.
With --keep the program stays up after the screenshots (its DISPLAY is printed) until it exits; the exit code is
then the program's. The page server answers the test build's start page; --no-server leaves the port alone.
"""

import argparse
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness as h  # noqa: E402


def _interrupt(*_):
    # SIGTERM (e.g. from the run script) unwinds through the finally blocks like Ctrl+C does.
    raise KeyboardInterrupt


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", default=str(h.program_path()), help="program to run (default: %(default)s)")
    ap.add_argument("--out", default=str(h.REPO_ROOT / "docs"), help="output directory (default: %(default)s)")
    ap.add_argument("--keep", action="store_true", help="leave the program running until it exits")
    ap.add_argument("--no-server", action="store_true", help="do not serve the test page")
    ap.add_argument("--size", default="1280x800", help="screen size WxH (default: %(default)s)")
    opts = ap.parse_args()
    width, height = (int(v) for v in opts.size.lower().split("x"))
    out = Path(opts.out)
    out.mkdir(parents=True, exist_ok=True)

    signal.signal(signal.SIGTERM, _interrupt)

    server = None
    try:
        with h.VirtualDisplay(width, height) as display:
            if not opts.no_server:
                server = h.PageServer()
                try:
                    server.start()
                except RuntimeError as e:
                    print(f"note: {e}; the start page is whatever already listens there", file=sys.stderr)
                    server = None
            app = h.App(display, binary=opts.bin).start()
            try:
                launcher = display.wait_for_window(h.ROLE_LAUNCHER, timeout=30)
                time.sleep(1)  # let it paint
                launcher_png = display.screenshot(out / "launcher.png", launcher.rect)

                display.click(*launcher.abs(*h.centre(h.SUI_BUTTON1)))
                display.wait_for_window(h.ROLE_MAIN, timeout=20)
                if server:
                    server.wait_for_report("load", 15)
                time.sleep(2)  # painting after the load, or a remote start page still arriving
                main_png = display.screenshot(out / "main.png")
                print(launcher_png)
                print(main_png)
                sys.stdout.flush()

                if not opts.keep:
                    return 0
                print(f"program running on DISPLAY={display.display} (pid {app.pid}); waiting for it to exit",
                      file=sys.stderr)
                while True:
                    code = app.wait(1)
                    if code is not None:
                        return code
            except (AssertionError, RuntimeError) as e:
                print(f"error: {e}\n{app.output()}", file=sys.stderr)
                return 1
            finally:
                app.kill()
    except KeyboardInterrupt:
        return 130
    finally:
        if server:
            server.stop()


if __name__ == "__main__":
    sys.exit(main())
