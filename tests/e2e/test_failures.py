"""When the server, the network or the page fails, the user sees what happened and gets back without a restart:
the client's own error page and its reconnecting, main pages kept on the web, the notice for a page that does not
answer, the engine's processes gone right after the program, and a page that comes back after every crash."""

import os
import shutil
import signal
import statistics
import tempfile
import threading
import time
import unittest
from pathlib import Path

import harness as h

# The error page's "重新连接" button and the "重新加载" button of the notice over a stuck page are in the header
# band's teal (the product's accent colour); the test pages have none of it.
ACCENT_RGB = (0x00, 0x80, 0x80)
ERROR_BACKGROUND_RGB = (0xE7, 0xE7, 0xE7)


class FailureTestCase(h.WebTestCase):

    def accent(self, main, shot=None):
        """Bounding box of the accent-coloured button in the browser area, or None."""
        shot = shot or self.display.capture()
        box = shot.find(ACCENT_RGB, self.browser_rect(main))
        # A few stray pixels (antialiasing) are not a button.
        return box if box and box[2] >= 20 and box[3] >= 10 else None

    def wait_for_accent(self, main, timeout, what):
        box = h.wait_until(lambda: self.accent(main), timeout, 0.1)
        if not box:
            self.fail(f"no {what} within {timeout} s; screen: {self.snapshot('no-button')}" + self.diag())
        return box

    def web_pid(self, app):
        procs = h.wait_until(app.web_processes, 10)
        self.assertTrue(procs, "no web process" + self.diag())
        self.assertEqual(len(procs), 1, [str(p) for p in procs])
        return procs[0].pid

    def restart_server(self):
        self.server.stopping.clear()
        self.server.start()
        return time.monotonic()


# ----------------------------------------------------------------------------------------------------------------

class ErrorPageTest(FailureTestCase):

    def tearDown(self):
        if self.server._httpd is None:
            self.restart_server()
        self.server.route("/", self.server.static(h.TEST_PAGE))
        super().tearDown()

    def test_start_page_failure_shows_the_error_page_then_the_page_without_input(self):
        answer_500 = threading.Event()
        # Each way the start page fails, the headline a screen reader reads out, and how it is put right again.
        cases = (
            ("server down", self.server.stop, "服务器拒绝连接", self.restart_server),
            ("empty 500", lambda: self.server.route("/", lambda req: req.send(500) if not answer_500.is_set()
                                                     else req.send(200, h.TEST_PAGE)),
             "服务器出错", lambda: (answer_500.set(), time.monotonic())[1]),
        )
        for name, fail, headline, repair in cases:
            with self.subTest(failure=name), self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
                fail()
                pressed = self.press(self.launcher(), h.SUI_BUTTON1)
                main = self.main_window()
                self.wait_for_accent(main, 15, "error page with its reconnect button")
                shown = time.monotonic()
                shot = self.display.capture()
                x, y, width, height = self.browser_rect(main)
                self.assertTrue(h.close(shot.pixel(x + 10, y + height - 10), ERROR_BACKGROUND_RGB),
                                f"not the error page's background; screen: {self.snapshot('error-page')}")
                self.assert_heard_error_page(app, headline)
                up = repair()
                self.wait_for_page(main, timeout=10)
                back = time.monotonic()
                print(f"ERROR PAGE {name}: ms={(shown - pressed) * 1000:.0f} from the mode press "
                      f"(the hand-over is at 6000), back ms={(back - up) * 1000:.0f} after the repair")
                self.assertTrue(app.running())

    def assert_heard_error_page(self, app, headline):
        """The error page as a screen reader finds it: its headline, the address and the way back, all on show."""
        address = f"地址：http://127.0.0.1:{h.page_port()}/"
        wanted = {"heading": headline, "paragraph": address, "link": "重新连接"}

        def found():
            shown = [n for n in self.heard(app) if n["showing"]]
            return all(any(n["role"] == role and n["text"] == text for n in shown) for role, text in wanted.items())

        if not h.wait_until(found, 10, 0.5):
            tree = "\n".join(f"{n['role']} {n['name']!r} {n['text']!r}{'' if n['showing'] else ' (hidden)'}"
                              for n in self.heard(app))
            self.fail(f"the accessibility tree lacks {wanted}:\n{tree}")

    def test_reconnect_button_tries_again_at_once(self):
        self.server.stop()
        with self.launched():
            self.press(self.launcher(), h.SUI_BUTTON1)
            main = self.main_window()
            self.wait_for_accent(main, 15, "error page")
            self.restart_server()
            # Pressed straight away: well before the next attempt of the schedule.
            button = self.wait_for_accent(main, 5, "reconnect button")
            self.display.click(*h.centre(button))
            self.assertIsNotNone(self.server.wait_for_request("/", 3), "the button requested nothing" + self.diag())
            self.wait_for_page(main, timeout=10)


