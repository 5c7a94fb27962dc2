"""One copy of the program per user: a second start brings the running copy's window to the front
and ends, and without a session bus the profile's lock still keeps a second copy out."""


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


if __name__ == "__main__":
    import unittest
    unittest.main()
