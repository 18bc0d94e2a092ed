#!/usr/bin/env python3
"""Power-loss test of the settings write.

A killed writer leaves the kernel to finish whatever it was given; a power cut does not.
After one, a disk holds everything written before the last flush it completed, and of
the writes after that flush any subset, in any order. This test records, below a real
file system, every block write and every flush of one update (the FUSE recorder under a
loop device), builds from that log the disk images a power cut could leave, mounts each
(the file system replays its journal) and checks the settings file on it:

  - it holds the old bytes or the new bytes, whole, with its mode; never a mix, an empty
    file, or no file (a file being created may still be missing: that is its old state);
  - once the update has returned, the new bytes;
  - the next update works on it and leaves no temporary file behind.

Write paths: "replace" (the file replaced whole through a new one), "create" (a missing
file created), "inplace" (a hard-linked file of several blocks, rewritten in place: that
cannot be atomic, and mixes there are counted, not failed; the next update must still
work on them), "inplace-grow" (the same, the rate one character longer, so that the
file grows), "inplace-same" (a new rate of the same length, which changes one block and
not the size) and "inplace-small" (a file of one block, the rate shorter).

Crash states: for each stretch of writes between two flushes (an epoch) from the start of
the update to the unmount after it, the durable prefix (all epochs before it) plus subsets
of its writes, cut into 4 KiB blocks: every subset where there are few, else every
prefix, every block alone, every block left out, and random subsets from a seed, up to a
bound. The last write to a block among those kept decides its bytes, so subsets cover the
orders too. A write is never torn within a block (disks promise that for a sector).

Exit status: 0 when every state kept the promise, 1 when one did not, 77 when this machine
cannot run the test (no root, no FUSE, no loop devices, no such file system in the kernel).
"""
import argparse
import ctypes
import hashlib
import mmap
import os
import random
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
PR_SET_PDEATHSIG = 1