class CertificateFailureTest(FailureTestCase):
    LINK = (300, 100)

    @classmethod
    def setUpClass(cls):
        folder = Path(tempfile.mkdtemp(prefix="shuolan-e2e-tls-"))
        cls.addClassCleanup(shutil.rmtree, folder, True)
        cls.tls = h.TlsServer(folder, h.TLS_PAGE)
        cls.addClassCleanup(cls.tls.close)
        cls.PAGE = h.make_page(style=h.BOX_STYLE, body=h.box("a", "tls", *cls.LINK, "secure",
                                                             href=f"https://127.0.0.1:{cls.tls.port}/"))
        super().setUpClass()

    def test_untrusted_certificate_gets_the_error_page_and_is_never_retried(self):
        with self.launched() as app:
            main = self.to_main()
            self.click_box(main, "tls", *self.LINK, navigates=True)
            self.wait_for_accent(main, 10, "error page")
            tried = self.tls.connections
            self.assertGreater(tried, 0)
            # The first two automatic attempts would come 2 s and 7 s after the error page; none may come.
            time.sleep(9)
            self.assertEqual(self.tls.connections, tried, "the untrusted server was tried again by itself")
            self.assertEqual(self.tls.request_lines, [], "a request went out over the untrusted connection")
            self.assertTrue(self.accent(main), "the error page went away" + self.diag())
            self.assertTrue(app.running())


# ----------------------------------------------------------------------------------------------------------------

