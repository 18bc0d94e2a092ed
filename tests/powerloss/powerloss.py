#!/usr/bin/env python3
"""Power-loss test of the settings write.

A killed writer leaves the kernel to finish whatever it was given; a power cut does not.
After one, a disk holds everything written before the last flush it completed, and of
the writes after that flush any subset, in any order. This test records, below a real
file system, every block write and every flush of one update (the FUSE recorder under a
loop device), builds from that log the disk images a power cut could leave, mounts each
(the file system replays its journal) and checks the settings file on it:

  - it holds the old bytes or the new bytes, whole, with its mode, owner, ACL and extended
    attributes; never a mix, an empty file, or no file (a file being created may still be
    missing: that is its old state);
  - once the update has returned, the new bytes, counting as durable only what had been
    flushed by then: a write the disk was sent but never asked to flush may be lost;
  - the next update works on it and leaves no temporary file behind.

With the fault library (--shim), the writer's own calls are traced too, and their order
judged (--order-check): every change flushed before a rename puts it at the file's name,
the folder flushed after that rename, before the update returns. A file system may rescue
a writer that skipped a flush (ext4's auto_da_alloc does, on a rename over a file); the
order check does not depend on it. --skip-flush N takes the writer's Nth flush out, for the
self-tests: the project's own writer with one flush missing must fail.

Write paths: "replace" (the file replaced whole through a new one), "create" (a missing
file created), "inplace" (a hard-linked file of several blocks, rewritten in place: that
cannot be atomic, and mixes there are counted, not failed, except on Btrfs, which
writes changed blocks elsewhere; the next update must still work on them),
"inplace-grow" (the same, the rate one character longer, so that the file grows),
"inplace-same" (a new rate of the same length, which changes one block and not the size:
no mix allowed) and "inplace-small" (a file of one block, the rate shorter).

Crash states: for each stretch of writes between two flushes (an epoch) from the start of
the update to the unmount after it, the durable prefix (all epochs before it) plus subsets
of its writes, cut into 4 KiB blocks: every subset where there are few, else every
prefix, every block alone, every block left out, and random subsets from a seed, up to a
bound. The last write to a block among those kept decides its bytes, so subsets cover the
orders too. A write is never torn within a block (disks promise that for a sector). The
seed is new on each run unless given (--seed, or VRU_POWERLOSS_SEED for the ctest tests);
it is printed, with the command that replays a failure.

Exit status: 0 when every state kept the promise, 1 when one did not, 77 when this machine
cannot run the test (no root, no FUSE, no loop devices, no such file system in the kernel).
"""
import argparse
import ctypes
import hashlib
import mmap
import os
import random
import secrets
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BLOCK = 4096
SKIP = 77
SETTINGS = "veltrane.vlt"
LINK = "veltrane-link.vlt"  # the second name of the hard-linked file
FOLDER = "veltrane"
OLD_VALUE, NEXT_VALUE = "17.5", "21.25"
FILE_MODE = 0o640
CREATED_MODE = 0o644  # 0666 under the umask the writer runs with
UMASK = 0o022
# The settings file belongs to another user and carries an ACL (that user may read it) and
# an attribute of its own, which the write keeps: a crash state must keep them too.
FILE_OWNER = (65534, 65534)
ACL_XATTR = "system.posix_acl_access"
USER_ATTRIBUTE = ("user.origin", b"set by hand")


def acl_entries(*entries):
    """An access ACL as the kernel stores it: version 2, then (tag, permissions, id) each."""
    undefined = 0xFFFFFFFF
    return struct.pack("<I", 2) + b"".join(
        struct.pack("<HHI", tag, perms, undefined if uid is None else uid)
        for tag, perms, uid in entries)


# Owner rw, user 65534 r, group r, mask r, others nothing: mode 0640.
FILE_ACL = acl_entries((0x01, 6, None), (0x02, 4, 65534), (0x04, 4, None), (0x10, 4, None),
                       (0x20, 0, None))
