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
  settings  the interactive simulator's layout settings file (.wxkvr), read
            and written back as the simulator does at start-up and at the
            end, through build/bin/settings_check (no window); besides the
            byte changes, a section given twice, sizes of zero, negative or
            huge, NULs, long lines and files past the size limit
  ornvale   the same damaged settings files read by the interactive
            simulator itself, on a virtual X server (Xvfb) the script
            starts: it loads the test bench's image, whose start script
            ends the program; slow, so not part of "all" (--tool ornvale)
  textio    the data file and the standard input of a design that reads
            them with TEXTIO (tests/regress/textio_files.vhd), simulated
            with kv; besides the byte changes, random bytes, long lines, no
            line end, NULs, huge numbers and unknown time units

  scripts/damaged-inputs.py                 # 300 runs of each tool
  scripts/damaged-inputs.py --tool tavex --runs 1000 --seed 7
  scripts/damaged-inputs.py --keep found/   # copies of the inputs that failed
  scripts/damaged-inputs.py --messages      # the first error line of each kind
  scripts/damaged-inputs.py --bin copy/bin  # the programs of another tree

A run that exits is a pass when it succeeded or refused the input with a
message; that message must not be an "Internal error" (a damaged file is
the user's problem, not the tool's). For kv (and the
TEXTIO runs, whose damaged data a design may refuse with a run-time error)
this holds for every run: the
loader compares the image's check sum before any of its code runs, so a
fault of the damaged design's code ("access violation") counts as well.
A damaged design file that tavex takes is simulated with kv: an output other
than the undamaged design's is a silent wrong run, a fault as well (the
design file's check should have refused it). A settings file is a pass when
settings_check exits with 0: the damage reported in one line and the text
written back sound; for ornvale, when the program starts, runs its start
script and exits with 0, no complaint of the window library on the way
(an assertion, a critical message, a warning or a bug it reports). A signal, a hang, such an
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
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")  # --bin changes it
WORDS = [0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x00010000, 0x0000FFFF, 0x01000000]


def tool(name):
    return os.path.join(BIN, name)


# The tools whose damaged-input runs must not end in an "Internal error".
CHECKED_TOOLS = ("velmor", "brisken", "shelvar", "index", "tavex", "sealed", "kv", "textio")
# Every tool, in the order the campaigns run.
TOOLS = ("velmor", "brisken", "shelvar", "index", "tavex", "sealed", "kv", "settings", "textio")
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


def run(args, cwd, timeout, stdin=None, env=None):
    """(exit code or -signal, hung, output) of one run; `stdin` names a file
    of `cwd` read as standard input, `env` adds to the environment."""
    try:
        with open(os.path.join(cwd, stdin), "rb") if stdin else open(os.devnull, "rb") as given:
            p = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               stdin=given, timeout=timeout, start_new_session=True,
                               env=dict(os.environ, **env) if env else None)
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
    shutil.copy(os.path.join(ROOT, "tests", "regress", "textio_files.dat"), work)
    shutil.copy(os.path.join(ROOT, "tests", "regress", "textio_files.in"), work)
    steps.append(["tavex", "textio_files.zq", "textio_files.vx"])
    with open(os.path.join(work, ".wxkvr"), "w") as f:
        f.write(SETTINGS_SEED)
    # The interactive simulator runs the image's start script once it has
    # loaded it: the run ends there.
    with open(os.path.join(work, "counter_tb.tcl"), "w") as f:
        f.write("puts [simfor 100ns]\nexit 0\n")
    for step in steps:
        code, _, _ = run([tool(step[0])] + step[1:], work, 120)
        if code != 0:
            sys.exit("setting up failed: " + " ".join(step))
    inputs = {"design seeds": seeds, "simulated": {}}
    for name in ["counter_pkg.an", "counter.an", "counter_tb.an", "counter_tb.vhd", "work.lib", "counter_tb.vx",
                 "textio_files.vx", "textio_files.dat", "textio_files.in", ".wxkvr", "counter_tb.tcl"] + seeds:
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


