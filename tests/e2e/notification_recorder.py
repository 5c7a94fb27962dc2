"""A stand-in desktop notification service for the end-to-end tests: owns org.freedesktop.Notifications on the
session bus, appends every Notify call to a JSON-lines file, and reports a notification's action as the user's choice
for each "<id> <action>" line appended to the clicks file ("default": a click on the notification).
Usage: notification_recorder.py <log> <clicks file> <ready file>"""

import json
import sys
from pathlib import Path

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""
PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"

log, clicks, ready = map(Path, sys.argv[1:4])
state = {"next": 0, "bus": None, "clicked": 0}


def on_call(bus, sender, path, interface, method, params, invocation):
    if method == "GetCapabilities":
        # As the desktops' services do: their bodies are markup.
        invocation.return_value(GLib.Variant("(as)", (["actions", "body", "body-markup"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "shuolan-e2e", "1", "1.2")))
    elif method == "CloseNotification":
        (nid,) = params.unpack()
        bus.emit_signal(None, PATH, NAME, "NotificationClosed", GLib.Variant("(uu)", (nid, 3)))
        invocation.return_value(None)
    elif method == "Notify":
        app_name, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        state["next"] += 1
        nid = state["next"]
        with open(log, "a", encoding="utf-8") as f:
            f.write(json.dumps({"id": nid, "app_name": app_name, "app_icon": icon, "summary": summary,
                                "body": body, "actions": actions, "hints": {k: str(v) for k, v in hints.items()},
                                "sender": sender}) + "\n")
        invocation.return_value(GLib.Variant("(u)", (nid,)))


def poll_clicks():
    lines = clicks.read_text().splitlines() if clicks.exists() else []
    for line in lines[state["clicked"]:]:
        nid, _, action = line.partition(" ")
        state["bus"].emit_signal(None, PATH, NAME, "ActionInvoked",
                                 GLib.Variant("(us)", (int(nid), action or "default")))
    state["clicked"] = len(lines)
    return True


def on_bus(bus, name):
    state["bus"] = bus
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object(PATH, node.interfaces[0], on_call, None, None)


def on_name(bus, name):
    ready.write_text("ready\n")


def on_lost(bus, name):
    sys.exit("cannot own " + NAME)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
GLib.timeout_add(100, poll_clicks)
GLib.MainLoop().run()
