"""What a screen reader hears: the texts of a program's accessibility tree, read over AT-SPI.

  a11y.py PID [ROLE]  prints, one a line as JSON, {role, name, text, showing, checked, focused, box} of every node of
                      that process's tree (box: [x, y, width, height] on the screen, or null); with ROLE, only of its
                      windows of that role ("alert": message boxes, without the page behind them, which may be busy)

Run with the display's environment (its session bus carries the accessibility bus); a tree that spans the web
process is followed through the web view's socket. Kept out of the test process, because AT-SPI binds to the
session bus of the first call for the rest of the process's life."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Far deeper than any page this client shows; stops a cycle in a broken tree.
MAX_DEPTH = 60


def text_of(node):
    try:
        if "Text" not in node.get_interfaces():
            return ""
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:  # a node that went away while it was read
        return ""


def states(node):
    """(showing, checked, focused)"""
    try:
        got = node.get_state_set()
        return tuple(got.contains(s) for s in (Atspi.StateType.SHOWING, Atspi.StateType.CHECKED,
                                                Atspi.StateType.FOCUSED))
    except Exception:
        return False, False, False


def box_of(node):
    try:
        if "Component" not in node.get_interfaces():
            return None
        r = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        return [r.x, r.y, r.width, r.height]
    except Exception:
        return None


def walk(node, depth=0):
    if node is None or depth > MAX_DEPTH:
        return
    try:
        role, name, count = node.get_role_name(), node.get_name() or "", node.get_child_count()
    except Exception:
        return
    showing, checked, focused = states(node)
    yield {"role": role, "name": name, "text": text_of(node), "showing": showing, "checked": checked,
           "focused": focused, "box": box_of(node)}
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def main(pid, window_role=None):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        tops = [app]
        if window_role is not None:
            tops = [w for w in (app.get_child_at_index(j) for j in range(app.get_child_count()))
                    if w is not None and w.get_role_name() == window_role]
        for top in tops:
            for entry in walk(top):
                print(json.dumps(entry, ensure_ascii=False))


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2] if len(sys.argv) > 2 else None)
