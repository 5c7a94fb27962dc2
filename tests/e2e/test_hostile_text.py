"""What a hostile page sends the user stays within bounds: a huge dialog text comes up at once in a box that fits the
screen, also while the launcher is up; a flood of notifications or of title changes reaches the desktop's services as
a few a second; a foreign frame's dialog is titled with the foreign site; a stopped page's dialogs stay stopped when
the page reloads itself; a settings file that is a FIFO does not hold up the start. The figures (time to the box, notifications delivered, the UI process's CPU during a title
flood) are printed."""

import json
import os
import queue
import time
import unittest

import harness as h

DIALOG_ROLE = "ScriptDialog"
DIALOG_CAPTION = f"127.0.0.1:{h.page_port()} 显示"
STOP_TEXT = "阻止此页面再显示对话框"
ASK = (300, 100)
LINES, WORD = 20000, 100000
FLOOD_SECONDS = 10
# A page of another site, shown in a frame of the vendor's page.
FOREIGN_CAPTION = f"localhost:{h.page_port()} 显示"
FOREIGN_PAGE = "<!DOCTYPE html><meta charset='utf-8'><script>alert('来自别处的消息');</script>"

# The page does what the test queues at /cmd, asking in a loop, so it acts hidden under the launcher and without
# input; its box asks for leave to notify (which takes a click). A loop of alerts ends in a reload of its own, after
# which it asks once more: a stopped page's way of trying again.
PAGE = h.make_page(style=h.BOX_STYLE, body=h.box("button", "ask", *ASK, "ask", onclick="ask()"), script="""
  window.ask = function () {
    Notification.requestPermission().then(function (p) { report('permission', null, {value: p}); });
  };
  if (sessionStorage.getItem('reloaded') === 'yes') {
    sessionStorage.removeItem('reloaded');
    alert('重新加载后的消息');
    report('reload-answered', null);
  }
  function run(c) {
    if (c.lines) {
      var lines = [];
      for (var i = 1; i <= c.lines; i++) lines.push('第 ' + i + ' 行：页面的消息');
      alert(lines.join('\\n'));
      report('answered', null);
    }
    if (c.word) {
      alert('W'.repeat(c.word));
      report('answered', null);
    }
    if (c.notifications) {
      var long = '<b>\\u202e' + 'N'.repeat(100000) + '</b>';
      for (var k = 0; k < c.notifications; k++)
        new Notification(k ? '<b>\\u202e通知 ' + k + '</b>' : long, {body: k ? '\\u202e正文' : long});
      report('notified', null);
    }
    if (c.titles) {
      // Ten timers of 10 ms: a thousand changes a second, each in a task of its own.
      var n = 0, end = Date.now() + c.titles * 1000, timers = [];
      for (var j = 0; j < 10; j++) timers.push(setInterval(function () {
        if (Date.now() < end) { document.title = '(' + (++n) + ') 订单管理'; return; }
        if (!timers.length) return;
        timers.forEach(clearInterval);
        timers = [];
        report('titles-done', null, {value: String(n)});
      }, 10));
    }
    if (c.frame) {
      var frame = document.createElement('iframe');
      frame.src = c.frame;
      document.body.appendChild(frame);
    }
    if (c.alerts) {
      var got = 0;
      for (; got < 1000; got++) alert('第 ' + (got + 1) + ' 条消息');
      report('alerts-done', null, {value: String(got)});
      sessionStorage.setItem('reloaded', 'yes');
      setTimeout(function () { location.reload(); }, 500);  // once the report is out
    }
  }
  (function next() {
    fetch('/cmd').then(function (r) { return r.json(); }).then(function (c) { run(c); next(); },
                                                               function () { setTimeout(next, 200); });
  })();
""")


