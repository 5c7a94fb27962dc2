"""A user of a build under the earlier application id keeps the login, the settings and start at login: the first
start under the new id renames the earlier id's folders and replaces its autostart entry."""

import time
import unittest
from pathlib import Path

import harness as h
from harness import E2ETestCase

FOLDERS = ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME")
SETTINGS = "[view]\nzoom=1.25\n"
ENTRY = "[Desktop Entry]\nType=Application\nName=old\nExec=old-program\n"


@unittest.skipUnless(h.PREVIOUS_APP_ID, "the build names no earlier id")
class EarlierIdTest(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.logins = 1
        self.server.route("/", self.start_page)

    def start_page(self, req):
        headers = {}
        if self.logins:
            self.logins -= 1
            headers["Set-Cookie"] = "sid=4711; Path=/; HttpOnly; Max-Age=3600"
        req.send(200, h.TEST_PAGE, headers=headers)

    def folders(self, app_id):
        env = self.display.env()
        return [Path(env[folder]) / app_id for folder in FOLDERS]

    def start_page_cookie(self, since):
        hit = self.server._wait(lambda: self.server.requests, lambda r: r.time >= since and r.path == "/", 10)
        self.assertIsNotNone(hit, "the start page was not loaded" + self.diag())
        return hit.headers.get("Cookie", "")

    def test_the_first_start_takes_over_the_earlier_ids_login_settings_and_autostart(self):
        # A login under the new id, then its folders given the earlier id's names, as the earlier build left them.
        with self.launched() as app:
            since = time.monotonic()
            main = self.to_main()
            self.assertEqual(self.start_page_cookie(since), "", "a login before the first start")
            self.quit_through_the_exit_question(app, main)
        old, new = self.folders(h.PREVIOUS_APP_ID), self.folders(h.APP_ID)
        for before, after in zip(new, old):
            after.parent.mkdir(parents=True, exist_ok=True)
            before.mkdir(parents=True, exist_ok=True)
            before.rename(after)
        (old[2] / "settings.ini").write_text(SETTINGS)
        autostart = Path(self.display.env()["XDG_CONFIG_HOME"]) / "autostart"
        autostart.mkdir(parents=True, exist_ok=True)
        (autostart / f"{h.PREVIOUS_APP_ID}.desktop").write_text(ENTRY)

        with self.launched() as app:
            since = time.monotonic()
            main = self.to_main()
            self.assertIn("sid=4711", self.start_page_cookie(since), "the login was lost" + self.diag())
            for before, after in zip(old, new):
                self.assertFalse(before.exists(), f"{before} is still there")
                self.assertTrue(after.is_dir(), f"{after} is not there")
                self.assertEqual(Path(app.stderr_path).read_text().count(f"moved {before} to {after}"), 1, self.diag())
            self.assertEqual((new[2] / "settings.ini").read_text(), SETTINGS, "the settings changed")
            self.assertFalse((autostart / f"{h.PREVIOUS_APP_ID}.desktop").exists(), "the earlier entry is still there")
            entry = (autostart / f"{h.APP_ID}.desktop").read_text()
            self.assertIn(f"StartupWMClass={h.APP_ID}", entry, "the new entry is not the installed one")
            self.quit_through_the_exit_question(app, main)


if __name__ == "__main__":
    unittest.main()
