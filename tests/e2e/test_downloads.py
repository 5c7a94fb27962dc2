"""Downloads never lose or fake data: only a whole file is put in place, every failure is told, two downloads of
one name get two files, quitting names what runs, what the engine cannot show is downloaded, and a name too long
for the file system is shortened before the save dialog sees it."""

import re
import threading
import time
import unittest
import urllib.parse

import harness as h
from harness import BOX_STYLE, DIALOG_TITLE, SAVE_ROLE, SAVE_TITLE, WebTestCase, box, empty_download_folder

REPORT = "".join(f"{i:06d} 朔岚 report line\n" for i in range(20000)).encode()  # about half a megabyte
HALF = len(REPORT) // 2
OLD_REPORT = b"an older report, kept by the user\n"
DISPOSITION = {"Content-Disposition": 'attachment; filename="report.txt"'}
CHUNK = 64 * 1024
DATA = bytes(range(256)) * 64
LONG_STEM = ("第一季度销售报表" * 40)[:295]  # with ".xlsx": 300 characters, 890 bytes of UTF-8
SAVED, FAILED = "下载完成", "下载失败"


class DownloadCase(WebTestCase):
    LINKS = {"dl": (300, 100), "raw": (550, 100), "inline": (800, 100), "long": (300, 220)}
    PAGE = h.make_page(style=BOX_STYLE, body=box("a", "dl", *LINKS["dl"], "report", href="/download")
                       + box("a", "raw", *LINKS["raw"], "raw", href="/files/data.bin")
                       + box("a", "inline", *LINKS["inline"], "inline", href="/inline")
                       + box("a", "long", *LINKS["long"], "long", href="/long"))

    def setUp(self):
        super().setUp()
        self.folder = empty_download_folder(self.display)
        self.gate = threading.Event()  # lets a held or broken download go on
        self.dropped = threading.Event()  # set once a broken download's connection went
        self.addCleanup(lambda: self.gate.set())

    # -- what the server answers ---------------------------------------------------------------------------------

    def full(self, req):
        req.send(200, REPORT, "text/plain; charset=utf-8", DISPOSITION)

    def held(self, req):
        # The whole report, its second half once the test opens the gate.
        gate = self.gate
        req.start(200, DISPOSITION, "text/plain; charset=utf-8", len(REPORT), "HTTP/1.1")
        req.write(REPORT[:HALF])
        gate.wait(60)
        req.write(REPORT[HALF:])

    def broken(self, req, version="HTTP/1.1"):
        # Promises the whole report, sends a part, then drops the connection once the test says so.
        req.start(200, DISPOSITION, "text/plain; charset=utf-8", len(REPORT), version)
        req.write(REPORT[:CHUNK])
        self.gate.wait(30)
        req.drop()
        self.dropped.set()

    def broken_http10(self, req):
        self.broken(req, "HTTP/1.0")

    def chunked_cut(self, req):
        # Chunked, and the connection closes inside a chunk: the final (empty) chunk never comes.
        req.start(200, {**DISPOSITION, "Transfer-Encoding": "chunked"}, "text/plain; charset=utf-8", None, "HTTP/1.1")
        for start in range(0, 4 * CHUNK, CHUNK):
            req.write(b"%x\r\n" % CHUNK + REPORT[start:start + CHUNK] + b"\r\n")
        req.write(b"%x\r\n" % CHUNK + REPORT[4 * CHUNK:4 * CHUNK + 1000])
        self.gate.wait(30)
        req.drop()
        self.dropped.set()

    def missing(self, req):
        req.send(404, b"no such report", "application/octet-stream", DISPOSITION)

    # -- what the user sees ------------------------------------------------------------------------------------

    def files(self):
        """Name and content of every file in the downloads folder."""
        found = {}
        for path in self.folder.iterdir():
            try:
                found[path.name] = path.read_bytes()
            except FileNotFoundError:
                pass  # a partial file removed meanwhile
        return found

    def settle_on(self, expected, timeout=15):
        if not h.wait_until(lambda: self.files() == expected, timeout, 0.2):
            self.fail(f"downloads folder holds { {k: len(v) for k, v in self.files().items()} }, expected "
                      f"{ {k: len(v) for k, v in expected.items()} }" + self.diag())

    def part_reaches(self, name, size):
        """Waits until the download to `name` has written `size` bytes beside it (to "<name>.part", or to the
        engine's own file for it, "<name>.part.wkdownload")."""
        def written():
            return max((p.stat().st_size for p in self.folder.glob(f"{name}.part*") if p.exists()), default=0)
        self.assertTrue(h.wait_until(lambda: written() >= size, 15, 0.1),
                        f"{name} did not reach {size} bytes: {sorted(self.files())}" + self.diag())

    def save_with(self, main, link, *answers):
        """Clicks a link, answers the save dialog with these keys and waits until the dialog has gone."""
        self.click_box(main, link, *self.LINKS[link], navigates=True)
        dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)
        for answer in answers:
            self.display.key(answer, dialog)
        return dialog

    def texts(self, app):
        return [n["name"] or n["text"] for n in self.heard(app) if n["showing"]]

    def name_file(self, app, dialog, name):
        """Puts name in the save dialog's name field, replacing what is there. GTK selects the suggested name's
        stem only once the new dialog has settled, which on a slow machine comes after the first keys and turns
        them into a different name; so the keys are sent again until the field holds exactly name."""
        def typed():
            self.display.key("ctrl+a", dialog)
            self.display.type(name, dialog)
            return h.wait_until(lambda: name in self.texts(app), 3, 0.2)

        self.assertTrue(h.wait_until(typed, 20, 0), f"the name field never held {name!r}" + self.diag())


