#!/usr/bin/env python3
"""Independent readings for the installer's check (tests/package/msi-check.sh),
written from the published formats rather than from the program's code:

  link_identity.py expected 'C:\\users\\me\\AppData\\Local\\dorvane.dvx'
      the taskbar ID of a launcher file: "Dorvane.Launcher." and the 64-bit
      FNV-1a hash, in upper-case hexadecimal, of the path's UTF-16LE bytes
      after upper-casing (ASCII paths only: that is all a test prefix has);
  link_identity.py read FILE.lnk
      the application user model ID stored in a shell link's property store
      block (the shell link format's extra data, signature 0xA0000009, holding
      serialized property storages; PKEY_AppUserModel_ID is property 5 of
      format {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}); nothing when it has none.
"""
import struct
import sys
import uuid

APP_MODEL_FORMAT = uuid.UUID("9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3").bytes_le


def expected(path):
    if not path.isascii():
        sys.exit("link_identity: only ASCII paths are folded here")
    h = 0xCBF29CE484222325
    for byte in path.upper().encode("utf-16-le"):
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"Dorvane.Launcher.{h:016X}"


def read(data):
    (header, flags) = struct.unpack_from("<I16xI", data, 0)
    if header != 0x4C:
        sys.exit("link_identity: not a shell link")
    at = 0x4C
    if flags & 0x01:  # target ID list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x02:  # link info
        at += struct.unpack_from("<I", data, at)[0]
    for bit in (0x04, 0x08, 0x10, 0x20, 0x40):  # the optional strings
        if flags & bit:
            at += 2 + struct.unpack_from("<H", data, at)[0] * (2 if flags & 0x80 else 1)
    while True:
        size, = struct.unpack_from("<I", data, at)
        if size < 4:
            return None
        if struct.unpack_from("<I", data, at + 4)[0] == 0xA0000009:
            s = at + 8
            while True:
                storage_size, = struct.unpack_from("<I", data, s)
                if storage_size == 0:
                    break
                if data[s + 4:s + 8] == b"1SPS" and data[s + 8:s + 24] == APP_MODEL_FORMAT:
                    v = s + 24
                    while True:
                        value_size, pid = struct.unpack_from("<II", data, v)
                        if value_size == 0:
                            break
                        vt, = struct.unpack_from("<H", data, v + 9)
                        if pid == 5 and vt == 0x1F:
                            length, = struct.unpack_from("<I", data, v + 13)
                            return data[v + 17:v + 17 + 2 * (length - 1)].decode("utf-16-le")
                        v += value_size
                s += storage_size
        at += size


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "expected":
        print(expected(sys.argv[2]))
    elif len(sys.argv) == 3 and sys.argv[1] == "read":
        found = read(open(sys.argv[2], "rb").read())
        if found:
            print(found)
    else:
        sys.exit(__doc__)