# A sound settings file as the simulator writes it, with a section of
# another program before its own.
SETTINGS_SEED = ("; window layout\n[other]\nkey=value\n[skvr]\ngeometry=800x600+40+30\nMDIMode=normal\n"
                 "traceGeometry=400x300+10+10\nwatchGeometry=300x200+420+10\ntextioGeometry=380x150+10+320\n"
                 "traceLayout=24\n")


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
    "settings": (".wxkvr", ["settings_check", ".wxkvr"], []),
    "ornvale": (".wxkvr", ["ornvale", "counter_tb.vx"], ["counter_tb.vx", "counter_tb.tcl"]),
    # The damaged file is the data file or the standard input, in turn.
    "textio": ("textio_files.dat", ["kv", "-q", "10ns", "textio_files.vx"],
               ["textio_files.vx", "textio_files.dat", "textio_files.in"]),
}
# The file each TEXTIO run reads as its standard input.
TEXTIO_STDIN = "textio_files.in"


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


# Damage of a text: what a wrong file, a wrong editor or a wrong program
# leaves in one.
HUGE_NUMBERS = [b"99999999999999999999", b"-2147483649", b"2147483648", b"1e999", b"-1.0e-999", b"1" * 400,
                b"0x7FFFFFFF", b"9223372036854775808"]
BAD_UNITS = [b"nsx", b"px", b"parsecs", b"NS;", b"n s", b"", b"\x00s", b"secs", b"hrx", b"fs" * 50]
UNITS = (b"fs", b"ps", b"ns", b"us", b"ms", b"sec", b"min", b"hr", b"NS", b"Min")


def damage_text(data, rng):
    """A copy of the text `data` with one damage of a text, and a text saying which."""
    out = bytearray(data)
    kind = rng.randrange(8)
    at = rng.randrange(len(out) + 1)
    if kind == 0:
        count = rng.randint(1, 64)
        out[at:at] = bytes(rng.randrange(256) for _ in range(count))
        return bytes(out), "%d random bytes at %d" % (count, at)
    if kind == 1:
        length = rng.choice([1023, 1024, 1025, 4096, 65537, 300000, 2000000])
        out[at:at] = rng.choice([b"x", b"1", b" ", b"\t", b"9"]) * length
        return bytes(out), "a run of %d characters at %d" % (length, at)
    if kind == 2:
        return bytes(out).rstrip(b"\n"), "no line end at the end"
    if kind == 3:
        count = rng.randint(1, 8)
        out[at:at] = b"\x00" * count
        return bytes(out), "%d NULs at %d" % (count, at)
    if kind == 4:
        numbers = [m.span() for m in re.finditer(rb"[-+]?\d[\d.eE+-]*", bytes(out))]
        start, end = rng.choice(numbers) if numbers else (at, at)
        huge = rng.choice(HUGE_NUMBERS)
        out[start:end] = huge
        return bytes(out), "number at %d made %s" % (start, huge.decode("latin-1")[:20])
    if kind == 5:
        units = [m.span() for m in re.finditer(rb"\b(" + b"|".join(UNITS) + rb")\b", bytes(out))]
        start, end = rng.choice(units) if units else (at, at)
        bad = rng.choice(BAD_UNITS)
        out[start:end] = bad
        return bytes(out), "unit at %d made %r" % (start, bad[:10])
    if kind == 6:
        return bytes(out).replace(b"\n", rng.choice([b"\r", b"\r\n", b"\n\r", b""])), "other line ends"
    return damage(data, rng)


