#!/usr/bin/env python3
"""The classic unsafe update, for showing that the power-loss test finds what it must:
a new file written and renamed over the old one, the rename made durable by an fsync of
the folder, but the new file's bytes never synced. A killed process cannot tell it from
a safe one; a power cut can leave the name durable and the bytes lost: an empty file.

  unsafe_writer.py write <path> <section> <key> <value>   (as tests/reliability/ini_writer)
"""
import os
import re
import sys

_, _, path, section, key, value = sys.argv
try:
    old = open(path, "rb").read()
except FileNotFoundError:
    old = b""
line = f"{key}={value}".encode()
new, count = re.subn(rb"(?m)^" + re.escape(key.encode()) + rb"=[^\r\n]*", line, old, count=1)
if not count:
    new = f"[{section}]\r\n".encode() + line + b"\r\n" + old
temp = path + ".unsafe.vrutmp"
with open(temp, "wb") as out:
    out.write(new)
if old:
    # Everything but the sync as a careful writer does it: owner, attributes (the ACL among
    # them) and mode carried over.
    status = os.stat(path)
    os.chown(temp, status.st_uid, status.st_gid)
    for name in os.listxattr(path):
        os.setxattr(temp, name, os.getxattr(path, name))
    os.chmod(temp, status.st_mode & 0o7777)
os.rename(temp, path)
folder = os.open(os.path.dirname(path) or ".", os.O_RDONLY | os.O_DIRECTORY)
os.fsync(folder)
os.close(folder)
print("ok")
