#!/usr/bin/env python3
"""Prints the release notes of a version: its section of CHANGELOG.md (Keep a
Changelog form), without the heading. The version must be the newest section
below "Unreleased", so that a release never goes out with notes missing.

Usage: changelog.py CHANGELOG.md VERSION
"""
import re
import sys


def section(text, version):
    heads = [(m.start(), m.end(), m.group(1)) for m in re.finditer(r"^## \[([^\]]+)\][^\n]*$", text, re.M)]
    released = [h for h in heads if h[2].lower() != "unreleased"]
    if not released:
        sys.exit("changelog: no released version in the change log")
    start, end, newest = released[0]
    if newest != version:
        sys.exit(f"changelog: the newest section is {newest}, not {version}: add a section for {version}")
    following = [h[0] for h in heads if h[0] > start]
    body = text[end:following[0] if following else len(text)]
    # Link definitions at the end belong to the whole file, not to the section.
    body = re.sub(r"^\[[^\]]+\]:.*$", "", body, flags=re.M).strip()
    if not body:
        sys.exit(f"changelog: the section of {version} is empty")
    return body


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    print(section(open(sys.argv[1], encoding="utf-8").read(), sys.argv[2]))