class NavigationGuardTest(FailureTestCase):
    REDIRECT = (300, 100)
    redirect_to = "myapp://x"
    # Buttons whose script sends the page off the web, one per kind of address.
    TARGETS = (("myapp://x", (300, 200)), ("file:///etc/hostname", (520, 200)),
               ("data:text/html,<h1>data</h1>", (740, 200)))

    PAGE = h.make_page(
        style=h.BOX_STYLE,
        body=(h.box("a", "redirect", *REDIRECT, "to a file", href="/to-file")
              + "".join(h.box("button", f"go{i}", *at, "go", **{"data-target": target.replace('"', "&quot;")})
                        for i, (target, at) in enumerate(TARGETS))),
        script="""
          document.querySelectorAll('button[data-target]').forEach(function (b) {
            b.addEventListener('click', function () {
              location.href = b.dataset.target;
              // Still here a moment later: the navigation was stopped.
              setTimeout(function () { report('stayed', null, {value: b.dataset.target}); }, 1500);
            });
          });
        """)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.route("/to-file", lambda req: req.send(302, headers={"Location": cls.redirect_to}))

    def test_script_navigation_off_the_web_leaves_the_page_where_it_was(self):
        with self.launched() as app:
            main = self.to_main()
            pid = self.web_pid(app)
            for i, (target, at) in enumerate(self.TARGETS):
                with self.subTest(target=target):
                    mark = self.server.mark()
                    self.click_box(main, f"go{i}", *at)
                    stayed = self.server.wait_for_event(mark, "stayed", 10, value=target)
                    self.assertIsNotNone(stayed, f"the page went to {target}" + self.diag())
                    self.assertTrue(h.close(self.middle(main), h.PAGE_RGB), self.diag())
                    self.assertEqual(self.web_pid(app), pid, "the web process changed")
            self.assertEqual(len(self.server.requests_for("/")), 1, "the page was loaded again" + self.diag())

    def test_redirect_off_the_web_stops_with_a_way_back(self):
        type(self).redirect_to = "myapp://x"
        with self.launched() as app:
            main = self.to_main()
            pid = self.web_pid(app)
            self.click_box(main, "redirect", *self.REDIRECT, navigates=True)
            self.assertIsNotNone(self.server.wait_for_request("/to-file", 10), self.diag())
            button = self.wait_for_accent(main, 10, "error page with the way back")
            self.assertEqual(self.web_pid(app), pid, "the web process changed: it crashed or was replaced")
            requests = len(self.server.requests_for("/"))
            self.display.click(*h.centre(button))
            self.assertIsNotNone(self.server.wait_for_request("/", 10, nth=requests + 1), self.diag())
            self.wait_for_page(main)
            self.assertEqual(self.web_pid(app), pid, "the web process changed")

    def test_redirect_to_a_file_brings_the_user_back_to_a_usable_page(self):
        # The web process refuses the redirect to a local file itself, but WebKit's UI process then ends it for
        # reporting a file address it never granted, before any decision of ours is asked for: no crash, but the
        # error page with the way back, and the address is stopped before the engine from then on.
        type(self).redirect_to = "file:///etc/hostname"
        with self.launched() as app:
            main = self.to_main()
            self.click_box(main, "redirect", *self.REDIRECT, navigates=True)
            self.assertIsNotNone(self.server.wait_for_request("/to-file", 10), self.diag())
            button = self.wait_for_accent(main, 10, "error page with the way back")
            self.display.click(*h.centre(button))
            self.assertIsNotNone(self.server.wait_for_request("/", 10, nth=2), "the page did not come back"
                                 + self.diag())
            self.wait_for_page(main)
            pid = self.web_pid(app)
            self.click_box(main, "redirect", *self.REDIRECT, navigates=True)
            self.assertFalse(self.server.wait_for_request("/to-file", 3, nth=2), "the refused address was loaded")
            self.assertTrue(h.close(self.middle(main), h.PAGE_RGB), self.diag())
            self.assertEqual(self.web_pid(app), pid, "the web process changed")
            self.assertTrue(app.running())


# ----------------------------------------------------------------------------------------------------------------

LOOP_AT = (300, 100)
# A button that sets the page's script spinning for good, once the server has the page's word that it does (a
# report still on its way when the loop starts would never leave).
LOOP_PAGE = h.make_page(style=h.BOX_STYLE, body=h.box("button", "loop", *LOOP_AT, "loop"), script="""
  document.getElementById('loop').addEventListener('click', function () {
    var xhr = new XMLHttpRequest();
    xhr.open('POST', '/report', true);
    xhr.setRequestHeader('Content-Type', 'text/plain');
    xhr.onloadend = function () { setTimeout(function () { for (;;) {} }, 100); };
    xhr.send(JSON.stringify({seq: 1e9, type: 'looping', target: 'loop'}));
  });""")


def start_loop(test, main):
    """Clicks the loop button and waits until the page says its loop starts (100 ms after the report)."""
    test.display.click(*test.box_centre(main, *LOOP_AT))
    test.assertIsNotNone(test.server.wait_for_report(lambda r: r["type"] == "looping", 20),
                         "the page did not start its loop" + test.diag())
    time.sleep(0.5)  # the loop has started


SECOND_AT = (40, 100)
# The start page of the hung-page test: a link to a second page of the site, which has the loop.
LINK_PAGE = h.make_page(style=h.BOX_STYLE, body=h.box("a", "second", *SECOND_AT, "second", href="/second"))


