"""The unread count on the desktop: the dock's badge and the tray's icon follow what the site counts (its page's title,
or its notifications while the main window lacks the focus); the window asks for attention and stops when it gets
the focus; the tray's menu shows the window and asks the exit question; without a tray nothing fails."""

import json
import queue
import subprocess
import time
import unittest

import harness as h

APP_URI = f"application://{h.APP_ID}.desktop"

ASK = (300, 100)
# The page does what the test queues for it at /cmd (a new title, a notification), asking in a loop; so it acts while
# another window has the focus, with no input of its own. Its box asks for leave to notify (which takes a click).
PAGE = h.make_page(style=h.BOX_STYLE, body=h.box("button", "ask", *ASK, "ask", onclick="ask()"), script="""
  window.ask = function () {
    Notification.requestPermission().then(function (p) { report('permission', null, {value: p}); });
  };
  (function next() {
    fetch('/cmd').then(function (r) { return r.json(); }).then(function (c) {
      if (c.title !== undefined) document.title = c.title;
      if (c.notify) new Notification(c.notify, {body: 'a customer wrote'});
      next();
    }, function () { setTimeout(next, 200); });
  })();
""")


class AttentionTest(h.WebTestCase):
    PAGE = PAGE

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.commands = queue.Queue()
        cls.server.route("/cmd", cls.next_command)
        cls.recorder = h.NotificationRecorder.started_for(cls)
        cls.shell = h.TrayAndDock.started_for(cls, "dock")  # the tray comes later

    @classmethod
    def next_command(cls, req):
        try:
            command = cls.commands.get(timeout=1)
        except queue.Empty:
            command = {}
        req.send(200, json.dumps(command), "application/json")

    def page_does(self, **command):
        since = time.monotonic()
        self.commands.put(command)
        return since

    def badge(self, since, **expected):
        """The dock's first update since then with these properties."""
        got = self.shell.wait_for(
            "dock", lambda r: r["app_uri"] == APP_URI and all(r["props"].get(k) == v for k, v in expected.items()),
            10, since)
        self.assertIsNotNone(got, f"no badge {expected}; the dock got {self.shell.dock()[-3:]}" + self.diag())
        return got

    def tray(self, since, **expected):
        got = self.shell.wait_for("tray", lambda r: all(r.get(k) == v for k, v in expected.items()), 10, since)
        self.assertIsNotNone(got, f"no tray state {expected}; the tray shows {self.shell.tray()[-3:]}" + self.diag())
        return got

    def urgent(self, window):
        hints = self.display.run(["xprop", "-id", str(window.id), "WM_HINTS"], check=False)
        return "urgency" in hints.lower()

    def titles(self, but=None):
        """The titles of every window on the desktop but one."""
        return {w.title for w in self.display.client_windows() if w.id != but}

    def test_the_sites_count_reaches_the_dock_and_the_tray_and_the_window_asks_for_attention(self):
        d = self.display
        with self.launched() as app:
            launcher = self.launcher()
            # No tray on this desktop: no icon and not a word about one; the launcher works as ever.
            self.assertEqual(self.shell.tray("registered"), [])

            # A tray comes: the icon registers with it, with the program's title, icon and menu.
            self.shell.start("tray")
            shown = self.tray(0, status="Active")
            self.assertEqual((shown["id"], shown["title"], shown["icon_name"], shown["tooltip"]),
                             (h.APP_ID, h.TITLE, h.APP_ID, [h.TITLE, ""]))
            self.assertEqual(shown["pixmaps"], [[32, 32, 32 * 32 * 4]])
            self.assertEqual(shown["attention_pixmaps"], [[32, 32, 32 * 32 * 4]])
            menu = h.wait_until(lambda: self.shell.tray("menu"), 10)
            self.assertEqual(menu and menu[-1]["labels"], ["显示主窗口", "退出"], self.diag())

            # Before the hand-over "显示主窗口" brings the launcher back.
            d.run(["xdotool", "windowminimize", "--sync", str(launcher.id)], timeout=10)
            self.shell.choose("显示主窗口")
            self.launcher(10)
            self.press(self.launcher(), h.SUI_BUTTON1)
            main = self.main_window()
            self.wait_for_page(main)
            self.click_box(main, "ask", *ASK)
            self.assertEqual(self.server.wait_for_report("permission", 10)["value"], "granted")

            # The page's title counts 2: on the dock, in the tray's tooltip, the icon asks for attention; the window
            # titles stay as they are.
            since = self.page_does(title="(2) 订单管理")
            self.badge(since, **{"count": 2, "count-visible": True})
            self.tray(since, tooltip=[h.TITLE, "2 条未读消息"], status="NeedsAttention")
            self.assertEqual(self.titles(), {h.TITLE}, self.diag())

            # The title counts nothing: the badge and the attention go.
            since = self.page_does(title="订单管理")
            self.badge(since, **{"count-visible": False, "urgent": False})
            self.tray(since, tooltip=[h.TITLE, ""], status="Active")

            # A notification of the site while another window has the focus: the window asks for attention, the count
            # is 1.
            other = subprocess.Popen(["xmessage", "-title", "other", "-name", "other", "another program"],
                                     env=d.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(lambda: (other.kill(), other.wait()))
            ids = h.wait_until(lambda: d.run(["xdotool", "search", "--name", "^other$"], check=False).split(), 10)
            self.assertTrue(ids, "the other window did not come")
            other_id = int(ids[0])
            d.activate(other_id)
            since = self.page_does(notify="新订单")
            self.badge(since, **{"count": 1, "count-visible": True, "urgent": True})
            self.tray(since, tooltip=[h.TITLE, "1 条未读消息"], status="NeedsAttention")
            self.assertTrue(h.wait_until(lambda: self.urgent(main), 5), "no urgency hint" + self.diag())
            self.assertEqual(len(self.recorder.wait_for(1, 10)), 1, "the notification did not reach the desktop")

            # The main window gets the focus: the count and the attention go.
            since = time.monotonic()
            d.activate(main)
            self.badge(since, **{"count-visible": False, "urgent": False})
            self.tray(since, status="Active")
            self.assertTrue(h.wait_until(lambda: not self.urgent(main), 5), "the urgency hint stayed" + self.diag())

            # "显示主窗口" brings the minimised main window back.
            d.run(["xdotool", "windowminimize", "--sync", str(main.id)], timeout=10)
            self.shell.choose("显示主窗口")
            self.assertTrue(h.wait_until(lambda: d.active_window() == main.id, 10), "the main window is not back"
                            + self.diag())

            # "退出" asks the exit question; No keeps the program running, Yes ends it.
            self.shell.choose("退出")
            d.key("alt+n", self.window(title=h.DIALOG_TITLE, timeout=5))
            self.window(title=h.DIALOG_TITLE, timeout=5, viewable=False)
            self.assertTrue(app.running(), "the program ended after No" + self.diag())
            self.assertEqual(self.titles(but=other_id), {h.TITLE}, self.diag())
            self.shell.choose("退出")
            d.key("alt+y", self.window(title=h.DIALOG_TITLE, timeout=5))
            code = app.wait(20)
            self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
            self.assertNotIn("tray", app.output().lower(), "the log speaks of the tray")


if __name__ == "__main__":
    unittest.main()
