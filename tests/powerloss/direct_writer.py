#!/usr/bin/env python3
"""An update that is never flushed, for showing that the power-loss test counts as durable
only what was flushed: it writes the changed blocks of the file in place with O_DIRECT, so
that they reach the disk before it returns, but never asks the disk to flush its volatile
cache. A power cut just after it reported success may still lose them.

  direct_writer.py write <path> <section> <key> <value>   (as tests/reliability/ini_writer)

Only a rate of the same length in a file that holds it already (the power-loss test's
"inplace-same" path): the file keeps its size, and only whole blocks inside it are written.
"""
import mmap
import os
import re
import sys

BLOCK = 4096

_, _, path, section, key, value = sys.argv
fd = os.open(path, os.O_RDWR | os.O_DIRECT)
size = os.fstat(fd).st_size
buffer = mmap.mmap(-1, (size + BLOCK - 1) // BLOCK * BLOCK)  # page-aligned, as O_DIRECT wants
os.preadv(fd, [buffer], 0)
old = bytes(buffer[:size])
new = re.sub(rb"(?m)^" + re.escape(key.encode()) + rb"=[^\r\n]*", f"{key}={value}".encode(), old,
             count=1)
changed = [i for i, (a, b) in enumerate(zip(old, new)) if a != b]
if len(new) != size or not changed or (changed[-1] // BLOCK + 1) * BLOCK > size:
    sys.exit("direct_writer.py: only a change of the same length in whole blocks of the file")
first, last = changed[0] // BLOCK * BLOCK, (changed[-1] // BLOCK + 1) * BLOCK
buffer[:size] = new
os.pwritev(fd, [memoryview(buffer)[first:last]], first)
os.close(fd)
print("ok")
