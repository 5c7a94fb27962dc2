"""The main window's input filter, driven with real input: the page never sees the right mouse button and no
context menu opens over it, while everything else reaches the page unchanged."""

import time
import unittest

import harness as h

MOUSE_EVENTS = ("mousedown", "mouseup", "click", "dblclick", "contextmenu")
# How long a menu or a late event report gets to show up before "nothing happened" is believed.
SETTLE = 1.0


class InputFilterTest(h.E2ETestCase):

    def page_point(self, main, fx, fy):
        """Screen position of the point at fractions (fx, fy) of the browser area."""
        x, y, w, height = self.browser_rect(main)
        return x + int(w * fx), y + int(height * fy)

    def text_field(self, main):
        """Screen rectangle of the page's white input #t (below the heading, whose white text would count too)."""
        x, y, w, height = self.browser_rect(main)
        field = self.display.capture().find((255, 255, 255), (x, y + 36, 400, 60))
        self.assertIsNotNone(field, "the input #t is not on screen" + self.diag())
        return field

    def focus_page(self, main):
        """Left-clicks an empty part of the page and waits until the page has seen it, so keys go to the page."""
        mark = self.server.mark()
        self.display.click(*self.page_point(main, 0.6, 0.6))
        self.assertIsNotNone(self.server.wait_for_event(mark, "click"),
                             "the page did not see the left click" + self.diag())

    def assert_nothing_popped_up(self, windows_before, browser_before, main, what):
        d = self.display
        new = d.mapped_top_windows() - windows_before
        self.assertEqual(new, set(), f"{what}: new window(s) mapped: "
                         + ", ".join(d.run(["xwininfo", "-id", str(w)], check=False).splitlines()[1]
                                     for w in new) + self.diag())
        # The engine's menu may be a popover drawn inside the main window, so the pixels must be unchanged too.
        rect = self.browser_rect(main)
        after = d.capture().crop(*rect)
        if after.data != browser_before.data:
            self.fail(f"{what}: the browser area changed (something opened over the page); screen: "
                      f"{self.snapshot('popup')}" + self.diag())

    def test_right_button_reaches_neither_page_nor_menu(self):
        d = self.display
        # (where, fractions of the browser area or "heading" / "input", right-button clicks)
        cases = (("centre", (0.5, 0.5), 1),
                 ("heading, top left", "heading", 1),
                 ("bottom right corner", (0.97, 0.97), 1),
                 ("right third, double", (0.8, 0.3), 2),
                 ("text input", "input", 1))
        with self.launched():
            main = self.to_main()
            x, y, _, _ = self.browser_rect(main)
            field = self.text_field(main)
            for where, at, clicks in cases:
                with self.subTest(where=where, clicks=clicks):
                    if at == "input":
                        px, py = h.centre(field)
                    elif at == "heading":
                        px, py = x + 40, y + 18  # on the heading's text
                    else:
                        px, py = self.page_point(main, *at)
                    d.move(px, py)
                    windows = d.mapped_top_windows()
                    browser = d.capture().crop(*self.browser_rect(main))
                    mark = self.server.mark()

                    d.run(["xdotool", "click", "--repeat", str(clicks), "--delay", "80", "3"])
                    time.sleep(SETTLE)
                    self.assert_nothing_popped_up(windows, browser, main, f"right click on the {where}")

                    # The same point does take the left button, so the page would have reported a right one.
                    d.click(px, py)
                    left = self.server.wait_for_event(mark, "click")
                    self.assertIsNotNone(left, f"left click on the {where} not seen by the page" + self.diag())
                    self.assertEqual(left["button"], 0)
                    time.sleep(0.3)  # reports of the right button would have been sent before the left click's
                    got = [(r["type"], r["button"]) for r in self.server.events(mark, MOUSE_EVENTS)]
                    self.assertEqual(got, [("mousedown", 0), ("mouseup", 0), ("click", 0)],
                                     f"mouse events on the {where}" + self.diag())

    def test_left_button_and_typing_reach_the_page_unchanged(self):
        d = self.display
        with self.launched():
            main = self.to_main()

            mark = self.server.mark()
            d.click(*self.page_point(main, 0.5, 0.5))
            self.assertIsNotNone(self.server.wait_for_event(mark, "click"), self.diag())
            self.assertEqual([(r["type"], r["button"]) for r in self.server.events(mark, MOUSE_EVENTS)],
                             [("mousedown", 0), ("mouseup", 0), ("click", 0)])

            time.sleep(0.6)  # apart from the click above, or the two would make a triple click
            mark = self.server.mark()
            d.double_click(*self.page_point(main, 0.3, 0.7))
            dbl = self.server.wait_for_event(mark, "dblclick")
            self.assertIsNotNone(dbl, "no dblclick" + self.diag())
            self.assertEqual((dbl["button"], dbl["detail"]), (0, 2))
            time.sleep(0.3)
            self.assertEqual([(r["type"], r["button"]) for r in self.server.events(mark, MOUSE_EVENTS)],
                             [("mousedown", 0), ("mouseup", 0), ("click", 0),
                              ("mousedown", 0), ("mouseup", 0), ("click", 0), ("dblclick", 0)])

            field = self.text_field(main)
            mark = self.server.mark()
            d.click(*h.centre(field))
            focused = self.server.wait_for_event(mark, "click")
            self.assertIsNotNone(focused, self.diag())
            self.assertEqual(focused["target"], "t", "the click did not land in the input")
            text = "abc中文输入"
            d.type(text)
            typed = self.server.wait_for_event(mark, "input", 10, value=text)
            values = [r["value"] for r in self.server.events(mark, ("input",))]
            self.assertIsNotNone(typed, f"input #t never held {text!r}; it held {values[-5:]}" + self.diag())
            keys = [r["key"] for r in self.server.events(mark, ("keydown",))]
            self.assertEqual(keys[:3], ["a", "b", "c"])

    def test_keyboard_menu_requests_reach_the_page_but_open_no_menu(self):
        d = self.display
        # (keys pressed, the keydown the page must see: key, shiftKey)
        cases = (("Menu", ("ContextMenu", False)),
                 ("shift+F10", ("F10", True)))
        with self.launched():
            main = self.to_main()
            self.focus_page(main)
            for keys, (key, shift) in cases:
                with self.subTest(keys=keys):
                    windows = d.mapped_top_windows()
                    browser = d.capture().crop(*self.browser_rect(main))
                    mark = self.server.mark()
                    d.key(keys)
                    down = self.server.wait_for_event(mark, "keydown", key=key)
                    self.assertIsNotNone(down, f"the page did not see {keys}" + self.diag())
                    self.assertEqual(down["shift"], shift)
                    time.sleep(SETTLE)
                    self.assert_nothing_popped_up(windows, browser, main, keys)
                    d.key("Escape")  # closes a menu that did open, for the next case

    def test_right_button_outside_the_browser_passes_and_page_sees_nothing(self):
        d = self.display
        with self.launched() as app:
            main = self.to_main()
            # (where, window-relative point)
            cases = (("header band, over the title", (240, 98)),
                     ("header band, right of the title", (700, 90)),
                     ("status bar", (90, main.h - 6)),
                     ("status bar, right end", (main.w - 200, main.h - 4)))
            for where, point in cases:
                with self.subTest(where=where):
                    mark = self.server.mark()
                    d.click(*main.abs(*point), button=3)
                    time.sleep(SETTLE)
                    self.assertTrue(app.running(), f"program ended after a right click on the {where}"
                                    + self.diag())
                    self.assertEqual(self.server.events(mark, MOUSE_EVENTS + ("keydown",)), [],
                                     f"the page saw a right click on the {where}" + self.diag())
                    d.key("Escape")  # closes whatever the click may have opened there
                    # Still alive and responsive: the page takes a left click.
                    mark = self.server.mark()
                    d.click(*self.page_point(main, 0.5, 0.5))
                    self.assertIsNotNone(self.server.wait_for_event(mark, "click"),
                                         f"page takes no left click after a right click on the {where}"
                                         + self.diag())


if __name__ == "__main__":
    unittest.main()
