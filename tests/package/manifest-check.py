#!/usr/bin/env python3
"""Checks the package-manager manifests that scripts/make-manifests.py wrote
for a zip and an MSI: each file parses (YAML for winget, JSON for Scoop), has
the fields its published schema requires with values of the allowed form
(winget manifest schema 1.6.0: version, installer, defaultLocale; Scoop's
app manifest), and names the files by the download address given and by
their real SHA-256, version and product code.

Usage: manifest-check.py MANIFESTS-DIR ZIP MSI BASE-URL VERSION PRODUCT-CODE
"""
import hashlib
import json
import os
import re
import sys

import yaml

# The forms the winget schema 1.6.0 gives for these fields.
IDENTIFIER = re.compile(r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]+$')
LOCALE = re.compile(r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$")
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
URL = re.compile(r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$")
MANIFEST_VERSION = re.compile(r"^\d{1,5}(\.\d{1,5}){2}$")
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                      "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}
INSTALLER_TYPES = {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable"}
SCOOP_KEYS = {"version", "description", "homepage", "license", "url", "hash", "architecture", "bin", "shortcuts",
              "extract_dir", "notes", "persist", "depends", "checkver", "autoupdate", "##"}

problems = []


def check(condition, text):
    if not condition:
        problems.append(text)


def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def main(folder, zip_file, msi, base_url, version, product_code):
    winget = os.path.join(folder, "winget")
    docs = {}
    for name in sorted(os.listdir(winget)):
        with open(os.path.join(winget, name), encoding="utf-8") as f:
            doc = yaml.safe_load(f)
        check(isinstance(doc, dict), f"{name} is no mapping")
        docs[doc.get("ManifestType")] = (name, doc)
    check(set(docs) == set(REQUIRED), f"winget manifest types {sorted(map(str, docs))}, expected {sorted(REQUIRED)}")

    for kind, (name, doc) in docs.items():
        for key in REQUIRED.get(kind, []):
            check(key in doc, f"{name} lacks {key}")
        check(IDENTIFIER.match(str(doc.get("PackageIdentifier", ""))) is not None, f"{name}: bad PackageIdentifier")
        check(doc.get("PackageVersion") == version, f"{name}: PackageVersion {doc.get('PackageVersion')!r}, not {version}")
        check(VERSION.match(str(doc.get("PackageVersion", ""))) is not None, f"{name}: bad PackageVersion")
        check(MANIFEST_VERSION.match(str(doc.get("ManifestVersion", ""))) is not None, f"{name}: bad ManifestVersion")
        expected = f"{doc.get('PackageIdentifier')}.yaml" if kind == "version" else \
            f"{doc.get('PackageIdentifier')}.installer.yaml" if kind == "installer" else \
            f"{doc.get('PackageIdentifier')}.locale.{doc.get('PackageLocale')}.yaml"
        check(name == expected, f"{name} should be named {expected}")
    identifiers = {doc.get("PackageIdentifier") for _, doc in docs.values()}
    check(len(identifiers) == 1, f"the manifests name different packages: {identifiers}")

    _, v = docs.get("version", ("", {}))
    check(LOCALE.match(str(v.get("DefaultLocale", ""))) is not None, "bad DefaultLocale")
    _, loc = docs.get("defaultLocale", ("", {}))
    check(loc.get("PackageLocale") == v.get("DefaultLocale"), "the default locale manifest is not of the DefaultLocale")
    check(3 <= len(str(loc.get("ShortDescription", ""))) <= 256, "ShortDescription too short or too long")
    for key in ("PackageUrl", "PublisherUrl", "LicenseUrl"):
        if key in loc:
            check(URL.match(str(loc[key])) is not None, f"{key} is no address")

    _, inst = docs.get("installer", ("", {}))
    installers = inst.get("Installers") or []
    check(len(installers) == 1, f"{len(installers)} installers, expected the MSI alone")
    msi_hash = sha256(msi)
    for i in installers:
        for key in ("Architecture", "InstallerUrl", "InstallerSha256"):
            check(key in i, f"installer lacks {key}")
        check(i.get("Architecture") == "x64", "the installer is not for x64")
        check(i.get("InstallerUrl") == f"{base_url}/{os.path.basename(msi)}", f"InstallerUrl {i.get('InstallerUrl')}")
        check(URL.match(str(i.get("InstallerUrl", ""))) is not None, "InstallerUrl is no address")
        check(SHA256.match(str(i.get("InstallerSha256", ""))) is not None, "InstallerSha256 is no SHA-256")
        check(str(i.get("InstallerSha256", "")).lower() == msi_hash, "InstallerSha256 is not the MSI's hash")
    check(inst.get("InstallerType") in INSTALLER_TYPES and inst.get("InstallerType") in ("msi", "wix"),
          f"InstallerType {inst.get('InstallerType')!r}")
    check(inst.get("Scope") == "user", f"Scope {inst.get('Scope')!r}, expected user")
    switches = inst.get("InstallerSwitches") or {}
    check("/qn" in str(switches.get("Silent", "")).split(), f"silent switch {switches.get('Silent')!r} lacks /qn")
    check(str(switches.get("SilentWithProgress", "")).split()[:1] in (["/qb"], ["/passive"]),
          f"silent-with-progress switch {switches.get('SilentWithProgress')!r}")
    check(set(inst.get("InstallModes") or []) <= {"interactive", "silent", "silentWithProgress"}, "bad InstallModes")
    check(inst.get("ProductCode") == product_code, f"ProductCode {inst.get('ProductCode')}, the MSI's is {product_code}")
    for entry in inst.get("AppsAndFeaturesEntries") or []:
        check(entry.get("DisplayVersion") == version, "Apps & features version differs")
        check(entry.get("ProductCode") == product_code, "Apps & features product code differs")
    check(inst.get("UpgradeBehavior") in ("install", "uninstallPrevious", "deny"), "bad UpgradeBehavior")

    with open(os.path.join(folder, "scoop", "dorvane.json"), encoding="utf-8") as f:
        scoop = json.load(f)
    for key in ("version", "description", "homepage", "license"):
        check(key in scoop, f"the Scoop manifest lacks {key}")
    check(set(scoop) <= SCOOP_KEYS, f"the Scoop manifest has unknown keys {sorted(set(scoop) - SCOOP_KEYS)}")
    check(scoop.get("version") == version, f"Scoop version {scoop.get('version')!r}")
    arch = (scoop.get("architecture") or {}).get("64bit") or scoop
    check(arch.get("url") == f"{base_url}/{os.path.basename(zip_file)}", f"Scoop url {arch.get('url')}")
    hash_value = str(arch.get("hash", ""))
    hash_value = hash_value[len("sha256:"):] if hash_value.startswith("sha256:") else hash_value
    check(hash_value.lower() == sha256(zip_file), "the Scoop hash is not the zip's")
    for shortcut in scoop.get("shortcuts", []):
        check(isinstance(shortcut, list) and 2 <= len(shortcut) <= 4, f"bad Scoop shortcut {shortcut}")

    if problems:
        for p in problems:
            print("manifest-check: " + p, file=sys.stderr)
        return 1
    print(f"manifest-check: winget ({', '.join(sorted(docs))}) and Scoop manifests parse, follow their schemas "
          f"and name the zip and the MSI by address and hash")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
