"""Downloads come only from the user and can be seen and stopped: a page that sends itself to a download address
every second without the user's input gets no save dialog (one line in the log says so), thirty downloads from one
click give one dialog, and while downloads run a strip below the page shows each one's name and progress (or what
came so far, for a stream of unknown length) with "取消", which stops it, also an endless stream, and removes its
partial file."""

import threading
import time

import harness as h
from harness import BOX_STYLE, SAVE_ROLE, SAVE_TITLE, WebTestCase, box, empty_download_folder

LINKS = {"many": (300, 100), "stream": (550, 100), "report": (800, 100), "popup": (300, 220),
         "slow": (550, 220)}
SLOW_SECONDS = 7  # longer than a page may wait after the user's action before it starts a download
POPUP_LINK = (20, 60)  # the download link in the window the page opens
POPUP_ROLE, POPUP_TITLE = "TfrmPopup", "shuolan e2e page"
LOOP_ROUNDS = 5
PAGE = h.make_page(
    style=BOX_STYLE,
    body=box("button", "many", *LINKS["many"], "many", onclick="downloadMany()")
    + box("a", "stream", *LINKS["stream"], "stream", href="/stream")
    + box("a", "report", *LINKS["report"], "report", href="/report.txt")
    + box("a", "slow", *LINKS["slow"], "slow", href="/slow.txt")
    + box("button", "popup", *LINKS["popup"], "popup", onclick="window.open('/popup', '_blank', 'width=600,height=400')"),
    script=f"""
  // From the start, with nobody at the page: a download address every second.
  var rounds = 0;
  var loop = setInterval(function () {{
    if (++rounds >= {LOOP_ROUNDS}) clearInterval(loop);
    location.href = '/loop.bin?round=' + rounds;
  }}, 1000);
  window.downloadMany = function () {{
    for (var i = 0; i < 30; i++) {{
      var a = document.createElement('a');
      a.href = '/many.bin?i=' + i;
      a.download = 'many-' + i + '.bin';
      document.body.appendChild(a);
      a.click();
    }}
  }};
""")
REPORT = b"0123456789abcdef" * 32768  # 512 KiB
HALF = len(REPORT) // 2
CHUNK = b"s" * 65536
REFUSED = "without a user's action just before: refused"
POPUP = h.make_page(style=BOX_STYLE, body=box("a", "export", *POPUP_LINK, "export", href="/export.txt"))


def attachment(name):
    return {"Content-Disposition": f'attachment; filename="{name}"'}