class HungPageTest(FailureTestCase):
    PAGE = LINK_PAGE

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.route("/second", cls.server.static(LOOP_PAGE))

    def test_looping_script_gets_the_notice_and_reload_brings_back_the_page_the_user_was_on(self):
        d = self.display
        with self.launched() as app:
            main = self.to_main()
            pid = self.web_pid(app)
            self.click_box(main, "second", *SECOND_AT, navigates=True)
            self.assertIsNotNone(self.server.wait_for_request("/second", 10), self.diag())
            start_loop(self, main)
            # Input the page cannot answer: the engine waits for the page's reply to it.
            x, y, width, height = self.browser_rect(main)
            d.click(x + width // 2, y + height // 2)
            clicked = time.monotonic()
            button = self.wait_for_accent(main, 10, "notice over the stuck page")
            print(f"NOTICE ms={(time.monotonic() - clicked) * 1000:.0f} after input the page could not answer")
            self.assertEqual([p.pid for p in app.web_processes()], [pid], "the web process was replaced by itself")

            # The window around the page keeps working: the exit question comes and No keeps the program.
            d.click(*main.abs(*h.centre(h.titlebar_button_rect(main.w, 2, 0))))
            question = self.window(title=h.DIALOG_TITLE, timeout=5)
            d.key("alt+n", question)
            self.window(title=h.DIALOG_TITLE, timeout=5, viewable=False)
            self.assertTrue(app.running())

            starts = len(self.server.requests_for("/"))
            d.click(*h.centre(button))
            self.assertIsNotNone(self.server.wait_for_request("/second", 10, nth=2),
                                 "重新加载 did not load the page the user was on" + self.diag())
            self.wait_for_page(main)
            self.assertEqual(len(self.server.requests_for("/")), starts, "重新加载 went to the start page")
            self.assertFalse(self.accent(main), "the notice stayed")
            self.assertNotIn(pid, [p.pid for p in app.web_processes()], "the stuck web process is still there")


ALERT_AT, ALERTS_AT = (40, 100), (300, 100)
# One alert after the page has been busy for 1.5 s, and a loop of a thousand, each once its button's click has been
# reported; the page reports when it goes on.
DIALOG_PAGE = h.make_page(
    style=h.BOX_STYLE,
    body=h.box("button", "alert", *ALERT_AT, "alert") + h.box("button", "alerts", *ALERTS_AT, "alerts"),
    script="""
  document.getElementById('alert').addEventListener('click', function () {
    setTimeout(function () {
      for (var end = Date.now() + 1500; Date.now() < end;) {}
      alert('页面的消息');
      report('answered', null);
    }, 100);
  });
  document.getElementById('alerts').addEventListener('click', function () {
    setTimeout(function () {
      var n = 0;
      for (; n < 1000; n++) alert('第 ' + (n + 1) + ' 条消息');
      report('alerts-done', null, {value: String(n)});
    }, 100);
  });""")
STOP_TEXT = "阻止此页面再显示对话框"
DIALOG_CAPTION = f"127.0.0.1:{h.page_port()} 显示"  # the page's host names its dialogs


class ScriptDialogTest(FailureTestCase):
    """The page's own dialogs: no hang notice while one waits for the user, a way out of a loop of them, and none
    left on screen once the page's process is gone."""

    PAGE = DIALOG_PAGE
    # Longer than a page that does not answer takes to get the notice (5 s after the input, or 5 s after the engine
    # finds its process unresponsive).
    QUIET = 10.5

    def dialog(self, timeout=10, viewable=True):
        return self.window(role="ScriptDialog", title=DIALOG_CAPTION, timeout=timeout, viewable=viewable)

    def next_dialog(self, app, shown):
        """The dialog after the one with window id `shown` (each is a window of its own), once a screen reader finds
        its button: its window and its controls on show {(role, name): node with its screen box}."""
        found = h.wait_until(lambda: [w for w in self.display.viewable("ScriptDialog", DIALOG_CAPTION)
                                      if w.id != shown], 10)
        self.assertTrue(found, "no next dialog" + self.diag())
        controls = {}

        def read():
            controls.clear()
            controls.update(((n["role"], n["name"]), n) for n in self.heard(app, "alert")
                            if n["showing"] and n["box"] and n["box"][2] > 0)
            return ("push button", "确定") in controls

        self.assertTrue(h.wait_until(read, 10, 0.3), f"no 确定 in the dialog: {self.snapshot('dialog')}"
                        + self.diag())
        return found[0], controls

    def test_dialogs_wait_for_the_user_without_a_notice_and_a_loop_of_them_can_be_stopped(self):
        d = self.display
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()

            # A loop of alerts: the third in a row offers the stop, which ends the loop.
            mark = self.server.mark()
            self.click_box(main, "alerts", *ALERTS_AT)
            shown = None
            for n in (1, 2, 3):
                window, controls = self.next_dialog(app, shown)
                shown = window.id
                stop = controls.get(("check box", STOP_TEXT))
                if n < 3:
                    self.assertIsNone(stop, f"dialog {n} offers the stop")
                else:
                    self.assertIsNotNone(stop, f"the third dialog does not offer the stop: {self.snapshot('no-stop')}")
                    d.click(*h.centre(stop["box"]))
                d.click(*h.centre(controls[("push button", "确定")]["box"]))
            done = self.server.wait_for_event(mark, "alerts-done", 10)
            self.assertIsNotNone(done, "the loop of alerts did not end" + self.diag())
            self.assertEqual(done["value"], "1000")
            self.assertFalse(d.viewable("ScriptDialog", DIALOG_CAPTION), "a dialog is still on screen")
            # The page answers again; its further dialogs are answered unseen.
            mark = self.server.mark()
            self.click_box(main, "alert", *ALERT_AT)
            self.assertIsNotNone(self.server.wait_for_event(mark, "answered", 5), self.diag())
            self.assertFalse(d.viewable("ScriptDialog", DIALOG_CAPTION), "a stopped page's dialog was shown")

            # Loaded again, the page is of the same site: its dialogs stay stopped.
            self.server.reset()  # the page loaded again numbers its reports afresh
            d.key("F5", main)
            self.assertIsNotNone(self.server.wait_for_report("load", 10), self.diag())
            mark = self.server.mark()
            self.click_box(main, "alert", *ALERT_AT)
            self.assertIsNotNone(self.server.wait_for_event(mark, "answered", 5), self.diag())
            self.assertFalse(d.viewable("ScriptDialog", DIALOG_CAPTION), "the stop ended with a reload")

        # After a restart the site's dialogs show again. One the user leaves open, while giving the page input it
        # cannot answer meanwhile, gets no hang notice, and its button answers it.
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            self.click_box(main, "alert", *ALERT_AT)
            # Input while the page is busy, which it cannot answer before the dialog: the dialog is what it waits on.
            x, y, width, height = self.browser_rect(main)
            d.click(x + 20, y + height - 20)
            window, controls = self.next_dialog(app, None)
            waited = time.monotonic()
            while time.monotonic() - waited < self.QUIET:
                self.assertFalse(self.accent(main), "the hang notice came over the page's dialog: "
                                 + self.snapshot("notice-over-dialog"))
                time.sleep(0.5)
            self.assertTrue(d.viewable("ScriptDialog", DIALOG_CAPTION), "the dialog went away" + self.diag())
            mark = self.server.mark()
            d.click(*h.centre(controls[("push button", "确定")]["box"]))
            self.assertIsNotNone(self.server.wait_for_event(mark, "answered", 5), "the alert's button did not answer it"
                                 + self.diag())
            self.dialog(timeout=5, viewable=False)

            # A dialog whose page's process dies goes with it, and the page comes back.
            pid = self.web_pid(app)
            self.click_box(main, "alert", *ALERT_AT)
            self.dialog()
            killed = time.monotonic()
            os.kill(pid, signal.SIGKILL)
            self.dialog(timeout=5, viewable=False)
            self.assertIsNotNone(self.server.wait_for_report(lambda r: r["type"] == "load" and r["time"] > killed, 15),
                                 "the page did not come back" + self.diag())
            self.wait_for_page(main)


class CleanEndTest(FailureTestCase):
    PAGE = LOOP_PAGE
    # Only a real fault breaks this: engine processes that wait to notice the program is gone (1.3 to 1.5 s, or
    # about 9 s behind a looping page) rather than being ended with it. The figures are printed.
    GONE_WITHIN = 3.0

    def end_by_question(self, app, main):
        d = self.display
        d.click(*main.abs(*h.centre(h.titlebar_button_rect(main.w, 2, 0))))
        d.key("alt+y", self.window(title=h.DIALOG_TITLE, timeout=5))

    def test_engine_processes_end_with_the_program_even_behind_a_looping_page(self):
        ways = (("exit question", self.end_by_question),) + tuple(
            (sig.name, lambda app, main, sig=sig: os.kill(app.pid, sig))
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP))
        for name, end in ways:
            with self.subTest(end=name), self.launched() as app:
                main = self.to_main()
                start_loop(self, main)
                engine = app.webkit_processes()
                self.assertTrue(engine, "no engine processes")
                end(app, main)
                code = app.wait(10)
                exited = time.monotonic()
                self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
                left = engine
                while left and time.monotonic() - exited < self.GONE_WITHIN:
                    left = [p for p in engine if (q := h.read_proc(p.pid)) and q.start == p.start
                            and q.state not in ("Z", "X")]
                    time.sleep(0.01)
                gone = time.monotonic()
                print(f"END {name}: engine processes gone ms={(gone - exited) * 1000:.0f} after the program's exit "
                      f"({len(engine)} processes)")
                self.assertFalse(left, f"still running {self.GONE_WITHIN} s after the exit: "
                                 + ", ".join(map(str, left)))
                self.assert_nothing_left(app)


