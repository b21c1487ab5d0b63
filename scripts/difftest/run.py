#!/usr/bin/env python3
"""Differential tester: runs generated VHDL programs through the suite
(velmor, brisken, tavex, kv) and through the reference simulator (ghdl) and
reports where the printed reports differ.

Each process of a generated program tags its reports; the reports of each
tag, with the simulation time at which they were printed, must be the same
in both runs. A program that the suite fails to analyse, elaborate, generate
or run differs as a whole. A program that differs is saved with both
outputs under the output directory; with --localize each of its fragments
is run alone to name the one that differs.

  run.py --seeds 1-200 -j4                    200 programs, four at a time
  run.py --family ieee --seeds 1-200          programs over the IEEE packages
  run.py --seeds 7 --keep                     one program, its files kept
  run.py --exclude whole_out,wait_zero        leave out kinds or features
  run.py --expected tests/difftest/expected_differences.txt
                                              leave out what that list names
  run.py --list                               the kinds and features
  run.py --expected FILE --confirm            also check that each class the
                                              list leaves out still differs
                                              on the seeds its line gives

Exit status: 0 when every program agreed, 1 when one differed, 2 on bad
usage, 77 when the reference simulator is not installed.
"""

import argparse
import concurrent.futures
import decimal
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ieeegen  # noqa: E402
import structgen  # noqa: E402
import vhdlgen  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BIN = os.path.normpath(os.path.join(HERE, "..", "..", "build", "bin"))
STOP_TIME = "20us"
UNITS_FS = {"fs": 1, "ps": 10**3, "ns": 10**6, "us": 10**9, "ms": 10**12, "sec": 10**15,
            "min": 60 * 10**15, "hr": 3600 * 10**15}

REF_LINE = re.compile(r"^.*?:\d+:\d+:@(\d+)(fs|ps|ns|us|ms|sec|min|hr):\((report|assertion) (note|warning|error|failure)\): (.*)$")
OUR_LINE = re.compile(r"^(?:Error )?\(.*?:\d+\) (Report|Assertion) (note|warning|error|failure): (.*)$")
OUR_TIME = re.compile(r"^(\d+)(?:\.(\d+))?$")
TAG = re.compile(r"^(f\d+(?:\.\w+)?): ")


def parse_reference(text):
    """(time in fs, severity, text) of each report the reference printed."""
    out = []
    for line in text.splitlines():
        m = REF_LINE.match(line)
        if m:
            out.append((int(m.group(1)) * UNITS_FS[m.group(2)], m.group(4), m.group(5)))
    return out


def parse_ours(text):
    """(time in fs, severity, text) of each report the batch simulator
    printed; -V gives the time in ns on a line of its own at each advance."""
    out, now = [], 0
    for line in text.splitlines():
        t = OUR_TIME.match(line)
        if t:
            now = int((decimal.Decimal(line) * 10**6).to_integral_value())
            continue
        m = OUR_LINE.match(line)
        if m:
            out.append((now, m.group(2), m.group(3)))
    return out


def by_tag(reports):
    streams = {}
    for time, severity, text in reports:
        m = TAG.match(text)
        tag = m.group(1) if m else "(untagged)"
        streams.setdefault(tag, []).append((time, severity, text))
    return streams


def show(report):
    time, severity, text = report
    return "@%dfs %s: %s" % (time, severity, text)


REAL_VALUE = re.compile(r"R\(([^)]*)\)")


def same_reals(x, y):
    """Two REAL images agree to five significant digits (REAL is single
    precision in the suite, double in the reference)."""
    try:
        a, b = float(x), float(y)
    except ValueError:
        return x == y
    return abs(a - b) <= 1e-5 * max(abs(a), abs(b)) + 1e-6


def same_report(x, y):
    """Two reports agree: the same time, severity and text, where the REAL
    values the text marks as R(image) need only agree to five digits."""
    if x == y:
        return True
    if x[:2] != y[:2]:
        return False
    if REAL_VALUE.sub("R()", x[2]) != REAL_VALUE.sub("R()", y[2]):
        return False
    return all(same_reals(a, b) for a, b in zip(REAL_VALUE.findall(x[2]), REAL_VALUE.findall(y[2])))


