"""Find in page on a 500-row table: how long from the key press that completes a word in the find bar to the word
selected on the page (the engine selects the match it highlights), once with the rest of the word found before the
key, once with the word typed at 80 ms a key (the searches of its first characters still under way); medians of
BENCH_FIND_ROUNDS (10), for words with 1, 50 and 500 matches.

  bench/find_bench.py --bin build/stage/bin/shuolan --port PORT

The program must be built with its start page at http://127.0.0.1:PORT/ (the test build is); this script serves
the table there on a private display with openbox. The page reports each change of its selection to the server,
which notes when it arrives; keys go in through XTest. Prints one line per word and a Markdown table.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

from Xlib import X, display as xdisplay
from Xlib.ext import xtest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from support.display import VirtualDisplay, wait_until  # noqa: E402
from support.pages import PageServer, make_page  # noqa: E402

ROUNDS = int(os.environ.get("BENCH_FIND_ROUNDS", "10"))
TYPE_DELAY = 0.08
TITLE = "朔岚微信营销软件"
SUI_BUTTON1 = (224, 118, 129, 82)  # the launcher's first mode button, window-relative
# (word, matches): every row has an order number, every tenth a refund, one row the marked customer.
WORDS = (("唯一客户", 1), ("已退款", 50), ("订单", 500))


def row(i):
    status = "已退款" if i % 10 == 0 else "已发货"
    customer = "唯一客户" if i == 250 else f"客户{i:03d}"
    return (f"<tr><td>订单 SL{i:05d}</td><td>{customer}</td><td>{status}</td><td>¥{i * 37 % 1000}.00</td>"
            f"<td>2025-04-{i % 28 + 1:02d}</td></tr>")


TABLE_PAGE = make_page(
    style="table { margin: 12px; border-collapse: collapse; background: #fff; color: #222; }"
          " td { border: 1px solid #ccc; padding: 2px 8px; }",
    body="<table>" + "".join(row(i) for i in range(1, 501)) + "</table>",
    script="""
  document.addEventListener('selectionchange', function () {
    report('selection', null, {value: window.getSelection().toString()});
  });
""")


class Keys:
    """Key presses through XTest, so that the time taken before a press is the press's own."""

    def __init__(self, env):
        self.x = xdisplay.Display(env["DISPLAY"])

    def press(self, char):
        code = ord(char)
        keysym = code if code < 0x100 else 0x01000000 | code
        keycode = self.x.keysym_to_keycode(keysym)
        if not keycode:
            raise RuntimeError(f"no key types {char!r}")
        xtest.fake_input(self.x, X.KeyPress, keycode)
        xtest.fake_input(self.x, X.KeyRelease, keycode)
        self.x.sync()


def selected_after(server, index, text, timeout=10):
    """Arrival time of the first selection report from index on that selects `text`, or None."""
    found = []

    def seen():
        found[:] = [r["time"] for r in server.reports[index:] if r["type"] == "selection" and r["value"] == text]
        return found

    return found[0] if wait_until(seen, timeout, 0.002) else None


def clear_field(d, server):
    """Empties the find bar's field; the engine's answers to what was there come first."""
    d.key("ctrl+a")
    d.key("BackSpace")
    time.sleep(0.3)


def last_key(d, server, keys, word, settled):
    """Milliseconds from the press of the word's last key to the word selected. The rest of the word is typed at
    80 ms a key first; `settled`: its search has answered (and its highlights are drawn) before the last key."""
    clear_field(d, server)
    index = len(server.reports)
    for char in word[:-1]:
        keys.press(char)
        time.sleep(TYPE_DELAY)
    if settled:
        if selected_after(server, index, word[:-1]) is None:
            raise RuntimeError(f"{word[:-1]!r} never selected")
        time.sleep(0.5)
    index = len(server.reports)
    start = time.monotonic()
    keys.press(word[-1])
    done = selected_after(server, index, word)
    if done is None:
        raise RuntimeError(f"{word!r} never selected")
    return (done - start) * 1000


def measure(d, server, keys, word):
    return tuple(statistics.median(last_key(d, server, keys, word, settled) for _ in range(ROUNDS))
                 for settled in (True, False))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    with VirtualDisplay() as d, PageServer(port=args.port, page=TABLE_PAGE) as server:
        env = d.env()
        proc = subprocess.Popen([args.bin], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            launcher = d.wait_for_window("TfrmRoot1", True, 30, TITLE)
            d.click(launcher.x + SUI_BUTTON1[0] + SUI_BUTTON1[2] // 2, launcher.y + SUI_BUTTON1[1] + SUI_BUTTON1[3] // 2)
            main_window = d.wait_for_window("TfrmMain", True, 30, TITLE)
            if not wait_until(lambda: any(r["type"] == "load" for r in server.reports), 30):
                raise RuntimeError("the table never loaded")
            d.activate(main_window)
            d.key("ctrl+f")
            time.sleep(0.5)
            d.bind_keysyms("".join(word for word, _ in WORDS))
            keys = Keys(env)
            lines = ["| word | matches | last key → selected, ms | typed at 80 ms a key: last key → selected, ms |",
                     "|---|---|---|---|"]
            for word, matches in WORDS:
                one_key, typed = measure(d, server, keys, word)
                print(f"{word}: {matches} matches, last key {one_key:.0f} ms, typed {typed:.0f} ms", flush=True)
                lines.append(f"| {word} | {matches} | {one_key:.0f} | {typed:.0f} |")
            print(f"\nmedians of {ROUNDS}, 1-minute load average {os.getloadavg()[0]:.1f}\n")
            print("\n".join(lines))
        finally:
            os.killpg(proc.pid, 9)
            proc.wait()


if __name__ == "__main__":
    main()
