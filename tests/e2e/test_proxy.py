"""代理设置 in the main window's menu: a manual HTTP or SOCKS5 proxy carries the page's requests from the next load on,
a proxy that asks for a login gets the engine's login dialog (and the password is kept nowhere of the program's), the
bypass list and "no proxy" go direct, and a proxy that cannot be reached gets the error page naming it."""

import time

import harness as h
from harness import WebTestCase
from support.proxy import RecordingProxy, closed_port

PROXY_SETTINGS = "p"  # the command's mnemonic in the window menu
DIALOG_TITLE, DIALOG_ROLE = "代理设置", "ProxySettings"
LOGIN = ("front-desk", "pa55-w0rd-4711")


class ProxyTest(WebTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.http = RecordingProxy("http")
        cls.socks = RecordingProxy("socks5")
        cls.guarded = RecordingProxy("http", login=LOGIN)
        for proxy in (cls.http, cls.socks, cls.guarded):
            cls.addClassCleanup(proxy.close)

    def start_page(self):
        return f"http://127.0.0.1:{h.page_port()}/"

    def carried(self, proxy, since, request="GET /", **fields):
        """The proxy's record of the start page's request (by default the page itself) after `since`."""
        method, path = request.split(" ")
        wanted = self.start_page() + path[1:] if proxy.kind == "http" else f"127.0.0.1:{h.page_port()}"
        carried = proxy.wait_for(lambda c: c.time >= since and c.target == wanted
                                 and c.first_line.startswith(f"{method} {path} ")
                                 and all(getattr(c, k) == v for k, v in fields.items()), 15)
        self.assertIsNotNone(carried, f"{proxy.kind} proxy {proxy.name} did not carry {request}; it carried "
                             f"{proxy.carried()}" + self.diag())
        return carried

    def open_dialog(self, main):
        self.choose_window_command(main, PROXY_SETTINGS)
        return self.window(DIALOG_ROLE, 10, title=DIALOG_TITLE)

    def choose(self, main, mode, kind=None, port=None, bypass=None):
        """Sets the dialog's fields by keyboard and presses Enter; returns the time the dialog was answered."""
        d = self.display
        dialog = self.open_dialog(main)
        d.key({"manual": "alt+m", "none": "alt+n", "desktop": "alt+s"}[mode], dialog)
        if kind:
            d.key("alt+t", dialog)
            d.key("Up" if kind == "http" else "Down", dialog)
        for key, text in (("alt+h", "127.0.0.1" if port else None), ("alt+p", port), ("alt+b", bypass)):
            if text is not None:
                d.key(key, dialog)
                d.key("ctrl+a", dialog)
                if text == "":
                    d.key("BackSpace", dialog)
                else:
                    d.type(str(text), dialog)
        answered = time.monotonic()
        d.key("Return", dialog)
        self.window(DIALOG_ROLE, 5, title=DIALOG_TITLE, viewable=False)
        return answered

    def test_the_proxy_carries_the_pages_from_the_next_load_and_direct_ways_skip_it(self):
        settings = self.settings_file()
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text(f"[proxy]\nmode=manual\ntype=http\nhost=127.0.0.1\nport={self.http.port}\n")
        unreachable = closed_port()
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            # The page server sees the proxies' connections, which are not the program's own; each proxy carries
            # only the program's.
            self.server.accepted_client = None
            for proxy in (self.http, self.socks, self.guarded):
                proxy.accepted_client = app
            main = self.to_main()
            with self.subTest("the proxy of the settings file, from the start"):
                self.carried(self.http, 0)

            with self.subTest("the dialog as a screen reader reads it"):
                dialog = self.open_dialog(main)
                heard = {(n["role"], n["name"]) for n in self.heard(app, "dialog") if n["showing"]}
                for control in (("radio button", "使用系统的代理设置(S)"), ("radio button", "不使用代理(N)"),
                                ("radio button", "手动设置代理(M)"), ("text", "服务器(H)："), ("text", "端口(P)："),
                                ("text", "不使用代理的地址(B)："), ("push button", "确定"), ("push button", "取消")):
                    self.assertIn(control, heard)
                # A port out of range is named, and the dialog stays for it to be put right.
                self.display.key("alt+m", dialog)
                self.display.key("alt+p", dialog)
                self.display.key("ctrl+a", dialog)
                self.display.type("0", dialog)
                self.display.key("Return", dialog)
                problem = "端口必须是 1 到 65535 之间的数字。"
                self.assertTrue(h.wait_until(lambda: any(
                    n["role"] == "label" and n["name"] == problem and n["showing"]
                    for n in self.heard(app, "dialog")), 10, 0.3), "the dialog does not name the problem")
                self.assertTrue(self.display.viewable(DIALOG_ROLE, DIALOG_TITLE), "the dialog closed")
                self.display.key("Escape", dialog)
                self.window(DIALOG_ROLE, 5, title=DIALOG_TITLE, viewable=False)

            with self.subTest("SOCKS5, at once"):
                since = self.choose(main, "manual", kind="socks5", port=self.socks.port)
                self.carried(self.socks, since)
                self.wait_for_page(main)

            with self.subTest("a proxy that asks for a login"):
                since = self.choose(main, "manual", kind="http", port=self.guarded.port)
                self.carried(self.guarded, since, refused=True)
                self.log_in_to_proxy(main)
                carried = self.carried(self.guarded, since, refused=False)
                self.assertTrue(carried.login.startswith("Basic "), carried)  # the proxy checked it is LOGIN
                self.wait_for_page(main)
                # The page reports its load this way too, maybe after it shows: the count below starts after it.
                self.carried(self.guarded, since, "POST /report", refused=False)

            with self.subTest("the bypass list"):
                counts = [len(p.carried()) for p in (self.http, self.socks, self.guarded)]
                self.server.accepted_client = app  # only the program's own connection is served now
                since = self.choose(main, "manual", port=self.http.port, bypass=f"127.0.0.1:{h.page_port()}")
                self.assertIsNotNone(self.server.wait("GET", "/", since, 10), "the page was not loaded" + self.diag())
                self.wait_for_page(main)

            with self.subTest("no proxy"):
                since = self.choose(main, "none")
                self.assertIsNotNone(self.server.wait("GET", "/", since, 10), "the page was not loaded" + self.diag())
                self.wait_for_page(main)
                self.assertEqual([len(p.carried()) for p in (self.http, self.socks, self.guarded)], counts,
                                 "a proxy carried a request that goes direct")

            with self.subTest("a proxy that cannot be reached"):
                self.choose(main, "manual", port=unreachable, bypass="")
                self.assert_heard_proxy_error(app, f"127.0.0.1:{unreachable}")
            self.quit_through_the_exit_question(app, main)

        written = settings.read_text()
        self.assertIn(f"port={unreachable}", written)
        for text, where in ((written, "the settings file"), (app.output(100000), "the log")):
            self.assertNotIn(LOGIN[1], text, f"the proxy's password is in {where}")

    def test_the_desktops_proxy_is_followed_and_named_when_it_cannot_be_reached(self):
        # Off GNOME the desktop's proxy is the environment's; the display's desktop is none.
        self.settings_file().unlink(missing_ok=True)
        unreachable = closed_port()
        with self.launched(env={"NO_AT_BRIDGE": "0", "http_proxy": f"http://front-desk:{LOGIN[1]}@127.0.0.1:"
                                f"{unreachable}"}) as app:
            self.press(self.launcher(), h.SUI_BUTTON1)
            self.main_window()
            self.assert_heard_proxy_error(app, f"127.0.0.1:{unreachable}")
            self.assertEqual(self.server.requests_for("/"), [], "the page went direct")
        self.assertNotIn(LOGIN[1], app.output(100000), "the proxy's password is in the log")

    def log_in_to_proxy(self, main):
        """Answers the engine's login dialog over the page (its user name field has the focus) by keyboard."""
        def dialog_shown():  # the dialog's light face in the middle of the page, which is dimmed around it
            return min(self.middle(main)) > 200

        if not h.wait_until(dialog_shown, 10, 0.1):
            self.fail(f"no login dialog for the proxy; screen: {self.snapshot('proxy-login')}" + self.diag())
        self.display.type(LOGIN[0], main)
        self.display.key("Tab", main)
        self.display.type(LOGIN[1], main)
        self.display.key("Return", main)

    def assert_heard_proxy_error(self, app, proxy):
        wanted = {"heading": "无法连接到代理服务器", "paragraph": f"代理服务器：{proxy}"}

        def found():
            shown = [n for n in self.heard(app) if n["showing"]]
            return all(any(n["role"] == role and n["text"] == text for n in shown) for role, text in wanted.items())

        if not h.wait_until(found, 15, 0.5):
            tree = "\n".join(f"{n['role']} {n['name']!r} {n['text']!r}" for n in self.heard(app) if n["showing"])
            self.fail(f"the page does not name the proxy {wanted}:\n{tree}")