PR_SET_PDEATHSIG = 1

# Sizes are the smallest each mkfs takes; images live on a tmpfs of our own.
# Btrfs writes changed blocks elsewhere and switches to them at once (copy on write).
FILE_SYSTEMS = {
    "ext4": {"size": 64 << 20, "mkfs": ["mkfs.ext4", "-q", "-F", "-b", "4096"], "mount": [],
             "copy_on_write": False},
    "xfs": {"size": 300 << 20, "mkfs": ["mkfs.xfs", "-q", "-f"], "mount": ["-o", "nouuid"],
            "copy_on_write": False},
    "btrfs": {"size": 128 << 20, "mkfs": ["mkfs.btrfs", "-q", "-f"], "mount": [],
              "copy_on_write": True},
}
# Each write path: whether the file exists before, whether it has a second name (and so is
# rewritten in place), the new rate, how many sections of other settings follow the rate
# (60 make 7.5 kB, two blocks; none, a file of one block), and whether a power cut may mix
# old and new bytes (a rewrite in place that moves bytes in several blocks or changes the
# size; one that changes a single block and keeps the size may not).
PATHS = {
    "replace": {"exists": True, "linked": False, "value": "20", "sections": 60, "may_mix": False},
    "create": {"exists": False, "linked": False, "value": "20", "sections": 60, "may_mix": False},
    "inplace": {"exists": True, "linked": True, "value": "20", "sections": 60, "may_mix": True},
    "inplace-grow": {"exists": True, "linked": True, "value": "17.75", "sections": 60,
                     "may_mix": True},
    "inplace-same": {"exists": True, "linked": True, "value": "18.5", "sections": 60,
                     "may_mix": False},
    "inplace-small": {"exists": True, "linked": True, "value": "20", "sections": 0,
                      "may_mix": True},
}


class Skip(Exception):
    pass


def run(*command, check=True, **kwargs):
    return subprocess.run(command, check=check, capture_output=True, text=True, **kwargs)


def old_content(sections):
    """A settings file, the rate near its start: with other sections after it, a change of
    the rate's length moves every byte after it, so a rewrite in place touches every block."""
    lines = ["[Veltrane]", "Company=Corner Shop", f"VATRate={OLD_VALUE}", "Currency=EUR", ""]
    for section in range(sections):
        lines.append(f"[Till{section:02}]")
        lines += [f"Printer{key}=\\\\server\\till{section:02}-{key}" for key in range(4)]
        lines.append("")
    return ("\r\n".join(lines)).encode()


class Loop:
    """A loop device on a file, mounted at a folder, detached again however we leave."""

    def __init__(self, image, fs, mountpoint, direct_io="off"):
        self.fs, self.mountpoint = fs, mountpoint
        self.device = run("losetup", "--find", "--show", f"--direct-io={direct_io}",
                          image).stdout.strip()
        self.mounted = False

    def mount(self):
        mounted = run("mount", "-t", self.fs, *FILE_SYSTEMS[self.fs]["mount"], self.device,
                      self.mountpoint, check=False)
        self.mounted = mounted.returncode == 0
        return mounted

    def flush(self):
        """A flush of the device's write cache (an fsync of a block device sends one)."""
        device = os.open(self.device, os.O_RDONLY)
        try:
            os.fsync(device)
        finally:
            os.close(device)

    def close(self):
        if self.mounted:
            run("umount", self.mountpoint)
        run("losetup", "-d", self.device, check=False)
        if self.fs == "btrfs":
            # The kernel remembers btrfs devices by their file system's id; every state is a
            # copy with the same id, so forget the one just used.
            run("btrfs", "device", "scan", "--forget", check=False)


