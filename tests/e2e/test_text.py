"""Text between the pages, the program and the desktop: GTK's and the web engine's own texts are in the program's
language (Chinese) whatever the desktop's, while the programs it starts for the user keep the desktop's; the title a
site's window takes from its page reaches the desktop as plain text."""

import json

import harness as h
from harness import BOX_STYLE, SAVE_ROLE, SAVE_TITLE, WebTestCase, box, empty_download_folder

POPUP_ROLE = "TfrmPopup"
CAPTION = "朔岚微信软件"  # the skinned title bars' caption (APP_CAPTION)
# An English desktop in the C locale, where gettext shows every library's original English.
ENGLISH_C_DESKTOP = {"LANG": "C", "LC_ALL": "C", "LANGUAGE": "en_US:en"}
LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LANG", "LC_MESSAGES", "LC_CTYPE", "FC_LANG")

# A page's title that would reorder the desktop's text (a right-to-left override, isolates, a mark) and carries
# control characters; what the desktop shows of it.
HOSTILE_TITLE = "Order\u202e fdp.exe\u0007\u0001 \u2067done\u2069\u200f"
SHOWN_TITLE = "Order fdp.exe done"

_LOCALE_RECORDER = """import json, os, sys
with open({log!r}, "a", encoding="utf-8") as f:
    for arg in sys.argv[1:]:
        f.write(arg + "\\n")
with open({env!r}, "a", encoding="utf-8") as f:
    f.write(json.dumps({{name: os.environ.get(name) for name in {names!r}}}) + "\\n")
"""


class LocaleRecordingBrowser(h.StandInBrowser):
    """The stand-in default browser, also noting the locale variables it was started with."""

    def install(self, also=()):
        super().install(also)
        self.env_log = self.script.with_name("locale.log")
        self.script.write_text(_LOCALE_RECORDER.format(log=str(self.log), env=str(self.env_log),
                                                       names=LOCALE_VARIABLES))
        return self

    def environments(self):
        text = h.read(self.env_log) or ""
        return [json.loads(line) for line in text.splitlines() if line]


class TextTest(WebTestCase):
    TITLED = (300, 100)
    DOWNLOAD = (550, 100)
    OTHER = (800, 100)
    PAGE = h.make_page(
        style=BOX_STYLE,
        body=box("button", "titled", *TITLED, "titled", onclick="openTitled()")
        + box("a", "dl", *DOWNLOAD, "report", href="/download")
        + box("a", "other", *OTHER, "other", href=f"http://localhost:{h.page_port()}/elsewhere", target="_blank")
        + '<input id="required" required style="position: absolute; left: 300px; top: 300px">',
        script=f"""
  report('validation', null, {{value: document.getElementById('required').validationMessage}});
  window.openTitled = function () {{
    var w = window.open('');
    w.document.write('<body>titled</body>');
    w.document.close();
    w.document.title = {json.dumps(HOSTILE_TITLE)};
  }};
""")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser = LocaleRecordingBrowser(cls.display).install()
        cls.server.route("/download", cls.server.static(
            b"report\n", "text/plain", headers={"Content-Disposition": 'attachment; filename="report.txt"'}))

    def shown_texts(self, app):
        """The names and texts a screen reader finds on show in the program's windows."""
        return [t for n in self.heard(app) if n["showing"] for t in (n["name"], n["text"]) if t]

    def test_libraries_speak_chinese_on_an_english_desktop_and_page_titles_are_plain_text(self):
        empty_download_folder(self.display)
        desktop = dict(ENGLISH_C_DESKTOP, NO_AT_BRIDGE="0")
        with self.launched(env=desktop) as app:
            main = self.to_main()

            with self.subTest("the web engine's texts, in its own process"):
                got = self.server.wait_for_report("validation", 10)
                self.assertIsNotNone(got, "the page did not report" + self.diag())
                self.assertEqual(got["value"], "填写此字段")

            with self.subTest("the desktop's language for the default browser"):
                self.click_box(main, "other", *self.OTHER)
                self.assertTrue(self.browser.wait_for_urls(10), "the default browser was not started" + self.diag())
                started = self.display.env()
                started.update(desktop)
                self.assertEqual(self.browser.environments()[-1], {k: started.get(k) for k in LOCALE_VARIABLES})

            with self.subTest("a site's window: its title as plain text"):
                self.click_box(main, "titled", *self.TITLED)
                popup = self.window(POPUP_ROLE, 15, title=SHOWN_TITLE)  # _NET_WM_NAME
                self.assertEqual(popup.role, POPUP_ROLE)
                caption = f"{CAPTION} - {SHOWN_TITLE}"
                self.assertTrue(h.wait_until(lambda: caption in self.shown_texts(app), 10, 0.5),
                                f"the caption is not {caption!r}: {self.shown_texts(app)!r}")
                self.display.click(*popup.abs(*h.centre(h.titlebar_button_rect(popup.w, 4, 0))))
                self.window(POPUP_ROLE, 10, title=SHOWN_TITLE, viewable=False)

            with self.subTest("GTK's texts: the save dialog"):
                self.click_box(main, "dl", *self.DOWNLOAD, navigates=True)
                dialog = self.window(SAVE_ROLE, 15, title=SAVE_TITLE)

                def gtk_chinese():
                    texts = self.shown_texts(app)
                    return texts if any(t.startswith("名称") for t in texts) else None

                texts = h.wait_until(gtk_chinese, 10, 0.5) or self.shown_texts(app)
                self.display.key("Escape", dialog)
                self.window(SAVE_ROLE, 5, title=SAVE_TITLE, viewable=False)
                self.assertTrue(any(t.startswith("名称") for t in texts), f"GTK's file chooser speaks: {texts!r}")
                self.assertNotIn("Name:", texts)
            self.assertTrue(app.running(), self.diag())


if __name__ == "__main__":
    import unittest
    unittest.main()