class CrashRecoveryRunTest(FailureTestCase):
    """Kills the page's web process again and again; each time the page must come back by itself. Kills are spaced
    beyond the window in which a second crash counts as a crash loop. SHUOLAN_KILLS sets the number (50 for the
    long run)."""

    KILLS = int(os.environ.get("SHUOLAN_KILLS", "3"))
    SPACING = 10.5  # seconds between kills: the crash-loop window is 10 s

    def test_every_kill_is_recovered(self):
        times, missed = [], []
        with self.launched() as app:
            main = self.to_main()
            # The start page's own load first, so that it cannot pass for the page come back after the first kill.
            self.assertIsNotNone(self.server.wait_for_report("load", 10), "the start page reported no load"
                                 + self.diag())
            last = 0.0
            for n in range(1, self.KILLS + 1):
                procs = h.wait_until(app.web_processes, 10)
                self.assertTrue(procs and len(procs) == 1, f"kill {n}: web processes {procs}" + self.diag())
                pause = last + self.SPACING - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
                # Taken before the kill: on a loaded machine this thread may wait for the processor right after it
                # for longer than the program takes to bring the page back, whose load would then seem older.
                last = time.monotonic()
                os.kill(procs[0].pid, signal.SIGKILL)
                loaded = self.server.wait_for_report(lambda r: r["type"] == "load" and r["time"] > last, 15)
                if not loaded:
                    missed.append(n)
                    self.fail(f"kill {n}: the page did not come back; screen: {self.snapshot('miss')}" + self.diag())
                times.append((loaded["time"] - last) * 1000)
            self.wait_for_page(main)
        print(f"CRASH RECOVERY kills={len(times)} missed={len(missed)} ms to the page loaded again: "
              f"min={min(times):.0f} median={statistics.median(times):.0f} max={max(times):.0f}")


if __name__ == "__main__":
    unittest.main()
