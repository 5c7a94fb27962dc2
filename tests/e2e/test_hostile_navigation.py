"""A page of another site can neither pass for the vendor's nor wear the page down: whatever way a page leaves the
vendor's site, the band names the host an address bar would show (the maker's for pages a page made itself, "unknown"
for an address the program cannot parse), in the main window and in the windows pages open; a foreign page gets no
full screen; and a redirect to a local file, from a link, a script or a foreign frame, never sends the page into a
crash loop: the page stays, or comes back once, and the error page names what was refused.

The vendor's site is the start page's host, 127.0.0.1; "localhost" on the same server is a site of the test's own
that is not the vendor's."""

import time
import urllib.parse

import harness as h
from harness import AGAIN_RGB, BOX_STYLE, WebTestCase, box

POPUP_ROLE = "TfrmPopup"
BAND = "此页面不属于本系统的网站："
BAR_RGB = (0xFF, 0xF4, 0xCE)  # the band over a page off the vendor's site
POPUP_RGB = (0xB0, 0x30, 0x60)  # what a foreign page writes into the window it opens
BLOB_RGB = (0x30, 0x90, 0x90)  # the page a foreign page makes as a blob
BLANK_RGB = (0xFF, 0xFF, 0xFF)


def foreign(path):
    return f"http://localhost:{h.page_port()}{path}"


def vendor(path):
    return f"http://127.0.0.1:{h.page_port()}{path}"


FOREIGN_HOST = f"localhost:{h.page_port()}"

# Ways a foreign page reached by a script moves on by itself (what /hostile does with ?do=), the host the band must
# name afterwards, and how the test tells that the page got there: the colour in the page area, or the request the
# move makes (the band's new host tells by itself). The first is a plain redirect from the vendor's site.
WAYS = (
    ("redirect from the site", vendor("/leave"), FOREIGN_HOST, AGAIN_RGB),
    ("a blob: page of its making", foreign("/hostile?do=blob"), FOREIGN_HOST, BLOB_RGB),
    ("about:blank of its making", foreign("/hostile?do=blank"), FOREIGN_HOST, BLANK_RGB),
    ("an address the parser refuses", foreign("/hostile?do=unparsable"), "unknown", "/hostile-%zz"),
    ("pushState to such an address", foreign("/hostile?do=pushstate"), "unknown", None),
)
WAY_AT = [(40 + 240 * i, 100) for i in range(len(WAYS))]
# The three ways to a redirect to a local file: the user's link, the page's script, a foreign frame.
LINK_AT, SCRIPT_AT, FRAME_AT = (40, 220), (280, 220), (520, 220)
# A window of the site, which then leads itself to another site.
SITE_WINDOW_AT = (760, 220)

START = h.make_page(
    style=BOX_STYLE,
    body="".join(box("button", f"way{i}", x, y, name, onclick=f"location.href = '{target}'")
                 for i, ((name, target, _, _), (x, y)) in enumerate(zip(WAYS, WAY_AT)))
    + box("a", "link", *LINK_AT, "link to a file", href="/to-file?by=link")
    + box("button", "script", *SCRIPT_AT, "script", onclick="location.href = '/to-file?by=script'")
    + box("button", "frame", *FRAME_AT, "foreign frame", onclick="location.href = '/framed'")
    + box("button", "window", *SITE_WINDOW_AT, "site window", onclick="window.open('/wanders', '', 'width=500,height=400')"))

# A page of the foreign site (its own colour), which moves on as ?do= says, and offers full screen and a window of
# its own making from a user's click.
FULL_AT, OPEN_AT = (40, 100), (280, 100)
HOSTILE = h.make_page(
    style=BOX_STYLE + f" html, body {{ background: {h.hex_colour(AGAIN_RGB)}; }}",
    body=box("button", "full", *FULL_AT, "full screen") + box("button", "open", *OPEN_AT, "open"),
    script=f"""
  var how = new URLSearchParams(location.search).get('do');
  document.getElementById('full').addEventListener('click', function () {{
    document.documentElement.requestFullscreen().catch(function () {{ report('fullscreen', null, {{value: 'refused'}}); }});
  }});
  document.addEventListener('fullscreenchange', function () {{
    report('fullscreen', null, {{value: document.fullscreenElement ? 'in' : 'out'}});
  }});
  document.getElementById('open').addEventListener('click', function () {{
    var w = window.open('');
    w.document.write('<title>{h.TITLE}</title><body style="background: {h.hex_colour(POPUP_RGB)}">登录</body>');
    w.document.close();
    report('opened', null, {{}});
  }});
  if (how) setTimeout(function () {{
    if (how === 'blob')
      location.href = URL.createObjectURL(new Blob(['<body style="background: {h.hex_colour(BLOB_RGB)}">blob</body>'],
                                                   {{type: 'text/html'}}));
    else if (how === 'blank') location.href = 'about:blank';
    else if (how === 'unparsable') location.href = '/hostile-%zz';
    else if (how === 'pushstate') history.pushState(null, '', '/hostile-%zz');
  }}, 600);
""")
# A page of the site with a foreign frame (an advertisement, say) that leads itself to a redirect to a local file.
FRAME = "<!DOCTYPE html><body>frame<script>setTimeout(function () { location.href = '/to-file?by=frame'; }, 200)</script>"
FRAMED = h.make_page(body=f'<iframe src="{foreign("/frame")}" style="width: 200px; height: 60px"></iframe>')
# A page of the site in a window of its own that goes on to the foreign site.
WANDERS = h.make_page(script=f"setTimeout(function () {{ location.href = '{foreign('/hostile')}'; }}, 300);")


