#!/usr/bin/env python3
"""A rewrite in place in another order than the settings library's, to measure whether
the order of the calls decides how often a power cut mixes old and new bytes. Ours writes
the changed bytes and all after them, sets the size, and syncs once; this one syncs the
bytes before it sets the size, and syncs again, so that the new bytes are durable before
the size changes.

  other_order_writer.py write <path> <section> <key> <value>   (as tests/reliability/ini_writer)

Only for a file whose entry exists (the in-place write paths of the power-loss test).
"""
import os
import re
import sys

_, _, path, section, key, value = sys.argv
fd = os.open(path, os.O_RDWR)
old = os.pread(fd, os.fstat(fd).st_size, 0)
pattern = rb"(?m)^" + re.escape(key.encode()) + rb"=[^\r\n]*"
new = re.sub(pattern, f"{key}={value}".encode(), old, count=1)
start = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
os.pwrite(fd, new[start:], start)
os.fsync(fd)
os.ftruncate(fd, len(new))
os.fsync(fd)
os.close(fd)
print("ok")
