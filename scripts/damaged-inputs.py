#!/usr/bin/env python3
"""Runs the tools over damaged copies of their input files and reports every
run that ended by a signal or hung, and every run of a compiler tool that
refused its damaged input with an "Internal error" instead of the one
message of a damaged file. Needs a built tree (build/bin).

The inputs are made from the example test bench (examples/counter_tb.vhd):
it is analysed, elaborated and compiled once, then each run gets a copy of
one file with a few bytes changed (a byte set to a random value, or a 4-byte
word set to a value that counts and indexes trip over: 0, -1, 0x7FFFFFFF,
0x80000000, a large id), and one run in five a copy cut short:

  velmor    the test bench's source (counter_tb.vhd)
  brisken   the test bench's object file (counter_tb.an)
  shelvar   the same object file, entered into a library index
  index     the library index (work.lib), updated by shelvar
  tavex     an elaborated design file: the test bench's, elaborated in each
            way (-D0, -D1, -fn), and those of a few test designs with
            generates, shared bodies, records, files and subprograms; any
            byte, the check at its end included, may change
  sealed    the same design files with their records damaged and the check
            made again for the damaged bytes, so that the damage reaches the
            code generator's reader behind the check
  kv        the design image (counter_tb.vx)

  scripts/damaged-inputs.py                 # 300 runs of each tool
  scripts/damaged-inputs.py --tool tavex --runs 1000 --seed 7
  scripts/damaged-inputs.py --keep found/   # copies of the inputs that failed
  scripts/damaged-inputs.py --messages      # the first error line of each kind

A run that exits is a pass when it succeeded or refused the input with a
message; that message must not be an "Internal error" (a damaged file is
the user's problem, not the tool's). For kv this holds for every run: the
loader compares the image's check sum before any of its code runs, so a
fault of the damaged design's code ("access violation") counts as well.
A damaged design file that tavex takes is simulated with kv: an output other
than the undamaged design's is a silent wrong run, a fault as well (the
design file's check should have refused it). A signal, a hang, such an
internal error or a silent wrong run is a fault; the script exits with 1
when it saw one. Same seed, same inputs.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
WORDS = [0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00010000, 0x0000FFFF, 0x01000000]


def tool(name):
    return os.path.join(BIN, name)


# The tools whose damaged-input runs must not end in an "Internal error".
CHECKED_TOOLS = ("velmor", "brisken", "shelvar", "index", "tavex", "sealed", "kv")
# How long the designs are simulated, damaged or not.
SIMULATION = ["kv", "-q", "200ns", "out.vx"]
# The check at the end of a design file: tag "ZSUM", then the CRC-32 of the
# bytes before it.
DESIGN_CHECK_TAG = 0x4D55535A

# Designs of the regression tests whose design files also seed the tavex
# runs: (VHDL file, top entity).
DESIGN_SEEDS = [("generate_shared_code.vhd", "generate_shared_code"), ("shared_bodies.vhd", "shared_bodies"),
                ("linked_queue.vhd", "linked_queue"), ("function_result_lengths.vhd", "function_result_lengths"),
                ("textio_files.vhd", "textio_files"), ("instances.vhd", "instances")]
# The ways the test bench is elaborated for further seeds.
ELABORATION_SEEDS = [["-D0"], ["-D1"], ["-fn"], ["-D0", "-fn"]]


def run(args, cwd, timeout):
    """(exit code or -signal, hung, output) of one run."""
    try:
        p = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=timeout, start_new_session=True)
        return p.returncode, False, p.stdout.decode("latin-1")
    except subprocess.TimeoutExpired:
        return None, True, ""


def first_error(output):
    """The first line that reports an error, with numbers and folders made
    alike, so that runs can be counted by the kind of message."""
    for line in output.splitlines():
        if "Error" in line or "rror" in line or "nvalid" in line or "S0" in line:
            return re.sub(r"\d+", "N", line.replace(os.getcwd(), ""))[:120]
    return ""


def build_inputs(work):
    """The example test bench's files and the design files of the seeds,
    by name; "design seeds" lists the names of the design files."""
    for name in ("counter_pkg.vhd", "counter.vhd", "counter_tb.vhd"):
        shutil.copy(os.path.join(ROOT, "examples", name), work)
    steps = [["velmor", "-Owork.lib", "counter_pkg.vhd"], ["velmor", "-Owork.lib", "counter.vhd"],
             ["velmor", "-Owork.lib", "counter_tb.vhd"], ["brisken", "counter_tb.zq", "counter_tb.an", "counter_tb"],
             ["tavex", "counter_tb.zq", "counter_tb.vx"]]
    seeds = ["counter_tb.zq"]
    for n, options in enumerate(ELABORATION_SEEDS):
        seeds.append("counter_tb_%d.zq" % n)
        steps.append(["brisken"] + options + [seeds[-1], "counter_tb.an", "counter_tb"])
    for source, top in DESIGN_SEEDS:
        shutil.copy(os.path.join(ROOT, "tests", "regress", source), work)
        seeds.append(top + ".zq")
        steps += [["velmor", source], ["brisken", seeds[-1], top + ".an", top]]
    for step in steps:
        code, _, _ = run([tool(step[0])] + step[1:], work, 120)
        if code != 0:
            sys.exit("setting up failed: " + " ".join(step))
    inputs = {"design seeds": seeds, "simulated": {}}
    for name in ["counter_pkg.an", "counter.an", "counter_tb.an", "counter_tb.vhd", "work.lib", "counter_tb.vx"] + seeds:
        with open(os.path.join(work, name), "rb") as f:
            inputs[name] = f.read()
    # What each undamaged design prints, to compare damaged runs with; each
    # in a folder of its own, as the damaged runs are (a design may read
    # and write files).
    for seed in seeds:
        alone = os.path.join(work, "simulated")
        os.mkdir(alone)
        shutil.copy(os.path.join(work, seed), os.path.join(alone, "design.zq"))
        code, _, _ = run([tool("tavex"), "design.zq", "out.vx"], alone, 120)
        if code != 0:
            sys.exit("setting up failed: tavex " + seed)
        _, _, output = run([tool(SIMULATION[0])] + SIMULATION[1:], alone, 120)
        inputs["simulated"][seed] = output
        shutil.rmtree(alone)
    return inputs


def sealed(records):
    """Design file records followed by their check."""
    return records + struct.pack("<II", DESIGN_CHECK_TAG, zlib.crc32(records) & 0xFFFFFFFF)


# Per tool: the file damaged, the command line, and the files the run needs
# besides it.
RUNS = {
    "velmor": ("counter_tb.vhd", ["velmor", "-Owork.lib", "counter_tb.vhd"], ["counter_pkg.an", "counter.an", "work.lib"]),
    "index": ("work.lib", ["shelvar", "work", "counter_tb"], ["counter_tb.an"]),
    "brisken": ("counter_tb.an", ["brisken", "out.zq", "counter_tb.an", "counter_tb"],
                ["counter_pkg.an", "counter.an"]),
    "shelvar": ("counter_tb.an", ["shelvar", "work", "counter_tb"], []),
    # The design file is one of the seeds, taken in turn.
    "tavex": ("design.zq", ["tavex", "design.zq", "out.vx"], []),
    "sealed": ("design.zq", ["tavex", "design.zq", "out.vx"], []),
    "kv": ("counter_tb.vx", ["kv", "-q", "200ns", "counter_tb.vx"], []),
}


def damage(data, rng):
    """A copy of `data` with one to three changes, and a text saying which."""
    out = bytearray(data)
    changes = []
    if rng.random() < 0.2:
        at = rng.randrange(len(out))
        return bytes(out[:at]), "cut at %d" % at
    for _ in range(rng.randint(1, 3)):
        at = rng.randrange(len(out))
        if rng.random() < 0.5 or at + 4 > len(out):
            value = (out[at] + rng.randrange(1, 256)) % 256  # never the byte it was
            out[at] = value
            changes.append("byte %d=%d" % (at, value))
        else:
            value = rng.choice([w for w in WORDS if w.to_bytes(4, "little") != bytes(out[at:at + 4])])
            out[at:at + 4] = value.to_bytes(4, "little")
            changes.append("word %d=0x%X" % (at, value))
    return bytes(out), ", ".join(changes)


def one_run(name, damaged, what, seed, n, work, timeout, keep, inputs):
    """The fault text of one damaged input's run, or None; with the exit code,
    the first error line and whether the run was a silent wrong one."""
    case = os.path.join(work, "case%d" % n)
    os.mkdir(case)
    path, command, beside = RUNS[name]
    args = [tool(command[0])] + command[1:]
    for other in beside:
        with open(os.path.join(case, other), "wb") as f:
            f.write(inputs[other])
    with open(os.path.join(case, path), "wb") as f:
        f.write(damaged)
    code, hung, output = run(args, case, timeout)
    error = first_error(output.replace(case + os.sep, "").replace(case, ""))
    fault = None
    if hung or code < 0:
        fault = "%s run %d: %s (%s)" % (name, n, "hung" if hung else "signal %d" % -code, what)
    elif name in CHECKED_TOOLS and "Internal error" in output:
        fault = "%s run %d: %s (%s)" % (name, n, error, what)
    silent = False
    if not fault and name in ("tavex", "sealed") and code == 0:
        simulated, sim_hung, sim_output = run([tool(SIMULATION[0])] + SIMULATION[1:], case, timeout)
        silent = sim_output != inputs["simulated"][seed]
        if sim_hung or simulated < 0:
            fault = "%s run %d: kv %s (%s)" % (name, n, "hung" if sim_hung else "signal %d" % -simulated, what)
        elif silent and name == "tavex":
            fault = "%s run %d: a damaged design file taken, and simulated otherwise (%s)" % (name, n, what)
    if fault:
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(os.path.join(case, path), os.path.join(keep, "%s-%d-%s" % (name, n, path)))
    shutil.rmtree(case, ignore_errors=True)
    return fault, code, error, silent


def seed_of(name, n, inputs):
    """The name of the undamaged input of run n of the tool."""
    if name in ("tavex", "sealed"):
        seeds = inputs["design seeds"]
        return seeds[n % len(seeds)]
    return RUNS[name][0]


def damaged_copy(name, seed, inputs, rng):
    """A damaged copy of the seed for the tool, and a text saying how."""
    if name != "sealed":
        return damage(inputs[seed], rng)
    records, what = damage(inputs[seed][:-8], rng)
    return sealed(records), what + ", sealed"


def campaign(name, inputs, runs, rng, work, timeout, keep, jobs, messages):
    """Runs the tool over `runs` damaged copies; returns the faults seen."""
    seeds = [seed_of(name, n, inputs) for n in range(runs)]
    damaged = [damaged_copy(name, seed, inputs, rng) for seed in seeds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda n: one_run(name, damaged[n][0], damaged[n][1], seeds[n], n, work, timeout,
                                                  keep, inputs), range(runs)))
    faults = [f for f, _, _, _ in results if f]
    exits = {}
    kinds = {}
    for f, code, error, _ in results:
        if not f:
            exits[code] = exits.get(code, 0) + 1
        if code:
            kinds[error] = kinds.get(error, 0) + 1
    shown = ", ".join("exit %d: %d" % (c, k) for c, k in sorted(exits.items()))
    crashes = sum(1 for f, code, _, _ in results if code is not None and code < 0)
    hangs = sum(1 for f, code, _, _ in results if code is None)
    silent = sum(1 for _, _, _, s in results if s)
    print("%s: %d runs, %d faults, %d crashes, %d hangs, %d simulated otherwise (%s)" %
          (name, runs, len(faults), crashes, hangs, silent, shown))
    if messages:
        for error, count in sorted(kinds.items(), key=lambda e: -e[1]):
            print("  %5d  %s" % (count, error or "(no error line)"))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", choices=sorted(RUNS) + ["all"], default="all")
    parser.add_argument("--runs", type=int, default=300, help="damaged inputs per tool")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=60, help="seconds before a run counts as hung")
    parser.add_argument("--keep", help="folder for copies of the inputs that failed")
    parser.add_argument("--jobs", type=int, default=2, help="runs at the same time")
    parser.add_argument("--messages", action="store_true", help="count the runs by their first error line")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="damaged-inputs-")
    try:
        inputs = build_inputs(work)
        faults = []
        for name in ("velmor", "brisken", "shelvar", "index", "tavex", "sealed", "kv"):
            if args.tool in (name, "all"):
                faults += campaign(name, inputs, args.runs, rng, work, args.timeout, args.keep, args.jobs,
                                   args.messages)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
