"""What users of the web app expect from the client around the page: new windows in their own browser, a login that
lasts, no permissions handed out, no way past a bad certificate, a page that comes back after a crash, clean ends,
and a window that never freezes behind a start page that does not answer."""

import os
import shutil
import signal
import tempfile
import threading
import time
import unittest
import uuid
from pathlib import Path

import harness as h
from harness import AGAIN_RGB, BOX_STYLE, ERROR_PAGE_RGB, SITE_HOST, TLS_RGB, WebTestCase, box, hex_colour

# ----------------------------------------------------------------------------------------------------------------

def _other_url(path):
    """The same server under another host name: a site that is not the vendor's."""
    return f"http://localhost:{h.page_port()}{path}"


class NewWindowTest(WebTestCase):
    # (box id, element, page position, href / script, address the desktop gets: None for nothing)
    LINKS = (
        ("blank", "a", (300, 100), {"href": _other_url("/other"), "target": "_blank"}, _other_url("/other")),
        ("open", "button", (550, 100), {"onclick": f"window.open('{_other_url('/other2')}')"}, _other_url("/other2")),
        ("file", "a", (300, 220), {"href": "file:///etc/passwd", "target": "_blank"}, None),
        ("mail", "a", (550, 220), {"href": "mailto:someone@example.com", "target": "_blank"},
         "mailto:someone@example.com"),
        ("custom", "a", (800, 220), {"href": "foo:bar", "target": "_blank"}, None),
    )
    PAGE = h.make_page(
        style=BOX_STYLE,
        body="".join(box(tag, box_id, left, top, box_id, **attrs) for box_id, tag, (left, top), attrs, _ in LINKS),
        # A window the page opens by itself, with no click behind it: a pop-up, never shown anywhere.
        script=f"setTimeout(function () {{ window.open('{_other_url('/popup')}'); window.open('/popup'); }}, 300);")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The recorder takes these too, so handing any of them to the desktop would show.
        cls.browser.install(also=("mailto", "foo", "text/plain"))

    def test_user_opened_web_windows_go_to_the_default_browser_only(self):
        with self.launched():
            main = self.to_main()
            for box_id, _, (left, top), _, expected in self.LINKS:
                with self.subTest(link=box_id):
                    before = len(self.browser.urls())
                    self.click_box(main, box_id, left, top)
                    if expected:
                        got = h.wait_until(lambda: self.browser.urls()[before:], 10) or []
                    else:
                        time.sleep(2)  # the desktop gets its address within that when it gets it at all
                        got = self.browser.urls()[before:]
                    self.assertEqual(got, [expected] if expected else [], self.diag())

            time.sleep(1)
            self.assertEqual([u for u in self.browser.urls() if "/popup" in u], [], "page's own pop-up opened")
            fetched = [hit.path for hit in self.server.requests if hit.path in ("/other", "/other2", "/popup")]
            self.assertEqual(fetched, [], "the embedded browser loaded a new window's page")
            self.assertEqual(len(self.server.requests_for("/")), 1, "the page was loaded again" + self.diag())
            self.wait_for_page(main, timeout=2)


# ----------------------------------------------------------------------------------------------------------------

class StoredLoginTest(WebTestCase):

    def setUp(self):
        super().setUp()
        self.sid = uuid.uuid4().hex
        page = h.make_page(script="report('cookie', null, {value: document.cookie});")

        def root(req):
            # Log in on the first visit: a cookie meant to last an hour.
            cookie = {} if "sid=" in req.headers.get("Cookie", "") else {
                "Set-Cookie": f"sid={self.sid}; Max-Age=3600; Path=/"}
            req.send(200, page, headers=cookie)
        self.server.route("/", root)

    def test_login_cookie_survives_a_restart(self):
        d = self.display
        with self.launched() as app:
            main = self.to_main()
            first = self.server.requests_for("/")[0]
            self.assertNotIn("sid=", first.headers.get("Cookie", ""), "a cookie before the first visit")
            seen = self.server.wait_for_report("cookie", 5)
            self.assertIsNotNone(seen, self.diag())
            self.assertIn(f"sid={self.sid}", seen["value"], "the page did not get its login cookie")
            # The user quits the usual way.
            d.click(*main.abs(*h.centre(h.titlebar_button_rect(main.w, 2, 0))))
            d.key("Return", self.window(title=h.DIALOG_TITLE, timeout=5))
            self.assertEqual(app.wait(10), 0, self.diag())

        with self.launched():
            self.to_main()
            again = self.server.requests_for("/")[0]
            self.assertIn(f"sid={self.sid}", again.headers.get("Cookie", ""),
                          "the login did not last over a restart" + self.diag())
            seen = self.server.wait_for_report("cookie", 5)
            self.assertIsNotNone(seen, self.diag())
            self.assertIn(f"sid={self.sid}", seen["value"])