def compare(ref, ours):
    """The tags whose report streams differ, each with its first difference."""
    a, b = by_tag(ref), by_tag(ours)
    diffs = {}
    for tag in sorted(set(a) | set(b)):
        x, y = a.get(tag, []), b.get(tag, [])
        if len(x) == len(y) and all(same_report(p, q) for p, q in zip(x, y)):
            continue
        for i in range(max(len(x), len(y))):
            if i >= len(x) or i >= len(y) or not same_report(x[i], y[i]):
                diffs[tag] = (i, show(x[i]) if i < len(x) else "(no more reports)",
                              show(y[i]) if i < len(y) else "(no more reports)")
                break
    return diffs


def run(cmd, cwd, timeout):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode, p.stdout.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        return "timeout", (e.stdout or b"").decode("latin-1")


def first_problem(output):
    """The line that says why a step failed: an error message if there is one."""
    lines = [l for l in output.splitlines() if l.strip()]
    for l in lines:
        if re.search(r"error|Error|failed|assert|Internal|violation|Stack|Halted", l):
            return l.strip()
    return lines[-1].strip() if lines else ""


def program_design(generator, seed, enabled, only):
    """A program of the single-file kinds as a design of one file."""
    text, frags = generator.generate(seed, enabled, only)
    return structgen.Design([("work", "p.vhd", text)], "top", [], frags)


def make_design(seed, enabled, only, family):
    if family == "structure":
        return structgen.generate(seed, enabled)
    return program_design(GENERATORS[family], seed, enabled, only)


def write_design(design, work):
    for _, name, text in design.files:
        with open(os.path.join(work, name), "w") as f:
            f.write(text)


def run_reference(work, timeout, design):
    for lib, name, _ in design.files:
        code, out = run(["ghdl", "-a", "--std=" + design.std, "--work=" + lib, name], work, timeout)
        if code != 0:
            return None, "reference analysis: " + (out.splitlines() or [""])[0]
    code, out = run(["ghdl", "--elab-run", "--std=" + design.std, design.top, "--stop-time=" + STOP_TIME], work, timeout)
    if code != 0:
        return None, "reference run (%s): %s" % (code, first_problem(out))
    return out, None


def object_name(name):
    return os.path.splitext(name)[0] + ".an"


def run_ours(work, bindir, timeout, design):
    """The chain: each file analysed in order into its library (a program
    of one file keeps the object design.an), elaborated from the last
    file's object, code generated and simulated."""
    tool = lambda n: os.path.join(bindir, n)
    if len(design.files) == 1:
        steps = [("velmor", [tool("velmor"), design.files[0][1], "design.an"])]
        top_object = "design.an"
    else:
        steps = [("velmor", [tool("velmor"), "-O%s.lib" % lib, name]) for lib, name, _ in design.files]
        top_object = object_name(design.files[-1][1])
    steps += [("brisken", [tool("brisken")] + design.options + ["design.zq", top_object, design.top]),
              ("tavex", [tool("tavex"), "design.zq", "design.vx"])]
    for name, cmd in steps:
        code, out = run(cmd, work, timeout)
        if code != 0:
            return out, "%s (%s): %s" % (name, code, first_problem(out))
    code, out = run([tool("kv"), "-q", "-V", STOP_TIME, "design.vx"], work, timeout)
    if code != 0:
        return out, "kv (%s): %s" % (code, first_problem(out))
    return out, None


def check(seed, enabled, only, bindir, timeout, keep_dir=None, family="programs"):
    """Runs one program both ways. The result: 'agree', 'invalid' (the
    reference refused the program: a fault of the generator) or 'differ',
    with the differences and the outputs."""
    design = make_design(seed, enabled, only, family)
    work = keep_dir or tempfile.mkdtemp(prefix="difftest-")
    os.makedirs(work, exist_ok=True)
    try:
        write_design(design, work)
        ref_out, ref_problem = run_reference(work, timeout, design)
        res = {"seed": seed, "design": design, "fragments": design.fragments,
               "reference": ref_out or "", "ours": ""}
        if ref_problem:
            res.update(status="invalid", problem=ref_problem)
            return res
        ours_out, problem = run_ours(work, bindir, timeout, design)
        res["ours"] = ours_out
        if problem:
            res.update(status="differ", problem=problem, diffs={})
            return res
        diffs = compare(parse_reference(ref_out), parse_ours(ours_out))
        res.update(status="differ" if diffs else "agree", problem=None, diffs=diffs)
        return res
    finally:
        if not keep_dir:
            shutil.rmtree(work, ignore_errors=True)