def die_with_parent():
    """Ends the recorder with us, so that no FUSE mount outlives a test that was killed."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Recorder:
    """The FUSE recorder serving `image` as <folder>/disk and logging to `log`."""

    def __init__(self, program, image, log, folder):
        self.folder = folder
        os.makedirs(folder)
        self.process = subprocess.Popen([program, image, log, folder], preexec_fn=die_with_parent)
        for _ in range(100):
            if os.path.exists(os.path.join(folder, "disk")):
                return
            if self.process.poll() is not None:
                raise RuntimeError("the recorder did not start")
            time.sleep(0.05)
        raise RuntimeError("the recorder's disk did not appear")

    @property
    def disk(self):
        return os.path.join(self.folder, "disk")

    def mark(self, text):
        with open(os.path.join(self.folder, "mark"), "w") as mark:
            mark.write(text)

    def stop(self):
        run("fusermount3", "-u", self.folder, check=False)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            self.process.wait()


def read_log(path):
    """The records: (kind, offset, bytes or length or mark text)."""
    data = open(path, "rb").read()
    records, at = [], 0
    while at < len(data):
        kind, offset, length = struct.unpack_from("<cQQ", data, at)
        at += 17
        if kind in (b"W", b"M"):
            payload, at = data[at:at + length], at + length
        else:
            payload = length
        records.append((kind.decode(), offset, payload))
    return records


def cut_log(records):
    """The log cut into units (4 KiB blocks of writes; zeroed ranges whole) and epochs (the
    units between two flushes). Returns the units; those durable before the update began
    (the epochs finished before the mark "begin"); the epochs a power cut may fall in, from
    the one in progress at "begin" to the unmount after it; and the number, among those, of
    the epoch in progress when the update returned (the mark "end"). What is durable once
    the update has returned is what had been flushed by then: the epochs before that one."""
    units, epochs, current, first, returned = [], [], [], 0, None
    for kind, offset, payload in records:
        if kind == "M":
            mark = payload.decode()
            if mark == "begin":
                first = len(epochs)
            elif mark == "end":
                returned = len(epochs)
            elif mark == "unmounted":
                break
            continue
        if kind == "F":
            epochs.append(current)
            current = []
            continue
        if kind == "W":
            for start in range(offset - offset % BLOCK, offset + len(payload), BLOCK):
                lo, hi = max(start, offset), min(start + BLOCK, offset + len(payload))
                current.append(len(units))
                units.append((lo, payload[lo - offset:hi - offset]))
        else:
            current.append(len(units))
            units.append((offset, payload))  # a length: zeros
    epochs.append(current)
    durable = [unit for epoch in epochs[:first] for unit in epoch]
    return units, durable, epochs[first:], returned - first


def subsets(epoch, bound, rng):
    """Subsets of an epoch's units to keep, each as a sorted tuple, at most `bound`."""
    n = len(epoch)
    if n == 0:
        return []
    if 2 ** n <= bound:
        return [tuple(u for i, u in enumerate(epoch) if mask >> i & 1) for mask in range(2 ** n)]
    chosen = {tuple(epoch[:k]) for k in range(n + 1)}
    chosen |= {(u,) for u in epoch}
    chosen |= {tuple(v for v in epoch if v != u) for u in epoch}
    chosen = sorted(chosen, key=lambda s: (len(s), s))
    if len(chosen) > bound:
        return rng.sample(chosen, bound)
    picked = set(chosen)
    for _ in range(bound * 20):
        if len(picked) >= bound:
            break
        picked.add(tuple(u for u in epoch if rng.random() < 0.5))
    return sorted(picked, key=lambda s: (len(s), s))


def describe(kept, at_most=12):
    """Unit numbers for a report, shortened to ranges."""
    if not kept:
        return "none"
    ranges, start = [], None
    for i, unit in enumerate(kept):
        if start is None:
            start = unit
        if i + 1 == len(kept) or kept[i + 1] != unit + 1:
            ranges.append(str(start) if start == unit else f"{start}-{unit}")
            start = None
    return "units " + ", ".join(ranges[:at_most]) + (", ..." if len(ranges) > at_most else "")