class DownloadTest(DownloadCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.recorder = h.NotificationRecorder.started_for(cls)
        cls.browser.install(also=("inode/directory",))  # takes the folder that "打开文件夹" opens

    def notices(self, since):
        return [(n["summary"], n["body"]) for n in self.recorder.sent()[since:]]

    def new_dialog(self, known):
        """A managed window that was not there before (GTK's overwrite question), within 5 s."""
        found = h.wait_until(lambda: [w for w in self.display.client_windows()
                                      if w.viewable and w.id not in known], 5, 0.2)
        self.assertTrue(found, "no overwrite question" + self.diag())
        return found[0]

    def test_only_whole_files_are_saved_and_every_failure_is_told(self):
        d = self.display
        failed = "“report.txt”没有保存："
        # (case, file already there, route, answers, the folder afterwards, the notice: title and a part of its
        # body). Answers go to the save dialog, "replace:" ones to the overwrite question an existing file brings.
        cases = (
            ("accept", None, "full", ["Return"], {"report.txt": REPORT},
             (SAVED, f"“report.txt”已保存到 {self.folder}。")),
            ("cancel", None, "full", ["Escape"], {}, None),
            ("existing, overwrite declined", OLD_REPORT, "full", ["Return", "replace:Escape", "Escape"],
             {"report.txt": OLD_REPORT}, None),
            ("existing, overwrite confirmed", OLD_REPORT, "full", ["Return", "replace:Return"],
             {"report.txt": REPORT}, (SAVED, "“report.txt”已保存到")),
            ("broken connection", None, "broken", ["Return"], {}, (FAILED, failed + "网络连接中断")),
            ("broken connection, existing replaced", OLD_REPORT, "broken", ["Return", "replace:Return"],
             {"report.txt": OLD_REPORT}, (FAILED, failed + "网络连接中断")),
            # HTTP/1.0: the engine itself takes the early end for the end of the file; the promised length tells.
            ("HTTP/1.0 broken connection", None, "broken_http10", ["Return"], {},
             (FAILED, failed + "文件不完整：只收到 65.5\xa0kB，应有 520.0\xa0kB")),
            ("HTTP/1.0 broken connection, existing replaced", OLD_REPORT, "broken_http10",
             ["Return", "replace:Return"], {"report.txt": OLD_REPORT}, (FAILED, failed + "文件不完整")),
            # Cut inside a chunk. (A chunked body cut between two chunks looks complete to the engine, which
            # does not say whether the final chunk came; with no length promised nothing else can tell.)
            ("chunked, cut before the final chunk", None, "chunked_cut", ["Return"], {},
             (FAILED, failed + "网络连接中断")),
            # An error page is no file: told at once, without a save dialog.
            ("not found", None, "missing", [], {}, (FAILED, failed + "服务器返回了错误（HTTP 404）")),
        )
        with self.launched() as app:
            main = self.to_main()
            for case, existing, route, answers, expected, notice in cases:
                with self.subTest(case=case):
                    for path in self.folder.iterdir():
                        path.unlink()
                    if existing is not None:
                        (self.folder / "report.txt").write_bytes(existing)
                    self.gate.clear()
                    self.dropped.clear()
                    self.server.route("/download", getattr(self, route))
                    told = len(self.recorder.sent())
                    asked = len(self.server.requests_for("/download"))
                    self.click_box(main, "dl", *self.LINKS["dl"], navigates=True)
                    if answers:
                        dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)
                        known = {w.id for w in d.client_windows()}
                        for answer in answers:
                            if answer.startswith("replace:"):
                                d.key(answer.partition(":")[2], self.new_dialog(known))
                                time.sleep(0.5)
                            else:
                                d.key(answer, dialog)
                        self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
                    self.assertIsNotNone(self.server.wait_for_request("/download", 10, nth=asked + 1), self.diag())
                    self.assertEqual(len(self.server.requests_for("/download")), asked + 1, self.diag())
                    self.gate.set()
                    if route in ("broken", "broken_http10", "chunked_cut"):
                        self.assertTrue(self.dropped.wait(5), "the broken download's connection was not dropped")

                    if notice:
                        self.recorder.wait_for(told + 1, 15)
                    self.settle_on(expected)
                    time.sleep(1.5)  # a late rename, a left-over partial file or a second notice would show by now
                    self.assertEqual(self.files(), expected)
                    got = self.notices(told)
                    if notice is None:
                        self.assertEqual(got, [], "a notice for a download the user did not want")
                    else:
                        self.assertEqual(len(got), 1, got)
                        self.assertEqual(got[0][0], notice[0], got)
                        self.assertIn(notice[1], got[0][1])
                    self.assertEqual(self.display.viewable(title=SAVE_TITLE), [], "a save dialog is left open")
            self.assertTrue(app.running(), self.diag())
            strays = [str(p) for p in (*self.folder.parent.glob("*.part*"), *self.folder.glob("*.part*"))]
            self.assertEqual(strays, [])

            # "打开文件夹" on a completion notice opens the folder.
            done = next(n for n in self.recorder.sent() if n["summary"] == SAVED)
            self.assertEqual(done["actions"], ["open-folder", "打开文件夹"])
            self.recorder.click(done["id"], "open-folder")
            opened = self.browser.wait_for_urls(10)
            self.assertEqual(len(opened), 1, self.diag())
            self.assertIn(opened[0], (str(self.folder), self.folder.as_uri()))  # GIO gives a local file by its path

    def test_two_downloads_of_one_name_get_two_files_and_quitting_names_those_that_run(self):
        d = self.display
        self.server.route("/download", self.held)
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            # The first takes the name; while it runs, the next is offered "report (1).txt".
            self.save_with(main, "dl", "Return")
            self.part_reaches("report.txt", HALF)
            self.save_with(main, "dl", "Return")
            self.part_reaches("report (1).txt", HALF)
            # A name another download is writing cannot be chosen: the user is told and offered a free one.
            dialog = self.save_with(main, "dl")
            self.name_file(app, dialog, "report.txt")
            d.key("Return", dialog)
            busy = self.window("MessageBox", 5, title=DIALOG_TITLE)
            self.assertIn("另一个下载正在保存为“report.txt”，请换一个文件名。", self.texts(app))
            d.key("Return", busy)
            self.window("MessageBox", 5, title=DIALOG_TITLE, viewable=False)
            d.key("Return", self.window(SAVE_ROLE, 5, title=SAVE_TITLE))
            self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
            self.part_reaches("report (2).txt", HALF)

            # Quitting names what runs, beneath the question; "No" lets them finish.
            d.key("alt+F4", main)
            question = self.window(title=DIALOG_TITLE, timeout=5)
            texts = self.texts(app)
            self.assertIn("确实要退出系统吗？", texts)
            self.assertIn("正在下载 3 个文件：“report.txt”、“report (1).txt”、“report (2).txt”，退出将中断下载。", texts)
            d.key("alt+n", question)
            self.window(title=DIALOG_TITLE, timeout=5, viewable=False)
            told = len(self.recorder.sent())
            self.gate.set()
            names = ("report (1).txt", "report (2).txt", "report.txt")
            self.settle_on({name: REPORT for name in names})
            self.recorder.wait_for(told + 3, 10)
            self.assertEqual(sorted(self.notices(told)), [(SAVED, f"“{name}”已保存到 {self.folder}。") for name in names])

            # "Yes" ends the download with the program and leaves nothing behind.
            for path in self.folder.iterdir():
                path.unlink()
            self.gate = threading.Event()
            self.save_with(main, "dl", "Return")
            self.part_reaches("report.txt", HALF)
            d.key("alt+F4", main)
            question = self.window(title=DIALOG_TITLE, timeout=5)
            note = [t for t in self.texts(app) if t.startswith("正在下载")]
            self.assertEqual(len(note), 1, note)
            self.assertRegex(note[0], r"^正在下载“report\.txt”（\d+%），退出将中断下载。$")
            self.assertTrue(40 <= int(re.search(r"(\d+)%", note[0]).group(1)) <= 60, note)
            d.key("alt+y", question)
            self.assertEqual(app.wait(10), 0, self.diag())
            self.assertEqual(sorted(self.files()), [])
            self.assert_nothing_left(app)

    def test_what_the_engine_cannot_show_is_a_download_and_long_names_fit(self):
        self.server.route("/files/data.bin", self.server.static(DATA, "application/octet-stream"))
        self.server.route("/inline", self.server.static(
            DATA, "application/x-shuolan-report", headers={"Content-Disposition": 'inline; filename="scan.xyz"'}))
        long_name = urllib.parse.quote(LONG_STEM + ".xlsx")
        self.server.route("/long", self.server.static(
            DATA, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
            headers={"Content-Disposition": f"attachment; filename*=UTF-8''{long_name}"}))
        # The name the file system takes: 250 bytes of the name, whole characters, then the extension.
        fitted = LONG_STEM[:83] + ".xlsx"
        expected = {}
        with self.launched() as app:
            main = self.to_main()
            for link, name in (("raw", "data.bin"), ("inline", "scan.xyz"), ("long", fitted)):
                with self.subTest(link=link):
                    told = len(self.recorder.sent())
                    self.save_with(main, link, "Return")
                    expected[name] = DATA
                    self.settle_on(expected)
                    self.recorder.wait_for(told + 1, 10)
                    self.assertEqual([n[0] for n in self.notices(told)], [SAVED])
            self.assertEqual(len(fitted.encode()), 254)
            self.wait_for_page(main, timeout=2)  # the page stays
            self.assertTrue(app.running(), self.diag())


class DownloadWithoutNotificationsTest(DownloadCase):
    """Where the desktop shows no notifications, a failure still reaches the user."""

    def test_a_failure_shows_a_message_box(self):
        self.server.route("/download", self.broken_http10)
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            self.save_with(main, "dl", "Return")
            self.gate.set()
            box_window = self.window("MessageBox", 15, title=FAILED)
            self.assertTrue(any(t.startswith("“report.txt”没有保存：文件不完整") for t in self.texts(app)),
                            self.texts(app))
            self.display.key("Return", box_window)
            self.window("MessageBox", 5, title=FAILED, viewable=False)
            self.assertEqual(self.files(), {})
            self.assertTrue(app.running(), self.diag())


if __name__ == "__main__":
    unittest.main()
