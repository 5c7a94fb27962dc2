"""The window menu's tools with real input, in one run of the program: the menu lists them in order and opens by
keyboard (F10); 查找 (Ctrl+F) finds Chinese and case-folded text on the page and counts it, also in a window the site
opens; Escape gives the focus back to the page; 开机时启动 writes a valid autostart entry and removes it, its check
mark following the file on disk; 关于 shows the version and the telephone, and copies them."""

import re
import shutil
import subprocess
from pathlib import Path

import harness as h
from harness import BOX_STYLE, WebTestCase, box, wait_until

WORD = "苹果"
WORD_COUNT = 15
# One word in three cases (case folded: three matches), the first above the Chinese ones, the others below.
LATIN = ("Kumquat", "KUMQUAT", "kumquat")
POPUP_WORD_COUNT = 3
OPEN_POPUP = (300, 40)
PHONE = "4008001234"  # the test build's SUPPORT_PHONE (the default)

# What the page reports of its selection whenever it changes: the text and the element it lies in.
SELECTION_SCRIPT = """
  document.addEventListener('selectionchange', function () {
    var s = window.getSelection();
    var node = s.anchorNode && (s.anchorNode.nodeType === 1 ? s.anchorNode : s.anchorNode.parentNode);
    report('selection', null, {value: s.toString(), target: node && node.id || null});
  });
  window.openPopup = function () { window.open('/popup', '', 'width=600,height=400'); };
"""
# The word spread down a page longer than the window, so that finding scrolls.
MATCHES = "".join(f'<p style="margin: 0 0 90px 40px">第 {i} 段 <span id="m{i}">{WORD}</span></p>'
                  for i in range(1, WORD_COUNT + 1))
PAGE = h.make_page(
    style=BOX_STYLE + " p { color: #fff; } #popup { position: fixed; }",
    body=box("button", "popup", *OPEN_POPUP, "open", onclick="openPopup()")
    + f"<div style='padding-top: 140px'><p id='l1'>{LATIN[0]}</p>" + MATCHES
    + "".join(f'<p id="l{i}">{word}</p>' for i, word in enumerate(LATIN[1:], 2)) + "</div>",
    script=SELECTION_SCRIPT)
POPUP_TITLE = "shuolan e2e page"  # the test page's title, which the site's window takes
POPUP_PAGE = h.make_page(body="".join(f'<p id="p{i}">{WORD}</p>' for i in range(1, POPUP_WORD_COUNT + 1)),
                         script=SELECTION_SCRIPT)

# The own commands' names as the accessibility tree gives them (GTK drops the mnemonic's underscore).
FIND, START_AT_LOGIN, ABOUT = "查找(F)…", "开机时启动(B)", "关于(A)…"


