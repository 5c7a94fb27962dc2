"""The main window stays the vendor's: a link to another site leaves for the default browser, a middle click
follows the rules of a click that opens a window, a page that a script or a redirect took elsewhere says where it
is with a way home, and the back and forward keys and mouse buttons work; a page's element can fill the screen and
Escape gives it back."""

import time

import harness as h
from harness import AGAIN_RGB, BOX_STYLE, PAGE_RGB, WebTestCase, box

POPUP_ROLE = "TfrmPopup"
BAR_RGB = (0xFF, 0xF4, 0xCE)  # the band over a page off the vendor's site
FULL_RGB = (0x70, 0x20, 0xB0)


def other_url(path):
    """The same server under another host name: a site that is not the vendor's."""
    return f"http://localhost:{h.page_port()}{path}"


AWAY = ("away", "a", (300, 100), {"href": other_url("/linked")})
OWN = ("own", "a", (550, 100), {"href": "/child"})
SCRIPTED = ("scripted", "button", (800, 100), {"onclick": f"location.href = '{other_url('/flow')}'"})
FULL = ("full", "button", (300, 220), {"onclick": "document.getElementById('stage').requestFullscreen()"})
BOXES = (AWAY, OWN, SCRIPTED, FULL)


class NavigationTest(WebTestCase):
    PAGE = h.make_page(
        style=BOX_STYLE + f" #stage {{ position: absolute; left: 900px; top: 400px; width: 120px; height: 60px; "
                          f"background: {h.hex_colour(FULL_RGB)}; }}",
        body="".join(box(tag, box_id, left, top, box_id, **attrs) for box_id, tag, (left, top), attrs in BOXES)
        + '<div id="stage"></div>',
        script="""
  document.addEventListener('fullscreenchange', function () {
    report('fullscreen', null, {value: document.fullscreenElement ? document.fullscreenElement.id : ''});
  });
""")
    # Another site's page, reached by a script: a field to type into, in a colour of its own.
    FIELD = (300, 300, 240, 40)  # where the field stands on that page: x, y, w, h
    FLOW = h.make_page(style=f"html, body {{ background: {h.hex_colour(AGAIN_RGB)}; }} "
                             f"#t {{ position: absolute; left: {FIELD[0]}px; top: {FIELD[1]}px; "
                             f"width: {FIELD[2]}px; height: {FIELD[3]}px; margin: 0; }}")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.route("/flow", cls.server.static(cls.FLOW))
        cls.server.route("/child", cls.server.static(h.make_page()))
        cls.server.route("/linked", cls.server.static(h.make_page()))

    def event_since(self, since, kind, timeout=5, **fields):
        return self.server.wait_for_report(
            lambda r: r["time"] > since and r["type"] == kind and all(r.get(k) == v for k, v in fields.items()),
            timeout)

    def pixel(self, x, y):
        return self.display.capture().pixel(x, y)

    def bar_point(self, main):
        return main.abs(20, h.MAIN_BROWSER_TOP + 4)

    def page_point(self, main):
        """Low in the page area, clear of the bar, the boxes and the field."""
        x, y, w, height = self.browser_rect(main)
        return x + w // 2, y + height - 40

    def assert_shows(self, main, rgb, bar, what):
        """The page area shows this page colour, with (or without) the band over it."""
        point = self.page_point(main)
        ok = h.wait_until(lambda: h.close(self.pixel(*point), rgb)
                          and h.close(self.pixel(*self.bar_point(main)), BAR_RGB) == bar, 10, 0.1)
        if not ok:
            self.snapshot(what.replace(" ", "-"))
        self.assertTrue(ok, f"{what}: page {self.pixel(*point)} (want {rgb}), band point "
                            f"{self.pixel(*self.bar_point(main))} (band {'wanted' if bar else 'not wanted'})"
                        + self.diag())

    def focus_page(self, main):
        since = time.monotonic()
        self.display.click(*self.page_point(main))
        self.assertIsNotNone(self.event_since(since, "click"), "the page did not see the click" + self.diag())

    def test_the_main_window_stays_on_the_site_and_finds_its_way_back(self):
        with self.launched() as app:
            main = self.to_main()

            with self.subTest("a link to another site"):
                self.display.click(*self.box_centre(main, *AWAY[2]))
                self.assertEqual(self.browser.wait_for_urls(10), [AWAY[3]["href"]], self.diag())
                self.display.click(*self.box_centre(main, *AWAY[2]), button=2)
                self.assertEqual(h.wait_until(lambda: self.browser.urls()[1:], 10), [AWAY[3]["href"]], self.diag())
                self.assertEqual(self.server.requests_for("/linked"), [], "the other site loaded in the client")

            with self.subTest("a middle click on a link of the site"):
                self.display.click(*self.box_centre(main, *OWN[2]), button=2)
                popup = self.window(POPUP_ROLE, 15, title="shuolan e2e page")
                self.assertIsNotNone(self.server.wait_for_request("/child", 10), self.diag())
                self.display.key("ctrl+w", popup)
                self.window(POPUP_ROLE, 10, title="shuolan e2e page", viewable=False)
                self.assert_shows(main, PAGE_RGB, False, "the start page after the middle click")

            with self.subTest("a script takes the page to another site: the band says so"):
                self.display.click(*self.box_centre(main, *SCRIPTED[2]))
                self.assertIsNotNone(self.server.wait_for_request("/flow", 10), self.diag())
                self.assert_shows(main, AGAIN_RGB, True, "the other site's page")

            for back, forward in (("alt+Left", "alt+Right"), (8, 9)):
                with self.subTest("back and forward", back=back, forward=forward):
                    self.focus_page(main)
                    if isinstance(back, int):
                        self.display.click(*self.page_point(main), button=back)
                    else:
                        self.display.key(back, main)
                    self.assert_shows(main, PAGE_RGB, False, f"back with {back}")
                    self.focus_page(main)
                    if isinstance(forward, int):
                        self.display.click(*self.page_point(main), button=forward)
                    else:
                        self.display.key(forward, main)
                    self.assert_shows(main, AGAIN_RGB, True, f"forward with {forward}")

            with self.subTest("Backspace deletes in a field and goes back outside it"):
                # The page starts below the band.
                shot = self.display.capture()
                x, top = main.abs(main.w // 2, h.MAIN_BROWSER_TOP)
                band = next(y for y in range(top + 4, top + 100) if not h.close(shot.pixel(x, y), BAR_RGB)) + 2 - top
                since = time.monotonic()
                fx, fy, fw, fh = self.FIELD
                self.display.click(*main.abs(fx + fw // 2, h.MAIN_BROWSER_TOP + band + fy + fh // 2))
                self.assertIsNotNone(self.event_since(since, "click", target="t"),
                                     f"band {band}: {self.event_since(since, 'click', 1)}" + self.diag())
                self.display.type("ab", main)
                self.assertIsNotNone(self.event_since(since, "input", value="ab"), self.diag())
                self.display.key("BackSpace", main)
                self.assertIsNotNone(self.event_since(since, "input", value="a"), self.diag())
                self.assert_shows(main, AGAIN_RGB, True, "the other site's page after Backspace in its field")
                self.focus_page(main)
                self.display.key("BackSpace", main)
                self.assert_shows(main, PAGE_RGB, False, "back with Backspace")

            with self.subTest("返回首页 on the band"):
                self.focus_page(main)
                self.display.key("alt+Right", main)
                self.assert_shows(main, AGAIN_RGB, True, "forward again")
                loads = len(self.server.requests_for("/"))
                self.display.click(*main.abs(main.w - 40, h.MAIN_BROWSER_TOP + 15))
                self.assertIsNotNone(self.server.wait_for_request("/", 10, nth=loads + 1),
                                     "返回首页 did not load the start page" + self.diag())
                self.assert_shows(main, PAGE_RGB, False, "the start page from 返回首页")

            with self.subTest("an element fills the screen and Escape gives it back"):
                since = time.monotonic()
                self.display.click(*self.box_centre(main, *FULL[2]))
                self.assertIsNotNone(self.event_since(since, "fullscreen", value="stage"), self.diag())
                corners = [(2, 2), (self.display.width - 3, self.display.height - 3)]
                full = h.wait_until(lambda: all(h.close(self.pixel(*c), FULL_RGB) for c in corners), 10, 0.1)
                self.assertTrue(full, f"the element does not fill the screen: {[self.pixel(*c) for c in corners]}"
                                + self.diag())
                self.display.key("Escape", main)
                self.assertIsNotNone(self.event_since(since, "fullscreen", value=""), self.diag())
                self.assert_shows(main, PAGE_RGB, False, "the page after leaving full screen")
                header = main.abs(main.w // 2, h.MAIN_HEADER_TOP + 5)
                self.assertFalse(h.close(self.pixel(*header), FULL_RGB), self.diag())
                self.assertTrue(self.main_window().maximized, self.diag())

            with self.subTest("restored, the main window has its design size"):
                self.display.double_click(*main.abs(main.w // 2, 8))  # on the title bar
                restored = h.wait_until(lambda: [w for w in self.display.viewable(h.ROLE_MAIN)
                                                 if not w.maximized and (w.w, w.h) == (789, 775)], 10, 0.2)
                self.assertTrue(restored, self.diag())

            self.assertTrue(app.running(), self.diag())
