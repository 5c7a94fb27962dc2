"""The site's own windows: one window per click however many a page asks for, Ctrl+W closes one (Escape does not,
and in the main window the key stays the page's), and every window paints its page, also when the page sets its
title while it loads."""

import time

import harness as h
from harness import BOX_STYLE, WebTestCase, box

POPUP_ROLE = "TfrmPopup"
CHILD_RGB = (0xC0, 0x30, 0x90)
FLOOD = ("flood", (300, 100))
OPEN = ("open", (550, 100))
WINDOWS = 20


class SiteWindowsTest(WebTestCase):
    PAGE = h.make_page(
        style=BOX_STYLE,
        body=box("button", FLOOD[0], *FLOOD[1], "flood", onclick="flood()")
        + box("button", OPEN[0], *OPEN[1], "open", onclick="openTitled()"),
        script="""
  var opened = 0;
  window.flood = function () {
    var got = 0;
    for (var i = 0; i < 50; i++) if (window.open('/win?n=' + i, 'w' + i, 'width=400,height=300')) got++;
    report('flood', null, {value: got});
  };
  window.openTitled = function () {
    opened++;
    window.open('/titled?n=' + opened, '_blank', 'width=420,height=320');
  };
""")
    # A page in a colour of its own that sets its title while it loads, and again once loaded.
    TITLED = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>loading</title>
<script>document.title = 'loading ' + location.search;</script>
<style>html, body {{ margin: 0; height: 100%; background: {h.hex_colour(CHILD_RGB)}; }}</style></head>
<body><script>document.title = 'still loading ' + location.search;</script>
<script>window.addEventListener('load', function () {{ document.title = 'ready ' + location.search; }});</script>
</body></html>"""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.route("/win", cls.server.static(h.make_page()))
        cls.server.route("/titled", cls.server.static(cls.TITLED))

    def site_windows(self):
        return [w for w in self.display.client_windows() if w.role == POPUP_ROLE and w.viewable]

    def one_site_window(self, timeout=15):
        found = h.wait_until(self.site_windows, timeout, 0.2)
        self.assertTrue(found, "no site window came" + self.diag())
        self.assertEqual(len(found), 1, "windows: " + ", ".join(map(str, found)) + self.diag())
        return found[0]

    def close_with_ctrl_w(self, window):
        self.display.key("ctrl+w", window)
        self.assertTrue(h.wait_until(lambda: not self.site_windows(), 10, 0.2),
                        "Ctrl+W did not close the site window" + self.diag())

    def event_since(self, since, kind, timeout=5, **fields):
        """A report of this type made after the monotonic time `since`, from any of the pages (their own numbers
        tell apart the events of one page only)."""
        return self.server.wait_for_report(
            lambda r: r["time"] > since and r["type"] == kind and all(r.get(k) == v for k, v in fields.items()),
            timeout)

    def page_centre(self, window):
        return window.abs(window.w // 2, 20 + (window.h - 20) // 2)  # below the 20-pixel title bar

    def test_one_window_per_click_ctrl_w_closes_and_every_window_paints(self):
        with self.launched() as app:
            main = self.to_main()

            with self.subTest("fifty window.open calls from one click"):
                since = time.monotonic()
                self.click_box(main, FLOOD[0], *FLOOD[1])
                flood = self.event_since(since, "flood", 10)
                self.assertIsNotNone(flood, "the page did not finish its loop" + self.diag())
                self.assertEqual(flood["value"], 1, "window.open succeeded more than once from one click")
                popup = self.one_site_window()
                self.assertIsNotNone(self.server.wait_for_request("/win", 10), self.diag())
                self.assertEqual(len(self.server.requests_for("/win")), 1)

            with self.subTest("Escape is the page's, Ctrl+W closes the site window"):
                since = time.monotonic()
                self.display.click(*self.page_centre(popup))
                self.assertIsNotNone(self.event_since(since, "click"), self.diag())
                self.display.key("Escape", popup)
                self.assertIsNotNone(self.event_since(since, "keydown", key="Escape"),
                                     "the site window's page did not get Escape" + self.diag())
                self.one_site_window(timeout=1)
                self.close_with_ctrl_w(popup)
                self.assertTrue(app.running(), self.diag())

            with self.subTest("Ctrl+W in the main window reaches its page"):
                since = time.monotonic()
                x, y, w, height = self.browser_rect(main)
                self.display.click(x + w // 2, y + height - 40)
                self.assertIsNotNone(self.event_since(since, "click"), self.diag())
                self.display.key("ctrl+w", main)
                self.assertIsNotNone(self.event_since(since, "keydown", key="w", ctrl=True),
                                     "Ctrl+W did not reach the main window's page" + self.diag())
                self.assertEqual(self.display.viewable(title=h.DIALOG_TITLE), [], "a question came up")
                self.assertTrue(self.display.viewable(h.ROLE_MAIN), self.diag())

            # The window's title changes while its page loads: each of them must still show its page.
            grey = []
            for n in range(1, WINDOWS + 1):
                since = time.monotonic()
                self.display.click(*self.box_centre(main, *OPEN[1]))
                self.assertIsNotNone(self.event_since(since, "click", target=OPEN[0]), self.diag())
                popup = self.one_site_window()
                centre = self.page_centre(popup)
                if not h.wait_until(lambda: h.close(self.display.capture().pixel(*centre), CHILD_RGB), 8, 0.1):
                    grey.append((n, self.display.capture().pixel(*centre)))
                    self.snapshot(f"site-window-{n}")
                self.close_with_ctrl_w(popup)
            self.assertEqual(grey, [], f"site windows that did not paint their page (of {WINDOWS}): {grey}"
                             + self.diag())
            self.assertTrue(app.running(), self.diag())