class WindowToolsTest(WebTestCase):
    """One run of the program for every check; each leaves the main window as it found it."""

    PAGE = PAGE
    program = main = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.route("/popup", cls.server.static(POPUP_PAGE))
        cls.autostart = Path(cls.display.env()["XDG_CONFIG_HOME"]) / "autostart"
        installed = sorted((h.program_path().parents[1] / "share" / "applications").glob("*.desktop"))
        assert len(installed) == 1, f"one installed desktop entry expected, found {installed}"
        cls.installed_entry = installed[0]

    def setUp(self):
        super().setUp()
        cls = type(self)
        if cls.program is None or not cls.program.running():
            self.server.reset()
            cls.program = h.App(self.display, env={"NO_AT_BRIDGE": "0"}).start()
            self.addClassCleanup(cls.program.kill)
            self.server.accepted_client = cls.program
            self.app = cls.program
            cls.main = self.to_main()
        self.app = cls.program
        self.display.activate(cls.main)

    # -- reading the window --------------------------------------------------------------------------------------

    def shown(self, role=None):
        return [n for n in self.heard(self.app, role) if n["showing"]]

    def wait_heard(self, predicate, what, timeout=10):
        """The showing nodes once predicate(nodes) holds; fails naming `what` otherwise."""
        nodes = []

        def holds():
            nonlocal nodes
            nodes = self.shown()
            return predicate(nodes)

        if not wait_until(holds, timeout, 0.2):
            self.fail(f"{what}; the accessibility tree shows: "
                      + ", ".join(f"{n['role']} {n['name'] or n['text']!r}" for n in nodes[:80]) + self.diag())
        return nodes

    def count_text(self):
        """The find bar's count as a screen reader hears it (the label beside the field), or None."""
        nodes = self.shown()
        names = [n["name"] for n in nodes]
        if "查找栏" not in names:
            return None
        bar = names.index("查找栏")
        labels = [n["text"] or n["name"] for n in nodes[bar:] if n["role"] == "label"]
        return labels[0] if labels else ""

    def wait_count(self, expected):
        seen = []

        def counted():
            seen.append(self.count_text())
            return seen[-1] == expected

        if not wait_until(counted, 10, 0.2):
            self.fail(f"the find bar's count is {seen[-1]!r}, not {expected!r}" + self.diag())

    def menu_items(self):
        """The window menu's items on show, in order: [(role, name, checked)]."""
        return [(n["role"], n["name"], n["checked"]) for n in self.shown()
                if n["role"] in ("menu item", "check menu item")]

    def open_menu(self):
        self.display.key("F10")
        nodes = self.wait_heard(lambda ns: any(n["name"] == ABOUT for n in ns), "F10 opened no window menu")
        return [(n["role"], n["name"], n["checked"]) for n in nodes if n["role"] in ("menu item", "check menu item")]

    def choose(self, mnemonic):
        """Opens the window menu by keyboard and chooses a command by its mnemonic."""
        self.open_menu()
        self.display.key(mnemonic)

    # -- checks --------------------------------------------------------------------------------------------------

    def test_menu_lists_the_tools_above_close_and_answers_the_keyboard(self):
        items = self.open_menu()
        self.display.key("Escape")
        names = [name for _, name, _ in items]
        window_commands = ["还原(R)", "移动(M)", "大小(S)", "最小化(N)", "最大化(X)"]
        self.assertEqual(names[:5], window_commands, f"menu: {names}")
        self.assertEqual(names[-1], "关闭(C)", f"menu: {names}")
        own = names[5:-1]
        # Other commands of the window may stand between find and start-at-login, in this order around them.
        self.assertEqual([n for n in own if n in (FIND, START_AT_LOGIN, ABOUT)], [FIND, START_AT_LOGIN, ABOUT],
                         f"menu: {names}")
        self.assertEqual((own[0], own[-2], own[-1]), (FIND, START_AT_LOGIN, ABOUT), f"menu: {names}")
        roles = {name: role for role, name, _ in items}
        self.assertEqual(roles[START_AT_LOGIN], "check menu item")
        self.assertEqual(roles[FIND], "menu item")
        self.wait_heard(lambda ns: not any(n["name"] == ABOUT for n in ns), "Escape left the window menu open")

    def test_find_counts_chinese_and_case_folded_text_and_escape_gives_the_page_back(self):
        d, server = self.display, self.server
        mark = server.mark()
        d.key("ctrl+f")
        nodes = self.wait_heard(lambda ns: any(n["name"] == "查找" and n["focused"] for n in ns),
                                "Ctrl+F did not put the focus in the find bar's field")
        bar = next(n for n in nodes if n["name"] == "查找栏")
        x, y, width, _ = self.browser_rect(self.main)
        bx, by, bw, _ = bar["box"]
        self.assertTrue(bx + bw <= x + width and bx > x + width // 2 and y <= by < y + 10,
                        f"find bar at {bar['box']}, not at the top right of the page area {x, y, width}")

        def selected(target, text=WORD):
            event = server.wait_for_report(lambda r: r.get("seq", 0) > mark and r.get("type") == "selection"
                                           and r.get("target") == target and r.get("value") == text, 10)
            self.assertIsNotNone(event, f"the page's selection never moved to #{target}; its selections: "
                                 + str([(r["value"], r["target"]) for r in server.events(mark, ["selection"])]))
            return event

        d.type(WORD)
        selected("m1")
        self.wait_count(f"第 1 项，共 {WORD_COUNT} 项")
        # (key, where the selection goes, the count then): F3 and Enter onwards, with Shift back, around the ends.
        for key, target, index in (("F3", "m2", 2), ("Return", "m3", 3), ("shift+F3", "m2", 2),
                                   ("shift+Return", "m1", 1), ("shift+F3", f"m{WORD_COUNT}", WORD_COUNT),
                                   ("F3", "m1", 1), ("shift+F3", f"m{WORD_COUNT}", WORD_COUNT)):
            with self.subTest(key=key):
                mark = server.mark()
                d.key(key)
                selected(target)
                self.wait_count(f"第 {index} 项，共 {WORD_COUNT} 项")
        # A new text is looked for from the top, not from the selection (at the last match), so its count is right.
        d.key("ctrl+a")
        mark = server.mark()
        d.type("kumquat")
        selected("l1", "Kumquat")
        self.wait_count(f"第 1 项，共 {len(LATIN)} 项")
        d.type("-nowhere")
        self.wait_count("找不到")

        # A right click on the bar's field gets the field's own menu: the page's filter leaves the bar alone.
        field = next(n for n in self.shown() if n["name"] == "查找")
        windows = d.mapped_top_windows()
        d.move(*h.centre(field["box"]))
        d.run(["xdotool", "click", "3"])
        if not wait_until(lambda: d.mapped_top_windows() - windows, 5):
            self.fail("a right click on the find bar's field opened no menu" + self.diag())
        d.key("Escape")
        wait_until(lambda: not d.mapped_top_windows() - windows, 5)

        d.key("Escape")
        self.wait_heard(lambda ns: not any(n["name"] == "查找栏" for n in ns), "Escape left the find bar open")
        mark = server.mark()
        d.key("k")
        self.assertIsNotNone(server.wait_for_event(mark, "keydown", key="k"),
                             "after Escape a key did not reach the page" + self.diag())

    def test_find_works_in_a_window_the_site_opens(self):
        d = self.display
        reported = len(self.server.reports)  # the new page numbers its reports afresh
        self.click_box(self.main, "popup", *OPEN_POPUP)
        popup = self.window("TfrmPopup", 15, title=POPUP_TITLE)
        if not wait_until(lambda: any(r["type"] == "load" for r in self.server.reports[reported:]), 15):
            self.fail("the site's window loaded no page" + self.diag())
        d.activate(popup)
        d.key("ctrl+f")
        self.wait_heard(lambda ns: any(n["name"] == "查找" and n["focused"] for n in ns),
                        "Ctrl+F in the site's window did not put the focus in its find bar")
        d.type(WORD)
        self.wait_count(f"第 1 项，共 {POPUP_WORD_COUNT} 项")
        d.key("alt+F4")
        wait_until(lambda: not d.viewable("TfrmPopup", POPUP_TITLE), 10)

    def test_start_at_login_writes_a_valid_entry_and_removes_it_and_its_mark_follows_the_file(self):
        entry = self.autostart / self.installed_entry.name
        entry.unlink(missing_ok=True)

        def mark():
            items = self.open_menu()
            self.display.key("Escape")
            return next(checked for _, name, checked in items if name == START_AT_LOGIN)

        self.assertFalse(mark(), "checked without an autostart entry")
        self.choose("b")
        if not wait_until(entry.exists, 5):
            self.fail(f"{entry} not written" + self.diag())
        check = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, f"desktop-file-validate: {check.stdout}{check.stderr}")
        self.assertEqual(entry.read_bytes(), self.installed_entry.read_bytes())
        self.assertTrue(mark(), "not checked with the entry written")

        self.choose("b")
        if not wait_until(lambda: not entry.exists(), 5):
            self.fail(f"{entry} not removed" + self.diag())
        self.assertFalse(mark(), "checked once the entry was removed")

        # The mark is the file's: put there or turned off by hand, it shows so the next time the menu opens.
        shutil.copy(self.installed_entry, entry)
        self.assertTrue(mark(), "not checked with an entry put there by hand")
        entry.write_text(self.installed_entry.read_text() + "Hidden=true\n")
        self.assertFalse(mark(), "checked with an entry the desktop ignores (Hidden=true)")
        entry.unlink()

    def test_about_shows_the_version_and_telephone_and_copies_them(self):
        version = re.search(r"^X-AppVersion=(.+)$", self.installed_entry.read_text(), re.M).group(1)
        self.choose("a")
        nodes = self.wait_heard(lambda ns: any(n["role"] == "alert" for n in ns), "关于 showed no box")
        text = "\n".join(n["text"] or n["name"] for n in nodes)
        for shown in (f"版本：{version}", f"电话：{PHONE}", f"起始页：http://127.0.0.1:{h.page_port()}/",
                      "WebKitGTK：", "GTK：", "数据文件夹：", h.TITLE):
            self.assertIn(shown, text)
        copy = next(n for n in nodes if n["role"] == "push button" and n["name"].startswith("复制"))
        self.display.click(*h.centre(copy["box"]))
        clipboard = ""

        def copied():
            nonlocal clipboard
            clipboard = read_clipboard(self.display)
            return f"电话：{PHONE}" in clipboard

        self.assertTrue(wait_until(copied, 5), f"the clipboard holds {clipboard!r}")
        self.assertIn(f"版本：{version}", clipboard)
        self.display.key("Escape")
        self.wait_heard(lambda ns: not any(n["role"] == "alert" for n in ns), "Escape left the about box open")


_READ_CLIPBOARD = """import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or "", end="")
"""


def read_clipboard(display):
    out = subprocess.run(["/usr/bin/python3", "-c", _READ_CLIPBOARD], env=display.env(), capture_output=True,
                         text=True, timeout=20)
    return out.stdout
