"""退出登录 leaves nothing of the old session: what the old page had in flight when the user logged out (a request
and a beacon whose server holds the answer) and what it would send on leaving (a beacon and a keep-alive fetch on
pagehide), each answered with a cookie, never reach the new session: neither its first start page nor the next."""

import threading
import time

import harness as h
from harness import WebTestCase

LOG_OUT = "l"  # the command's mnemonic in the window menu
PAGE = h.make_page(script="""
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

    def start_page_request(self, since):
        hit = self.server._wait(lambda: self.server.requests, lambda r: r.time >= since and r.path == "/", 15)
        self.assertIsNotNone(hit, "the start page was not loaded" + self.diag())
        return hit.headers.get("Cookie", "")

    def test_what_the_old_pages_send_never_reaches_the_new_session(self):
        with self.launched() as app:
            main = self.to_main()
            for path in ("/held-in-flight", "/held-beacon"):
                method = "GET" if path == "/held-in-flight" else "POST"
                self.assertIsNotNone(self.server.wait_for_request(path, 10, method=method), self.diag())
            self.choose_window_command(main, LOG_OUT)
            dialog = self.window(title=h.DIALOG_TITLE, timeout=10)
            since = time.monotonic()
            self.display.key("Return", dialog)
            self.assertEqual(self.start_page_request(since), "", "the new session's start page carried cookies")
            self.wait_for_page(main)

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
            self.quit_through_the_exit_question(app, main)


if __name__ == "__main__":
    import unittest
    unittest.main()