def apply(image, units, chosen):
    with open(image, "r+b") as disk:
        for number in sorted(chosen):
            offset, payload = units[number]
            disk.seek(offset)
            disk.write(payload if isinstance(payload, bytes) else bytes(payload))


def calibrate(args, work):
    """Shows that the log sees what this test relies on: a loop device that tells file
    systems it has a volatile write cache and no FUA (so that they send flushes, and the
    block layer turns each FUA write into a write and a flush), raw writes to it in
    order, the flush an fsync of the device sends, and the flush after an O_DSYNC write.
    Flushes may come more often than asked (setting up the device sends one, an O_DSYNC
    write two): each is a real one, so the states built from them stay possible ones."""
    image, log = os.path.join(work, "calibration.img"), os.path.join(work, "calibration.log")
    with open(image, "wb") as disk:
        disk.truncate(1 << 20)
    recorder = Recorder(args.recorder, image, log, os.path.join(work, "calibration"))
    try:
        loop = Loop(recorder.disk, None, None, args.direct_io)
        try:
            queue = f"/sys/block/{os.path.basename(loop.device)}/queue/"
            caching = (open(queue + "write_cache").read().strip(), open(queue + "fua").read().strip())
            if caching != ("write back", "0"):
                raise RuntimeError(f"the loop device's write cache and FUA are {caching}")
            direct = open(f"/sys/block/{os.path.basename(loop.device)}/loop/dio").read().strip()
            if direct != {"on": "1", "off": "0"}[args.direct_io]:
                raise RuntimeError(f"the loop device's direct I/O is {direct}, not {args.direct_io}")
            block = mmap.mmap(-1, BLOCK)  # page-aligned, as O_DIRECT wants
            for flags, offset, fill in ((0, 0, b"a"), (os.O_DSYNC, 2 * BLOCK, b"b")):
                block[:] = fill * BLOCK
                device = os.open(loop.device, os.O_WRONLY | os.O_DIRECT | flags)
                try:
                    os.pwritev(device, [block], offset)
                    if not flags:
                        os.fsync(device)
                finally:
                    os.close(device)
                recorder.mark(f"after {fill.decode()}")
        finally:
            loop.close()
    finally:
        recorder.stop()
    seen = []
    for kind, offset, payload in read_log(log):
        if kind != "F" or (seen and seen[-1][0] != "F"):
            seen.append((kind, offset, payload[:1] if kind == "W" else payload))
    wanted = [("W", 0, b"a"), ("F", 0, 0), ("M", 0, b"after a"),
              ("W", 2 * BLOCK, b"b"), ("F", 0, 0), ("M", 0, b"after b")]
    if seen != wanted:
        raise RuntimeError(f"the recorder's log is not faithful: {seen} instead of {wanted}")


