"""Typing Chinese with the real input methods of a Chinese desktop: fcitx5 (pinyin of fcitx5-chinese-addons) and ibus
(ibus-libpinyin), through their own GTK modules, with their key snoopers off, and through XIM, named or chosen by GTK
itself in a Chinese locale. Each setup runs one input method daemon on the test's display and session bus, with a
clean configuration of the test's own (pinyin the engine, cloud pinyin off), and one run of the program, in which
"nihao" + space gives 你好 in the page's field, in a site window and in the find bar; the page keeps painting once a
field has the focus; Enter during a composition in the find bar is the input method's; a reload during a composition
takes none of its text into the next page."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness as h
from harness import BOX_STYLE, WebTestCase, box, hex_colour

POPUP_ROLE = "TfrmPopup"
PAGE_TITLE = "shuolan e2e page"  # the test pages' title, which the site window's desktop title takes
FOCUS_RGB = (0xC0, 0x40, 0x20)  # a field with the focus paints itself in this colour
TYPED, SPOKEN = "nihao", "你好"
FIELD = (300, 100)   # the autofocused field of the main page, page position
PAINTED = (300, 200)  # the field whose focus shows on screen
OPEN = (300, 300)     # the button that opens a site window
FIELD_W, FIELD_H = 300, 40
RELOADS = 3

FIELD_STYLE = (f"input {{ position: absolute; width: {FIELD_W}px; height: {FIELD_H}px; font: 20px sans-serif; }}"
               f" input:focus, textarea:focus {{ background: {hex_colour(FOCUS_RGB)}; }}")


def ime_page(body, style=""):
    """A page in the test page's colour that reports only what these cases read (the server checks every report's
    sender, so a report for each key and preedit would queue up): its load, under a name of its own, so that a
    reloaded page is told apart from the one before; clicks on fields; text that reached a field (not a preedit);
    the whole pinyin shown as a composition; the find bar's match selected."""
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{PAGE_TITLE}</title>
<style>html, body {{ margin: 0; height: 100%; background: {hex_colour(h.PAGE_RGB)}; color: #fff; }} {style}</style>
</head><body>{body}
<script>
(function () {{
  var page = String(Math.random()).slice(2), seq = 0;
  function report(type, fields) {{
    var r = {{seq: ++seq, type: type, page: page}};
    for (var k in fields) r[k] = fields[k];
    var xhr = new XMLHttpRequest();
    xhr.open('POST', '/report', true);
    xhr.setRequestHeader('Content-Type', 'text/plain');
    xhr.send(JSON.stringify(r));
  }}
  report('loaded', {{}});
  document.addEventListener('click', function (e) {{ report('click', {{target: e.target.id}}); }}, true);
  document.addEventListener('input', function (e) {{
    if (!e.isComposing) report('typed', {{target: e.target.id, value: e.target.value}});
  }}, true);
  document.addEventListener('compositionupdate', function (e) {{
    var shown = (e.data || '').replace(/[ ']/g, '');
    if (shown === '{TYPED}' || shown === '{SPOKEN}') report('composing', {{value: shown}});
  }}, true);
  document.addEventListener('compositionend', function (e) {{
    if (e.data) report('typed', {{target: e.target.id, value: e.target.value}});
  }}, true);
  document.addEventListener('selectionchange', function () {{
    var text = String(getSelection());
    if (text) report('selection', {{value: text}});
  }});
}})();
</script></body></html>"""


MAIN_PAGE = ime_page(
    f'<input id="f" autofocus style="left: {FIELD[0]}px; top: {FIELD[1]}px">'
    f'<input id="g" style="left: {PAINTED[0]}px; top: {PAINTED[1]}px">'
    + box("button", "open", *OPEN, "open", onclick="window.open('/site', 'site', 'width=640,height=420')")
    + '<p style="position: absolute; left: 300px; top: 420px; font: 20px sans-serif">你好 nihao</p>',
    BOX_STYLE + FIELD_STYLE)
# The site window's page is one big text area: a click anywhere in the window lands in it.
SITE_PAGE = ime_page(
    '<textarea id="s"></textarea>',
    FIELD_STYLE + "textarea { position: fixed; left: 0; top: 0; width: 100%; height: 100%; margin: 0;"
    " border: 0; background: transparent; font: 20px sans-serif; }")

CHINESE_LOCALE = "zh_CN.UTF-8"


def chinese_locale(folder):
    """A folder for LOCPATH holding the zh_CN.UTF-8 locale (built from Debian's locales data), or None without it."""
    target = Path(folder) / CHINESE_LOCALE
    if not shutil.which("localedef") or not Path("/usr/share/i18n/locales/zh_CN").exists():
        return None
    res = subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(target)], capture_output=True, timeout=120)
    return folder if res.returncode in (0, 1) and (target / "LC_CTYPE").exists() else None


def gtk_module(name):
    """Whether GTK 3's input method module of this name is installed."""
    return any(f'"{name}"' in Path(cache).read_text(errors="replace")
               for cache in glob.glob("/usr/lib/*/gtk-3.0/3.0.0/immodules.cache"))


class InputMethodDaemon:
    """fcitx5 or ibus-daemon on the display, with its XIM server, configured afresh in the display's HOME so that
    pinyin is the engine, active from the first key, with no cloud lookups."""

    def __init__(self, display, kind):
        self.display, self.kind = display, kind
        self.env = display.env()
        self.log = display.tmp / f"{kind}.log"
        self.proc = None

    def missing(self):
        """Why this input method cannot run here, or None."""
        if self.kind == "fcitx":
            needs = {"fcitx5": shutil.which("fcitx5"),
                     "fcitx5-chinese-addons": glob.glob("/usr/lib/*/fcitx5/libpinyin.so"),
                     "fcitx5-frontend-gtk3": gtk_module("fcitx")}
        else:
            needs = {"ibus": shutil.which("ibus-daemon") and shutil.which("ibus"),
                     "ibus-libpinyin": os.path.exists("/usr/libexec/ibus-engine-libpinyin"),
                     "ibus-gtk3": gtk_module("ibus"), "ibus-x11": os.path.exists("/usr/libexec/ibus-x11")}
        absent = [name for name, found in needs.items() if not found]
        return f"not installed: {', '.join(absent)} (scripts/deps.sh test)" if absent else None

    def start(self):
        config = Path(self.env["XDG_CONFIG_HOME"])
        if self.kind == "fcitx":
            folder = config / "fcitx5"
            (folder / "conf").mkdir(parents=True, exist_ok=True)
            # Pinyin in the one group, the active input method in every window from the start.
            (folder / "profile").write_text(
                "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
                "[GroupOrder]\n0=Default\n")
            (folder / "config").write_text("[Behavior]\nActiveByDefault=True\nShareInputState=All\n")
            (folder / "conf" / "pinyin.conf").write_text("CloudPinyinEnabled=False\n")
            # No cloud pinyin; nothing the display lacks (Wayland, a tray); not ibus's D-Bus name, which ibus has.
            args = ["fcitx5", "--disable=cloudpinyin,wayland,waylandim,ibusfrontend,notificationitem,kimpanel,"
                              "clipboard,notifications", "--verbose=default=4"]
        else:
            args = ["ibus-daemon", "--xim", "--panel=disable", "--emoji-extension=disable", "--replace"]
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(args, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                         start_new_session=True)
        if not h.wait_until(self._ready, 30, 0.2):
            raise RuntimeError(f"{self.kind} did not come up; log:\n{h.display.tail(self.log)}")

    def _ready(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"{self.kind} exited ({self.proc.returncode}); log:\n{h.display.tail(self.log)}")
        servers = self.display.run(["xprop", "-root", "XIM_SERVERS"], check=False)
        if f"@server={self.kind}" not in servers:
            return False
        if self.kind == "fcitx":
            return "Loaded addon pinyin" in (h.read(self.log) or "")
        # The engine is chosen once the daemon answers; it is global to every input context. (Setting it exits
        # with 1 even when it is set: the engine's own state is what counts.)
        subprocess.run(["ibus", "engine", "libpinyin"], env=self.env, capture_output=True, timeout=10)
        return subprocess.run(["ibus", "engine"], env=self.env, capture_output=True, text=True,
                              timeout=10).stdout.strip() == "libpinyin"

    def stop(self):
        if self.proc and self.proc.poll() is None:
            os.killpg(self.proc.pid, 15)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)
                self.proc.wait(5)


class InputMethodCase(WebTestCase):
    """One setup: the daemon (DAEMON) and the program's environment (ENV, in a Chinese locale)."""

    PAGE = MAIN_PAGE
    DAEMON = None
    ENV = {}
    PREEDIT_IN_PAGE = True

    @classmethod
    def setUpClass(cls):
        if cls.DAEMON is None:
            raise unittest.SkipTest("the base of the setups")
        super().setUpClass()
        cls.server.route("/site", cls.server.static(SITE_PAGE))
        cls.daemon = InputMethodDaemon(cls.display, cls.DAEMON)
        reason = cls.daemon.missing()
        if reason:
            raise unittest.SkipTest(reason)
        locales = tempfile.mkdtemp(prefix="shuolan-e2e-locale-")
        cls.addClassCleanup(shutil.rmtree, locales, True)
        if not chinese_locale(locales):
            raise unittest.SkipTest("no zh_CN.UTF-8 locale can be made here (Debian's locales package)")
        cls.env = {"LOCPATH": locales, "LANG": CHINESE_LOCALE, **cls.ENV}
        cls.addClassCleanup(cls.daemon.stop)
        cls.daemon.start()

    # -- helpers ---------------------------------------------------------------------------------------------------

    def speak(self, then="space"):
        """Types the pinyin, then the key that ends the composition."""
        self.display.type(TYPED)
        self.display.key(then)

    def wait_composing(self, mark):
        """Waits until the page shows the whole pinyin as a composition, where the input method shows its preedit in
        the page. (XIM input methods draw their own: the page cannot tell, and the keys before F5 reach the input
        method before F5 does.)"""
        if not self.PREEDIT_IN_PAGE:
            return

        self.assertIsNotNone(self.wait_since(mark, "composing"), "no composition of the pinyin on the page: "
                             f"{self.server.reports[mark:]}" + self.diag())

    # Reports are told apart by their arrival (a reloaded page numbers its own from 1 again).

    def mark(self):
        return len(self.server.reports)

    def since(self, mark, kind, **fields):
        return [r for r in self.server.reports[mark:]
                if r.get("type") == kind and all(r.get(k) == v for k, v in fields.items())]

    def wait_since(self, mark, kind, timeout=20, **fields):
        found = h.wait_until(lambda: self.since(mark, kind, **fields), timeout)
        return found[0] if found else None

    def pages(self):
        return [r["page"] for r in self.server.reports if r.get("type") == "loaded"]

    def new_page(self, known):
        """The id of the first page loaded that is not among known."""
        found = self.server.wait_for_report(lambda r: r.get("type") == "loaded" and r["page"] not in known, 15)
        self.assertIsNotNone(found, "no new page loaded" + self.diag())
        return found["page"]

    def first_input(self, mark, target, page=None, timeout=20):
        """The value of the first input event on the field since mark (of that page load, in the page's order)."""
        def mine():
            return [r for r in self.since(mark, "typed", target=target) if page in (None, r["page"])]

        self.assertTrue(h.wait_until(mine, timeout),
                        f"nothing typed reached #{target}; screen: {self.snapshot('no-input')}" + self.diag())
        return min(mine(), key=lambda r: r["seq"])["value"]

    def shows(self, x, y, rgb, timeout=10):
        return h.wait_until(lambda: h.close(self.display.capture().pixel(x, y), rgb), timeout, 0.1)

    # -- the cases -------------------------------------------------------------------------------------------------

    def test_pinyin_reaches_every_field_and_the_page_keeps_painting(self):
        with self.launched(env=self.env) as app:
            main = self.to_main()
            with self.subTest("the page paints the focused field"):
                x, y = main.abs(PAINTED[0] + FIELD_W - 20, h.MAIN_BROWSER_TOP + PAINTED[1] + FIELD_H // 2)
                before = self.display.capture().pixel(x, y)
                self.assertFalse(h.close(before, FOCUS_RGB), f"focus colour before the click: {before}")
                self.display.click(x, y)
                self.assertTrue(self.shows(x, y, FOCUS_RGB),
                                f"the focused field was not painted; screen: {self.snapshot('stale')}" + self.diag())

            with self.subTest("the page's field"):
                mark = self.mark()
                self.display.click(*main.abs(FIELD[0] + 20, h.MAIN_BROWSER_TOP + FIELD[1] + FIELD_H // 2))
                self.assertIsNotNone(self.wait_since(mark, "click", target="f"), self.diag())
                mark = self.mark()
                self.speak()
                self.assertEqual(self.first_input(mark, "f"), SPOKEN)

            for n in range(RELOADS):
                with self.subTest("a reload during a composition", reload=n + 1):
                    known = self.pages()
                    mark = self.mark()
                    self.display.type(TYPED)
                    self.wait_composing(mark)
                    self.display.key("F5")
                    # The reloaded page's field has the focus (autofocus); the first text it gets is the new one.
                    page = self.new_page(known)
                    self.speak()
                    self.assertEqual(self.first_input(mark, "f", page), SPOKEN,
                                     "the reloaded page's field got text of the page before")

            with self.subTest("the find bar"):
                self.display.key("ctrl+f", main)
                mark = self.mark()
                self.speak()
                self.assertIsNotNone(self.wait_since(mark, "selection", value=SPOKEN),
                                     f"the find bar did not look for {SPOKEN}: "
                                     f"{self.since(mark, 'selection')}; screen: {self.snapshot('find')}")
                # Enter during a composition is the input method's: it commits the pinyin as typed.
                mark = self.mark()
                self.display.key("ctrl+a")
                self.speak(then="Return")
                self.assertIsNotNone(self.wait_since(mark, "selection", value=TYPED),
                                     f"Enter did not commit the pinyin in the find bar: "
                                     f"{self.since(mark, 'selection')}; screen: {self.snapshot('enter')}")
                self.display.key("Escape")

            with self.subTest("a site window"):
                mark = self.mark()
                self.display.click(*main.abs(OPEN[0] + 20, h.MAIN_BROWSER_TOP + OPEN[1] + 20))
                popup = self.window(POPUP_ROLE, title=PAGE_TITLE)
                cx, cy = popup.abs(popup.w // 2, popup.h // 2)
                self.assertTrue(self.shows(cx, cy, h.PAGE_RGB),
                                f"the site window did not show its page; screen: {self.snapshot('grey')}")
                self.display.click(cx, cy)
                self.assertTrue(self.shows(cx, cy, FOCUS_RGB),
                                f"the site window did not paint its focused field; screen: {self.snapshot('site')}")
                mark = self.mark()
                self.speak()
                self.assertEqual(self.first_input(mark, "s"), SPOKEN)
            # Ended as the user ends it: under the sanitizers the input method contexts' leaks would show here.
            self.quit_through_the_exit_question(app, main)


class Fcitx5Module(InputMethodCase):
    DAEMON = "fcitx"
    ENV = {"GTK_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx"}


class Fcitx5ModuleWithoutSnooper(InputMethodCase):
    DAEMON = "fcitx"
    ENV = {"GTK_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx", "FCITX_DISABLE_SNOOPER": "1"}


class IbusModule(InputMethodCase):
    DAEMON = "ibus"
    ENV = {"GTK_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus"}


class IbusModuleWithoutSnooper(InputMethodCase):
    DAEMON = "ibus"
    ENV = {"GTK_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus", "IBUS_DISABLE_SNOOPER": "1"}


class XimWithFcitx5(InputMethodCase):
    DAEMON = "fcitx"
    ENV = {"GTK_IM_MODULE": "xim", "XMODIFIERS": "@im=fcitx"}
    PREEDIT_IN_PAGE = False


class XimWithIbus(InputMethodCase):
    DAEMON = "ibus"
    ENV = {"GTK_IM_MODULE": "xim", "XMODIFIERS": "@im=ibus"}


class XimChosenByGtkWithFcitx5(InputMethodCase):
    """GTK_IM_MODULE unset: in a Chinese locale GTK 3 takes XIM, although fcitx5's own module is installed."""
    DAEMON = "fcitx"
    ENV = {"XMODIFIERS": "@im=fcitx"}
    PREEDIT_IN_PAGE = False


class XimChosenByGtkForAMissingModuleWithIbus(InputMethodCase):
    """GTK_IM_MODULE naming a module that is not installed: GTK 3 goes by the locale, which gives XIM."""
    DAEMON = "ibus"
    ENV = {"GTK_IM_MODULE": "notinstalled", "XMODIFIERS": "@im=ibus"}


if __name__ == "__main__":
    unittest.main()
