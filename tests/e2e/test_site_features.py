"""The vendor's web app works in the client as in a browser: the windows it opens for itself open in the client
and keep the session, its notifications reach the desktop, Ctrl+P prints, the zoom keys and the wheel zoom (and the
zoom lasts), the reload keys reload, and downloads the page builds itself are saved like any other."""

import base64
import html
import json
import shutil
import subprocess
import time
import unittest
import uuid
from pathlib import Path

import harness as h
from harness import BOX_H, BOX_STYLE, BOX_W, SAVE_ROLE, SAVE_TITLE, WebTestCase, box, empty_download_folder

PAGE_TITLE = "shuolan e2e page"  # the test page's <title>: the site's windows carry it
POPUP_ROLE = "TfrmPopup"


def other_url(path):
    """The same server under another host name: a site that is not the vendor's."""
    return f"http://localhost:{h.page_port()}{path}"


def report_since(test, since, kind, timeout=10, **fields):
    """The first report of this type made after the monotonic time `since`. Reports are told apart by time, not
    by the pages' numbers: these tests load pages again and have several pages (windows) reporting at once."""
    return test.server.wait_for_report(
        lambda r: r["time"] > since and r["type"] == kind and all(r.get(k) == v for k, v in fields.items()), timeout)


def click_at(test, x, y, what, **fields):
    """Clicks the screen point and waits until a page has seen the click."""
    since = time.monotonic()
    test.display.click(x, y)
    test.assertIsNotNone(report_since(test, since, "click", **fields), f"no page saw the click on {what}"
                         + test.diag())