# Sizes are the smallest each mkfs takes; images live on a tmpfs of our own.
FILE_SYSTEMS = {
    "ext4": {"size": 64 << 20, "mkfs": ["mkfs.ext4", "-q", "-F", "-b", "4096"], "mount": []},
    "xfs": {"size": 300 << 20, "mkfs": ["mkfs.xfs", "-q", "-f"], "mount": ["-o", "nouuid"]},
    "btrfs": {"size": 128 << 20, "mkfs": ["mkfs.btrfs", "-q", "-f"], "mount": []},
}
# Each write path: whether the file exists before, whether it has a second name (and so is
# rewritten in place), the new rate, and how many sections of other settings follow the
# rate (60 make 7.5 kB, two blocks; none, a file of one block).
PATHS = {
    "replace": {"exists": True, "linked": False, "value": "20", "sections": 60},
    "create": {"exists": False, "linked": False, "value": "20", "sections": 60},
    "inplace": {"exists": True, "linked": True, "value": "20", "sections": 60},
    "inplace-grow": {"exists": True, "linked": True, "value": "17.75", "sections": 60},
    "inplace-same": {"exists": True, "linked": True, "value": "18.5", "sections": 60},
    "inplace-small": {"exists": True, "linked": True, "value": "20", "sections": 0},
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
    (the epochs finished before the mark "begin"); the epochs a power cut may fall in,
    from the one in progress at "begin" to the unmount, each as (unit numbers, whether
    all of them came after the update returned); and how many units came before it
    returned (the mark "end")."""
    units, epochs, current, first, end_unit = [], [], [], 0, None

    def after_end(epoch):
        return end_unit is not None and all(unit >= end_unit for unit in epoch)

    for kind, offset, payload in records:
        if kind == "M":
            mark = payload.decode()
            if mark == "begin":
                first = len(epochs)
            elif mark == "end":
                end_unit = len(units)
            elif mark == "unmounted":
                break
            continue
        if kind == "F":
            epochs.append((current, after_end(current)))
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
    epochs.append((current, after_end(current)))
    durable = [unit for epoch, _ in epochs[:first] for unit in epoch]
    return units, durable, epochs[first:], end_unit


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
        self.mnt = os.path.join(work, "mnt")
        os.makedirs(self.mnt, exist_ok=True)
        self.expected = self.expected_bytes()

    def writer(self, target, value):
        """One update by the project's own writer, as an administrator would run it."""
        result = subprocess.run([self.args.writer, "write", target, "Veltrane", "VATRate", value],
                                capture_output=True, text=True, preexec_fn=lambda: os.umask(UMASK))
        return result.returncode == 0 and result.stdout.strip() == "ok", result.stdout + result.stderr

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
                os.chmod(target, FILE_MODE)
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
                                              self.kind["value"])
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
        """What a power cut left: old, new, missing, empty, mixed, or a wrong mode."""
        folder = os.path.join(self.mnt, FOLDER)
        target = os.path.join(folder, SETTINGS)
        if not os.path.exists(target):
            return "missing"
        content = open(target, "rb").read()
        mode = os.stat(target).st_mode & 0o7777
        if self.kind["linked"] and open(os.path.join(folder, LINK), "rb").read() != content:
            return "links differ"
        outcome = {self.expected["old"]: "old", self.expected["new"]: "new"}.get(content)
        if outcome is None:
            return "empty" if not content else self.mix(content)
        wanted = FILE_MODE if self.kind["exists"] else CREATED_MODE
        return outcome if mode == wanted else f"mode {mode:o}"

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

    def run(self):
        base = os.path.join(self.work, "base.img")
        self.prepare(base)
        records = self.record(base)
        units, durable, epochs, end_unit = cut_log(records)
        rng = random.Random(f"{self.args.seed}/{self.fs}/{self.path}")
        # (epoch, units kept of it, whether the update had returned): first the moment it
        # returned, then a power cut in each epoch.
        states = [(None, tuple(range(end_unit)), True)]
        for number, (epoch, returned) in enumerate(epochs):
            for kept in subsets(epoch, self.args.bound, rng):
                if number > 0 and not kept:
                    continue  # the same as the epoch before, whole
                states.append((number, kept, returned))
        allowed = {"old", "new"} | ({"missing"} if not self.kind["exists"] else set())
        counts, failures = {}, []
        for number, kept, returned in states:
            chosen = list(kept)
            if number is not None:
                chosen += durable + [u for epoch, _ in epochs[:number] for u in epoch]
            outcome, problem = self.check_state(base, units, chosen)
            counts[outcome] = counts.get(outcome, 0) + 1
            mix_allowed = self.kind["linked"] and outcome.startswith("mixed")
            if (returned and outcome != "new") or not (outcome in allowed or mix_allowed) or problem:
                where = ("when the update had returned" if number is None else
                         f"in epoch {number} of {len(epochs)}, keeping {len(kept)} of its "
                         f"{len(epochs[number][0])} blocks ({describe(kept)})")
                failures.append(f"{where}: {outcome}" + (f"; {problem}" if problem else ""))
        os.unlink(base)
        return {"fs": self.fs, "path": self.path, "writes": sum(len(e) for e, _ in epochs),
                "flushes": sum(1 for kind, _, _ in records if kind == "F"),
                "epochs": len(epochs), "states": len(states), "counts": counts,
                "every_subset": all(2 ** len(epoch) <= self.args.bound for epoch, _ in epochs),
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


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--writer", required=True, help="tests/reliability/ini_writer")
    parser.add_argument("--fs", default="ext4,xfs,btrfs")
    parser.add_argument("--path", default=",".join(PATHS))
    parser.add_argument("--bound", type=int, default=16, help="states at most per epoch")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--direct-io", default="off", choices=("on", "off"),
                        help="the loop device's own I/O to the recorder; both log alike")
    parser.add_argument("--expect-failures", action="store_true",
                        help="succeed only where some state breaks the promise (a self-test)")
    args = parser.parse_args(argv)
    try:
        check_machine(args.fs.split(","))
    except Skip as reason:
        print(f"SKIP: {reason}")
        return SKIP
    in_private_namespace(argv)

    results, failed = [], False
    root = tempfile.mkdtemp(prefix="vru-powerloss-")
    run("mount", "-t", "tmpfs", "-o", "size=2g", "tmpfs", root)
    try:
        calibrate(args, tempfile.mkdtemp(dir=root))
        for fs in args.fs.split(","):
            for path in args.path.split(","):
                work = tempfile.mkdtemp(dir=root)
                started = time.monotonic()
                try:
                    result = Scenario(args, fs, path, work).run()
                except Skip as reason:
                    print(f"SKIP: {reason}")
                    return SKIP
                seconds = time.monotonic() - started
                results.append(result)
                outcomes = ", ".join(f"{n} {o}" for o, n in sorted(result["counts"].items()))
                print(f"{fs:6} {path:8} {result['writes']:3} block writes, {result['flushes']:3} "
                      f"flushes, {result['epochs']:2} epochs: {result['states']:4} "
                      f"states{'' if result['every_subset'] else ' (sampled)'}: {outcomes} ({seconds:.1f} s)",
                      flush=True)
                for failure in result["failures"]:
                    print(f"  FAILED: {failure}")
                failed = failed or bool(result["failures"])
                shutil.rmtree(work)
    finally:
        run("umount", "-l", root, check=False)
        os.rmdir(root)
    if args.expect_failures:
        print("The broken update was caught." if failed else "FAILED: the broken update passed.")
        return 0 if failed else 1
    print("Power-loss states: all kept the promise." if not failed else "Power-loss states FAILED.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
