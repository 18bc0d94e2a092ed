#!/usr/bin/env python3
"""A rewrite in place that empties the file first, then writes the whole new content, then
syncs once, to measure what that order does to a power cut. File systems know the pattern
(ext4's auto_da_alloc writes the new bytes before the truncation is committed); but a kill
between the truncation and the write leaves an empty file, and so does a power cut when
anything flushes in between (another process's fsync, a sync, the journal's own commit).

  truncate_first_writer.py write <path> <section> <key> <value>   (as tests/reliability/ini_writer)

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
os.ftruncate(fd, 0)
os.pwrite(fd, new, 0)
os.fsync(fd)
os.close(fd)
print("ok")