class Scenario:
    def __init__(self, args, fs, path, work):
        self.args, self.fs, self.path, self.work = args, fs, path, work
        self.kind = PATHS[path]
        self.mix_allowed = self.kind["may_mix"] and not FILE_SYSTEMS[fs]["copy_on_write"]
        self.mnt = os.path.join(work, "mnt")
        self.trace = os.path.join(work, "trace")
        os.makedirs(self.mnt, exist_ok=True)
        self.expected = self.expected_bytes()
        # Mode, owner, group and extended attributes (the ACL among them).
        self.wanted = ((FILE_MODE, *FILE_OWNER, dict([(ACL_XATTR, FILE_ACL), USER_ATTRIBUTE]))
                       if self.kind["exists"] else (CREATED_MODE, 0, 0, {}))

    def writer(self, target, value, recorded=False):
        """One update by the writer, as an administrator would run it. The recorded one is
        made by --recorded-writer where it is given, and runs with the fault library where
        that is given: its calls traced, a flush taken out if asked."""
        env = dict(os.environ)
        if recorded and self.args.shim:
            env.update(LD_PRELOAD=self.args.shim, VRU_FAULT_TRACE=self.trace)
            if self.args.skip_flush:
                env.update(VRU_FAULT_CALL="fsync", VRU_FAULT_NTH=str(self.args.skip_flush),
                           VRU_FAULT_ACTION="skip")
        writer = self.args.recorded_writer if recorded and self.args.recorded_writer \
            else self.args.writer
        result = subprocess.run([writer, "write", target, "Veltrane", "VATRate", value],
                                capture_output=True, text=True, env=env,
                                preexec_fn=lambda: os.umask(UMASK))
        lines = result.stdout.splitlines()
        if recorded and self.args.skip_flush and "injected" not in lines:
            raise RuntimeError(f"the writer made no flush number {self.args.skip_flush}")
        return result.returncode == 0 and lines[:1] == ["ok"], result.stdout + result.stderr

    @staticmethod
    def metadata(path):
        status = os.stat(path)
        # XFS lists its own on-disk form of the ACL too, as trusted.SGI_ACL_FILE.
        attributes = {name: os.getxattr(path, name) for name in os.listxattr(path)
                      if not name.startswith("trusted.SGI_ACL_")}
        return (status.st_mode & 0o7777, status.st_uid, status.st_gid, attributes)

    def expected_bytes(self):
        """Old, new and next bytes, from the same writer on the tmpfs."""
        folder = os.path.join(self.work, "expected")
        os.makedirs(folder)
        target = os.path.join(folder, SETTINGS)
        old = None
        if self.kind["exists"]:
            old = old_content(self.kind["sections"])
            open(target, "wb").write(old)
        expected = {"old": old}
        for name, value in (("new", self.kind["value"]), ("next", NEXT_VALUE)):
            written, output = self.writer(target, value)
            if not written:
                raise RuntimeError(f"the writer failed on the tmpfs: {output}")
            expected[name] = open(target, "rb").read()
        shutil.rmtree(folder)
        return expected

    def prepare(self, image):
        """A fresh file system holding the settings file as it was before the update."""
        recipe = FILE_SYSTEMS[self.fs]
        with open(image, "wb") as disk:
            disk.truncate(recipe["size"])
        run(*recipe["mkfs"], image)
        loop = Loop(image, self.fs, self.mnt)
        try:
            mounted = loop.mount()
            if not mounted.returncode == 0:
                if "unknown filesystem type" in mounted.stderr:
                    raise Skip(f"this kernel has no {self.fs}")
                raise RuntimeError(f"mount failed: {mounted.stderr}")
            folder = os.path.join(self.mnt, FOLDER)
            os.mkdir(folder, 0o755)
            if self.kind["exists"]:
                target = os.path.join(folder, SETTINGS)
                with open(target, "wb") as settings:
                    settings.write(self.expected["old"])
                os.chown(target, *FILE_OWNER)
                os.setxattr(target, ACL_XATTR, FILE_ACL)
                os.setxattr(target, *USER_ATTRIBUTE)
                os.chmod(target, FILE_MODE)
                if self.metadata(target) != self.wanted:
                    raise RuntimeError(f"the file was set up as {self.metadata(target)}")
                if self.kind["linked"]:
                    os.link(target, os.path.join(folder, LINK))
        finally:
            loop.close()

    def record(self, base):
        """The log of one update, from a copy of `base` served by the recorder."""
        image, log = os.path.join(self.work, "recorded.img"), os.path.join(self.work, "log")
        shutil.copyfile(base, image)
        recorder = Recorder(self.args.recorder, image, log, os.path.join(self.work, "fuse"))
        try:
            loop = Loop(recorder.disk, self.fs, self.mnt, self.args.direct_io)
            try:
                mounted = loop.mount()
                if mounted.returncode != 0:
                    raise RuntimeError(f"mount on the recorder failed: {mounted.stderr}")
                # Everything before the update made durable: the file system's own writes
                # on mounting (XFS writes 2 MB of log then) then need no crash states.
                run("sync", "-f", self.mnt)
                loop.flush()
                recorder.mark("begin")
                written, output = self.writer(os.path.join(self.mnt, FOLDER, SETTINGS),
                                              self.kind["value"], recorded=True)
                recorder.mark("end")
                if not written:
                    raise RuntimeError(f"the recorded update failed: {output}")
            finally:
                loop.close()
            recorder.mark("unmounted")
        finally:
            recorder.stop()
        records = read_log(log)
        # The log must hold every byte that reached the disk: replayed onto the image it
        # started from, it gives the image the recorder wrote through to.
        replayed = bytearray(open(base, "rb").read())
        for kind, offset, payload in records:
            if kind == "W":
                replayed[offset:offset + len(payload)] = payload
            elif kind == "Z":
                replayed[offset:offset + payload] = bytes(payload)
        if hashlib.sha256(replayed).digest() != hashlib.sha256(open(image, "rb").read()).digest():
            raise RuntimeError("the log misses writes: its replay differs from the disk")
        os.unlink(image)
        return records

    def inspect(self):
        """What a power cut left: old, new, missing, empty, mixed, or other metadata."""
        folder = os.path.join(self.mnt, FOLDER)
        target = os.path.join(folder, SETTINGS)
        if not os.path.exists(target):
            return "missing"
        content = open(target, "rb").read()
        if self.kind["linked"] and open(os.path.join(folder, LINK), "rb").read() != content:
            return "links differ"
        outcome = {self.expected["old"]: "old", self.expected["new"]: "new"}.get(content)
        if outcome is None:
            return "empty" if not content else self.mix(content)
        return outcome if self.metadata(target) == self.wanted else self.lost_metadata(target)

    def lost_metadata(self, target):
        mode, uid, gid, attributes = self.metadata(target)
        wanted_mode, wanted_uid, wanted_gid, wanted_attributes = self.wanted
        if (uid, gid) != (wanted_uid, wanted_gid):
            return f"owner {uid}:{gid}"
        if attributes != wanted_attributes:
            return f"attributes {sorted(attributes)}"
        return f"mode {mode:o}"

    def mix(self, content):
        """Which kind of mix: what an administrator would find in the file."""
        old, new = self.expected["old"] or b"", self.expected["new"]
        if b"\0" in content:
            return "mixed: zeros"
        for name, whole in (("new", new), ("old", old)):
            if whole.startswith(content):
                return f"mixed: {name}, cut short"
            if content.startswith(whole):
                return f"mixed: {name}, then stale bytes"
        return "mixed: blocks of both"

    def next_update(self, outcome):
        """None when the next update succeeds, with the right bytes (from a whole file) and
        no debris."""
        folder = os.path.join(self.mnt, FOLDER)
        written, output = self.writer(os.path.join(folder, SETTINGS), NEXT_VALUE)
        if not written:
            return f"next update failed: {output.strip()}"
        content = open(os.path.join(folder, SETTINGS), "rb").read()
        if not outcome.startswith("mixed") and content != self.expected["next"]:
            return "next update wrote other bytes"
        if outcome in ("old", "new") and self.metadata(os.path.join(folder, SETTINGS)) != self.wanted:
            return "next update lost " + self.lost_metadata(os.path.join(folder, SETTINGS))
        debris = [name for name in os.listdir(folder) if name.endswith(".vrutmp")]
        return f"debris {debris}" if debris else None

    def check_state(self, base, units, chosen):
        image = os.path.join(self.work, "state.img")
        run("cp", "--sparse=always", base, image)
        apply(image, units, chosen)
        loop = Loop(image, self.fs, self.mnt)
        try:
            mounted = loop.mount()
            if mounted.returncode != 0:
                return "unmountable", mounted.stderr.strip()
            outcome = self.inspect()
            problem = self.next_update(outcome)
            return outcome, problem
        finally:
            loop.close()
            os.unlink(image)

    def order_problems(self):
        """What the traced calls of the recorded update did wrong; none without the trace."""
        if not self.args.shim:
            return []
        checked = run(self.args.order_check, self.trace, FOLDER, check=False)
        problems = [f"flush order: {line}" for line in checked.stdout.splitlines()]
        if checked.returncode != 0 and not problems:
            raise RuntimeError(f"the order check failed: {checked.stderr}")
        return problems

    def states(self, epochs, returned):
        """(epoch, units kept of it): first the moment the update returned, holding only what
        had been flushed by then, then a power cut in each epoch."""
        rng = random.Random(f"{self.args.seed}/{self.fs}/{self.path}")
        states = [(returned, ())]
        for number, epoch in enumerate(epochs):
            for kept in subsets(epoch, self.args.bound, rng):
                if not kept and (number > 0 or number == returned):
                    continue  # the same as the epoch before, whole, or as the first state
                states.append((number, kept))
        return states

    def judge(self, outcome, problem, after_return):
        """Whether a state broke the promise."""
        allowed = {"old", "new"} | ({"missing"} if not self.kind["exists"] else set())
        mix_allowed = self.mix_allowed and outcome.startswith("mixed")
        return (after_return and outcome != "new") or not (outcome in allowed or mix_allowed) \
            or problem is not None

    def run(self):
        base = os.path.join(self.work, "base.img")
        self.prepare(base)
        records = self.record(base)
        units, durable, epochs, returned = cut_log(records)
        states = self.states(epochs, returned)
        failures = self.order_problems()
        counts, checked = {}, 0
        for number, kept in states:
            if failures and self.args.expect_failures:
                break  # a self-test needs one failure, not all of them
            chosen = list(kept) + durable + [u for epoch in epochs[:number] for u in epoch]
            outcome, problem = self.check_state(base, units, chosen)
            checked += 1
            counts[outcome] = counts.get(outcome, 0) + 1
            after_return = number >= returned
            if self.judge(outcome, problem, after_return):
                failures.append(
                    f"in epoch {number} of {len(epochs)}"
                    f"{' (the update had returned)' if after_return else ''}, keeping "
                    f"{len(kept)} of its {len(epochs[number])} blocks ({describe(kept)}): "
                    f"{outcome}" + (f"; {problem}" if problem else ""))
        os.unlink(base)
        return {"fs": self.fs, "path": self.path, "writes": sum(len(e) for e in epochs),
                "flushes": sum(1 for kind, _, _ in records if kind == "F"),
                "epochs": len(epochs), "states": checked, "counts": counts,
                "every_subset": all(2 ** len(epoch) <= self.args.bound for epoch in epochs),
                "failures": failures}


