"""退出登录 leaves nothing of the old session: what the old page had in flight when the user logged out (a request
and a beacon whose server holds the answer) and what it would send on leaving (a beacon and a keep-alive fetch on
pagehide), each answered with a cookie, never reach the new session: neither its first start page nor the next. A
download that runs is named in the question and ends with the old session, leaving no partial file and no failure
notice."""

import threading
import time

import harness as h
from harness import BOX_STYLE, SAVE_ROLE, SAVE_TITLE, WebTestCase, box, empty_download_folder

LOG_OUT = "l"  # the command's mnemonic in the window menu
DOWNLOAD = (300, 100)
REPORT = b"r" * 65536
PAGE = h.make_page(style=BOX_STYLE, body=box("a", "dl", *DOWNLOAD, "report", href="/report.txt"), script="""
  fetch('/held-in-flight', {cache: 'no-store'}).catch(function () {});
  navigator.sendBeacon('/held-beacon', 'hello');
  window.addEventListener('pagehide', function () {
    navigator.sendBeacon('/beacon', 'bye');
    fetch('/held-keepalive', {method: 'POST', body: 'bye', keepalive: true, cache: 'no-store'});
  });
""")
# (route, cookie it sets for a request of the old session, whether its answer waits for the test's gate)
OLD_SESSION_ROUTES = (("/held-in-flight", "in-flight", True), ("/held-beacon", "held-beacon", True),
                      ("/beacon", "beacon", False), ("/held-keepalive", "keepalive", True))


class LogOutTest(WebTestCase):

    def setUp(self):
        super().setUp()
        self.logins = 0
        self.gate = threading.Event()
        self.handled = threading.Semaphore(0)  # released as each held answer of the old session is given
        self.addCleanup(self.gate.set)
        self.server.route("/", self.start_page)
        self.server.route("/report.txt", self.held_report)
        self.folder = empty_download_folder(self.display)
        for path, cookie, held in OLD_SESSION_ROUTES:
            self.server.route(path, self.cookie_route(cookie, held))

    def start_page(self, req):
        # A start page without a login logs in: sid=1 for the old session, sid=2 for the new one.
        headers = {}
        if "sid=" not in req.headers.get("Cookie", ""):
            self.logins += 1
            headers["Set-Cookie"] = f"sid={self.logins}; Path=/; Max-Age=3600"
        req.send(200, PAGE, headers=headers)

    def cookie_route(self, name, held):
        """A request of the old session is answered with a cookie (once the gate opens, if held); the new
        session's own requests get a plain answer."""
        def answer(req):
            old = "sid=1" in req.headers.get("Cookie", "")
            if held and old:
                self.gate.wait(60)
            try:
                req.send(200, b"ok", "text/plain", {"Set-Cookie": f"{name}=old; Path=/; Max-Age=3600"} if old else {})
            except OSError:
                pass  # the program gave the request up
            finally:
                if held and old:
                    self.handled.release()
        return answer

    def held_report(self, req):
        req.start(200, {"Content-Disposition": 'attachment; filename="report.txt"'}, "text/plain", 2 * len(REPORT),
                  "HTTP/1.1")
        req.write(REPORT)
        self.gate.wait(60)
        req.write(REPORT)

    def start_page_request(self, since):
        hit = self.server._wait(lambda: self.server.requests, lambda r: r.time >= since and r.path == "/", 15)
        self.assertIsNotNone(hit, "the start page was not loaded" + self.diag())
        return hit.headers.get("Cookie", "")

    def test_what_the_old_pages_send_never_reaches_the_new_session(self):
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            self.click_box(main, "dl", *DOWNLOAD, navigates=True)
            self.display.key("Return", self.window(SAVE_ROLE, 15, title=SAVE_TITLE))
            self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
            self.assertTrue(h.wait_until(lambda: any(p.stat().st_size >= len(REPORT) for p in
                                                     self.folder.glob("report.txt.part*")), 15, 0.2), self.diag())
            for path in ("/held-in-flight", "/held-beacon"):
                method = "GET" if path == "/held-in-flight" else "POST"
                self.assertIsNotNone(self.server.wait_for_request(path, 10, method=method), self.diag())
            self.choose_window_command(main, LOG_OUT)
            dialog = self.window(title=h.DIALOG_TITLE, timeout=10)
            heard = [n["name"] or n["text"] for n in self.heard(app, "alert") if n["showing"]]
            self.assertTrue(any(t.endswith("\n正在下载“report.txt”（50%），退出登录将中断下载。") for t in heard), heard)
            since = time.monotonic()
            self.display.key("Return", dialog)
            self.assertEqual(self.start_page_request(since), "", "the new session's start page carried cookies")
            self.wait_for_page(main)
            self.assertTrue(h.wait_until(lambda: not list(self.folder.iterdir()), 10, 0.2),
                            f"the download left {list(self.folder.iterdir())}")
            self.assertEqual(self.display.viewable(title="下载失败"), [], "a failure was told for the download")

            # The held answers of the old session come now, in the new one, each with its cookie.
            self.gate.set()
            held = [path for path, _, is_held in OLD_SESSION_ROUTES if is_held]
            asked = [path for path in held if self.server.requests_for(path, method=None)]
            for _ in asked:
                self.assertTrue(self.handled.acquire(timeout=10), "a held answer was not given")

            since = time.monotonic()
            self.display.key("F5", main)
            cookies = self.start_page_request(since)
            self.assertIn("sid=2", cookies, "the new session does not keep its own login")
            for _, cookie, _ in OLD_SESSION_ROUTES:
                self.assertNotIn(f"{cookie}=", cookies, "a request of the old page wrote to the new session")
            self.wait_for_page(main)
            self.assertEqual(self.display.viewable(title="下载失败"), [], "a failure was told for the download")
            self.quit_through_the_exit_question(app, main)


if __name__ == "__main__":
    import unittest
    unittest.main()