def classes(res):
    """The classes a differing program falls in: the failing step, or the
    kind and features of each fragment whose reports differ."""
    if res.get("problem"):
        msg = re.sub(r"/\S*/", "", res["problem"])
        msg = re.sub(r"\d+", "N", msg)
        msg = re.sub(r"\(:[^)]*\)", "(...)", msg)
        return ["stops: " + msg[:120]]
    kinds = {t: (k, u) for t, k, u in res["fragments"]}
    out = []
    for tag in res["diffs"]:
        k, u = kinds.get(tag.split(".")[0], ("?", []))
        out.append("%s%s" % (k, (" + " + ", ".join(u)) if u else ""))
    return sorted(set(out))


def localize(res, enabled, bindir, timeout, family="programs"):
    """Runs each fragment of a program that stopped alone: the fragments that
    still fail name the class."""
    found = []
    for i, (tag, kind, used) in enumerate(res["fragments"]):
        idx = int(tag[1:])
        r = check(res["seed"], enabled, {idx}, bindir, timeout, family=family)
        if r["status"] == "differ":
            found.append("%s %s%s: %s" % (tag, kind, (" (" + ", ".join(used) + ")") if used else "",
                                          r.get("problem") or "; ".join("%s %s" % (t, d[1]) for t, d in r["diffs"].items())))
    return found


def save_design(design, path):
    """A design of several files goes to a folder of its own with a
    manifest.txt (the files in the order to analyse, the top and the
    elaborator's options), which reduce.py reads back."""
    os.makedirs(path, exist_ok=True)
    write_design(design, path)
    with open(os.path.join(path, "manifest.txt"), "w") as f:
        for lib, name, _ in design.files:
            f.write("file %s %s\n" % (lib, name))
        f.write("top %s\n" % design.top)
        if design.options:
            f.write("options %s\n" % " ".join(design.options))
        f.write("std %s\n" % design.std)


def load_design(path):
    files, top, options, std = [], "tb", [], "93"
    with open(os.path.join(path, "manifest.txt")) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "file":
                files.append((words[1], words[2], open(os.path.join(path, words[2])).read()))
            elif words and words[0] == "top":
                top = words[1]
            elif words and words[0] == "options":
                options = words[1:]
            elif words and words[0] == "std":
                std = words[1]
    return structgen.Design(files, top, options, [], std)


def save(res, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    base = os.path.join(out_dir, "seed-%s" % res["seed"])
    design = res["design"]
    if len(design.files) == 1:
        with open(base + ".vhd", "w") as f:
            f.write(design.files[0][2])
        saved = base + ".vhd"
    else:
        save_design(design, base)
        saved = base
    with open(base + ".reference.txt", "w") as f:
        f.write(res["reference"])
    with open(base + ".ours.txt", "w") as f:
        f.write(res["ours"])
    with open(base + ".diff.txt", "w") as f:
        f.write(describe(res) + "\n")
    return saved


def describe(res):
    lines = ["seed %s: %s" % (res["seed"], res["status"])]
    if res.get("problem"):
        lines.append("  " + res["problem"])
    for tag, (i, want, got) in sorted(res.get("diffs", {}).items()):
        lines.append("  %s report %d" % (tag, i + 1))
        lines.append("    reference: " + want)
        lines.append("    ours:      " + got)
    for l in res.get("localized", []):
        lines.append("  alone: " + l)
    return "\n".join(lines)


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            seeds += range(int(a), int(b) + 1)
        elif part:
            seeds.append(int(part))
    return seeds


def read_expected(path):
    """The classes an expected-differences list leaves out, each with the
    seeds that show its difference: a line names a kind or feature, then
    its seeds (numbers separated by commas), then the fault it meets."""
    entries = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) < 3 or not re.match(r"^[\d,-]+$", words[1]):
                raise ValueError("%s:%d: a line is: class, seeds, reason" % (path, number))
            entries.append((words[0], parse_seeds(words[1])))
    return entries


