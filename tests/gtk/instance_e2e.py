#!/usr/bin/python3
"""Later starts of a launcher that is up, with the real program, as processes.

A second start of a launcher whose list is up ends at once with 0 and leaves
one popup; a start of another launcher opens its own; a start while the
editor is open (and another launcher has the focus) ends with 0 and brings
that editor forward, again with one popup and one editor. A start whose run
ends without answering is not lost: it shows a popup of its own and takes the
starts after it. Without a session bus a start runs on its own, as it always
did. Every wait is for a state,
bounded generously; none is a pause.

Run it on a private display and D-Bus session (run-under-display.sh):
  instance_e2e.py DORVANE MAKE_LAUNCHER
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from e2e_common import BOUND, Run, find_all, has, launcher_class, wait_for
from gi.repository import Gio, GLib  # noqa: E402, after e2e_common has chosen the AT-SPI version
import pyatspi  # noqa: E402

def bus_name(path):
    return "org.dorvane.Dorvane.Launcher_" + launcher_class(path).rsplit(".", 1)[1]


def name_owned(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def on_bus(pid):
    """Whether the process with pid has a connection to the session bus."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                          None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    for name in names:
        if not name.startswith(":"):
            continue
        try:
            owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                  GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        except GLib.Error:
            continue  # a connection that left meanwhile
        if owner == pid:
            return True
    return False


def visible_windows_of_class(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^" + re.escape(name) + "$"],
                           capture_output=True, text=True)
    return found.stdout.split()


def app_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that left meanwhile
    return None


def shown_frames(app):
    """The windows of an application that are shown: (name, accessible)."""
    frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
    return [(f.name, f) for f in frames if f is not None and has(f, pyatspi.STATE_SHOWING)]


def rows_shown(app):
    return [r for r in find_all(app, pyatspi.ROLE_LIST_ITEM) if has(r, pyatspi.STATE_SHOWING)]


def up(run, what):
    """The run's application once its list is shown."""
    app = wait_for(what + " on the accessibility bus", lambda: app_of(run.proc.pid))
    wait_for(what + ": the rows shown", lambda: rows_shown(app))
    return app


def handed_over(dorvane, launcher, what):
    """A later start of launcher: it must end by itself, with 0."""
    later = Run(dorvane, launcher)
    try:
        wait_for(what + " ended", later.ended)
        assert later.proc.returncode == 0, "%s ended with %d" % (what, later.proc.returncode)
    finally:
        later.stop()


def main():
    dorvane, make_launcher = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="dorvane-instance-")
    runs = []
    try:
        a, b = os.path.join(work, "a.dvx"), os.path.join(work, "b.dvx")
        for path, title in ((a, "Alpha"), (b, "Bravo")):
            subprocess.run([make_launcher, path], input=("entry\t%s\t/usr/bin/true\t\t\n" % title).encode(),
                           check=True)

        first = Run(dorvane, a)
        runs.append(first)
        app = up(first, "the first start of a")
        popup = wait_for("a's popup with the focus", lambda: [
            f for n, f in shown_frames(app) if n == "Dorvane" and has(f, pyatspi.STATE_ACTIVE)] or None)[0]
        # The run goes by the launcher's own name on the session bus.
        assert name_owned(bus_name(a)), "nothing owns %s" % bus_name(a)
        assert not name_owned(bus_name(b)), "%s is owned before b ever started" % bus_name(b)

        # The list alone is up: a later start leaves it one popup.
        handed_over(dorvane, a, "a second start of a, its list up")
        assert not first.ended(), "the first run of a ended on the second start"
        assert [n for n, _ in shown_frames(app)] == ["Dorvane"], "a shows %r" % shown_frames(app)
        assert len(visible_windows_of_class(launcher_class(a))) == 1, "a has several windows shown"
        wait_for("a's popup with the focus again", lambda: has(popup, pyatspi.STATE_ACTIVE))
        print("ok: a second start while the list is up ended with 0, one popup")

        # The editor, from the context menu.
        pyatspi.Registry.generateKeyboardEvent(0xff67, None, pyatspi.KEY_SYM)  # Menu
        add_item = wait_for("the context menu's \"Add new item\"", lambda: [
            m for m in find_all(app, pyatspi.ROLE_MENU_ITEM)
            if m.name == "Add new item" and has(m, pyatspi.STATE_SHOWING)] or None)[0]
        wait_for("the menu's first item selected", lambda: has(add_item, pyatspi.STATE_SELECTED))
        pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)  # Return
        editor = wait_for("a's editor", lambda: [
            f for n, f in shown_frames(app) if n == "Add new item"] or None)[0]
        wait_for("a's editor with the focus", lambda: has(editor, pyatspi.STATE_ACTIVE))

        # Another launcher is a run of its own, and takes the focus.
        other = Run(dorvane, b)
        runs.append(other)
        other_app = up(other, "the start of b")
        wait_for("b's popup with the focus", lambda: [
            f for n, f in shown_frames(other_app) if n == "Dorvane" and has(f, pyatspi.STATE_ACTIVE)] or None)
        assert not has(editor, pyatspi.STATE_ACTIVE), "a's editor kept the focus beside b"
        assert not other.ended() and not first.ended()
        print("ok: a start of another launcher opened its own popup")

        # A later start of a brings its editor forward, over b.
        handed_over(dorvane, a, "a third start of a, its editor open")
        wait_for("a's editor brought forward", lambda: has(editor, pyatspi.STATE_ACTIVE))
        names = sorted(n for n, _ in shown_frames(app))
        assert names == ["Add new item", "Dorvane"], "a shows %r" % names
        assert len(visible_windows_of_class(launcher_class(a))) == 2, "a's windows: %r" % (
            visible_windows_of_class(launcher_class(a)),)
        # b lost the focus to a's editor, and closed as a popup does.
        wait_for("b closed once it lost the focus", other.ended)
        assert other.proc.returncode == 0, "b ended with %d" % other.proc.returncode
        print("ok: a start while the editor is open ended with 0 and brought the editor forward")
        first.stop()

        # The run of a stops before the next start reaches it, and ends
        # without an answer (as one does that closes just then).
        stopped = Run(dorvane, a)
        runs.append(stopped)
        up(stopped, "a started again")
        os.kill(stopped.proc.pid, signal.SIGSTOP)
        after = Run(dorvane, a)
        runs.append(after)
        # Once the start is on the bus it is on its way to the stopped run.
        wait_for("the next start on the session bus", lambda: on_bus(after.proc.pid))
        stopped.stop()
        up(after, "the start after the run it reached ended")
        assert not after.ended(), "the start after the run it reached ended itself"
        wait_for("a's bus name taken again", lambda: name_owned(bus_name(a)))
        handed_over(dorvane, a, "a start after that one")
        assert not after.ended()
        print("ok: a start whose run ended without an answer showed its own popup")
        after.stop()

        # Without a session bus: a start of its own, as before, which paints
        # its list and ends.
        env = dict(os.environ)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env["XDG_RUNTIME_DIR"] = work
        env["DORVANE_EXIT_AFTER_FIRST_PAINT"] = "1"
        env["NO_AT_BRIDGE"] = "1"
        alone = subprocess.run([dorvane, a], env=env, timeout=BOUND)
        assert alone.returncode == 0, "without a bus the start ended with %d" % alone.returncode
        print("ok: without a session bus a start runs on its own")
    finally:
        for run in runs:
            run.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