def damage_settings(data, rng):
    """A copy of the settings file `data` damaged as a settings file can be,
    or as any text, and a text saying which."""
    kind = rng.randrange(6)
    text = data.decode("latin-1")
    if kind == 0:
        line = rng.choice(["[skvr]", "[other]", "[SKVR]", "geometry=1x1+0+0", "MDIMode=normal", "[skvr"])
        lines = text.split("\n")
        at = rng.randrange(len(lines) + 1)
        lines.insert(at, line)
        return "\n".join(lines).encode("latin-1"), "%s inserted at line %d" % (line, at + 1)
    if kind == 1:
        key = rng.choice(["geometry", "traceGeometry", "watchGeometry", "textioGeometry", "traceLayout"])
        value = rng.choice(["0x0+0+0", "-800x600+0+0", "800x-1+0+0", "2147483647x2147483647+2147483647+2147483647",
                            "800x600+-2147483648+-2147483648", "99999999999x1+0+0", "0", "-5", "2147483647",
                            "99999999999", "800x600", "", "800x600+10+10 extra", "1e9x1e9+0+0"])
        text = re.sub(r"(?im)^" + key + r"=.*$", key + "=" + value, text)
        return text.encode("latin-1"), "%s=%s" % (key, value)
    if kind == 2:
        mode = rng.choice(["normal", "maximize", "tile", "", "NORMAL", "3", "normal\x00"])
        return re.sub(r"(?m)^MDIMode=.*$", "MDIMode=" + mode, text).encode("latin-1"), "MDIMode=%r" % mode
    if kind == 3:
        size = rng.choice([65535, 65536, 65537, 200000])
        return (data + b";" * max(0, size - len(data))), "padded to %d bytes" % size
    return damage_text(data, rng)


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
    if name == "textio":
        path = seed
    with open(os.path.join(case, path), "wb") as f:
        f.write(damaged)
    env = {"HOME": case, "ORNVALE_TEST_MESSAGES": "1", "DISPLAY": DISPLAY} if name == "ornvale" else None
    code, hung, output = run(args, case, timeout, TEXTIO_STDIN if name == "textio" else None, env)
    error = first_error(output.replace(case + os.sep, "").replace(case, ""))
    fault = None
    if hung or code < 0:
        fault = "%s run %d: %s (%s)" % (name, n, "hung" if hung else "signal %d" % -code, what)
    elif name in CHECKED_TOOLS and "Internal error" in output:
        fault = "%s run %d: %s (%s)" % (name, n, error, what)
    # Lines of the output as the program ends them: a damaged value echoed
    # in the message may hold bytes that Python's splitlines() also takes
    # for line ends (0x85, 0x1C-0x1E).
    elif name == "settings" and (code != 0 or len(output.rstrip("\n").split("\n")) > 2):
        fault = "%s run %d: %s (%s)" % (name, n, output.strip().replace("\n", " / ")[:200], what)
    elif name == "ornvale" and (code != 0 or any(sign in output for sign in WINDOW_LIBRARY_COMPLAINTS)):
        fault = "%s run %d: exit %d %s (%s)" % (name, n, code, output.strip().replace("\n", " / ")[:300], what)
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
    if name == "textio":
        return (RUNS[name][0], TEXTIO_STDIN)[n % 2]
    return RUNS[name][0]


def damaged_copy(name, seed, inputs, rng):
    """A damaged copy of the seed for the tool, and a text saying how."""
    if name in ("settings", "ornvale"):
        return damage_settings(inputs[seed], rng)
    if name == "textio":
        return damage_text(inputs[seed], rng)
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


# What the window library and the libraries below it print when the program
# hands them a size or a place they cannot take.
WINDOW_LIBRARY_COMPLAINTS = ("assert", "CRITICAL", "*** BUG ***", "-WARNING **")
# The X display of the ornvale runs.
DISPLAY = None


def answers(display):
    """Whether the X server of the display takes a client (true when there
    is no xdpyinfo to ask)."""
    if not shutil.which("xdpyinfo"):
        return True
    for _ in range(300):
        if subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return True
        time.sleep(0.1)
    return False


def start_display():
    """A virtual X server of the script's own and its display name. The
    server picks a free number and writes it; the runs start once it takes
    clients, so that a program that cannot open the display is a fault of
    its own. A server that takes none (another one's display, left behind)
    is stopped and another one started."""
    for _ in range(5):
        server, display = start_server()
        if answers(display):
            return server, display
        server.terminate()
        server.wait()
    sys.exit("no Xvfb took clients")


def start_server():
    """A started Xvfb and the display it chose."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
                               "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = os.read(read_end, 64).decode().strip()
    os.close(read_end)
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", choices=sorted(RUNS) + ["all"], default="all")
    parser.add_argument("--bin", help="folder of the programs (default build/bin)")
    parser.add_argument("--runs", type=int, default=300, help="damaged inputs per tool")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=60, help="seconds before a run counts as hung")
    parser.add_argument("--keep", help="folder for copies of the inputs that failed")
    parser.add_argument("--jobs", type=int, default=2, help="runs at the same time")
    parser.add_argument("--messages", action="store_true", help="count the runs by their first error line")
    args = parser.parse_args()
    if args.bin:
        global BIN
        BIN = os.path.abspath(args.bin)
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="damaged-inputs-")
    server = None
    if args.tool == "ornvale":
        global DISPLAY
        server, DISPLAY = start_display()
    try:
        inputs = build_inputs(work)
        faults = []
        for name in TOOLS + ("ornvale",):
            if args.tool == name or (args.tool == "all" and name in TOOLS):
                faults += campaign(name, inputs, args.runs, rng, work, args.timeout, args.keep, args.jobs,
                                   args.messages)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if server:
            server.terminate()
            server.wait()
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