def run_seeds(seeds, enabled, args, report=True):
    """Runs the seeds; prints and saves each program that differs. The
    counts by status and the seeds of each class."""
    counts = {"agree": 0, "differ": 0, "invalid": 0}
    by_class = {}

    def one(seed):
        keep = os.path.join(args.out, "work-%d" % seed) if args.keep else None
        r = check(seed, enabled, None, args.bin, args.timeout, keep, args.family)
        if r["status"] == "differ" and args.localize and r.get("problem") and args.family != "structure":
            r["localized"] = localize(r, enabled, args.bin, args.timeout, args.family)
        return r
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for r in pool.map(one, seeds):
            counts[r["status"]] += 1
            if r["status"] == "agree":
                if report and not args.quiet:
                    print("seed %d: agree" % r["seed"])
                continue
            if report:
                path = save(r, args.out)
                print(describe(r))
                print("  saved as %s" % path)
            for c in classes(r) if r["status"] == "differ" else ["invalid: " + r["problem"][:120]]:
                by_class.setdefault(c, []).append(r["seed"])
            sys.stdout.flush()
    return counts, by_class


def summary(seeds, counts, by_class):
    print("\n%d programs: %d agreed, %d differed, %d refused by the reference"
          % (len(seeds), counts["agree"], counts["differ"], counts["invalid"]))
    for c, ss in sorted(by_class.items(), key=lambda kv: -len(kv[1])):
        print("  %4d  %s  (seeds %s%s)" % (len(ss), c, ", ".join(map(str, ss[:8])), ", ..." if len(ss) > 8 else ""))


GENERATORS = {"programs": vhdlgen, "structure": structgen, "ieee": ieeegen}


def family_of(name):
    """The family of generator whose kind or feature a name is."""
    for family in ("structure", "ieee"):
        if name in GENERATORS[family].ALL:
            return family
    return "programs"


def alone(name):
    """What a class of an expected-differences list is run with: the kinds of
    its family and that class, no other feature, so that the programs of its
    seeds stay the same while the list shrinks. A kind is run alone."""
    gen = GENERATORS[family_of(name)]
    if name in gen.KINDS and gen is structgen:
        return {name}
    return set(gen.KINDS) | {name}


def confirm(entries, args):
    """Runs each left-out class alone on the seeds its line gives: a class
    none of whose seeds differs any more is named, so that its line leaves
    the list."""
    stale = []
    for name, seeds in entries:
        if family_of(name) != args.family:
            continue
        counts, _ = run_seeds(seeds, alone(name), args, report=False)
        print("%s: %d of %d programs differ" % (name, counts["differ"], len(seeds)))
        if counts["differ"] == 0:
            stale.append(name)
    for name in stale:
        print("%s no longer differs on its seeds: remove it from the expected differences" % name)
    return not stale


