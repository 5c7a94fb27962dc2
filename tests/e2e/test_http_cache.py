"""The HTTP cache on disk, as a deployment's headers ask for it: the page (no-cache, with an ETag) is revalidated at each
start and its hashed script (immutable for a year) comes from disk, also after the program was killed; each is fetched
once per load, and F5 revalidates the script instead of downloading it. An entry cut short on disk is fetched again whole, never run as it
was. 清除缓存 and 退出登录 empty the cache: the script is downloaded again."""

import time

import harness as h
from harness import WebTestCase, wait_until

ASSET = "/assets/app-3f2a9c.js"
PAGE_TAG, ASSET_TAG = '"page-1"', '"app-3f2a9c"'
# Large enough to be kept in a file of its own beside the entry; the build it names is set only by its last line, so a
# script cut short sets nothing.
ASSET_BODY = "/*" + "x" * 200_000 + "*/\nwindow.appBuild = 'build 1';\n"
PAGE = h.make_page(body=f'<script src="{ASSET}"></script>',
                   script="report('app', null, {value: window.appBuild || 'no build'});")
CLEAR_CACHE, LOG_OUT = "e", "l"  # the commands' mnemonics in the window menu


class HttpCacheTest(WebTestCase):

    def setUp(self):
        super().setUp()
        self.answers = []  # (time, path, status, conditional) of each answer the server sent
        self.server.route("/", self.answer(PAGE, PAGE_TAG, "text/html; charset=utf-8", "no-cache"))
        self.server.route(ASSET, self.answer(ASSET_BODY, ASSET_TAG, "text/javascript",
                                             "public, max-age=31536000, immutable"))

    def answer(self, body, tag, content_type, cache_control):
        def handler(req):
            conditional = req.headers.get("If-None-Match")
            status = 304 if conditional == tag else 200
            self.answers.append((time.monotonic(), req.path, status, conditional))
            headers = {"ETag": tag, "Cache-Control": cache_control}
            if status == 304:
                req.send(304, headers=headers)
            else:
                req.send(200, body, content_type, headers=headers)
        return handler

    def load(self, since, what):
        """The answers of the load that started at `since`, once the page reported the build its script set:
        {path: [status, ...]}."""
        got = self.server.wait_for_report(lambda r: r["time"] > since and r["type"] == "app", 15)
        self.assertIsNotNone(got, f"{what}: the page did not load" + self.diag())
        self.assertEqual(got["value"], "build 1", f"{what}: the page's script did not run whole" + self.diag())
        answers = {}
        for at, path, status, _ in self.answers:
            if at >= since:
                answers.setdefault(path, []).append(status)
        return answers

    def cached_files(self):
        return [p for p in self.http_cache_folder().rglob("*") if p.is_file() and p.stat().st_size]

    def wait_for_the_script_on_disk(self):
        """Until the engine has written the script's entry (it writes after the load, in the background)."""
        found = wait_until(lambda: any(p.stat().st_size >= len(ASSET_BODY) for p in self.cached_files()), 15, 0.2)
        self.assertTrue(found, f"the script was not kept in {self.http_cache_folder()}" + self.diag())

    def reload(self, main):
        x, y, w, height = self.browser_rect(main)
        since = time.monotonic()
        self.display.click(x + w // 2, y + height - 40)
        self.assertIsNotNone(self.server.wait_for_report(lambda r: r["time"] > since and r["type"] == "click", 5),
                             "the page did not see the click that focuses it" + self.diag())
        since = time.monotonic()
        self.display.key("F5", main)
        return since

    def test_the_cache_serves_reloads_and_starts_survives_a_kill_and_is_emptied_on_request(self):
        with self.launched() as app:
            since = time.monotonic()
            main = self.to_main()
            self.assertEqual(self.load(since, "first start"), {"/": [200], ASSET: [200]},
                             "fetched more than once, or not at all")
            self.wait_for_the_script_on_disk()

            with self.subTest("F5: the page loaded again, the script revalidated, not downloaded"):
                # WebKit's reload asks for the page itself anew and revalidates what it uses, immutable or not.
                since = self.reload(main)
                got = self.load(since, "F5")
                self.assertEqual((len(got.get("/", [])), got.get(ASSET, [304])), (1, [304]), self.answers)
            app.kill()  # a crash: no orderly end for the engine's cache

        with self.subTest("the next start after a kill"):
            with self.launched():
                since = time.monotonic()
                self.to_main()
                self.assertEqual(self.load(since, "start after a kill"), {"/": [304]})

        with self.subTest("an entry cut short on disk is fetched again"):
            # What a crash in the middle of writing leaves: every entry and body holds only its first half (the salt
            # its file names are made with stays).
            for path in self.cached_files():
                if not {"Records", "Blobs"} & set(path.parts):
                    continue
                data = path.read_bytes()
                path.write_bytes(data[:len(data) // 2])
            with self.launched():
                since = time.monotonic()
                self.to_main()
                self.assertEqual(self.load(since, "start over cut entries").get(ASSET), [200])
                self.wait_for_the_script_on_disk()

        with self.launched() as app:
            since = time.monotonic()
            main = self.to_main()
            self.assertEqual(self.load(since, "start after the cut entries").get(ASSET), None,
                             "the script fetched again was not kept")
            for command, question in ((CLEAR_CACHE, "确实要清除缓存吗？"), (LOG_OUT, "确实要退出登录吗？")):
                with self.subTest(question):
                    self.wait_for_the_script_on_disk()
                    self.choose_window_command(main, command)
                    dialog = self.window(title=h.DIALOG_TITLE, timeout=10)
                    since = time.monotonic()
                    self.display.key("Return", dialog)
                    self.assertEqual(self.load(since, question), {"/": [200], ASSET: [200]},
                                     "the cache was not emptied")
                    fetched = [a for a in self.answers if a[0] >= since]
                    self.assertEqual([a[3] for a in fetched], [None, None], "asked as if something were still kept")
            self.quit_through_the_exit_question(app, main)
