"""Start-up, hand-over and shut-down of the real program on a virtual display."""

import time
import unittest

import harness as h

# The launcher counts to six seconds before it hands over to the main window.
HANDOVER_EARLIEST, HANDOVER_LATEST = 5.0, 9.0
MODE_BUTTONS = (("suiButton1", h.SUI_BUTTON1), ("suiButton2", h.SUI_BUTTON2))


def sleep_until(t):
    time.sleep(max(0.0, t - time.monotonic()))


class LauncherTest(h.E2ETestCase):

    def test_start_shows_only_the_launcher(self):
        with self.launched() as app:
            launcher = self.launcher()
            time.sleep(2)  # long enough for an eager start-page load or main window to show up
            d = self.display
            self.assertEqual((launcher.w, launcher.h), h.LAUNCHER_SIZE, self.diag())
            self.assertAlmostEqual(launcher.x, (d.width - launcher.w) / 2, delta=1)
            self.assertAlmostEqual(launcher.y, (d.height - launcher.h) / 2, delta=1)
            self.assertEqual([w.role for w in d.viewable()], [h.ROLE_LAUNCHER], self.diag())
            self.assertEqual(len(self.server.requests_for("/")), 0, "start page loaded before a mode was chosen")
            web = [p for p in app.webkit_processes() if "WebKitWebProcess" in p.cmdline + p.exe]
            self.assertEqual([str(p) for p in web], [], "web process started before a mode was chosen")
            self.assertTrue(app.running(), self.diag())

    def test_mode_button_hands_over_to_the_maximised_main_window(self):
        d = self.display
        for name, button in MODE_BUTTONS:
            with self.subTest(button=name), self.launched():
                launcher = self.launcher()
                bar = h.LAUNCHER_PROGRESS
                bar_rect = (launcher.x + bar[0], launcher.y + bar[1], bar[2], bar[3])
                t0 = self.press(launcher, button)

                sleep_until(t0 + 1.5)
                early_bar = d.capture().crop(*bar_rect)
                sleep_until(t0 + 4.0)
                late_bar = d.capture().crop(*bar_rect)
                self.assertEqual([str(w) for w in d.viewable(h.ROLE_MAIN)], [],
                                 "main window shown 4 s after the press")
                self.assertTrue(d.viewable(h.ROLE_LAUNCHER), "launcher gone 4 s after the press" + self.diag())
                changed = sum(a != b for a, b in zip(early_bar.data, late_bar.data)) / len(early_bar.data)
                self.assertGreater(changed, 0.02, "progress bar did not advance between 1.5 s and 4 s")

                main = self.main_window()
                shown_after = time.monotonic() - t0
                self.assertGreaterEqual(shown_after, HANDOVER_EARLIEST, self.diag())
                self.assertLessEqual(shown_after, HANDOVER_LATEST, self.diag())

                self.assertTrue(main.maximized, f"main window not maximised: {main}")
                self.assertEqual(main.rect, (0, 0, d.width, d.height), self.diag())
                self.window(h.ROLE_LAUNCHER, 3, viewable=False)
                self.assertEqual(len(d.viewable(h.ROLE_MAIN)), 1, self.diag())

                shot = self.wait_for_page(main)
                # The page fills exactly the band between the header and the status bar.
                x, top, w, height = self.browser_rect(main)
                cx, bottom = x + w // 2, top + height
                for label, y in (("header band", top - 4), ("status bar", bottom + 4), ("status bar", bottom + 15)):
                    self.assertFalse(h.close(shot.pixel(cx, y), h.PAGE_RGB),
                                     f"page colour at y={y} in the {label}")
                for y in (top + 3, bottom - 3):
                    self.assertTrue(h.close(shot.pixel(cx, y), h.PAGE_RGB), f"no page colour at y={y}")

    def test_second_press_creates_no_second_main_window(self):
        d = self.display
        buttons = dict(MODE_BUTTONS)
        for first, second in (("suiButton1", "suiButton1"), ("suiButton1", "suiButton2"),
                              ("suiButton2", "suiButton1")):
            with self.subTest(first=first, second=second), self.launched():
                launcher = self.launcher()
                t0 = self.press(launcher, buttons[first])
                sleep_until(t0 + 1.0)
                self.press(launcher, buttons[second])
                self.main_window()
                time.sleep(2)  # room for a second main window or a second load to show up
                self.assertEqual(len(self.server.requests_for("/")), 1, self.diag())
                self.assertEqual(len(d.windows(role=h.ROLE_MAIN)), 1, self.diag())

    def test_closing_the_launcher_ends_the_program_at_once(self):
        d = self.display
        for how in ("title-bar close", "alt+F4"):
            for after_press in (False, True):
                with self.subTest(how=how, after_press=after_press), self.launched() as app:
                    launcher = self.launcher()
                    if after_press:
                        self.press(launcher, h.SUI_BUTTON1)
                        self.assertIsNotNone(self.server.wait_for_request("/", 4), self.diag())
                        # The hidden main window's web processes are what must not survive the close.
                        self.assertTrue(h.wait_until(app.webkit_processes, 1), "no WebKit process to end")
                        self.assertEqual(d.viewable(h.ROLE_MAIN), [], "handed over before the close")
                    if how == "alt+F4":
                        d.key("alt+F4", launcher)
                    else:
                        d.click(*launcher.abs(*h.centre(h.titlebar_button_rect(launcher.w, 4, 0))))
                    code = app.wait(3)
                    self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
                    self.assert_nothing_left(app)


