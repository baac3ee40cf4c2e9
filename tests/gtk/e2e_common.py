"""What the tests that drive the real program from outside share: waiting for
a state, the launcher's window class, AT-SPI lookups and a run of the program.
"""
import os
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

BOUND = 90.0  # seconds; generous for a loaded two-core machine


def wait_for(what, state):
    """Runs the main context until state() is true; fails after BOUND."""
    deadline = time.monotonic() + BOUND
    context = GLib.MainContext.default()
    while True:
        value = state()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("never happened: " + what)
        # AT-SPI's signals (a new application, changed states) arrive here.
        while context.iteration(False):
            pass
        time.sleep(0.05)


def launcher_class(path):
    """The window class a launcher file gets: "Dorvane.Launcher." and the
    64-bit FNV-1a hash of its path as Windows compares names (here an ASCII
    path: '/' as '\\', upper case), over its UTF-16 little-endian bytes."""
    name = path.replace("/", "\\").upper()
    h = 0xcbf29ce484222325
    for byte in name.encode("utf-16-le"):
        h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "Dorvane.Launcher.%016X" % h


def has(node, state):
    return node.getState().contains(state)


def showing(node):
    return has(node, pyatspi.STATE_SHOWING)


def find_all(node, role, depth=0):
    found = []
    if node is None or depth > 14:
        return found
    if node.getRole() == role:
        found.append(node)
    for i in range(node.childCount):
        found += find_all(node.getChildAtIndex(i), role, depth + 1)
    return found


class Run:
    """The program on a launcher, with the accessibility bridge on and no
    language of the caller's unless one is given."""

    def __init__(self, dorvane, launcher, env=None, language=None):
        environment = dict(os.environ if env is None else env)
        environment.pop("NO_AT_BRIDGE", None)
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"):
            environment.pop(name, None)
        if language:
            environment["LANG"] = language
        self.proc = subprocess.Popen([dorvane, launcher], env=environment)

    def ended(self):
        return self.proc.poll() is not None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
