#!/usr/bin/env python3
"""Runs the code generator over damaged design files and the batch simulator
over damaged design images, and reports every run that ended by a signal or
hung. Needs a built tree (build/bin).

The inputs are made from the example test bench (examples/counter_tb.vhd):
it is analysed, elaborated and compiled once, then each run gets a copy of
its design file (for tavex) or design image (for kv) with a few bytes
changed: a byte set to a random value, or a 4-byte word set to a value that
counts and indexes trip over (0, -1, 0x7FFFFFFF, 0x80000000, a large id).

  scripts/damaged-inputs.py                 # 300 runs of each tool
  scripts/damaged-inputs.py --tool tavex --runs 1000 --seed 7
  scripts/damaged-inputs.py --keep found/   # copies of the inputs that failed

A run that exits (with any code) is a pass: damaged input is meant to be
refused with a message. A signal or a hang is a fault; the script exits with
1 when it saw one. Same seed, same inputs.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
WORDS = [0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00010000, 0x0000FFFF, 0x01000000]


def tool(name):
    return os.path.join(BIN, name)


def run(args, cwd, timeout):
    """(exit code or -signal, hung) of one run; its output is dropped."""
    try:
        p = subprocess.run(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           stdin=subprocess.DEVNULL, timeout=timeout, start_new_session=True)
        return p.returncode, False
    except subprocess.TimeoutExpired:
        return None, True


def build_inputs(work):
    """The example test bench's design file and design image in `work`."""
    for name in ("counter_pkg.vhd", "counter.vhd", "counter_tb.vhd"):
        shutil.copy(os.path.join(ROOT, "examples", name), work)
    steps = [["velmor", "-Owork.lib", "counter_pkg.vhd"], ["velmor", "-Owork.lib", "counter.vhd"],
             ["velmor", "-Owork.lib", "counter_tb.vhd"], ["brisken", "counter_tb.zq", "counter_tb.an", "counter_tb"],
             ["tavex", "counter_tb.zq", "counter_tb.vx"]]
    for step in steps:
        code, _ = run([tool(step[0])] + step[1:], work, 120)
        if code != 0:
            sys.exit("setting up failed: " + " ".join(step))
    with open(os.path.join(work, "counter_tb.zq"), "rb") as f:
        design = f.read()
    with open(os.path.join(work, "counter_tb.vx"), "rb") as f:
        image = f.read()
    return design, image


def damage(data, rng):
    """A copy of `data` with one to three changes, and a text saying which."""
    out = bytearray(data)
    changes = []
    for _ in range(rng.randint(1, 3)):
        at = rng.randrange(len(out))
        if rng.random() < 0.5 or at + 4 > len(out):
            value = rng.randrange(256)
            out[at] = value
            changes.append("byte %d=%d" % (at, value))
        else:
            value = rng.choice(WORDS)
            out[at:at + 4] = value.to_bytes(4, "little")
            changes.append("word %d=0x%X" % (at, value))
    return bytes(out), ", ".join(changes)


def one_run(name, damaged, what, n, work, timeout, keep):
    """The fault text of one damaged input's run, or None; with the exit code."""
    case = os.path.join(work, "case%d" % n)
    os.mkdir(case)
    if name == "tavex":
        path, args = "damaged.zq", [tool("tavex"), "damaged.zq", "damaged.vx"]
    else:
        path, args = "damaged.vx", [tool("kv"), "-q", "200ns", "damaged.vx"]
    with open(os.path.join(case, path), "wb") as f:
        f.write(damaged)
    code, hung = run(args, case, timeout)
    fault = None
    if hung or code < 0:
        fault = "%s run %d: %s (%s)" % (name, n, "hung" if hung else "signal %d" % -code, what)
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(os.path.join(case, path), os.path.join(keep, "%s-%d-%s" % (name, n, path)))
    shutil.rmtree(case, ignore_errors=True)
    return fault, code


def campaign(name, data, runs, rng, work, timeout, keep, jobs):
    """Runs the tool over `runs` damaged copies; returns the faults seen."""
    inputs = [damage(data, rng) for _ in range(runs)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda a: one_run(name, a[1][0], a[1][1], a[0], work, timeout, keep),
                                enumerate(inputs)))
    faults = [f for f, _ in results if f]
    exits = {}
    for f, code in results:
        if not f:
            exits[code] = exits.get(code, 0) + 1
    shown = ", ".join("exit %d: %d" % (c, k) for c, k in sorted(exits.items()))
    print("%s: %d runs, %d faults (%s)" % (name, runs, len(faults), shown))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", choices=["tavex", "kv", "both"], default="both")
    parser.add_argument("--runs", type=int, default=300, help="damaged inputs per tool")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=60, help="seconds before a run counts as hung")
    parser.add_argument("--keep", help="folder for copies of the inputs that failed")
    parser.add_argument("--jobs", type=int, default=2, help="runs at the same time")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="damaged-inputs-")
    try:
        design, image = build_inputs(work)
        faults = []
        if args.tool in ("tavex", "both"):
            faults += campaign("tavex", design, args.runs, rng, work, args.timeout, args.keep, args.jobs)
        if args.tool in ("kv", "both"):
            faults += campaign("kv", image, args.runs, rng, work, args.timeout, args.keep, args.jobs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
