"""The page's language: what pages are told the user reads (navigator.language, Accept-Language) is a valid language
tag, Chinese first, on any desktop; and text of a page without `lang` is drawn in Simplified Chinese forms on an
English desktop, where fontconfig's own default would give it Japanese ones, while `lang="ja"` text stays
Japanese and Latin text keeps the desktop's own face."""

import json
import os
import re
import subprocess

import harness as h
from harness import WebTestCase

# Characters whose Simplified Chinese and Japanese forms differ visibly.
GLYPHS = "门直骨"
ROW_LEFT, ROW_TOP, ROW_W, ROW_H = 12, 90, 180, 56  # below the test page's heading and field
ROWS = ("none", "zh", "ja")  # top to bottom: no lang (the page's own), lang="zh-CN", lang="ja"
LATIN = "Order 4711"
LATIN_TOP = ROW_TOP + len(ROWS) * ROW_H  # two rows below them: the page's sans-serif, the desktop's face by name
GLYPH_STYLE = (f".glyphs {{ position: absolute; left: {ROW_LEFT}px; width: {ROW_W}px; height: {ROW_H}px; "
               f"margin: 0; font: 44px/{ROW_H}px sans-serif; background: #fff; color: #000; }}")
ENGLISH_DESKTOP = {"LANG": "en_US.UTF-8"}
# RFC 5646's shape, as far as a locale can give it: language, script, region, variants.
TAG = re.compile(r"^[a-z]{2,3}(-[A-Z][a-z]{3})?(-([A-Z]{2}|[0-9]{3}))?(-[a-z0-9]{5,8})*$")


def desktop_sans(env):
    """The face fontconfig gives `sans-serif` on this desktop."""
    return subprocess.run(["fc-match", "-f", "%{family[0]}", "sans-serif"], env=env, capture_output=True, text=True,
                          check=True, timeout=30).stdout


def glyph_rows():
    lang = {"none": "", "zh": ' lang="zh-CN"', "ja": ' lang="ja"'}
    rows = "".join(f'<p class="glyphs" id="{row}"{lang[row]} style="top: {ROW_TOP + i * ROW_H}px">{GLYPHS}</p>'
                   for i, row in enumerate(ROWS))
    named = desktop_sans(dict(os.environ, **ENGLISH_DESKTOP))
    return (rows + f'<p class="glyphs" style="top: {LATIN_TOP}px">{LATIN}</p>'
            f'<p class="glyphs" style="top: {LATIN_TOP + ROW_H}px; font-family: \'{named}\'">{LATIN}</p>')


def ink(image):
    """The dark pixels of black text on white."""
    return sum(1 for i in range(0, len(image.data), 3) if image.data[i] < 128)


class PageLanguageTest(WebTestCase):
    PAGE = h.make_page(style=GLYPH_STYLE, body=glyph_rows(), script="""
  report('languages', null, {value: JSON.stringify([navigator.language, navigator.languages])});""")

    def page_languages(self):
        """navigator.language and navigator.languages as the page reported them, and the Accept-Language of the
        page's own request."""
        got = self.server.wait_for_report("languages", 10)
        self.assertIsNotNone(got, "the page did not report its languages" + self.diag())
        language, languages = json.loads(got["value"])
        pages = self.server.requests_for("/")
        self.assertTrue(pages, "the page was never requested" + self.diag())
        accept = {k.lower(): v for k, v in pages[-1].headers.items()}.get("accept-language")
        return language, languages, accept

    def assert_languages(self, desktop, expected):
        with self.launched(env=desktop):
            self.to_main()
            language, languages, accept = self.page_languages()
        # WebKit tells scripts the first choice only (navigator.languages too), the server every one.
        self.assertEqual((language, languages), (expected[0], expected[:1]))
        self.assertIsNotNone(accept, "no Accept-Language sent")
        # "zh-CN, en-US;q=0.90": each tag valid, in the same order.
        sent = [part.split(";")[0].strip() for part in accept.split(",")]
        self.assertEqual(sent, expected, accept)
        for tag in sent:
            self.assertRegex(tag, TAG)

    def test_pages_hear_chinese_first_and_a_valid_desktop_language(self):
        cases = (
            ("the C locale (no language at all)", {"LANG": "C.UTF-8"}, ["zh-CN"]),
            ("an English desktop", ENGLISH_DESKTOP, ["zh-CN", "en-US"]),
            ("LANGUAGE before LANG", {"LANG": "de_DE.UTF-8", "LANGUAGE": "fr_FR:fr"}, ["zh-CN", "fr-FR"]),
            ("a Chinese desktop", {"LANG": "zh_CN.UTF-8"}, ["zh-CN"]),
        )
        for what, desktop, expected in cases:
            with self.subTest(what):
                self.assert_languages(desktop, expected)

    def test_text_without_lang_gets_simplified_chinese_forms_on_an_english_desktop(self):
        rows = {}

        def drawn():
            shot = self.display.capture()
            x, y = main.abs(ROW_LEFT, h.MAIN_BROWSER_TOP + ROW_TOP)
            rows.update((row, shot.crop(x, y + i * ROW_H, ROW_W, ROW_H))
                        for i, row in enumerate(ROWS + ("latin", "named")))
            return all(ink(image) > 200 for image in rows.values())

        with self.launched(env=ENGLISH_DESKTOP):
            main = self.to_main()
            self.assertTrue(h.wait_until(drawn, 10, 0.2),
                            f"the glyph rows are not on screen; screen: {self.snapshot('no-glyphs')}" + self.diag())
        # The two references must differ, or the comparison below says nothing.
        self.assertTrue(rows["zh"].data != rows["ja"].data,
                            f"Chinese and Japanese forms look alike here; screen: {self.snapshot('same-forms')}")
        self.assertTrue(rows["none"].data == rows["zh"].data,
                         f"text without lang is not drawn like lang=zh-CN; screen: {self.snapshot('not-sc')}")
        # Latin letters and digits keep the desktop's own face (which prints with its text in PDFs).
        self.assertTrue(rows["latin"].data == rows["named"].data,
                         f"Latin text left the desktop's sans-serif face; screen: {self.snapshot('latin')}")
