"""One copy of the program per user: a second start brings the running copy's window to the front
and ends, and without a session bus the profile's lock still keeps a second copy out; a data folder that cannot
be written is said to be that, not taken for another copy."""

from pathlib import Path

import harness as h


class OneCopyTest(h.E2ETestCase):

    def minimise(self, window):
        self.display.run(["xdotool", "windowminimize", "--sync", str(window.id)], timeout=10)
        self.window(window.role, 5, viewable=False)

    def second_start(self, env=None):
        """Starts another copy; returns it once it has ended (or after 10 s)."""
        second = h.App(self.display, env=env).start()
        self.addCleanup(second.kill)
        second.wait(10)
        return second

    def assert_brought_back(self, window):
        back = self.window(window.role, 5)
        self.assertEqual(back.id, window.id, "a new window instead of the running one" + self.diag())
        self.assertTrue(h.wait_until(lambda: self.display.active_window() == window.id, 5),
                        "the running copy's window is not the active one" + self.diag())

    def test_second_start_brings_back_the_visible_window_and_ends(self):
        for stage in ("launcher", "main window"):
            with self.subTest(stage=stage), self.launched() as first:
                if stage == "launcher":
                    shown = self.launcher()
                else:
                    shown = self.to_main()
                self.minimise(shown)
                second = self.second_start()
                self.assertEqual(second.proc.poll(), 0, "the second copy did not end with 0" + self.diag(second))
                self.assert_brought_back(shown)
                self.assertTrue(first.running(), self.diag())
                roles = sorted(w.role for w in self.display.viewable())
                self.assertEqual(roles, [shown.role], "windows besides the running copy's" + self.diag())
                self.assertEqual(second.webkit_processes(), [], "the second copy started a web engine")

    def test_without_a_session_bus_the_profile_lock_keeps_a_second_copy_out(self):
        with self.launched() as first:
            launcher = self.launcher()
            second = h.App(self.display, env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}).start()
            self.addCleanup(second.kill)
            box = self.window(title=h.DIALOG_TITLE, timeout=10)
            self.assertEqual([w.id for w in self.display.viewable(h.ROLE_LAUNCHER)], [launcher.id],
                             "the second copy opened a launcher" + self.diag(second))
            self.display.key("Return", box)
            code = second.wait(5)
            self.assertEqual(code, 1, f"exit code {code} (None: still running)" + self.diag(second))
            self.assertTrue(first.running(), self.diag())
            self.assertEqual(self.server.requests_for("/"), [], self.diag())

    def test_an_unwritable_data_folder_is_named_not_taken_for_a_running_copy(self):
        # ~/.local/share cannot hold the program's folder (a file stands in its way, which stops root too);
        # no other copy runs.
        blocked = Path(self.display.env()["HOME"]) / "blocked-share"
        blocked.write_text("not a folder\n")
        self.addCleanup(blocked.unlink)
        folder = f"{blocked}/{h.APP_ID}"
        with self.launched(env={"XDG_DATA_HOME": str(blocked), "NO_AT_BRIDGE": "0"}) as app:
            box = self.window(title=h.DIALOG_TITLE, timeout=20)
            self.assertEqual(self.display.viewable(h.ROLE_LAUNCHER), [], "a launcher came up" + self.diag())

            def message():
                shown = " ".join(n["name"] + " " + n["text"] for n in self.heard(app) if n["showing"])
                return shown if "数据文件夹" in shown else None

            text = h.wait_until(message, 10, 0.5)
            self.assertIsNotNone(text, "the box says nothing of the data folder" + self.diag())
            self.assertIn("无法写入数据文件夹", text)
            self.assertIn(folder, text, "the message does not name the folder")
            self.assertNotIn("已经在运行", text)
            self.display.key("Return", box)
            code = app.wait(5)
            self.assertEqual(code, 1, f"exit code {code} (None: still running)" + self.diag())
            self.assertIn(f"cannot create the data folder {folder}", app.output(), "no line in the log")
            self.assertEqual(self.server.requests_for("/"), [], self.diag())


if __name__ == "__main__":
    import unittest
    unittest.main()