class HostileNavigationTest(WebTestCase):
    PAGE = START

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.route("/leave", lambda req: req.send(302, headers={"Location": foreign("/hostile")}))
        cls.server.route_prefix("/hostile", cls.server.static(HOSTILE))
        cls.server.route("/frame", cls.server.static(FRAME))
        cls.server.route("/framed", cls.server.static(FRAMED))
        cls.server.route("/wanders", cls.server.static(WANDERS))
        cls.server.route("/to-file", lambda req: req.send(302, headers={"Location": "file:///etc/hostname"}))

    # -- what the user sees ------------------------------------------------------------------------------------------

    def texts(self, app, window=None):
        """What a screen reader finds on show in the program's windows (or inside this window only)."""
        def inside(node):
            if window is None:
                return True
            if not node["box"]:
                return False
            x, y, _, _ = node["box"]
            return window.x <= x < window.x + window.w and window.y <= y < window.y + window.h
        return [n["text"] or n["name"] for n in self.heard(app) if n["showing"] and inside(n)]

    def band_says(self, app, window):
        """The band's text in this window as a screen reader finds it, or None."""
        return next((t for t in self.texts(app, window) if t.startswith(BAND)), None)

    def assert_band(self, app, window, host, what, top=h.MAIN_BROWSER_TOP):
        want = BAND + host
        said = h.wait_until(lambda: self.band_says(app, window) == want, 10, 0.3)
        on_screen = h.wait_until(lambda: h.close(self.display.capture().pixel(*window.abs(20, top + 4)), BAR_RGB), 5)
        if not (said and on_screen):
            self.snapshot(what.replace(" ", "-"))
        self.assertEqual(self.band_says(app, window), want, f"{what}: the band's text" + self.diag())
        self.assertTrue(on_screen, f"{what}: the band is not on screen" + self.diag())

    def event_since(self, since, kind, timeout=10, **fields):
        """The first report of this type from any page since `since` (time.monotonic()), or None."""
        return self.server.wait_for_report(
            lambda r: r["time"] > since and r["type"] == kind and all(r.get(k) == v for k, v in fields.items()),
            timeout)

    def go_home(self, main):
        """返回首页 on the band."""
        loads = len(self.server.requests_for("/"))
        self.display.click(*main.abs(main.w - 40, h.MAIN_BROWSER_TOP + 15))
        self.assertIsNotNone(self.server.wait_for_request("/", 10, nth=loads + 1), "返回首页 loaded nothing" + self.diag())
        self.wait_for_page(main)

    def band_height(self, main):
        shot = self.display.capture()
        x, top = main.abs(20, h.MAIN_BROWSER_TOP)
        return next(y for y in range(top + 2, top + 100) if not h.close(shot.pixel(x, y), BAR_RGB)) - top

    def web_pid(self, app):
        procs = h.wait_until(app.web_processes, 10)
        self.assertTrue(procs, "no web process" + self.diag())
        return sorted(p.pid for p in procs)

    def assert_no_loop(self, app, what):
        """The page's process and its page stay as they are: no reload after reload."""
        pids, loads = self.web_pid(app), len(self.server.requests_for("/"))
        time.sleep(4)  # a crash loop came back within 0.15-3 s
        self.assertEqual(self.web_pid(app), pids, f"{what}: the web process was started again" + self.diag())
        self.assertEqual(len(self.server.requests_for("/")), loads, f"{what}: the page was loaded again" + self.diag())

    # -- the tests ---------------------------------------------------------------------------------------------------

    def test_the_band_tells_the_truth_and_no_redirect_to_a_file_loops(self):
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            self.assertIsNone(self.band_says(app, main), "a band over the vendor's own page" + self.diag())

            for i, ((name, target, host, arrived), at) in enumerate(zip(WAYS, WAY_AT)):
                with self.subTest(way=name):
                    since = time.monotonic()
                    self.click_box(main, f"way{i}", *at, navigates=True)
                    try:
                        self.assertIsNotNone(self.server.wait("GET", "/hostile", since, 10), self.diag())
                        if isinstance(arrived, tuple):
                            self.assertTrue(self.shows(main, arrived, 10), f"{name}: not shown" + self.diag())
                        elif arrived:
                            self.assertIsNotNone(self.server.wait("GET", arrived, since, 10), self.diag())
                        self.assert_band(app, main, host, name)
                    finally:
                        self.go_home(main)

            with self.subTest("a foreign page gets no full screen"):
                self.click_box(main, "way0", *WAY_AT[0], navigates=True)
                self.assert_band(app, main, FOREIGN_HOST, "before full screen")
                since = time.monotonic()
                x, y = FULL_AT
                self.display.click(*main.abs(x + h.BOX_W // 2, h.MAIN_BROWSER_TOP + self.band_height(main) + y + 40))
                # However the engine tells the page, it ends out of full screen.
                self.assertIsNotNone(self.event_since(since, "fullscreen"), "no full screen asked for" + self.diag())
                refused = self.server.wait_for_report(
                    lambda r: r["time"] > since and r["type"] == "fullscreen" and r["value"] in ("refused", "out"), 10)
                self.assertIsNotNone(refused, "the page stayed in full screen" + self.diag())
                header = main.abs(main.w // 2, h.MAIN_HEADER_TOP + 5)
                self.assertFalse(h.close(self.display.capture().pixel(*header), AGAIN_RGB),
                                 "the foreign page covers the header band" + self.diag())
                self.assert_band(app, main, FOREIGN_HOST, "after the refused full screen")

            with self.subTest("a window a foreign page opens is marked"):
                since = time.monotonic()
                x, y = OPEN_AT
                self.display.click(*main.abs(x + h.BOX_W // 2, h.MAIN_BROWSER_TOP + self.band_height(main) + y + 40))
                self.assertIsNotNone(self.event_since(since, "opened"), self.diag())
                popup = self.window(POPUP_ROLE, 15)
                self.assert_band(app, popup, FOREIGN_HOST, "the foreign page's window", top=20)
                self.display.key("ctrl+w", popup)
                self.window(POPUP_ROLE, 10, viewable=False)
                self.go_home(main)

            with self.subTest("a window of the site that leads itself elsewhere"):
                self.click_box(main, "window", *SITE_WINDOW_AT, navigates=True)
                self.assertIsNotNone(self.server.wait_for_request("/hostile", 15), self.diag())
                popup = self.window(POPUP_ROLE, 15, title="shuolan e2e page")
                self.assert_band(app, popup, FOREIGN_HOST, "the site's window elsewhere", top=20)
                self.display.key("ctrl+w", popup)
                self.window(POPUP_ROLE, 10, title="shuolan e2e page", viewable=False)

            for by, at in (("link", LINK_AT), ("script", SCRIPT_AT)):
                with self.subTest("a redirect to a local file from the main page", by=by):
                    requests = len(self.server.requests_for("/to-file"))
                    self.click_box(main, by, *at, navigates=True)
                    self.assertIsNotNone(self.server.wait_for_request("/to-file", 10, nth=requests + 1), self.diag())
                    refused = f"被阻止的地址：{vendor('/to-file?by=' + by)}"
                    heard = h.wait_until(lambda: refused in self.texts(app), 10, 0.3)
                    self.assertTrue(heard, f"no error page naming {refused}: {self.texts(app)}" + self.diag())
                    self.assertIn("页面跳转被阻止", self.texts(app))
                    self.assert_no_loop(app, f"after the {by}'s redirect")
                    self.display.click(*h.centre(h.wait_until(lambda: self.display.capture().find(
                        (0x00, 0x80, 0x80), self.browser_rect(main)), 10)))  # 重新连接: back to the page
                    self.wait_for_page(main)
                    # Once refused, the address is stopped before the engine sees it: the page stays.
                    pids = self.web_pid(app)
                    since = time.monotonic()
                    self.click_box(main, by, *at, navigates=True)
                    self.assertIsNotNone(self.event_since(since, "click", target=by), self.diag())
                    self.assert_no_loop(app, f"the {by} again")
                    self.assertEqual(self.web_pid(app), pids, self.diag())
                    self.assertTrue(self.shows(main, h.PAGE_RGB, 5), "the page did not stay" + self.diag())

            with self.subTest("a redirect to a local file from a foreign frame"):
                self.click_box(main, "frame", *FRAME_AT, navigates=True)
                self.assertIsNotNone(self.server.wait_for_request("/to-file", 10, nth=3), self.diag())
                # The page comes back once, and its frame's way to the file is stopped before the engine sees it.
                self.assertIsNotNone(self.server.wait_for_request("/framed", 10, nth=2), self.diag())
                self.wait_for_page(main)
                self.assert_no_loop(app, "after the frame's redirect")
                self.assertEqual(len(self.server.requests_for("/framed")), 2, "the page was loaded again" + self.diag())
                self.assertEqual(len(self.server.requests_for("/to-file")), 3, "the frame's redirect was loaded again")
                self.assertNotIn("页面多次意外停止", self.texts(app), self.diag())

            self.assertTrue(app.running(), self.diag())