# ----------------------------------------------------------------------------------------------------------------

class PermissionTest(WebTestCase):
    ASK = (300, 100)
    PAGE = h.make_page(style=BOX_STYLE, body=box("button", "ask", *ASK, "ask", onclick="ask('click')"), script="""
  window.ask = function (via) {
    if (window.Notification) {
      Notification.requestPermission().then(function (p) { report('notification', null, {value: p, via: via}); });
    } else {
      report('notification', null, {value: 'no Notification API', via: via});
    }
    navigator.geolocation.getCurrentPosition(
      function () { report('geolocation', null, {value: 'position', via: via}); },
      function (e) { report('geolocation', null, {value: e.code, via: via}); });
  };
  window.addEventListener('load', function () { ask('load'); });
""")

    def test_page_permission_requests_other_than_the_sites_notifications_are_denied(self):
        with self.launched():
            main = self.to_main()
            self.click_box(main, "ask", *self.ASK)
            # The start page is the vendor's own: it may notify from a user's click, as in a browser (see
            # test_site_features); nothing else. Geolocation's error code 1 is PERMISSION_DENIED.
            for via, kind, outcome in (("load", "notification", "denied"), ("load", "geolocation", 1),
                                       ("click", "notification", "granted"), ("click", "geolocation", 1)):
                with self.subTest(asked_on=via, permission=kind):
                    got = self.server.wait_for_report(lambda r: r["type"] == kind and r.get("via") == via, 10)
                    self.assertIsNotNone(got, f"no {kind} outcome" + self.diag())
                    self.assertEqual(got["value"], outcome)


# ----------------------------------------------------------------------------------------------------------------

class CertificateTest(WebTestCase):
    LINK = (300, 100)

    @classmethod
    def setUpClass(cls):
        folder = Path(tempfile.mkdtemp(prefix="shuolan-e2e-tls-"))
        cls.addClassCleanup(shutil.rmtree, folder, True)
        cls.tls = h.TlsServer(folder, h.TLS_PAGE)
        cls.addClassCleanup(cls.tls.close)
        cls.PAGE = h.make_page(style=BOX_STYLE, body=box("a", "tls", *cls.LINK, "secure",
                                                         href=f"https://127.0.0.1:{cls.tls.port}/"))
        super().setUpClass()

    def test_self_signed_certificate_gets_the_error_page(self):
        with self.launched():
            main = self.to_main()
            self.click_box(main, "tls", *self.LINK, navigates=True)
            self.assertTrue(h.wait_until(lambda: self.tls.connections, 10), "the engine never connected")
            # The start page gives way to the engine's error page.
            h.wait_until(lambda: not h.close(self.middle(main), h.PAGE_RGB), 10)
            time.sleep(1)  # a page arriving late over the connection would be on screen by now
            middle = self.middle(main)
            if h.close(middle, TLS_RGB) or h.close(middle, h.PAGE_RGB):
                self.fail(f"{'the site behind the bad certificate' if h.close(middle, TLS_RGB) else 'the start page'}"
                          f" is shown, not the engine's error page; screen: {self.snapshot('tls')}" + self.diag())
            self.assertEqual(self.tls.request_lines, [], "a request went out over the untrusted connection")
            self.assertTrue(self.tls.handshake_errors, "no failed handshake recorded")


# ----------------------------------------------------------------------------------------------------------------