def find_seeds(entries, seeds, args):
    """For each left-out class, the first seeds whose programs differ with
    that class alone."""
    for name, _ in entries:
        if family_of(name) != args.family:
            continue
        found = []
        for chunk in range(0, len(seeds), 8):
            _, by_class = run_seeds(seeds[chunk:chunk + 8], alone(name), args, report=False)
            found += sorted(set(s for ss in by_class.values() for s in ss))
            if len(found) >= 2:
                break
        print("%-20s %s" % (name, ",".join(map(str, found[:3])) or "(none)"))
        sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seeds", default="1-20", help="seeds: ranges and numbers, e.g. 1-100,250")
    ap.add_argument("--count", type=int, help="with --start: this many seeds")
    ap.add_argument("--start", type=int, default=1, help="first seed when --count is given")
    ap.add_argument("--family", choices=sorted(GENERATORS), default="programs",
                    help="programs: single-unit programs; structure: designs of several units, files and libraries; "
                         "ieee: programs over std_logic_1164, numeric_std, numeric_bit and math_real")
    ap.add_argument("--groups", help="kinds and features to use (default: all of the family)")
    ap.add_argument("--exclude", default="", help="kinds and features to leave out")
    ap.add_argument("--expected", help="expected-differences list: leave out what it names")
    ap.add_argument("-j", "--jobs", type=int, default=1)
    ap.add_argument("--bin", default=DEFAULT_BIN, help="directory of velmor, brisken, tavex and kv")
    ap.add_argument("--out", default="difftest-out", help="directory for the programs that differ")
    ap.add_argument("--keep", action="store_true", help="keep each program's work directory under --out")
    ap.add_argument("--localize", action="store_true", help="run each fragment of a program that stops alone")
    ap.add_argument("--timeout", type=int, default=120, help="seconds for each step")
    ap.add_argument("--list", action="store_true", help="list the kinds and features")
    ap.add_argument("--confirm", action="store_true",
                    help="with --expected: check that each listed class still differs on its seeds")
    ap.add_argument("--find-seeds", action="store_true",
                    help="with --expected: print seeds (among --seeds) that show each listed class")
    ap.add_argument("--print", dest="print_seed", type=int, help="print the program of a seed")
    ap.add_argument("--only", help="with --print: only the fragments of these indexes, e.g. 0,2")
    ap.add_argument("-q", "--quiet", action="store_true", help="print only differences and the summary")
    args = ap.parse_args()

    gen = GENERATORS[args.family]
    if args.list:
        for n, d in list(gen.KINDS.items()) + list(gen.FEATURES.items()):
            print("%-20s %s%s" % (n, "kind: " if n in gen.KINDS else "", d))
        return 0
    enabled = set(gen.ALL if not args.groups else args.groups.split(","))
    excluded = set(x for x in args.exclude.split(",") if x)
    if args.expected:
        try:
            excluded |= set(name for name, _ in read_expected(args.expected))
        except ValueError as e:
            print(e, file=sys.stderr)
            return 2
    # an expected-differences list names the classes of both families
    unknown = (enabled | excluded) - set(vhdlgen.ALL) - set(structgen.ALL) - set(ieeegen.ALL)
    if unknown or enabled - set(gen.ALL):
        print("unknown kinds or features: %s (see --list)" % ", ".join(sorted(unknown | (enabled - set(gen.ALL)))),
              file=sys.stderr)
        return 2
    enabled -= excluded
    excluded &= set(gen.ALL)
    if not enabled & set(gen.KINDS):
        print("no kind of program left", file=sys.stderr)
        return 2
    if args.print_seed is not None:
        only = set(int(x) for x in args.only.split(",")) if args.only else None
        design = make_design(args.print_seed, enabled, only, args.family)
        for lib, name, text in design.files:
            if len(design.files) > 1:
                print("-- file %s %s" % (lib, name))
            sys.stdout.write(text)
        if len(design.files) > 1:
            print("-- top %s %s" % (design.top, " ".join(design.options)))
        return 0
    if shutil.which("ghdl") is None:
        print("difftest: the reference simulator ghdl is not installed; nothing compared")
        return 77
    for tool in ("velmor", "brisken", "tavex", "kv"):
        if not os.access(os.path.join(args.bin, tool), os.X_OK):
            print("difftest: %s not found in %s" % (tool, args.bin), file=sys.stderr)
            return 2
    seeds = list(range(args.start, args.start + args.count)) if args.count else parse_seeds(args.seeds)
    if excluded:
        print("left out: %s" % ", ".join(sorted(excluded)))

    if args.find_seeds and args.expected:
        find_seeds(read_expected(args.expected), seeds, args)
        return 0
    counts, by_class = run_seeds(seeds, enabled, args)
    summary(seeds, counts, by_class)
    ok = counts["differ"] == 0 and counts["invalid"] == 0
    if args.confirm and args.expected:
        print("\nthe expected differences, each class alone on its seeds:")
        ok = confirm(read_expected(args.expected), args) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
