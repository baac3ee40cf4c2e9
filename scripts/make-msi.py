#!/usr/bin/env python3
"""Builds the per-user installer dorvane-<version>-win64.msi with wixl.

The installer takes the files of an unpacked release (the zip's contents) and
installs them into %LOCALAPPDATA%\\Programs\\Dorvane with no administrator,
adds a Start menu shortcut that carries the default launcher's taskbar
identity (set by a step in dorvane-installer-actions.dll once the shortcut
exists), and an Apps & features entry with version, publisher and icon.

Upgrades: one UpgradeCode for every version; a ProductCode per version; a
newer version removes the older one in place (MajorUpgrade), a lower one
refuses to install over a newer.

Reproducible: every code is derived from the version (ProductCode) or from the
version and commit (PackageCode), and the package's dates are
SOURCE_DATE_EPOCH, so one commit gives one MSI, byte for byte. wixl itself
writes a random PackageCode and the clock's time into the summary
information; both are replaced in place afterwards.

Usage: make-msi.py --stage DIR --version X.Y.Z --commit HASH --epoch SECONDS
                   --actions DLL --icon ICO --out FILE.msi
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import uuid
from xml.sax.saxutils import quoteattr

# Never change: Windows Installer finds the installed Dorvane of any version by it.
UPGRADE_CODE = "29622BFC-454E-4159-A851-C919D5B20F42"
# The namespace of every code derived below (name-based UUIDs, version 5).
# The folder wixl runs in: the temporary one that holds the generated source.
WIXL_FOLDER = "."
NAMESPACE = uuid.UUID("dec7e93b-2480-43b2-867c-7961f76a85b4")
MANUFACTURER = "Dorvane developers"
SHORTCUT = "Dorvane"
REGISTRY_KEY = r"Software\Dorvane\Installer"


def code(*parts):
    return str(uuid.uuid5(NAMESPACE, "\n".join(parts))).upper()


def source_path(path):
    """wixl looks files up relative to the folder it runs in, absolute names
    included, so every source is named relative to that folder (see main)."""
    return os.path.relpath(path, WIXL_FOLDER)


def ident(kind, rel):
    """An identifier for a table key: letters, digits, dots and underscores."""
    return kind + "_" + re.sub(r"[^A-Za-z0-9_.]", "_", rel)


def directory_tree(stage):
    """{relative folder: sorted file names}, folders and files in a fixed order."""
    tree = {}
    for folder, dirs, files in os.walk(stage):
        dirs.sort()
        rel = os.path.relpath(folder, stage).replace(os.sep, "/")
        tree["" if rel == "." else rel] = sorted(files)
    return tree


def component_xml(rel, files, stage, indent):
    """One component per folder: its files, the folder removed when left empty,
    and a value under HKCU as key path, as a per-user component wants."""
    name = rel or "root"
    pad = " " * indent
    out = [f'{pad}<Component Id={quoteattr(ident("C", name))} Guid="{code("component", name)}" Win64="yes">',
           f'{pad}  <RegistryValue Root="HKCU" Key="{REGISTRY_KEY}" Name={quoteattr(name)} Type="integer" Value="1" KeyPath="yes"/>']
    for f in files:
        path = source_path(os.path.join(stage, rel, f))
        out.append(f'{pad}  <File Id={quoteattr(ident("F", (rel + "/" if rel else "") + f))} Name={quoteattr(f)} '
                   f'Source={quoteattr(path)}/>')
    out.append(f'{pad}  <RemoveFolder Id={quoteattr(ident("R", name))} On="uninstall"/>')
    out.append(f"{pad}</Component>")
    return out


def wxs(args):
    tree = directory_tree(args.stage)
    if "dorvane.exe" not in tree.get("", []):
        sys.exit(f"make-msi: {args.stage} holds no dorvane.exe")
    components = []

    def folder_xml(rel, indent):
        pad = " " * indent
        lines = []
        if tree.get(rel):
            lines += component_xml(rel, tree[rel], args.stage, indent)
            components.append(ident("C", rel or "root"))
        children = sorted(k for k in tree if k and os.path.dirname(k) == rel)
        for child in children:
            lines.append(f'{pad}<Directory Id={quoteattr(ident("D", child))} Name={quoteattr(os.path.basename(child))}>')
            lines += folder_xml(child, indent + 2)
            lines.append(f"{pad}</Directory>")
        return lines

    version = args.version
    # Apps & features shows the installed size; Windows Installer works it out
    # itself, others take it from ARPSIZE (kilobytes).
    size_kb = (sum(os.path.getsize(os.path.join(args.stage, rel, f)) for rel, files in tree.items() for f in files)
               + 1023) // 1024
    components += ["C_Programs", "C_Shortcut"]
    body = folder_xml("", 12)
    refs = "\n".join(f'      <ComponentRef Id="{c}"/>' for c in sorted(components))
    return f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{code("product", version)}" Name="Dorvane" Language="1033" Version="{version}"
           Manufacturer="{MANUFACTURER}" UpgradeCode="{UPGRADE_CODE}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Dorvane {version}" Manufacturer="{MANUFACTURER}"/>
    <Media Id="1" Cabinet="dorvane.cab" EmbedCab="yes"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Dorvane is already installed."/>
    <Icon Id="dorvane.ico" SourceFile={quoteattr(source_path(args.icon))}/>
    <Property Id="ARPPRODUCTICON" Value="dorvane.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPSIZE" Value="{size_kb}"/>
    <Property Id="DORVANE_SHORTCUT" Value="{SHORTCUT}.lnk"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="ProgramsDir" Name="Programs">
          <Component Id="C_Programs" Guid="{code("component", "Programs")}" Win64="yes">
            <RegistryValue Root="HKCU" Key="{REGISTRY_KEY}" Name="Programs" Type="integer" Value="1" KeyPath="yes"/>
            <RemoveFolder Id="R_Programs" On="uninstall"/>
          </Component>
          <Directory Id="INSTALLDIR" Name="Dorvane">
{chr(10).join(body)}
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="C_Shortcut" Guid="{code("component", "Shortcut")}" Win64="yes">
          <Shortcut Id="StartMenuShortcut" Name="{SHORTCUT}" Target="[INSTALLDIR]dorvane.exe"
                    WorkingDirectory="INSTALLDIR" Description="Dorvane launcher"/>
          <RegistryValue Root="HKCU" Key="{REGISTRY_KEY}" Name="Shortcut" Type="integer" Value="1" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Binary Id="InstallerActions" SourceFile={quoteattr(source_path(args.actions))}/>
    <CustomAction Id="SetShortcutIdentity" BinaryKey="InstallerActions" DllEntry="SetShortcutIdentity"
                  Execute="immediate" Impersonate="yes" Return="check"/>
    <InstallExecuteSequence>
      <Custom Action="SetShortcutIdentity" After="InstallFinalize">NOT (REMOVE~="ALL")</Custom>
    </InstallExecuteSequence>
    <Feature Id="Complete" Title="Dorvane" Level="1">
{refs}
    </Feature>
  </Product>
</Wix>
"""


