"""Several accounts side by side (多开): each account's window has a login and site data of its own, carries its name in
its titles and its count in the tray's menu, closes on its own while others stay, opens again after a restart, and a
removed account's folders go while nothing else does. One run of the program makes the accounts and a second one finds
them again."""

import json
import time
from pathlib import Path

import harness as h
from harness import WebTestCase
from support.procs import pss_kib

NEW_ACCOUNT, MANAGE_ACCOUNTS, CLOSE_TO_TRAY, LOG_OUT = "w", "g", "t", "l"  # the window menu's mnemonics
NAME_TITLE, MANAGER_TITLE = "新建账号窗口", "账号管理"
# The start page tells what the account kept (its cookies and local storage) and, when the test asks for it, makes
# itself a login of both kinds; then it asks the server for /ping, so the server sees which cookies the account sends.
SCRIPT = """
  var before = {cookie: document.cookie, stored: localStorage.getItem('who')};
  if (SET) { document.cookie = 'who=' + SET + '; max-age=3600; path=/'; localStorage.setItem('who', SET); }
  if (SET == 'B') {
    document.title = '(2) 新订单';
    document.addEventListener('click', function () {
      Notification.requestPermission().then(function (p) {
        report('asked', null, {value: p});
        if (p === 'granted') new Notification('新订单', {body: '两位顾客'}).onclick = function () {
          report('clicked', null, {value: 'B'});
        };
      });
    }, {once: true});
  }
  report('state', null, {value: JSON.stringify(before)});
  fetch('/ping?stored=' + (localStorage.getItem('who') || 'none'));
"""


def page(login):
    return h.make_page(script=f"var SET = {json.dumps(login)};" + SCRIPT)


