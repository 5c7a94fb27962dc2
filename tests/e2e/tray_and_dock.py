"""A stand-in tray and dock for the end-to-end tests, on the test's session bus.

The tray owns org.kde.StatusNotifierWatcher and hosts the items that register with it as a desktop's tray does: it
reads each item's properties and menu (again whenever the item or its menu signals a change) and appends what it shows
to tray.jsonl; each line appended to the commands file is a user's action on the icon: "click <menu label>" chooses a
menu item, "activate" clicks the icon. The dock appends every com.canonical.Unity.LauncherEntry Update to dock.jsonl.
Every line carries "t" and "wall", the monotonic and the wall clock when it was seen.
Usage: tray_and_dock.py tray|dock <folder>"""

import json
import sys
import time
from pathlib import Path

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
XML = f"""<node><interface name="{WATCHER}">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

role, folder = sys.argv[1], Path(sys.argv[2])
state = {"bus": None, "item": None, "menu_path": None, "menu": {}, "done": 0}


def record(name, **fields):
    with open(folder / f"{name}.jsonl", "a", encoding="utf-8") as f:
        f.write(json.dumps(dict(t=time.monotonic(), wall=time.time(), **fields), ensure_ascii=False) + "\n")


def call(dest, path, interface, method, args, reply, done):
    def finished(bus, result):
        try:
            done(bus.call_finish(result).unpack())
        except GLib.Error as e:
            record("tray", event="error", method=method, message=e.message)

    state["bus"].call(dest, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                      Gio.DBusCallFlags.NONE, 5000, None, finished)


# -- the tray ------------------------------------------------------------------------------------------------------

def read_item(*_):
    name, path = state["item"]
    call(name, path, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ITEM,)), "(a{sv})", shown)


def shown(reply):
    (props,) = reply
    tip = props.get("ToolTip", ("", [], "", ""))
    record("tray", event="state", status=props.get("Status"), title=props.get("Title"), id=props.get("Id"),
           category=props.get("Category"), icon_name=props.get("IconName"),
           pixmaps=[[w, h, len(data)] for w, h, data in props.get("IconPixmap", [])],
           attention_pixmaps=[[w, h, len(data)] for w, h, data in props.get("AttentionIconPixmap", [])],
           tooltip=[tip[2], tip[3]], menu_path=props.get("Menu"))
    if not state["menu"] and props.get("Menu"):
        state["menu_path"] = props["Menu"]
        name, _ = state["item"]
        state["bus"].signal_subscribe(name, MENU, "LayoutUpdated", props["Menu"], None, Gio.DBusSignalFlags.NONE,
                                      read_menu)
        read_menu()


def read_menu(*_):
    name, _ = state["item"]
    call(name, state["menu_path"], MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))", menu_read)


def menu_read(reply):
    _, (_, _, children) = reply
    state["menu"] = {props.get("label"): item_id for item_id, props, _ in children}
    record("tray", event="menu", labels=list(state["menu"]))


def on_watcher_call(bus, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        # By path: the item is the sender's; by name: at the path hosts look at for a name.
        state["item"] = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        state["menu"] = {}  # a new item's menu is read anew
        invocation.return_value(None)
        record("tray", event="registered", service=service, sender=sender)
        bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                        GLib.Variant("(s)", (service,)))
        bus.signal_subscribe(state["item"][0], ITEM, None, state["item"][1], None, Gio.DBusSignalFlags.NONE,
                             read_item)
        read_item()
    else:
        invocation.return_value(None)


def on_watcher_property(bus, sender, path, interface, name):
    item = state["item"]
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", [item[0]] if item else []),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}.get(name)


def run_commands():
    commands = folder / "commands"
    lines = commands.read_text().splitlines() if commands.exists() else []
    for line in lines[state["done"]:]:
        verb, _, what = line.partition(" ")
        name, path = state["item"]
        if verb == "click":
            call(name, state["menu_path"], MENU, "Event",
                 GLib.Variant("(isvu)", (state["menu"][what], "clicked", GLib.Variant("i", 0), 0)), None,
                 lambda _: None)
        elif verb == "activate":
            call(name, path, ITEM, "Activate", GLib.Variant("(ii)", (0, 0)), None, lambda _: None)
    state["done"] = len(lines)
    return True


def start_tray(bus):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_watcher_call, on_watcher_property, None)
    GLib.timeout_add(100, run_commands)
    return WATCHER


# -- the dock ------------------------------------------------------------------------------------------------------

def on_update(bus, sender, path, interface, signal, params):
    app_uri, props = params.unpack()
    record("dock", sender=sender, path=path, app_uri=app_uri, props=props)


def start_dock(bus):
    bus.signal_subscribe(None, "com.canonical.Unity.LauncherEntry", "Update", None, None, Gio.DBusSignalFlags.NONE,
                         on_update)
    return None


def main():
    bus = state["bus"] = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    name = start_tray(bus) if role == "tray" else start_dock(bus)
    ready = folder / f"{role}.ready"
    if name is None:
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", None, None,
                      Gio.DBusCallFlags.NONE, 5000, None)  # the subscription is in place once the bus has answered
        ready.write_text("ready\n")
    else:
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                       lambda *_: ready.write_text("ready\n"),
                                       lambda *_: sys.exit("cannot own " + name))
    GLib.MainLoop().run()


main()