def filetime(seconds):
    return (int(seconds) + 11644473600) * 10_000_000


def fix_summary(msi, package_code, epoch, started, ended):
    """Puts the derived PackageCode and SOURCE_DATE_EPOCH into the summary
    information in place of wixl's random code and clock time. Both are values
    of fixed size in the property set stream, so they are overwritten where
    they stand; each must be found exactly where expected, or the build fails."""
    info = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True, text=True).stdout
    m = re.search(r"Revision number \(UUID\): (\{[0-9A-F-]{36}\})", info)
    if not m:
        sys.exit("make-msi: no package code in the summary information")
    data = bytearray(open(msi, "rb").read())
    old = m.group(1).encode("ascii")
    if data.count(old) != 1:
        sys.exit("make-msi: the package code is not where it was expected")
    at = data.index(old)
    data[at:at + len(old)] = ("{" + package_code + "}").encode("ascii")
    # VT_FILETIME values (type 0x40) whose time is the build's: created and last saved.
    found = 0
    wanted = filetime(epoch).to_bytes(8, "little")
    for t in range(int(started) - 1, int(ended) + 2):
        pattern = b"\x40\x00\x00\x00" + filetime(t).to_bytes(8, "little")
        while (at := data.find(pattern)) >= 0:
            data[at + 4:at + 12] = wanted
            found += 1
    if found != 2:
        sys.exit(f"make-msi: found {found} dates in the summary information, expected 2")
    open(msi, "wb").write(data)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("stage", "version", "commit", "epoch", "actions", "icon", "out"):
        p.add_argument("--" + name, required=True)
    args = p.parse_args()
    args.stage = os.path.realpath(args.stage)
    args.actions = os.path.realpath(args.actions)
    args.icon = os.path.realpath(args.icon)
    if not re.fullmatch(r"\d+\.\d+\.\d+", args.version):
        sys.exit(f"make-msi: version {args.version} is not MAJOR.MINOR.PATCH")
    global WIXL_FOLDER
    with tempfile.TemporaryDirectory(prefix="dorvane-msi.") as tmp:
        WIXL_FOLDER = tmp
        source = os.path.join(tmp, "dorvane.wxs")
        with open(source, "w", encoding="utf-8") as f:
            f.write(wxs(args))
        out = os.path.realpath(args.out)
        started = time.time()
        # The cabinet stores each file's time as local time: written as UTC, it
        # is the same whatever the builder's time zone.
        r = subprocess.run(["wixl", "-a", "x64", "-o", out, "dorvane.wxs"], cwd=tmp,
                           env=dict(os.environ, TZ="UTC"), capture_output=True, text=True)
        ended = time.time()
        # wixl warns on stderr about attributes it does not know; an error fails.
        if r.returncode != 0:
            sys.stderr.write(r.stderr)
            sys.exit("make-msi: wixl failed")
        fix_summary(out, code("package", args.version, args.commit), int(args.epoch), started, ended)
    print(f"make-msi: {args.out}")


if __name__ == "__main__":
    main()