def check_machine(fs_names):
    if os.geteuid() != 0:
        raise Skip("needs root for loop devices and mounts")
    for device in ("/dev/fuse", "/dev/loop-control"):
        if not os.path.exists(device):
            raise Skip(f"this machine has no {device}")


def in_private_namespace(argv):
    """Reruns this script in a mount namespace of its own: whatever it mounts goes with
    it, even when it is killed."""
    if os.environ.get("VRU_POWERLOSS_NAMESPACE") != "1":
        env = dict(os.environ, VRU_POWERLOSS_NAMESPACE="1")
        os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable,
                               os.path.abspath(__file__), *argv], env)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--writer", required=True, help="tests/reliability/ini_writer")
    parser.add_argument("--fs", default="ext4,xfs,btrfs")
    parser.add_argument("--path", default=",".join(PATHS))
    parser.add_argument("--bound", type=int, default=16, help="states at most per epoch")
    parser.add_argument("--seed", default=os.environ.get("VRU_POWERLOSS_SEED"),
                        help="of the sampled states; new on each run unless given")
    parser.add_argument("--direct-io", default="off", choices=("on", "off"),
                        help="the loop device's own I/O to the recorder; both log alike")
    parser.add_argument("--recorded-writer",
                        help="another writer for the recorded update only (a self-test)")
    parser.add_argument("--shim", help="the fault library: trace the recorded update's calls")
    parser.add_argument("--order-check", help="flush_order_check, which judges that trace")
    parser.add_argument("--skip-flush", type=int, default=0,
                        help="take the writer's Nth fsync out (needs --shim)")
    parser.add_argument("--expect-failures", action="store_true",
                        help="succeed only where every file system and path breaks the promise, "
                             "each stopping at its first failure (a self-test)")
    args = parser.parse_args(argv)
    if bool(args.shim) != bool(args.order_check) or (args.skip_flush and not args.shim):
        parser.error("--shim and --order-check go together, and --skip-flush needs them")
    return args