class MainWindowTest(h.E2ETestCase):

    def request_close(self, main, how):
        if how == "alt+F4":
            self.display.key("alt+F4", main)
        else:
            self.display.click(*main.abs(*h.centre(h.titlebar_button_rect(main.w, 2, 0))))

    def question(self):
        return self.window(title=h.DIALOG_TITLE, timeout=5)

    def test_close_asks_first_no_keeps_running_yes_quits(self):
        d = self.display
        # (close request, answer No with, second close request, answer Yes with)
        for first, no_key, second, yes_key in (("title-bar close", "alt+n", "alt+F4", "Return"),
                                               ("alt+F4", "alt+n", "title-bar close", "alt+y")):
            with self.subTest(first=first, second=second, yes=yes_key), self.launched() as app:
                main = self.to_main()

                self.request_close(main, first)
                d.key(no_key, self.question())
                self.window(title=h.DIALOG_TITLE, timeout=5, viewable=False)
                time.sleep(1)
                self.assertTrue(app.running(), "program ended after answering No" + self.diag())
                self.assertEqual([w.id for w in d.viewable(h.ROLE_MAIN)], [main.id], self.diag())

                self.request_close(main, second)
                d.key(yes_key, self.question())
                code = app.wait(5)
                self.assertEqual(code, 0, f"exit code {code} (None: still running)" + self.diag())
                self.assert_nothing_left(app)

    def test_site_caption_opens_the_default_browser_only(self):
        with self.launched():
            main = self.to_main()
            loads = len(self.server.requests_for("/"))
            self.assertEqual(loads, 1, self.diag())
            panel_x = main.w - h.MAIN_SITE_PANEL_WIDTH - 1
            cx, cy = h.centre(h.MAIN_SITE_CAPTION)
            self.display.click(*main.abs(panel_x + cx, h.MAIN_HEADER_TOP + cy))

            urls = self.browser.wait_for_urls(10)
            self.assertEqual([u.rstrip("/") for u in urls], [f"http://{h.SITE_HOST}"], self.diag())
            time.sleep(2)  # room for a late navigation of the embedded browser
            self.assertEqual(len(self.server.requests_for("/")), loads, "embedded browser reloaded the start page")
            self.wait_for_page(main, timeout=1)  # still the start page, not an error page for the site
            self.assertEqual(len(self.browser.urls()), 1, "site opened more than once")


if __name__ == "__main__":
    unittest.main()
