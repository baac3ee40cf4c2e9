#!/usr/bin/env python3
"""Writes the package-manager manifests of a release from its built files:

  OUT/winget/Dorvane.Dorvane.yaml                 version manifest
  OUT/winget/Dorvane.Dorvane.installer.yaml       the MSI: scope user, silent switches
  OUT/winget/Dorvane.Dorvane.locale.en-US.yaml    default locale: names, licence, notes
  OUT/scoop/dorvane.json                          the zip, for Scoop

in the multi-file form of the winget manifest schema 1.6.0 and Scoop's app
manifest. Version, SHA-256, ProductCode and UpgradeCode are read from the
files themselves (the MSI's Property table through msiinfo), never typed in.
The download address is --base-url: the files are expected at
BASE-URL/<file name>. Nothing here names a real host.

Usage: make-manifests.py --version X.Y.Z --base-url URL --zip ZIP --msi MSI
                         --epoch SECONDS [--homepage URL] [--notes FILE] --out DIR
"""
import argparse
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys

IDENTIFIER = "Dorvane.Dorvane"
MANIFEST_VERSION = "1.6.0"
PUBLISHER = "Dorvane developers"
SHORT = "A small launcher list that pops up beside the taskbar button it is pinned to."
DESCRIPTION = ("Pin Dorvane to the taskbar; each click pops up a borderless list of your programs, "
               "documents and folders beside the button, and a click opens one. Each launcher keeps "
               "its entries in one file, so several launchers can be pinned side by side.")


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def msi_properties(msi):
    out = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True, text=True).stdout
    return dict(line.split("\t", 1) for line in out.splitlines()[3:] if "\t" in line)


def yaml_value(v, indent):
    """YAML of plain data: strings as JSON strings (a YAML double-quoted
    scalar), so that no value is ever read as a number, a date or a flag."""
    pad = "  " * indent
    if isinstance(v, dict):
        return "".join(f"\n{pad}{k}:{yaml_value(x, indent + 1)}" for k, x in v.items())
    if isinstance(v, list):
        out = ""
        for item in v:
            if isinstance(item, dict):
                first = True
                for k, x in item.items():
                    out += f"\n{pad}{'- ' if first else '  '}{k}:{yaml_value(x, indent + 2)}"
                    first = False
            else:
                out += f"\n{pad}- {json.dumps(item, ensure_ascii=False)}"
        return out
    return " " + json.dumps(v, ensure_ascii=False)


def write_yaml(path, data):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("# Made by scripts/make-manifests.py from the release's files.")
        f.write(yaml_value(data, 0) + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("version", "base-url", "zip", "msi", "epoch", "out"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--homepage")
    p.add_argument("--notes")
    a = p.parse_args()
    if not re.fullmatch(r"[Hh][Tt][Tt][Pp][Ss]?://.+", a.base_url):
        sys.exit(f"make-manifests: the base address {a.base_url} is no http(s) address")
    base = a.base_url.rstrip("/")
    homepage = a.homepage or base
    props = msi_properties(a.msi)
    if props.get("ProductVersion") != a.version:
        sys.exit(f"make-manifests: {a.msi} is version {props.get('ProductVersion')}, not {a.version}")
    date = datetime.datetime.fromtimestamp(int(a.epoch), datetime.timezone.utc).strftime("%Y-%m-%d")
    notes = open(a.notes, encoding="utf-8").read().strip() if a.notes else None

    winget = os.path.join(a.out, "winget")
    scoop = os.path.join(a.out, "scoop")
    os.makedirs(winget, exist_ok=True)
    os.makedirs(scoop, exist_ok=True)
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": a.version}

    write_yaml(os.path.join(winget, f"{IDENTIFIER}.yaml"), {
        **common, "DefaultLocale": "en-US", "ManifestType": "version", "ManifestVersion": MANIFEST_VERSION})

    write_yaml(os.path.join(winget, f"{IDENTIFIER}.installer.yaml"), {
        **common,
        "InstallerLocale": "en-US",
        "Platform": ["Windows.Desktop"],
        "MinimumOSVersion": "10.0.0.0",
        "InstallerType": "msi",
        "Scope": "user",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        "InstallerSwitches": {"Silent": "/qn /norestart", "SilentWithProgress": "/qb /norestart"},
        "UpgradeBehavior": "install",
        "ProductCode": props["ProductCode"],
        "ReleaseDate": date,
        "AppsAndFeaturesEntries": [{
            "DisplayName": props["ProductName"], "Publisher": props["Manufacturer"],
            "DisplayVersion": a.version, "ProductCode": props["ProductCode"],
            "UpgradeCode": props["UpgradeCode"], "InstallerType": "msi"}],
        "Installers": [{
            "Architecture": "x64",
            "InstallerUrl": f"{base}/{os.path.basename(a.msi)}",
            "InstallerSha256": sha256(a.msi).upper()}],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION})

    locale = {
        **common,
        "PackageLocale": "en-US",
        "Publisher": PUBLISHER,
        "PackageName": "Dorvane",
        "PackageUrl": homepage,
        "License": "MIT",
        "ShortDescription": SHORT,
        "Description": DESCRIPTION,
        "Moniker": "dorvane",
        "Tags": ["launcher", "taskbar"],
    }
    if notes:
        locale["ReleaseNotes"] = notes[:10000]
    locale.update({"ManifestType": "defaultLocale", "ManifestVersion": MANIFEST_VERSION})
    write_yaml(os.path.join(winget, f"{IDENTIFIER}.locale.en-US.yaml"), locale)

    manifest = {
        "version": a.version,
        "description": SHORT,
        "homepage": homepage,
        "license": "MIT",
        "architecture": {"64bit": {
            "url": f"{base}/{os.path.basename(a.zip)}",
            "hash": sha256(a.zip)}},
        "shortcuts": [["dorvane.exe", "Dorvane"]],
    }
    with open(os.path.join(scoop, "dorvane.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(manifest, f, indent=4, ensure_ascii=False)
        f.write("\n")
    print(f"make-manifests: {winget} (winget), {scoop}/dorvane.json (Scoop)")


if __name__ == "__main__":
    main()