def replay_command(args, fs, path):
    """The one command that runs this file system and path again with the same seed."""
    command = [sys.executable, os.path.abspath(__file__), "--recorder", args.recorder,
               "--writer", args.writer, "--fs", fs, "--path", path, "--bound", str(args.bound),
               "--seed", str(args.seed), "--direct-io", args.direct_io]
    if args.shim:
        command += ["--shim", args.shim, "--order-check", args.order_check]
    if args.skip_flush:
        command += ["--skip-flush", str(args.skip_flush)]
    if args.recorded_writer:
        command += ["--recorded-writer", args.recorded_writer]
    if args.expect_failures:
        command.append("--expect-failures")
    return shlex.join(command)


def report(args, result, seconds):
    outcomes = ", ".join(f"{n} {o}" for o, n in sorted(result["counts"].items()))
    print(f"{result['fs']:6} {result['path']:8} {result['writes']:3} block writes, "
          f"{result['flushes']:3} flushes, {result['epochs']:2} epochs: {result['states']:4} "
          f"states{'' if result['every_subset'] or args.expect_failures else ' (sampled)'}: "
          f"{outcomes} ({seconds:.1f} s)",
          flush=True)
    for failure in result["failures"]:
        print(f"  FAILED: {failure}")
    if result["failures"] and not args.expect_failures:
        print(f"  replay: {replay_command(args, result['fs'], result['path'])}")