class CrashRecoveryTest(WebTestCase):

    def setUp(self):
        super().setUp()
        first, again = h.TEST_PAGE, h.make_page(style=f"html, body {{ background: {hex_colour(AGAIN_RGB)}; }}")
        # The first load is the test page; every later one a page of another colour, so a reload shows.
        self.server.route("/", lambda req: req.send(200, again if len(self.server.requests_for("/")) > 1 else first))

    def kill_web_process(self, app, not_pid=None):
        procs = h.wait_until(lambda: [p for p in app.web_processes() if p.pid != not_pid], 10)
        self.assertTrue(procs, "no web process to kill" + self.diag())
        self.assertEqual(len(procs), 1, [str(p) for p in procs])
        os.kill(procs[0].pid, signal.SIGKILL)
        return procs[0].pid, time.monotonic()

    def test_page_comes_back_after_a_crash_and_an_error_page_stops_a_crash_loop(self):
        with self.launched() as app:
            main = self.to_main()
            pid, killed = self.kill_web_process(app)
            reload = self.server.wait_for_request("/", 10, nth=2)
            self.assertIsNotNone(reload, "the page was not requested again after its web process died"
                                 + self.diag())
            self.assertTrue(self.shows(main, AGAIN_RGB, 15), "the reloaded page is not on screen" + self.diag())
            back = time.monotonic()
            print(f"RECOVERY ms={(reload.time - killed) * 1000:.0f} (kill to GET /), "
                  f"ms={(back - killed) * 1000:.0f} (kill to the page on screen)")

            # Dying again soon after: an error page with a retry button instead of a reload loop.
            _, killed_again = self.kill_web_process(app, pid)
            if killed_again - killed >= 10:
                self.skipTest(f"the second crash came {killed_again - killed:.1f} s after the first, outside the "
                              "10 s in which a crash counts as repeated")
            self.assertTrue(self.shows(main, ERROR_PAGE_RGB, 10), "no error page after the second crash"
                            + self.diag())
            time.sleep(3)
            self.assertEqual(len(self.server.requests_for("/")), 2, "reloaded after the second crash")

            x, y, w, height = self.browser_rect(main)
            retry = self.display.capture().find((255, 255, 255), (x, y, w, height))
            self.assertIsNotNone(retry, "no retry button on the error page" + self.diag())
            self.display.click(*h.centre(retry))
            if not self.server.wait_for_request("/", 10, nth=3):
                self.fail(f"retry at {h.centre(retry)} did not load the page; screen: {self.snapshot('retry')}"
                          + self.diag())
            self.assertTrue(self.shows(main, AGAIN_RGB, 15), "the page is not back after retry" + self.diag())
            self.assertTrue(app.running())


# ----------------------------------------------------------------------------------------------------------------

class EndTest(WebTestCase):

    def test_signals_end_the_program_cleanly(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name), self.launched() as app:
                self.to_main()
                self.assertTrue(app.web_processes(), "no web process to end")
                os.kill(app.pid, sig)
                code = app.wait(5)
                self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
                self.assert_nothing_left(app)


# ----------------------------------------------------------------------------------------------------------------

class UnansweredStartPageTest(WebTestCase):

    def test_window_stays_responsive_while_the_start_page_hangs(self):
        d = self.display
        answer = threading.Event()
        self.addCleanup(answer.set)
        self.server.route("/", lambda req: answer.wait(120))  # accepts and never answers
        with self.launched() as app:
            self.press(self.launcher(), h.SUI_BUTTON1)
            self.assertIsNotNone(self.server.wait_for_request("/", 10), self.diag())
            main = self.main_window()

            d.click(*main.abs(*h.centre(h.titlebar_button_rect(main.w, 2, 0))))
            clicked = time.monotonic()
            question = h.wait_until(lambda: d.viewable(title=h.DIALOG_TITLE), 5, 0.02)
            self.assertTrue(question, "no exit question within 5 s: the window is frozen" + self.diag())
            print(f"QUESTION ms={(time.monotonic() - clicked) * 1000:.0f}")

            d.key("alt+n", question[0])
            self.window(title=h.DIALOG_TITLE, timeout=5, viewable=False)
            self.assertTrue(app.running(), "program ended after answering No" + self.diag())

            panel_x = main.w - h.MAIN_SITE_PANEL_WIDTH - 1
            cx, cy = h.centre(h.MAIN_SITE_CAPTION)
            d.click(*main.abs(panel_x + cx, h.MAIN_HEADER_TOP + cy))
            urls = self.browser.wait_for_urls(10)
            self.assertEqual([u.rstrip("/") for u in urls], [f"http://{SITE_HOST}"], self.diag())
            self.assertEqual(len(self.server.requests_for("/")), 1, self.diag())


if __name__ == "__main__":
    unittest.main()
