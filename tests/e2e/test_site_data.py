"""What the engine keeps for the sites, cleared from the main window's menu: 清除缓存 fetches what the page had cached
again and keeps the login; 退出登录 answered No keeps everything, answered Yes removes the login and the sites' data and
opens the start page; the program's settings and everything outside its folders stay."""

import time
from pathlib import Path

import harness as h
from harness import BOX_STYLE, WebTestCase, box
from support.procs import pss_kib

APP_SCRIPT = "console build 1"
INSIDE = (300, 100)  # a link to another page of the site
# The page keeps its script in Cache Storage, as web apps do to start offline, and tells whether it came from there;
# it remembers a user name in local storage.
PAGE = h.make_page(style=BOX_STYLE, body=box("a", "inside", *INSIDE, "inside", href="/inside"), script="""
  caches.open('app').then(function (cache) {
    return cache.match('/app.js').then(function (hit) {
      if (hit) return hit.text().then(function (text) { report('app', null, {value: 'cached: ' + text}); });
      return cache.add('/app.js').then(function () { report('app', null, {value: 'fetched'}); });
    });
  }).catch(function (e) { report('app', null, {value: 'failed: ' + e}); });
  report('stored', null, {value: localStorage.getItem('user')});
  localStorage.setItem('user', 'alice');
""")
CLEAR_CACHE, LOG_OUT = "e", "l"  # the commands' mnemonics in the window menu


class SiteDataTest(WebTestCase):

    def setUp(self):
        super().setUp()
        self.logins = 1
        # The login: a cookie only the server sees, set with the first start page.
        self.server.route("/", self.start_page)
        self.server.route("/inside", self.server.static(PAGE))
        self.server.route("/app.js", self.server.static(APP_SCRIPT, "text/javascript",
                                                        headers={"Cache-Control": "max-age=3600"}))

    def start_page(self, req):
        headers = {}
        if self.logins:
            self.logins -= 1
            headers["Set-Cookie"] = "sid=4711; Path=/; HttpOnly; Max-Age=3600"
        req.send(200, PAGE, headers=headers)

    def loaded(self, since, path):
        """The request for path at or after `since` and the page's reports of that load: (request, app, stored)."""
        hit = self.server._wait(lambda: self.server.requests, lambda r: r.time >= since and r.path == path, 10)
        self.assertIsNotNone(hit, f"{path} was not loaded" + self.diag())
        reports = {}
        for kind in ("app", "stored"):
            got = self.server.wait_for_report(lambda r, kind=kind: r["time"] > hit.time and r["type"] == kind, 10)
            self.assertIsNotNone(got, f"no {kind} report from {path}" + self.diag())
            reports[kind] = got["value"]
        return hit, reports["app"], reports["stored"]

    def reload(self, main):
        """F5 in the page, as the user reloads it; returns when the key was sent."""
        since = time.monotonic()
        x, y, w, height = self.browser_rect(main)
        self.display.click(x + w // 2, y + height - 40)
        clicked = self.server.wait_for_report(lambda r: r["time"] > since and r["type"] == "click", 5)
        self.assertIsNotNone(clicked, "the page did not see the click that focuses it" + self.diag())
        self.display.key("F5", main)

    def question(self, text):
        """The question the command asks, once on screen."""
        dialog = self.window(title=h.DIALOG_TITLE, timeout=10)
        heard = [n["name"] or n["text"] for n in self.heard(self.app, "alert") if n["showing"]]
        self.assertIn(text, heard, "the question is not the one asked")
        self.assertIn("否(N)", heard, "no 否 button a screen reader finds")
        return dialog

    def footprint(self, app):
        """Total PSS of the program's processes, MiB."""
        return sum(pss_kib(p.pid) for p in app.processes()) / 1024

    def test_clearing_the_cache_keeps_the_login_and_logging_out_removes_it(self):
        settings = self.settings_file()
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text(f"[view]\nzoom=1.25\n[notifications]\nallowed=http://127.0.0.1:{h.page_port()};\n")
        kept = settings.read_bytes()
        env = self.display.env()
        others = [Path(env[folder]) / "another.program" / "data" for folder in
                  ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME")]
        for other in others:
            other.parent.mkdir(parents=True, exist_ok=True)
            other.write_text("not ours")
        d = self.display
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            since = time.monotonic()
            main = self.to_main()
            hit, script, stored = self.loaded(since, "/")
            self.assertEqual((script, stored), ("fetched", None), self.diag())
            self.assertIn("sid=4711", self.server.requests_for("/app.js")[0].headers.get("Cookie", ""))

            # Loaded again, the page takes its script from its cache, and the server sees no request for it.
            since = time.monotonic()
            self.reload(main)
            hit, script, stored = self.loaded(since, "/")
            self.assertEqual((script, stored), (f"cached: {APP_SCRIPT}", "alice"))
            self.assertEqual(len(self.server.requests_for("/app.js")), 1)
            before = self.footprint(app)

            with self.subTest("清除缓存"):
                self.choose_window_command(main, CLEAR_CACHE)
                dialog = self.question("确实要清除缓存吗？")
                since = time.monotonic()
                d.key("Return", dialog)
                hit, script, stored = self.loaded(since, "/")
                self.assertEqual(script, "fetched", "the page's cache was not emptied")
                self.assertEqual(stored, "alice", "local storage went with the cache")
                self.assertIn("sid=4711", hit.headers.get("Cookie", ""), "the login went with the cache")
                fetched = self.server.requests_for("/app.js")
                self.assertEqual(len(fetched), 2, "the cached script was not fetched again")
                self.assertIn("sid=4711", fetched[-1].headers.get("Cookie", ""))
                print(f"PSS 清除缓存: total MiB {before:.1f} before, {self.footprint(app):.1f} once the page was back")

            # From another page of the site.
            since = time.monotonic()
            self.click_box(main, "inside", *INSIDE, navigates=True)
            self.loaded(since, "/inside")

            with self.subTest("退出登录, answered No"):
                self.choose_window_command(main, LOG_OUT)
                d.key("alt+n", self.question("确实要退出登录吗？"))
                self.window(title=h.DIALOG_TITLE, viewable=False, timeout=5)
                since = time.monotonic()
                self.reload(main)
                hit, script, stored = self.loaded(since, "/inside")
                self.assertIn("sid=4711", hit.headers.get("Cookie", ""), "the login is gone")
                self.assertEqual((script, stored), (f"cached: {APP_SCRIPT}", "alice"))
                self.assertEqual([r for r in self.server.requests_for("/") if r.time >= since], [],
                                 "the start page was opened")

            with self.subTest("退出登录, answered Yes"):
                self.choose_window_command(main, LOG_OUT)
                dialog = self.question("确实要退出登录吗？")
                since = time.monotonic()
                d.key("Return", dialog)
                hit, script, stored = self.loaded(since, "/")
                self.assertNotIn("sid=", hit.headers.get("Cookie", ""), "the login cookie is still sent")
                self.assertEqual((script, stored), ("fetched", None), "the sites' data is still there")
                self.wait_for_page(main)
            self.quit_through_the_exit_question(app, main)

        self.assertEqual(settings.read_bytes(), kept, "the program's settings changed")
        for other in others:
            self.assertEqual(other.read_text(), "not ours", f"{other} was touched")