def run_all(args, root):
    """Every file system and path: their results, or None where this machine lacks one."""
    results = []
    calibrate(args, tempfile.mkdtemp(dir=root))
    for fs in args.fs.split(","):
        for path in args.path.split(","):
            work = tempfile.mkdtemp(dir=root)
            started = time.monotonic()
            try:
                result = Scenario(args, fs, path, work).run()
            except Skip as reason:
                print(f"SKIP: {reason}")
                return None
            results.append(result)
            report(args, result, time.monotonic() - started)
            shutil.rmtree(work)
    return results


def main(argv):
    args = parse_arguments(argv)
    try:
        check_machine(args.fs.split(","))
    except Skip as reason:
        print(f"SKIP: {reason}")
        return SKIP
    in_private_namespace(argv)
    if args.seed is None:
        args.seed = str(secrets.randbelow(1_000_000))
    print(f"seed {args.seed}, at most {args.bound} states an epoch (VRU_POWERLOSS_SEED or "
          f"--seed gives it again)", flush=True)

    root = tempfile.mkdtemp(prefix="vru-powerloss-")
    run("mount", "-t", "tmpfs", "-o", "size=2g", "tmpfs", root)
    try:
        results = run_all(args, root)
    finally:
        run("umount", "-l", root, check=False)
        os.rmdir(root)
    if results is None:
        return SKIP
    if args.expect_failures:
        passed = [f"{r['fs']} {r['path']}" for r in results if not r["failures"]]
        print("The broken update was caught everywhere." if not passed else
              f"FAILED: the broken update passed on {', '.join(passed)}.")
        return 1 if passed else 0
    failed = any(result["failures"] for result in results)
    print("Power-loss states: all kept the promise." if not failed else "Power-loss states FAILED.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
