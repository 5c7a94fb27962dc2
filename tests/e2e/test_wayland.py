"""The flow and the input filter under a real Wayland compositor: weston, with its X11 backend filling the test's
virtual X display, runs the program as a Wayland client and carries xdotool's input to it. Weston's kiosk shell
puts every window on a black background (the main window full-screen), so windows are found on screen by their
pixels; the program has no X window at all."""

import os
import shutil
import subprocess
import time
import unittest

import harness as h

MOUSE_EVENTS = ("mousedown", "mouseup", "click", "dblclick", "contextmenu")
SOCKET = "wayland-e2e"


def lit_box(image):
    """Bounding box (x, y, w, h) of the pixels that are not black, or None on a black screen."""
    rows = [y for y in range(image.height) if image.data[y * image.width * 3:(y + 1) * image.width * 3].strip(b"\0")]
    if not rows:
        return None
    left, right = image.width, -1
    for y in rows:
        row = image.data[y * image.width * 3:(y + 1) * image.width * 3]
        left = min(left, (len(row) - len(row.lstrip(b"\0"))) // 3)
        right = max(right, (len(row.rstrip(b"\0")) - 1) // 3)
    return left, rows[0], right - left + 1, rows[-1] - rows[0] + 1


@unittest.skipUnless(shutil.which("weston"), "weston is not installed")
class WaylandTest(h.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        env = cls.display.env()
        log = cls.display.tmp / "weston.log"
        cls.weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--fullscreen", f"--width={cls.display.width}",
             f"--height={cls.display.height}", "--shell=kiosk-shell.so", f"--socket={SOCKET}",
             "--use-pixman", "--idle-time=0", f"--log={log}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
            start_new_session=True)
        cls.addClassCleanup(cls._stop_weston)
        socket = os.path.join(env["XDG_RUNTIME_DIR"], SOCKET)
        if not h.wait_until(lambda: os.path.exists(socket) and cls.weston.poll() is None, 15):
            raise RuntimeError(f"weston did not start; log: {log.read_text(errors='replace')[-2000:]}")
        # The compositor's output covers the screen before anything is shown on it.
        if not h.wait_until(lambda: lit_box(cls.display.capture()) is None, 10):
            raise RuntimeError("weston's output is not blank")

    @classmethod
    def _stop_weston(cls):
        cls.weston.terminate()
        try:
            cls.weston.wait(10)
        except subprocess.TimeoutExpired:
            cls.weston.kill()

    def launched(self, **kwargs):
        env = {"WAYLAND_DISPLAY": SOCKET, "GDK_BACKEND": "wayland"}
        return super().launched(env=env, **kwargs)

    def click(self, x, y, button=1):
        """Clicks at (x, y) once the pointer has entered the surface there: weston tells a surface that the pointer
        is over it only on motion, and a surface mapped under a resting pointer may not hear of it at all, so the
        pointer comes in from the screen's corner (black, or the full-screen window's own title bar) first."""
        d = self.display
        d.move(2, 2)
        time.sleep(0.2)
        d.move(x, y)
        time.sleep(0.2)
        d.run(["xdotool", "click", str(button)])

    def shown_window(self, size=None, timeout=20):
        """The program's window on the compositor's output: (x, y, w, h); with size, once it has that size."""
        box = None

        def found():
            nonlocal box
            box = lit_box(self.display.capture())
            return box if box and (size is None or box[2:] == size) else None

        if not h.wait_until(found, timeout, 0.2):
            self.fail(f"no window of size {size} on the output (last seen: {box}); screen: "
                      f"{self.snapshot('wayland')}" + self.diag())
        return box

    def test_flow_runs_as_a_wayland_client(self):
        d = self.display
        with self.launched() as app:
            x, y, _, _ = self.shown_window(h.LAUNCHER_SIZE)
            self.assertEqual([w for w in d.client_windows() if w.title == h.TITLE], [],
                             "the program made an X window instead of a Wayland one")
            self.assertEqual(len(self.server.requests_for("/")), 0, "start page loaded before a mode was chosen")

            t0 = time.monotonic()
            bx, by = h.centre(h.SUI_BUTTON1)
            self.click(x + bx, y + by)
            self.assertIsNotNone(self.server.wait_for_request("/", 5), "no start page after the press" + self.diag())
            self.shown_window((d.width, d.height), timeout=15)
            self.assertGreaterEqual(time.monotonic() - t0, 5.0, "handed over before six seconds")
            self.wait_for_main_page()

            # The exit question, answered No, then Yes (the skin's close button, top right).
            close = h.centre(h.titlebar_button_rect(d.width, 2, 0))
            for answer, ends in (("Escape", False), ("Return", True)):
                with self.subTest(answer=answer):
                    before = d.capture()
                    self.click(*close)
                    self.assertTrue(h.wait_until(lambda: d.capture().data != before.data, 5),
                                    "no exit question" + self.diag())
                    time.sleep(0.5)
                    d.run(["xdotool", "key", answer])
                    code = app.wait(5)
                    if ends:
                        self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
                        self.assert_nothing_left(app)
                    else:
                        self.assertIsNone(code, "the program ended after No" + self.diag())
                        self.wait_for_main_page()

    def wait_for_main_page(self):
        """The start page fills the browser area of the full-screen main window."""
        d = self.display
        top, bottom = h.MAIN_BROWSER_TOP, d.height - h.MAIN_STATUS_HEIGHT
        points = [(d.width // 2, (top + bottom) // 2), (30, bottom - 10), (d.width - 30, bottom - 10)]
        if not h.wait_until(lambda: all(h.close(d.capture().pixel(*p), h.PAGE_RGB) for p in points), 15, 0.3):
            self.fail(f"the start page is not shown; screen: {self.snapshot('wayland-page')}" + self.diag())

    def test_input_filter_keeps_the_right_button_from_the_page(self):
        d = self.display
        with self.launched():
            x, y, _, _ = self.shown_window(h.LAUNCHER_SIZE)
            bx, by = h.centre(h.SUI_BUTTON2)
            self.click(x + bx, y + by)
            self.shown_window((d.width, d.height), timeout=15)
            self.wait_for_main_page()
            top, bottom = h.MAIN_BROWSER_TOP, d.height - h.MAIN_STATUS_HEIGHT
            for fx, fy in ((0.5, 0.5), (0.2, 0.8)):
                with self.subTest(at=(fx, fy)):
                    px, py = int(d.width * fx), top + int((bottom - top) * fy)
                    mark = self.server.mark()
                    self.click(px, py, button=3)
                    before = d.capture()
                    time.sleep(1.0)
                    self.assertEqual(d.capture().data, before.data, "something opened over the page" + self.diag())
                    self.click(px, py)
                    self.assertIsNotNone(self.server.wait_for_event(mark, "click"),
                                         "the page did not see the left click" + self.diag())
                    time.sleep(0.3)
                    got = [(r["type"], r["button"]) for r in self.server.events(mark, MOUSE_EVENTS)]
                    self.assertEqual(got, [("mousedown", 0), ("mouseup", 0), ("click", 0)], self.diag())
            field = d.capture().find((255, 255, 255), (0, top + 36, 400, 60))
            self.assertIsNotNone(field, "the page's input is not on screen" + self.diag())
            mark = self.server.mark()
            self.click(*h.centre(field))
            focused = self.server.wait_for_event(mark, "click")
            self.assertIsNotNone(focused, self.diag())
            self.assertEqual(focused["target"], "t", "the click did not land in the input")
            d.type("abc")
            self.assertIsNotNone(self.server.wait_for_event(mark, "input", 10, value="abc"),
                                 "typing did not reach the page" + self.diag())


if __name__ == "__main__":
    unittest.main()