def focus_page(test, main):
    """Clicks the page's free area and waits for the page to see it, so that keys go to the page."""
    x, y, w, height = test.browser_rect(main)
    click_at(test, x + w // 2, y + height - 40, "the page")


# ----------------------------------------------------------------------------------------------------------------

class SiteWindowTest(WebTestCase):
    # (box id, element, page position, attributes)
    OPEN = ("open", "button", (300, 100), {"onclick": "openChild()"})
    BLANK = ("blank", "a", (550, 100), {"href": "/child?via=link", "target": "_blank"})
    PREVIEW = ("preview", "button", (800, 100), {"onclick": "openPreview()"})
    OTHER = ("other", "a", (300, 220), {"href": other_url("/elsewhere"), "target": "_blank"})
    MAIL = ("mail", "a", (550, 220), {"href": "mailto:customer@example.com"})
    TEL = ("tel", "a", (800, 220), {"href": "tel:+864001234567"})
    BOXES = (OPEN, BLANK, PREVIEW, OTHER, MAIL, TEL)
    PAGE = h.make_page(
        style=BOX_STYLE,
        body="".join(box(tag, box_id, left, top, box_id, **attrs) for box_id, tag, (left, top), attrs in BOXES),
        script="""
  window.openChild = function () {
    var w = window.open('/child?via=open', 'child', 'width=500,height=400');
    report('opened', null, {value: w !== null});
  };
  window.openPreview = function () {
    var w = window.open('');
    report('opened', null, {value: w !== null});
    w.document.write('<title>preview</title><body style="background:#fff">print preview</body>');
    w.document.close();
  };
  window.addEventListener('message', function (e) {
    report('message', null, {value: String(e.data), origin: e.origin});
  });
""")
    CLOSE = (300, 100)
    CHILD = h.make_page(style=BOX_STYLE, body=box("button", "close", *CLOSE, "close", onclick="window.close()"),
                        script="""
  report('child', null, {value: location.search, opener: window.opener !== null});
  if (window.opener) window.opener.postMessage('hello from ' + location.search, '*');
""")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.install(also=("mailto", "tel"))

    def setUp(self):
        super().setUp()
        self.sid = uuid.uuid4().hex
        # The login: a cookie only the server sees, set with the start page.
        self.server.route("/", lambda req: req.send(200, self.PAGE, headers={
            "Set-Cookie": f"sid={self.sid}; Path=/; HttpOnly; Max-Age=3600"}))
        self.server.route("/child", self.server.static(self.CHILD))

    def popups(self, title=PAGE_TITLE):
        return self.display.viewable(POPUP_ROLE, title)

    def click_main_box(self, main, box_entry):
        box_id, _, (left, top), _ = box_entry
        click_at(self, *self.box_centre(main, left, top), f"#{box_id}", target=box_id)

    def open_child(self, main, box_entry):
        """Clicks a box that opens the site's /child window; returns that window and the child's first report."""
        since = time.monotonic()
        self.click_main_box(main, box_entry)
        popup = self.window(POPUP_ROLE, 15, title=PAGE_TITLE)
        via = "link" if box_entry is self.BLANK else "open"
        child = report_since(self, since, "child", value=f"?via={via}")
        self.assertIsNotNone(child, "the child page did not load" + self.diag())
        return popup, child

    def test_site_windows_open_in_the_client_logged_in_and_talk_to_their_opener(self):
        with self.launched() as app:
            main = self.to_main()

            with self.subTest("window.open with features"):
                popup, child = self.open_child(main, self.OPEN)
                self.assertTrue(self.server.wait_for_report("opened", 5)["value"], "window.open returned null")
                self.assertTrue(child["opener"], "window.opener is null in the site's window")
                hit = self.server.requests_for("/child")[-1]
                self.assertIn(f"sid={self.sid}", hit.headers.get("Cookie", ""), "the site's window is logged out")
                message = self.server.wait_for_report(lambda r: r["type"] == "message", 10)
                self.assertIsNotNone(message, "postMessage to the opener never arrived" + self.diag())
                self.assertEqual((message["value"], message["origin"]),
                                 ("hello from ?via=open", f"http://127.0.0.1:{h.page_port()}"))
                # The size window.open asked for, centred on the main window.
                self.assertEqual((popup.w, popup.h), (500, 400), str(popup))
                self.assertLess(abs((popup.x + popup.w // 2) - (main.x + main.w // 2)), 40, f"{popup} on {main}")
                self.assertLess(abs((popup.y + popup.h // 2) - (main.y + main.h // 2)), 40, f"{popup} on {main}")

                # The right button stays away from its page too; the left one gets there.
                since = time.monotonic()
                centre = popup.abs(popup.w // 2, popup.h - 40)
                self.display.click(*centre, button=3)
                click_at(self, *centre, "the site's window")
                right = [r for r in self.server.reports if r["time"] > since
                         and (r["type"] == "contextmenu" or (r["type"] in ("mousedown", "mouseup") and r["button"] == 2))]
                self.assertEqual(right, [], "right-button input reached the site's window")

                # window.close() from its page closes it, and the program stays.
                # (The page goes at once, with its report of the click.)
                self.display.click(*popup.abs(self.CLOSE[0] + BOX_W // 2, 20 + self.CLOSE[1] + BOX_H // 2))
                self.window(POPUP_ROLE, 10, title=PAGE_TITLE, viewable=False)
                self.assertTrue(app.running(), self.diag())
                self.wait_for_page(main, timeout=5)

            with self.subTest("link with target=_blank"):
                popup, child = self.open_child(main, self.BLANK)
                self.assertIn(f"sid={self.sid}", self.server.requests_for("/child")[-1].headers.get("Cookie", ""))
                self.assertEqual((popup.w, popup.h), (800, 600), "not the default size: " + str(popup))
                # Its title bar's close button closes it without a question.
                self.display.click(*popup.abs(*h.centre(h.titlebar_button_rect(popup.w, 4, 0))))
                self.window(POPUP_ROLE, 10, title=PAGE_TITLE, viewable=False)
                self.assertEqual(self.display.viewable(title=h.DIALOG_TITLE), [], "a question came up")

            with self.subTest("window.open('') filled in by the page"):
                since = time.monotonic()
                self.click_main_box(main, self.PREVIEW)
                self.assertTrue(report_since(self, since, "opened")["value"], "window.open('') gave null")
                self.window(POPUP_ROLE, 15, title="preview")

            self.assertEqual(self.browser.urls(), [], "a site's window went to the default browser")
            self.assertEqual(len(self.server.requests_for("/")), 1, "the main page was loaded again")

            # The program ends as usual (one question, from the main window) with a site's window open.
            self.display.click(*main.abs(*h.centre(h.titlebar_button_rect(main.w, 2, 0))))
            self.display.key("Return", self.window(title=h.DIALOG_TITLE, timeout=5))
            code = app.wait(10)
            self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
            self.assert_nothing_left(app)

    def test_other_sites_and_mail_and_telephone_links_go_to_the_desktop(self):
        with self.launched():
            main = self.to_main()
            for entry in (self.OTHER, self.MAIL, self.TEL):
                box_id, _, _, attrs = entry
                with self.subTest(link=box_id):
                    before = len(self.browser.urls())
                    self.click_main_box(main, entry)
                    got = h.wait_until(lambda: self.browser.urls()[before:], 10) or []
                    self.assertEqual(got, [attrs["href"]], self.diag())
            self.assertEqual(self.display.viewable(POPUP_ROLE, PAGE_TITLE), [])
            self.assertEqual(self.server.requests_for("/elsewhere"), [], "the other site loaded in the client")
            self.wait_for_page(main, timeout=5)
            self.assertEqual(len(self.server.requests_for("/")), 1, "the main page was left")


# ----------------------------------------------------------------------------------------------------------------

class ReloadTest(WebTestCase):

    def test_reload_keys_fetch_the_page_again(self):
        # (keys, bypasses the cache)
        cases = (("F5", False), ("ctrl+r", False), ("ctrl+F5", True), ("ctrl+shift+r", True))
        with self.launched():
            main = self.to_main()
            for n, (keys, bypass) in enumerate(cases, start=2):
                with self.subTest(keys=keys):
                    focus_page(self, main)
                    self.display.key(keys, main)
                    hit = self.server.wait_for_request("/", 10, nth=n)
                    self.assertIsNotNone(hit, f"{keys} did not reload the page" + self.diag())
                    cache = (hit.headers.get("Cache-Control", "") + hit.headers.get("Pragma", "")).lower()
                    self.assertEqual("no-cache" in cache, bypass, f"{keys}: request headers {hit.headers}")
                    self.assertIsNotNone(report_since(self, hit.time, "load"), "the page did not load again")
            # The page sees the modifiers go down, as in a browser, but not the keys that reloaded it.
            keys = [r["key"] for r in self.server.reports if r["type"] == "keydown"]
            self.assertEqual([k for k in keys if k not in ("Control", "Shift")], [], "a reload key reached the page")


    def test_reload_key_on_the_error_page_loads_the_page(self):
        # The page fails until the user's reload comes (the error page's own retries keep failing): a reload
        # past the cache is told apart from the retries by its Cache-Control.
        def fails_until_reloaded(req):
            if "no-cache" in req.headers.get("Cache-Control", ""):
                req.send(200, h.TEST_PAGE)
            else:
                req.answered = True  # no answer at all: the connection just closes
                req.drop()

        def reloaded():
            return [hit for hit in self.server.requests_for("/") if "no-cache" in hit.headers.get("Cache-Control", "")]

        self.addCleanup(self.server.route, "/", self.server.routes["/"])
        self.server.route("/", fails_until_reloaded)
        with self.launched():
            self.press(self.launcher(), h.SUI_BUTTON1)
            main = self.main_window()
            self.assertIsNotNone(self.server.wait_for_request("/", 10), self.diag())
            self.assertEqual(reloaded(), [], "a reload before the key")
            x, y, w, height = self.browser_rect(main)
            self.display.click(x + w // 2, y + height - 40)  # the error page has no report of its own
            self.display.key("ctrl+F5", main)
            self.assertTrue(h.wait_until(reloaded, 10), "Ctrl+F5 did not load the page again" + self.diag())
            self.wait_for_page(main)


# ----------------------------------------------------------------------------------------------------------------

class ZoomTest(WebTestCase):
    PAGE = h.make_page(script="""
  function size() { report('size', null, {value: window.innerWidth}); }
  window.addEventListener('load', size);
  window.addEventListener('resize', size);
""")

    def wait_for_width(self, since, width):
        """The page's report of this inner width (within rounding) made after `since`."""
        got = self.server.wait_for_report(
            lambda r: r["time"] > since and r["type"] == "size" and abs(r["value"] - width) <= 2, 10)
        sizes = [r["value"] for r in self.server.reports if r["type"] == "size" and r["time"] > since]
        self.assertIsNotNone(got, f"the page never measured {width:.0f} px; it measured {sizes}" + self.diag())

    def start(self, zoom):
        """A run up to the page on screen measuring the width of the browser area at this zoom; returns the main
        window and the width of the browser area (what the page measures at 100 %)."""
        since = time.monotonic()
        main = self.to_main()
        area = self.browser_rect(main)[2]
        self.wait_for_width(since, area / zoom)
        return main, area

    def test_zoom_keys_and_wheel_change_what_the_page_measures_and_the_zoom_lasts(self):
        shutil.rmtree(self.settings_file().parent, ignore_errors=True)
        # (input, zoom afterwards)
        steps = (("ctrl+plus", 1.1), ("ctrl+equal", 1.25), ("ctrl+KP_Add", 1.5), ("ctrl+minus", 1.25),
                 ("ctrl+0", 1.0), ("wheel up", 1.1), ("wheel up", 1.25), ("wheel down", 1.1))
        with self.launched():
            main, width = self.start(1.0)
            focus_page(self, main)
            for keys, zoom in steps:
                with self.subTest(input=keys):
                    since = time.monotonic()
                    if keys.startswith("wheel"):
                        x, y, w, height = self.browser_rect(main)
                        self.display.move(x + w // 2, y + height // 2)
                        self.display.run(["xdotool", "keydown", "ctrl", "click", "4" if keys.endswith("up") else "5",
                                          "keyup", "ctrl"])
                    else:
                        self.display.key(keys, main)
                    self.wait_for_width(since, width / zoom)
            # The ends of the range, 300 % and 50 %, however often pressed; then one step back in.
            for keys, zoom in (("ctrl+plus", 3.0), ("ctrl+minus", 0.5)):
                with self.subTest(end=zoom):
                    since = time.monotonic()
                    for _ in range(14):
                        self.display.key(keys, main)
                    self.wait_for_width(since, width / zoom)
            since = time.monotonic()
            self.display.key("ctrl+plus", main)
            self.wait_for_width(since, width / 0.67)

        # The next run starts at the zoom the last one ended with.
        self.assertIn("zoom=0.67", self.settings_file().read_text())
        with self.launched():
            self.start(0.67)

    def test_unreadable_settings_file_leaves_the_zoom_at_its_default(self):
        cases = (("not a key file", b"\x00\xff zoom is big\n[[["), ("zoom out of range", b"[view]\nzoom=40\n"),
                 ("zoom not a number", b"[view]\nzoom=large\n"))
        for case, content in cases:
            with self.subTest(case=case):
                self.settings_file().parent.mkdir(parents=True, exist_ok=True)
                self.settings_file().write_bytes(content)
                with self.launched() as app:
                    self.start(1.0)
                    self.assertTrue(app.running())
                    self.assertIn("settings file", app.output(), "no line in the log about the settings file")


# ----------------------------------------------------------------------------------------------------------------

class PrintTest(WebTestCase):
    TEXT = "printable text 4711"
    PAGE = h.make_page(body=f"<p id='text'>{TEXT}</p>")

    def pdfs(self):
        """PDF files in the program's working folder (where GTK's "Print to File" writes output.pdf unless told
        otherwise) or anywhere in its home folder."""
        return sorted(self.display.tmp.glob("*.pdf")) + sorted(Path(self.display.env()["HOME"]).rglob("*.pdf"))

    def test_ctrl_p_prints_the_page_to_a_pdf(self):
        for pdf in self.pdfs():
            pdf.unlink()
        with self.launched():
            main = self.to_main()
            focus_page(self, main)
            known = {w.id for w in self.display.client_windows()}
            self.display.key("ctrl+p", main)
            dialog = h.wait_until(lambda: [w for w in self.display.client_windows()
                                           if w.viewable and w.id not in known], 15, 0.2)
            self.assertTrue(dialog, "Ctrl+P brought up no print dialog" + self.diag())
            # With no printer on the machine GTK's dialog lists "Print to File" alone, as its first row, and prints
            # to a PDF when the row is activated. The dialog fills its list from the print backends after it shows:
            # the row is there once its label's dark text is.
            row_x, row_y = dialog[0].abs(*PRINT_TO_FILE_ROW)
            row = (row_x - 60, row_y - 8, 240, 16)

            def row_shown():
                area = self.display.capture().crop(*row)
                return any(max(area.data[i:i + 3]) < 100 for i in range(0, len(area.data), 3))

            self.assertTrue(h.wait_until(row_shown, 20, 0.3), "the print dialog lists no printer" + self.diag())
            # Selected, then activated from the keyboard: a slow dialog can take a quick double click for two clicks.
            self.display.click(row_x, row_y)
            self.display.key("Return", dialog[0])
            self.assertTrue(h.wait_until(lambda: [p for p in self.pdfs() if pdf_text(p)], 30),
                            f"no PDF with text written; PDFs: {self.pdfs()}" + self.diag())
            text = " ".join(pdf_text(self.pdfs()[0]).split())
            self.assertIn(self.TEXT, text)
            self.assertIn("shuolan e2e page", text)


PRINT_TO_FILE_ROW = (80, 86)  # in GTK's print dialog: the printer list's first row


def pdf_text(path):
    res = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, timeout=30)
    return res.stdout.decode(errors="replace") if res.returncode == 0 else ""


# ----------------------------------------------------------------------------------------------------------------

class NotificationTest(WebTestCase):
    ASK = (300, 100)
    GO = (550, 100)
    MARKUP = (800, 100)
    # Text a page puts in a notification, meant to be read as markup by the notification service.
    MARKUP_TITLE = "<b>订单</b> & <a href='https://evil.example/'>pay</a>"
    MARKUP_BODY = "<img src='file:///etc/passwd'/> <a href=\"https://evil.example/\">查看</a> & <b>now</b>"
    PAGE = h.make_page(
        style=BOX_STYLE,
        body=box("button", "ask", *ASK, "ask", onclick="notify()") + box("button", "go", *GO, "go", onclick=f"location.href = '{other_url('/')}'")
        + box("button", "markup", *MARKUP, "markup", onclick="notifyMarkup()"),
        script=f"""
  window.notifyMarkup = function () {{
    new Notification({json.dumps(MARKUP_TITLE)}, {{body: {json.dumps(MARKUP_BODY)}}});
  }};""" + """
  report('permission', null, {value: Notification.permission, origin: location.origin});
  window.notify = function () {
    Notification.requestPermission().then(function (p) {
      report('asked', null, {value: p, origin: location.origin});
      if (p === 'granted') {
        var n = new Notification('来自 ' + location.hostname, {body: 'a customer wrote'});
        n.onclick = function () { report('clicked', null, {value: location.hostname}); };
      }
    });
  };
""")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.recorder = h.NotificationRecorder.started_for(cls)

    def ask(self, main, origin):
        since = time.monotonic()
        click_at(self, *self.box_centre(main, *self.ASK), "#ask", target="ask")
        got = report_since(self, since, "asked", origin=origin)
        self.assertIsNotNone(got, f"{origin} got no answer" + self.diag())
        return got["value"]

    def test_the_sites_notifications_reach_the_desktop_and_no_other_origins(self):
        site, other = f"http://127.0.0.1:{h.page_port()}", f"http://localhost:{h.page_port()}"
        shutil.rmtree(self.settings_file().parent, ignore_errors=True)
        with self.launched():
            main = self.to_main()
            self.assertEqual(self.server.wait_for_report("permission", 10)["value"], "default")
            self.assertEqual(self.ask(main, site), "granted")
            sent = self.recorder.wait_for(1, 10)
            self.assertEqual(len(sent), 1, "the site's notification did not reach the desktop" + self.diag())
            self.assertEqual((sent[0]["summary"], sent[0]["body"]), ("来自 127.0.0.1", "a customer wrote"))
            self.assertEqual((sent[0]["app_name"], sent[0]["app_icon"]), (h.TITLE, h.APP_ID))

            # A click on it reaches the page.
            since = time.monotonic()
            self.recorder.click(sent[0]["id"])
            self.assertIsNotNone(report_since(self, since, "clicked"), "the page never heard of the click")

            # The page's text reaches the desktop as text: the body is escaped for a service that reads markup in
            # it (this one says so); the summary is plain text for every service, and goes as it is.
            click_at(self, *self.box_centre(main, *self.MARKUP), "#markup", target="markup")
            sent = self.recorder.wait_for(2, 10)
            self.assertEqual(len(sent), 2, "the page's second notification did not reach the desktop" + self.diag())
            self.assertEqual(sent[1]["summary"], self.MARKUP_TITLE)
            self.assertEqual(sent[1]["body"], html.escape(self.MARKUP_BODY).replace("&#x27;", "&apos;"))

            # Another site in the same window (a script took the page there) may not notify.
            since = time.monotonic()
            self.click_box(main, "go", *self.GO, navigates=True)
            self.assertIsNotNone(report_since(self, since, "permission", origin=other), self.diag())
            self.assertEqual(self.ask(main, other), "denied")
            time.sleep(1)  # a notification would have reached the recorder by now
            self.assertEqual(len(self.recorder.sent()), 2, "another site's notification reached the desktop")

        # The site's permission is remembered: the next run's page has it without asking. Another origin added to
        # the settings file by hand (or by anything that can write there) is not taken from it.
        settings = self.settings_file()
        lines = settings.read_text().splitlines()
        self.assertIn(f"allowed={site};", lines)
        settings.write_text("\n".join(f"allowed={site};{other};" if line == f"allowed={site};" else line
                                      for line in lines) + "\n")
        with self.launched() as app:
            main = self.to_main()
            got = self.server.wait_for_report("permission", 10)
            self.assertEqual((got["origin"], got["value"]), (site, "granted"), self.diag())
            since = time.monotonic()
            self.click_box(main, "go", *self.GO, navigates=True)
            got = report_since(self, since, "permission", origin=other)
            self.assertEqual(got and got["value"], "default", "the settings file let another site notify" + self.diag())
            self.assertIn("the site policy does not let notify", app.output(), "no line in the log")


DATA_FILE = "".join(f"{i:05d} 朔岚 data line\n" for i in range(2000)).encode()
BLOB_LINES = 20000  # the page builds "<n> blob line" lines, about 300 KiB
BLOB_FILE = "".join(f"{i} blob line\n" for i in range(BLOB_LINES)).encode()


class BuiltDownloadTest(WebTestCase):
    """Files the page makes itself (a data: address, a blob: of its own) are saved like downloads from the server."""
    DATA = (300, 100)
    BLOB = (550, 100)
    PAGE = h.make_page(
        style=BOX_STYLE,
        body=box("a", "data", *DATA, "data", download="data.txt",
                 href="data:text/plain;charset=utf-8;base64," + base64.b64encode(DATA_FILE).decode())
        + box("a", "blob", *BLOB, "blob", download="blob.txt", href="#"),
        script=f"""
  var lines = [];
  for (var i = 0; i < {BLOB_LINES}; i++) lines.push(i + ' blob line\\n');
  document.getElementById('blob').href = URL.createObjectURL(new Blob(lines, {{type: 'text/plain'}}));
""")

    def setUp(self):
        super().setUp()
        self.folder = empty_download_folder(self.display)

    def files(self):
        return {p.name: p.read_bytes() for p in self.folder.iterdir()}

    def test_data_and_blob_links_are_saved_whole_through_the_save_dialog(self):
        with self.launched() as app:
            main = self.to_main()
            for name, link, content in (("data.txt", self.DATA, DATA_FILE), ("blob.txt", self.BLOB, BLOB_FILE)):
                with self.subTest(file=name):
                    box_id = name.partition(".")[0]
                    self.click_box(main, box_id, *link)
                    dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)
                    self.display.key("Return", dialog)
                    self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
                    if not h.wait_until(lambda: self.files().get(name) == content, 15, 0.2):
                        self.fail(f"{name} not saved whole: folder holds "
                                  f"{ {k: len(v) for k, v in self.files().items()} }, expected {len(content)} bytes"
                                  + self.diag())
            self.assertEqual(sorted(self.files()), ["blob.txt", "data.txt"], "a partial file was left")
            self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main()
