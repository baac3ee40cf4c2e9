#!/usr/bin/python3
"""The real program driven from outside as a user would, through AT-SPI.

Starts dorvane on a launcher written by the model, reads the rows' names as a
screen reader does, opens the entry "Marker" with the keyboard and then with
the mouse; the entry is a script that writes a marker file, which is waited
for and read. Then an entry is added through the menu and the editor, and a
language is chosen in the menu's language submenu. Every wait is for a state, bounded generously; none is a pause.

Run it on a private display and D-Bus session (run-under-display.sh), with
the system's python3, which has pyatspi:
  e2e_atspi.py DORVANE MAKE_LAUNCHER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

from e2e_common import Run, find_all, launcher_class, showing, wait_for
import pyatspi  # noqa: E402, after e2e_common has chosen the AT-SPI version


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def rows_of(app):
    rows = []

    def walk(node, depth):
        if node is None or depth > 12:
            return
        if node.getRole() == pyatspi.ROLE_LIST_ITEM:
            rows.append(node)
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1)

    walk(app, 0)
    return rows


def windows_of_class(name):
    found = subprocess.run(["xdotool", "search", "--class", "^" + re.escape(name) + "$"],
                           capture_output=True, text=True)
    return found.stdout.split()


def main():
    dorvane, make_launcher = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="dorvane-e2e-")
    try:
        marker = os.path.join(work, "marker")
        script = os.path.join(work, "mark.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\n{ printf '%s\\n' \"$@\"; pwd; } > '" + marker + ".tmp' && mv '" +
                    marker + ".tmp' '" + marker + "'\n")
        os.chmod(script, 0o755)
        with open(os.path.join(work, "notes.txt"), "w") as f:
            f.write("notes\n")
        launcher = os.path.join(work, "e2e.dvx")
        rows = "".join([
            "entry\tFiles\t" + work + "\t\t\n",
            "separator\n",
            "entry\tMarker\tmark.sh\t'from the list' 2\t" + work + "\n",
            "entry\tNotes\t" + os.path.join(work, "notes.txt") + "\t\t\n",
            "entry\tGone\t" + os.path.join(work, "gone.txt") + "\t\t\n",
        ])
        subprocess.run([make_launcher, launcher], input=rows.encode(), check=True)

        expected_names = ["Files", "Separator", "Marker", "Notes", "Gone"]
        expected_marker = "from the list\n2\n" + work + "\n"

        for how in ("keyboard", "mouse"):
            if os.path.exists(marker):
                os.remove(marker)
            run = Run(dorvane, launcher)
            try:
                app = wait_for("dorvane on the accessibility bus", lambda: find_app("dorvane"))
                items = wait_for("the rows, shown",
                                 lambda: [r for r in rows_of(app) if showing(r)] or None)
                names = [r.name for r in items]
                assert names == expected_names, "rows read %r, expected %r" % (names, expected_names)
                frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
                titles = [f.name for f in frames if f is not None and showing(f)]
                assert titles == ["Dorvane"], "windows shown: %r" % titles
                if how == "keyboard":
                    # The launcher's own window class, so a dock keeps its pin apart.
                    wait_for("a window of the launcher's class " + launcher_class(launcher),
                             lambda: windows_of_class(launcher_class(launcher)))
                marker_row = items[2]
                if how == "keyboard":
                    # The first entry is selected; "m" moves to Marker, Enter opens it.
                    wait_for("the first row selected",
                             lambda: items[0].getState().contains(pyatspi.STATE_SELECTED))
                    pyatspi.Registry.generateKeyboardEvent(ord("m"), None, pyatspi.KEY_SYM)
                    wait_for("Marker selected by its letter",
                             lambda: marker_row.getState().contains(pyatspi.STATE_SELECTED))
                    pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)  # Return
                else:
                    box = marker_row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    x, y = box.x + box.width // 2, box.y + box.height // 2
                    pyatspi.Registry.generateMouseEvent(x, y, "abs")
                    wait_for("Marker selected under the pointer",
                             lambda: marker_row.getState().contains(pyatspi.STATE_SELECTED))
                    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
                wait_for("the marker file (" + how + ")", lambda: os.path.exists(marker))
                with open(marker) as f:
                    got = f.read()
                assert got == expected_marker, "marker holds %r, expected %r" % (got, expected_marker)
                # The popup closes after a launch.
                wait_for("dorvane closed after the launch", run.ended)
                assert run.proc.returncode == 0, "dorvane ended with %d" % run.proc.returncode
                print("ok: rows read and Marker opened with the " + how)
            finally:
                run.stop()

        # An entry whose file is gone: the user is told why, and the list
        # stays for another choice until Esc.
        run = Run(dorvane, launcher)
        try:
            app = wait_for("dorvane on the accessibility bus", lambda: find_app("dorvane"))
            items = wait_for("the rows, shown", lambda: [r for r in rows_of(app) if showing(r)] or None)
            wait_for("the first row selected", lambda: items[0].getState().contains(pyatspi.STATE_SELECTED))
            pyatspi.Registry.generateKeyboardEvent(ord("g"), None, pyatspi.KEY_SYM)
            wait_for("Gone selected by its letter", lambda: items[4].getState().contains(pyatspi.STATE_SELECTED))
            pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)  # Return
            alert = wait_for("the error message", lambda: [
                a for a in find_all(app, pyatspi.ROLE_ALERT) if showing(a)] or None)[0]
            texts = [label.name for label in find_all(alert, pyatspi.ROLE_LABEL)]
            assert any(t.startswith("The entry could not be opened.\n") and "gone.txt" in t for t in texts), \
                "the message says %r" % texts
            assert not run.ended(), "dorvane closed on a failed launch"
            pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)  # Return: OK
            wait_for("the message closed", lambda: not [
                a for a in find_all(app, pyatspi.ROLE_ALERT) if showing(a)])
            assert not run.ended(), "dorvane closed with the message"
            wait_for("the popup keeps Gone selected", lambda: items[4].getState().contains(pyatspi.STATE_SELECTED))
            pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
            wait_for("dorvane closed by Esc after the message", run.ended)
            print("ok: a failed launch told why, and the list stayed")
        finally:
            run.stop()

        # In German, from the catalogues the build put beside the program:
        # the separator's name, and an empty launcher's placeholder. Esc closes.
        empty = os.path.join(work, "empty.dvx")
        for file, expected in ((launcher, ["Files", "Trennlinie", "Marker", "Notes", "Gone"]),
                               (empty, ["Neues Element hinzufügen"])):
            run = Run(dorvane, file, language="de")
            try:
                app = wait_for("dorvane on the accessibility bus", lambda: find_app("dorvane"))
                names = wait_for("the rows in German", lambda: [
                    r.name for r in rows_of(app) if showing(r)] == expected)
                first = [r for r in rows_of(app) if showing(r)][0]
                wait_for("the first row selected", lambda: first.getState().contains(pyatspi.STATE_SELECTED))
                pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
                wait_for("dorvane closed by Esc", run.ended)
                assert run.proc.returncode == 0, "dorvane ended with %d" % run.proc.returncode
                print("ok: %r read in German, closed by Esc" % (names and expected))
            finally:
                run.stop()
        # The context menu from the keyboard, "Add new item", the editor's
        # fields typed in through AT-SPI, saved: the new entry is listed and in
        # the launcher file.
        run = Run(dorvane, launcher)
        try:
            app = wait_for("dorvane on the accessibility bus", lambda: find_app("dorvane"))
            items = wait_for("the rows, shown", lambda: [r for r in rows_of(app) if showing(r)] or None)
            wait_for("the first row selected", lambda: items[0].getState().contains(pyatspi.STATE_SELECTED))
            pyatspi.Registry.generateKeyboardEvent(0xff67, None, pyatspi.KEY_SYM)  # Menu
            add_item = wait_for("the context menu's \"Add new item\"", lambda: [
                m for m in find_all(app, pyatspi.ROLE_MENU_ITEM) if m.name == "Add new item" and showing(m)] or None)[0]
            wait_for("the menu's first item selected from the keyboard",
                     lambda: add_item.getState().contains(pyatspi.STATE_SELECTED))
            pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)  # Return
            editor = wait_for("the editor", lambda: [
                d for d in find_all(app, pyatspi.ROLE_DIALOG) if d.name == "Add new item" and showing(d)] or None)[0]
            fields = {t.name: t for t in find_all(editor, pyatspi.ROLE_TEXT)}
            for name in ("Title", "Open/Launch file", "Parameters", "Working folder"):
                assert name in fields, "the editor's fields are %r" % sorted(fields)
            typed = {"Title": "Added by AT-SPI", "Open/Launch file": "mark.sh",
                     "Parameters": "'from the editor'", "Working folder": work}
            for name, text in typed.items():
                fields[name].queryEditableText().setTextContents(text)
            wait_for("the fields hold what was typed", lambda: all(
                fields[n].queryText().getText(0, -1) == t for n, t in typed.items()))
            assert not run.ended(), "dorvane closed while the editor was open"
            ok = [b for b in find_all(editor, pyatspi.ROLE_PUSH_BUTTON) if b.name == "OK"]
            assert ok, "the editor has no OK button"
            ok[0].queryAction().doAction(0)
            wait_for("the editor closed", lambda: not showing(editor))
            names = wait_for("the new row listed", lambda: (lambda n: n if "Added by AT-SPI" in n else None)(
                [r.name for r in rows_of(app) if showing(r)]))
            assert names == expected_names + ["Added by AT-SPI"], "rows read %r" % names
            assert not run.ended(), "dorvane closed after the save"
            saved = [e for e in ElementTree.parse(launcher).iter()
                     if "Added by AT-SPI" in list(e.attrib.values()) + [e.text]]
            assert saved, "the launcher file has no entry \"Added by AT-SPI\""
            with open(launcher, encoding="utf-8") as f:
                text = f.read()
            assert "mark.sh" in text and "from the editor" in text, "the launcher file holds %r" % text
            pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
            wait_for("dorvane closed by Esc after the save", run.ended)
            print("ok: an entry added through the context menu and the editor, saved in the file")
        finally:
            run.stop()

        # A language chosen in the context menu's language submenu is stored
        # in the launcher, and the popup closes: the next start opens in it.
        run = Run(dorvane, launcher)
        try:
            app = wait_for("dorvane on the accessibility bus", lambda: find_app("dorvane"))
            items = wait_for("the rows, shown", lambda: [r for r in rows_of(app) if showing(r)] or None)
            wait_for("the first row selected", lambda: items[0].getState().contains(pyatspi.STATE_SELECTED))
            pyatspi.Registry.generateKeyboardEvent(0xff67, None, pyatspi.KEY_SYM)  # Menu
            languages = wait_for("the context menu's \"Select language\"", lambda: [
                m for m in find_all(app, pyatspi.ROLE_MENU) if m.name == "Select language" and showing(m)] or None)[0]
            # Into the submenu: the language item's own action opens it.
            languages.queryAction().doAction(0)
            german = wait_for("the language \"de\" in the submenu", lambda: [
                m for m in find_all(languages, pyatspi.ROLE_RADIO_MENU_ITEM) if m.name == "de" and showing(m)] or None)[0]
            english = [m for m in find_all(languages, pyatspi.ROLE_RADIO_MENU_ITEM) if m.name == "en"]
            assert english and english[0].getState().contains(pyatspi.STATE_CHECKED), \
                "the language in use is not marked"
            assert not german.getState().contains(pyatspi.STATE_CHECKED), "another language is marked"
            german.queryAction().doAction(0)
            wait_for("dorvane closed after the language choice", run.ended)
            assert run.proc.returncode == 0, "dorvane ended with %d" % run.proc.returncode
            stored = [e.text for e in ElementTree.parse(launcher).iter("language")]
            assert stored == ["de"], "the launcher file holds the language %r" % stored
            print("ok: a language chosen in the menu is stored, and the popup closed")
        finally:
            run.stop()

        # The next start reads the stored language.
        run = Run(dorvane, launcher)
        try:
            app = wait_for("dorvane on the accessibility bus", lambda: find_app("dorvane"))
            wait_for("the separator read in German", lambda: "Trennlinie" in [
                r.name for r in rows_of(app) if showing(r)])
            pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
            wait_for("dorvane closed by Esc", run.ended)
            print("ok: the next start opens in the language chosen")
        finally:
            run.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