class AccountsTest(WebTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.shell = h.TrayAndDock.started_for(cls, "tray", "dock")
        cls.recorder = h.NotificationRecorder.started_for(cls)

    def setUp(self):
        super().setUp()
        self.logins = []  # the next start pages' logins, in order; then none
        self.server.route("/", lambda req: req.send(200, page(self.logins.pop(0) if self.logins else None)))
        self.server.route("/ping", self.server.static("", "text/plain"))
        env = self.display.env()
        self.data = Path(env["XDG_DATA_HOME"]) / h.APP_ID
        self.cache = Path(env["XDG_CACHE_HOME"]) / h.APP_ID

    def account_window(self, name, timeout=15):
        return self.window(h.ROLE_MAIN, timeout, title=f"{h.CAPTION} - {name}")

    def states(self, since, count=1):
        """What the `count` start pages loaded at or after `since` found, in the order they told: [(cookie, stored)]."""
        def told():
            found = [r for r in self.server.reports if r["time"] >= since and r["type"] == "state"]
            return found if len(found) >= count else None
        got = h.wait_until(told, 15)
        self.assertIsNotNone(got, f"not {count} start pages reported" + self.diag())
        return [(json.loads(r["value"])["cookie"], json.loads(r["value"])["stored"]) for r in got[:count]]

    def state(self, since):
        return self.states(since)[0]

    def reload(self, window):
        """F5 in the window's page, once a click has given it the focus."""
        self.click_page(window)
        self.display.key("F5", window)

    def click_page(self, window):
        """A click in the window's page, once the page has seen it."""
        since = time.monotonic()
        self.display.activate(window)
        x, y, w, height = self.browser_rect(window)
        self.display.click(x + w // 2, y + height - 40)
        clicked = self.server.wait_for_report(lambda r: r["time"] > since and r["type"] == "click", 5)
        self.assertIsNotNone(clicked, "the page did not see the click" + self.diag())

    def ping(self, since):
        """The start page's /ping at or after `since`: (what it had stored, the Cookie header)."""
        hit = self.server._wait(lambda: self.server.requests, lambda r: r.time >= since and r.path == "/ping", 15)
        self.assertIsNotNone(hit, "no /ping" + self.diag())
        return hit.query["stored"][0], hit.headers.get("Cookie", "")

    def new_account(self, window, name):
        """新建账号窗口… from the window's menu with this name; returns the new window (showing its start page) and
        how long after 确定 it was on screen with it."""
        self.command(window, NEW_ACCOUNT)
        dialog = self.window(title=NAME_TITLE, timeout=10)
        self.display.type(name, dialog)
        since = time.monotonic()
        self.display.key("Return", dialog)
        made = self.account_window(name)
        self.wait_for_page(made)
        return made, time.monotonic() - since

    def command(self, window, mnemonic):
        """A window menu's command, in this window: it comes to the front first (the accounts' windows lie over
        each other)."""
        self.display.activate(window)
        self.choose_window_command(window, mnemonic)

    def close(self, window):
        self.display.activate(window)
        self.display.click(*window.abs(*h.centre(h.titlebar_button_rect(window.w, 2, 0))))

    def footprint(self, app):
        """Total PSS of the program's processes, MiB."""
        return sum(pss_kib(p.pid) for p in app.processes()) / 1024

    def settings(self):
        text = self.settings_file().read_text()
        return {line.split(" ", 1)[1].rstrip("]"): text for line in text.splitlines() if line.startswith("[account ")}

    def test_accounts_are_isolated_named_and_kept(self):
        d = self.display
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            pss = [self.footprint(app)]
            with self.subTest("an empty name is refused"):
                self.command(main, NEW_ACCOUNT)
                dialog = self.window(title=NAME_TITLE, timeout=10)
                d.key("Return", dialog)
                self.assertTrue(h.wait_until(lambda: any(
                    n["text"] == "请输入账号的名称。" and n["showing"] for n in self.heard(app)), 10),
                    "no word on the empty name" + self.diag())
                d.key("Escape", dialog)
                self.window(title=NAME_TITLE, viewable=False, timeout=5)

            self.logins = ["A"]
            since = time.monotonic()
            a, shown_after = self.new_account(main, "门店A")
            print(f"second account window on screen with its start page {shown_after * 1000:.0f} ms after 确定")
            self.assertEqual(self.state(since), ("", None), "account A found another's data")
            self.assertEqual(self.ping(since), ("A", "who=A"))
            pss.append(self.footprint(app))

            self.logins = ["B"]
            since = time.monotonic()
            b, _ = self.new_account(main, "门店B")
            pss.append(self.footprint(app))
            print("total PSS with 1, 2 and 3 accounts on the start page, MiB: " + ", ".join(f"{p:.0f}" for p in pss))
            kinds = [p.comm for p in app.processes()]
            print(f"processes with 3 accounts: {sorted(kinds)}")
            with self.subTest("B gets none of A's login"):
                self.assertEqual(self.state(since), ("", None), "account B sees account A's cookie or storage")
                first_request = next(r for r in self.server.requests_for("/") if r.time >= since)
                self.assertNotIn("who=A", first_request.headers.get("Cookie", ""))
                self.assertEqual(self.ping(since), ("B", "who=B"))

            with self.subTest("the titles carry the names"):
                self.assertEqual(len(d.viewable(h.ROLE_MAIN, f"{h.CAPTION} - 门店A")), 1, self.diag())
                captions = [n["text"] or n["name"] for n in self.heard(app) if n["showing"]]
                self.assertIn(f"{h.CAPTION} - 门店B", captions, "the skinned title bar does not name the account")

            with self.subTest("B's count in the tray's menu and on the dock"):
                got = h.wait_until(lambda: next((m for m in reversed(self.shell.tray("menu"))
                                                 if "门店B (2)" in m["labels"]), None), 10)
                self.assertIsNotNone(got, f"the tray's menu shows {self.shell.tray('menu')[-1:]}" + self.diag())
                self.assertEqual(got["labels"], ["默认账号", "门店A", "门店B (2)", "显示主窗口", "退出"])
                self.assertIsNotNone(self.shell.wait_for("dock", lambda r: r["props"].get("count") == 2, 10),
                                     f"the dock shows {self.shell.dock()[-1:]}")
                # Chosen in the tray, A comes to the front.
                self.shell.choose("门店A")
                self.assertTrue(h.wait_until(lambda: d.active_window() == a.id, 10),
                                "A did not come to the front" + self.diag())

            with self.subTest("a notification says whose it is, and a click on it brings that account forward"):
                self.click_page(b)
                sent = self.recorder.wait_for(1, 10)
                self.assertEqual([(n["summary"], n["body"]) for n in sent], [("门店B - 新订单", "两位顾客")], self.diag())
                d.activate(a)
                since = time.monotonic()
                self.recorder.click(sent[0]["id"])
                self.assertIsNotNone(self.server.wait_for_report(
                    lambda r: r["time"] >= since and r["type"] == "clicked", 10), "B's page never heard of the click")
                self.assertTrue(h.wait_until(lambda: d.active_window() == b.id, 10),
                                "B did not come to the front" + self.diag())

            with self.subTest("a second start brings back the window the user worked in last"):
                for window in (main, a, b):  # B, at the front, last
                    d.run(["xdotool", "windowminimize", "--sync", str(window.id)], timeout=10)
                    self.window(h.ROLE_MAIN, 5, title=window.title, viewable=False)
                second = h.App(self.display).start()
                self.addCleanup(second.kill)
                self.assertEqual(second.wait(10), 0, self.diag(second))
                self.assertTrue(h.wait_until(lambda: d.active_window() == b.id, 10),
                                "B, the last active, did not come back" + self.diag())

            with self.subTest("退出登录 in B leaves A logged in"):
                self.command(b, LOG_OUT)
                since = time.monotonic()
                d.key("Return", self.window(title=h.DIALOG_TITLE, timeout=10))
                self.assertEqual(self.state(since), ("", None), "B is still logged in")
                since = time.monotonic()
                self.reload(a)
                self.assertEqual(self.state(since), ("who=A", "A"), "A lost its login with B's")

            with self.subTest("closing B leaves A, without the exit question"):
                self.close(b)
                # The question would stand before the window goes: its going away is the answer.
                self.window(h.ROLE_MAIN, 10, title=f"{h.CAPTION} - 门店B", viewable=False)
                self.assertEqual(d.viewable(title=h.DIALOG_TITLE), [], self.diag())
                self.assertEqual(len(d.viewable(h.ROLE_MAIN, f"{h.CAPTION} - 门店A")), 1, self.diag())
                accounts = self.settings()
                self.assertIn("open=true", accounts["a1"].split("[account a2]")[0].split("[account a1]")[1])

            with self.subTest("the first account's window closes on its own too; the last one asks"):
                self.close(main)
                self.window(h.ROLE_MAIN, 10, viewable=False)  # the first account's title is the program's
                self.quit_through_the_exit_question(app, a)

        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            since = time.monotonic()
            main = self.to_main()
            with self.subTest("A opens again after the restart, still logged in"):
                a = self.account_window("门店A")
                self.wait_for_page(a)
                self.assertEqual(sorted(self.states(since, 2), key=str), [("", None), ("who=A", "A")],
                                 "the first account and A, each with its own")
            self.assertFalse(d.viewable(h.ROLE_MAIN, f"{h.CAPTION} - 门店B"), "B, closed at exit, opened again")

            kept = [self.data / "webkit", self.data / "accounts" / "a1", self.cache / "accounts" / "a1"]
            gone = []
            # B closed, C open in its window: the third row of the list either way.
            for name, account, open_window in (("门店B", "a2", None), ("门店C", "a3", "门店C")):
                with self.subTest("removing an account deletes its folders and nothing else", account=name):
                    if open_window:
                        removed, _ = self.new_account(main, open_window)
                    folders = [self.data / "accounts" / account, self.cache / "accounts" / account]
                    gone += folders
                    for folder in kept + folders:
                        self.assertTrue(folder.is_dir(), f"{folder} is not there before the removal")
                    self.command(main, MANAGE_ACCOUNTS)
                    manager = self.window(title=MANAGER_TITLE, timeout=10)
                    d.key("Down", manager)
                    d.key("Down", manager)
                    d.key("alt+d", manager)
                    question = self.window(title=h.DIALOG_TITLE, timeout=10)
                    heard = [n["text"] or n["name"] for n in self.heard(app, "alert") if n["showing"]]
                    self.assertIn(f"确实要删除账号“{name}”吗？", heard)
                    self.assertTrue(any("都会被删除" in t for t in heard), f"the question does not say so: {heard}")
                    d.key("Return", question)
                    self.assertTrue(h.wait_until(lambda: not any(f.exists() for f in folders), 10),
                                    f"still there: {[str(f) for f in folders if f.exists()]}")
                    if open_window:
                        self.window(h.ROLE_MAIN, 10, title=removed.title, viewable=False)
                    d.key("Escape", manager)
                    for folder in kept:
                        self.assertTrue(folder.is_dir(), f"{folder} went with the removed account")
                    self.assertNotIn(account, self.settings())

            with self.subTest("关闭时最小化到托盘: closed windows hide in the tray, 退出 asks the exit question"):
                self.command(main, CLOSE_TO_TRAY)
                self.assertTrue(h.wait_until(lambda: "close-to-tray=true" in self.settings_file().read_text(), 5))
                self.close(a)
                self.window(h.ROLE_MAIN, 10, title=a.title, viewable=False)
                self.close(main)  # the last one too
                self.window(h.ROLE_MAIN, 10, viewable=False)
                self.assertEqual(d.viewable(title=h.DIALOG_TITLE), [], self.diag())
                self.assertTrue(app.running(), self.diag())
                self.shell.choose("门店A")
                self.assertTrue(h.wait_until(lambda: d.active_window() == a.id, 10),
                                "the tray did not bring A back" + self.diag())
                self.shell.choose("退出")
                d.key("Return", self.window(title=h.DIALOG_TITLE, timeout=10))
                self.assertEqual(app.wait(10), 0, self.diag())
        for folder in gone:
            self.assertFalse(folder.exists(), f"{folder} came back")