def cpu_seconds(pid):
    """User and system CPU time the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class HostileTextTest(h.WebTestCase):
    PAGE = PAGE

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.sent_at = {}
        cls.server.route("/cmd", cls.next_command)
        cls.server.route("/foreign", cls.server.static(FOREIGN_PAGE))
        cls.recorder = h.NotificationRecorder.started_for(cls)
        cls.shell = h.TrayAndDock.started_for(cls, "tray", "dock")

    def setUp(self):
        super().setUp()
        # A queue of the test's own: the last request of an earlier run may still wait on the old one.
        type(self).commands = queue.Queue()

    @classmethod
    def next_command(cls, req):
        try:
            command = cls.commands.get(timeout=1)
        except queue.Empty:
            command = {}
        for key in command:
            cls.sent_at[key] = time.monotonic()
        req.send(200, json.dumps(command), "application/json")

    def frame(self, window):
        """The window with the window manager's frame around it (x, y, w, h), and the frame's top edge height."""
        out = self.display.run(["xprop", "-id", str(window.id), "_NET_FRAME_EXTENTS"], check=False)
        left, right, top, bottom = (int(v) for v in out.partition("=")[2].split(",")) if "=" in out else (0,) * 4
        return (window.x - left, window.y - top, window.w + left + right, window.h + top + bottom), top

    def assert_fits_the_screen(self, window, what):
        (x, y, w, height), _ = self.frame(window)
        d = self.display
        self.assertTrue(x >= 0 and y >= 0 and x + w <= d.width and y + height <= d.height,
                        f"{what}: the box {w}x{height}+{x}+{y} does not fit the {d.width}x{d.height} screen: "
                        + self.snapshot("box-too-big"))

    def close_by_its_title_bar(self, box, what):
        """Clicks the close button at the right end of the box's title bar; returns how long the box took to go."""
        (x, y, w, _), top = self.frame(box)
        clicked = time.monotonic()
        self.display.click(x + w - 10, y + top // 2)
        if not h.wait_until(lambda: not self.display.viewable(DIALOG_ROLE, DIALOG_CAPTION), 10, 0.05):
            self.fail(f"{what}: the box stayed after a click on its title bar's close button: "
                      + self.snapshot("box-stayed") + self.diag())
        return time.monotonic() - clicked

    def huge_dialog(self, key, size, mark):
        """Has the page show a huge alert; checks the box and answers it by its title bar. Returns the seconds from
        the page getting its command to the box on screen."""
        self.commands.put({key: size})
        box = self.window(DIALOG_ROLE, 60, title=DIALOG_CAPTION)
        shown = time.monotonic() - self.sent_at[key]
        self.assert_fits_the_screen(box, key)
        took = self.close_by_its_title_bar(box, key)
        self.assertIsNotNone(self.server.wait_for_event(mark, "answered", 10), "the alert was not answered"
                             + self.diag())
        print(f"FIGURE {key}={size}: box on screen {shown * 1000:.0f} ms after the command, gone {took * 1000:.0f} ms "
              "after the click on its title bar's close button")
        self.assertLess(took, 1.0, f"the click on the box's title bar took {took:.2f} s to answer")
        return shown

    def test_huge_dialogs_while_the_launcher_is_up_and_a_settings_file_that_is_a_fifo(self):
        settings = self.settings_file()
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.unlink(missing_ok=True)
        os.mkfifo(settings)
        self.addCleanup(settings.unlink, missing_ok=True)
        with self.launched() as app:
            # The page's first command, under the launcher: 20,000 lines. Its box comes with the main window, on time,
            # in front of it.
            self.commands.put({"lines": LINES})
            clicked = self.press(self.launcher(), h.SUI_BUTTON1)
            self.main_window(timeout=12)
            appeared = time.monotonic()
            box = self.window(DIALOG_ROLE, 5, title=DIALOG_CAPTION)
            print(f"FIGURE lines={LINES} under the launcher: the page asked "
                  f"{appeared - self.sent_at['lines']:.1f} s before the main window came, "
                  f"{appeared - clicked:.1f} s after the mode button; its box {(time.monotonic() - appeared) * 1000:.0f} ms "
                  "after the main window")
            self.assertLess(self.sent_at["lines"], appeared, "the page did not ask under the launcher")
            self.assert_fits_the_screen(box, "lines")
            self.assertLess(self.close_by_its_title_bar(box, "lines"), 1.0)
            self.assertIn("settings file", app.output(20000), "no word of the settings file that is no file")

            mark = self.server.mark()
            self.huge_dialog("lines", LINES, mark)
            mark = self.server.mark()
            self.huge_dialog("word", WORD, mark)

    def test_floods_of_notifications_and_titles_and_a_stop_that_holds_across_reloads(self):
        d = self.display
        with self.launched(env={"NO_AT_BRIDGE": "0"}) as app:
            main = self.to_main()
            self.click_box(main, "ask", *ASK)
            self.assertEqual(self.server.wait_for_report("permission", 10)["value"], "granted", self.diag())

            # A thousand notifications from one command: a few reach the desktop, cut and cleaned; one log line.
            mark = self.server.mark()
            self.commands.put({"notifications": 1000})
            self.assertIsNotNone(self.server.wait_for_event(mark, "notified", 20), self.diag())
            time.sleep(2)  # what the service would still get comes within this
            sent = self.recorder.sent()
            print(f"FIGURE notifications: {len(sent)} of 1000 reached the notification service")
            self.assertTrue(1 <= len(sent) <= 10, f"{len(sent)} notifications reached the desktop")
            for note in sent:
                self.assertLessEqual(len(note["summary"]), 256, note["summary"][:80])
                self.assertNotIn("\u202e", note["summary"] + note["body"])
            self.assertLessEqual(len(sent[0]["body"].replace("&lt;", "<").replace("&gt;", ">")), 1024)
            self.assertTrue(sent[0]["summary"].startswith("<b>NNN"), sent[0]["summary"][:20])
            self.assertEqual(app.output(100000).count("faster than"), 1, app.output())

            # The title changes a thousand times a second for ten seconds: the tray and the dock get a few updates a
            # second, the last one the page's last count.
            quiet_from, quiet_cpu = time.monotonic(), cpu_seconds(app.pid)
            time.sleep(3)
            quiet = (cpu_seconds(app.pid) - quiet_cpu) / (time.monotonic() - quiet_from)
            mark = self.server.mark()
            dock_before, tray_before = len(self.shell.dock()), len(self.shell.tray())
            self.commands.put({"titles": FLOOD_SECONDS})
            started, cpu = time.monotonic(), cpu_seconds(app.pid)
            done = self.server.wait_for_event(mark, "titles-done", FLOOD_SECONDS + 20)
            self.assertIsNotNone(done, self.diag())
            busy = (cpu_seconds(app.pid) - cpu) / (time.monotonic() - started)
            final = int(done["value"])
            last = self.shell.wait_for("dock", lambda r: r["props"].get("count") == final, 5, started)
            dock = len(self.shell.dock()) - dock_before
            tray = len(self.shell.tray()) - tray_before
            print(f"FIGURE title flood: {final} titles in {FLOOD_SECONDS} s; {dock} dock and {tray} tray updates; "
                  f"UI process CPU {busy * 100:.1f} % (quiet page {quiet * 100:.1f} %)")
            self.assertIsNotNone(last, f"the dock did not come to the page's last count {final}: "
                                 f"{self.shell.dock()[-2:]}")
            self.assertGreater(final, 2000, "the page changed its title too slowly to test anything")
            for name, count in (("dock", dock), ("tray", tray)):
                self.assertLessEqual(count, 5 * (FLOOD_SECONDS + 2), f"{count} {name} updates")

            # A foreign frame's alert inside the vendor's page speaks for the foreign site.
            self.commands.put({"frame": f"http://localhost:{h.page_port()}/foreign"})
            foreign = self.window(DIALOG_ROLE, 15, title=FOREIGN_CAPTION)
            self.assertFalse(d.viewable(DIALOG_ROLE, DIALOG_CAPTION), "a dialog speaks for the vendor's page")
            d.key("Return", foreign)
            self.window(DIALOG_ROLE, 10, title=FOREIGN_CAPTION, viewable=False)

            # A loop of alerts stopped at its third: the page reloads itself and tries again, unseen.
            mark = self.server.mark()
            self.commands.put({"alerts": True})
            shown = None
            for n in (1, 2, 3):
                found = h.wait_until(lambda: [w for w in d.viewable(DIALOG_ROLE, DIALOG_CAPTION) if w.id != shown],
                                     10)
                self.assertTrue(found, f"no dialog {n}" + self.diag())
                shown = found[0].id
                controls = {}

                def read():
                    controls.clear()
                    controls.update(((c["role"], c["name"]), c) for c in self.heard(app, "alert")
                                    if c["showing"] and c["box"] and c["box"][2] > 0)
                    return ("push button", "确定") in controls

                self.assertTrue(h.wait_until(read, 10, 0.3), "no 确定 in the dialog" + self.diag())
                if n == 3:
                    d.click(*h.centre(controls[("check box", STOP_TEXT)]["box"]))
                d.click(*h.centre(controls[("push button", "确定")]["box"]))
            done = self.server.wait_for_event(mark, "alerts-done", 10)
            self.assertIsNotNone(done, "the loop of alerts did not end" + self.diag())
            self.assertEqual(done["value"], "1000")
            self.assertIsNotNone(self.server.wait_for_report("reload-answered", 15),
                                 "the reloaded page's alert was not answered unseen" + self.diag())
            self.assertFalse(d.viewable(DIALOG_ROLE, DIALOG_CAPTION), "a stopped site's dialog is on screen")


if __name__ == "__main__":
    unittest.main()