class HostileDownloadTest(WebTestCase):

    def setUp(self):
        super().setUp()
        self.folder = empty_download_folder(self.display)
        self.gate = threading.Event()  # lets the held report finish
        self.stream_ended = threading.Event()  # the endless stream's connection went
        self.addCleanup(self.gate.set)
        self.server.route("/", self.server.static(PAGE))
        for path in ("/loop.bin", "/many.bin"):
            self.server.route(path, self.server.static(b"x" * 100, "application/octet-stream", headers=attachment(
                path.lstrip("/"))))
        self.server.route("/stream", self.stream)
        self.server.route("/report.txt", self.held_report)
        self.server.route("/export.txt", self.held_report)
        self.server.route("/popup", self.server.static(POPUP))
        self.server.route("/slow.txt", self.slow_export)

    def stream(self, req):
        # Never ends: no length, a chunk every 20 ms until the program lets go.
        req.start(200, attachment("stream.bin"), "application/octet-stream")
        try:
            while not self.server.stopping.is_set():
                req.write(CHUNK)
                time.sleep(0.02)
        except OSError:
            self.stream_ended.set()

    def slow_export(self, req):
        # A server that takes its time to make the file.
        self.server.stopping.wait(SLOW_SECONDS)
        req.send(200, b"export\n", "text/plain", attachment("slow.txt"))

    def held_report(self, req):
        req.start(200, attachment(req.path.lstrip("/")), "text/plain", len(REPORT), "HTTP/1.1")
        req.write(REPORT[:HALF])
        self.gate.wait(60)
        req.write(REPORT[HALF:])

    def save_dialogs(self):
        return self.display.viewable(SAVE_ROLE, SAVE_TITLE)

    def refusals(self, app):
        return (h.read(app.stderr_path) or "").count(REFUSED)

    def shown(self, app):
        return [n for n in self.heard(app) if n["showing"]]

    def strip(self, app, window, over=None):
        """The strip's lines as shown in the window (not in the window `over` it): [(name, progress text)], top
        down, and the boxes of its 取消 buttons."""
        def inside(b, w):
            return w.x <= b[0] and b[0] + b[2] <= w.x + w.w and w.y <= b[1] and b[1] + b[3] <= w.y + w.h
        nodes = self.shown(app)
        buttons = sorted((n["box"] for n in nodes if n["role"] == "push button" and n["name"] == "取消"
                          and inside(n["box"], window) and not (over and inside(n["box"], over))),
                         key=lambda b: b[1])
        labels = [n for n in nodes if n["role"] == "label" and n["box"]]
        lines = []
        for button in buttons:
            row = sorted((n for n in labels if abs(n["box"][1] + n["box"][3] / 2 - button[1] - button[3] / 2) < 8),
                         key=lambda n: n["box"][0])
            lines.append(tuple(n["name"] or n["text"] for n in row))
        return lines, buttons

    def wait_for_strip(self, app, window, predicate, what, over=None):
        got = None

        def holds():
            nonlocal got
            got = self.strip(app, window, over)
            return predicate(got[0])
        if not h.wait_until(holds, 15, 0.3):
            self.fail(f"the strip did not show {what}: {got}; screen: {self.snapshot('strip')}" + self.diag())
        return got

    def part_size(self, name):
        return max((p.stat().st_size for p in self.folder.glob(f"{name}.part*") if p.exists()), default=0)

    def save(self, main, link):
        self.click_box(main, link, *LINKS[link], navigates=link != "many")
        dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)
        self.display.key("Return", dialog)
        self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)

    def test_downloads_need_the_user_and_show_while_they_run(self):
        d = self.display
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()

            with self.subTest("a download loop without input"):
                def looped():
                    self.assertEqual(self.save_dialogs(), [], "a save dialog without the user's action")
                    return len(self.server.requests_for("/loop.bin")) >= LOOP_ROUNDS
                self.assertTrue(h.wait_until(looped, LOOP_ROUNDS + 10, 0.2), self.diag())
                self.assertTrue(h.wait_until(lambda: self.refusals(app), 5, 0.2), "no line in the log" + self.diag())
                self.assertEqual(self.save_dialogs(), [])
                self.assertEqual(self.refusals(app), 1, "one line for the whole loop")
                self.assertEqual(list(self.folder.iterdir()), [])

            with self.subTest("thirty downloads from one click"):
                self.click_box(main, "many", *LINKS["many"])
                dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)
                d.key("Escape", dialog)
                self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
                # None of the other 29 asks afterwards.
                self.assertFalse(h.wait_until(self.save_dialogs, 3, 0.2), "a second save dialog from one click")

            with self.subTest("a download the server takes long to answer"):
                clicked = time.monotonic()
                self.click_box(main, "slow", *LINKS["slow"], navigates=True)
                dialog = self.window(SAVE_ROLE, SLOW_SECONDS + 15, title=SAVE_TITLE)
                self.assertGreater(time.monotonic() - clicked, SLOW_SECONDS - 1)
                d.key("Escape", dialog)
                self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)

            with self.subTest("progress, and 取消 for an endless stream"):
                self.save(main, "stream")
                self.assertTrue(h.wait_until(lambda: self.part_size("stream.bin") > 4 * len(CHUNK), 15, 0.2),
                                self.diag())
                self.save(main, "report")
                self.assertTrue(h.wait_until(lambda: self.part_size("report.txt") >= HALF, 15, 0.2), self.diag())
                lines, buttons = self.wait_for_strip(
                    app, main, lambda lines: len(lines) == 2 and lines[0][-1].startswith("已收到")
                    and lines[1][-1].startswith("50%（"), "both downloads")
                self.assertEqual([line[0] for line in lines], ["stream.bin", "report.txt"])
                self.assertEqual(lines[1][-1], "50%（262.1\xa0kB / 524.3\xa0kB）")
                x, y, w, height = self.browser_rect(main)
                self.assertTrue(all(y < b[1] and b[1] + b[3] <= y + height for b in buttons),
                                f"the strip is not in the page area {x, y, w, height}: {buttons}")

                d.click(*h.centre(buttons[0]))
                self.assertTrue(self.stream_ended.wait(10), "the stream still runs" + self.diag())
                self.assertTrue(h.wait_until(lambda: not list(self.folder.glob("stream.bin*")), 10, 0.2),
                                f"the stream's partial file stays: {list(self.folder.iterdir())}")
                self.wait_for_strip(app, main, lambda lines: [line[0] for line in lines] == ["report.txt"],
                                    "the report alone")

                self.gate.set()
                self.assertTrue(h.wait_until(lambda: (self.folder / "report.txt").exists(), 15, 0.2), self.diag())
                self.assertEqual((self.folder / "report.txt").read_bytes(), REPORT)
                self.wait_for_strip(app, main, lambda lines: lines == [], "nothing once the downloads ended")
                self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["report.txt"])

            with self.subTest("a window of the site shows its own downloads"):
                self.gate = threading.Event()
                self.addCleanup(self.gate.set)
                self.click_box(main, "popup", *LINKS["popup"])
                popup = self.window(POPUP_ROLE, 15, title=POPUP_TITLE)
                d.click(*popup.abs(POPUP_LINK[0] + h.BOX_W // 2, 20 + POPUP_LINK[1] + h.BOX_H // 2))
                dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)
                d.key("Return", dialog)
                self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
                self.assertTrue(h.wait_until(lambda: self.part_size("export.txt") >= HALF, 15, 0.2), self.diag())
                popup = self.window(POPUP_ROLE, 5, title=POPUP_TITLE)
                lines, buttons = self.wait_for_strip(app, popup, lambda lines: [line[0] for line in lines]
                                                     == ["export.txt"], "the export in its window")
                self.wait_for_strip(app, main, lambda lines: [line[0] for line in lines] == ["export.txt"],
                                    "the export in the main window", over=popup)
                d.click(*h.centre(buttons[0]))
                self.assertTrue(h.wait_until(lambda: not list(self.folder.glob("export.txt*")), 10, 0.2),
                                f"the export's partial file stays: {list(self.folder.iterdir())}")
                self.wait_for_strip(app, main, lambda lines: lines == [], "nothing once the export was cancelled")
                self.wait_for_strip(app, popup, lambda lines: lines == [], "nothing in the export's window")
            self.quit_through_the_exit_question(app, main)


if __name__ == "__main__":
    import unittest
    unittest.main()
