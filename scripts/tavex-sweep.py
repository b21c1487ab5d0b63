#!/usr/bin/env python3
"""Runs the analyzer, the elaborator in every elaboration mode and the code
generator over every regress case and every valid conformance case, and
lists each design and mode where a tool stops on an internal fault: a text
"assertion failed", "Internal error" (or another check of the node model),
an end by a signal, or no end within the time limit.

Regress cases are read from tests/regress/cases.txt as scripts/compare-images.py
reads them (their elaborator and code generator options, data files, design
file lists and the VITAL library); the row's own -fn/-D0/-D1/-D2 give way to the
mode being run. Conformance cases are the compliant and simulator_failure
cases of ../shared/conformance, elaborated from the unit the conformance test
picks. Faults are printed grouped by tool and message, then the designs a
tool refused with an ordinary message (the first error line), then the
counts per mode.

usage: scripts/tavex-sweep.py [-j N] [--build DIR] [--work DIR]
                              [--only regress|conformance] [--mode NAME]...
                              [--match TEXT]
  --build  the build directory holding bin/, lib/ and etc/oxbury/ (./build)
  --work   scratch directory (default /tmp/tavex-sweep); each design keeps
           its directory there, so a fault can be run again by hand
  --mode   default, fn, D1, D0fn, D0 (all five when not given)
  --match  only designs whose name contains TEXT
Exit status 1 when any fault was found.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import types
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load_compare_images():
    """The regress case reading and front end of scripts/compare-images.py."""
    path = os.path.join(top, "scripts", "compare-images.py")
    module = types.ModuleType("compare_images")
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


compare_images = load_compare_images()

MODES = {"default": [], "fn": ["-fn"], "D1": ["-D1"], "D0fn": ["-D0", "-fn"], "D0": ["-D0"]}
MODE_OPTIONS = {"-fn", "-D0", "-D1", "-D2"}
TIME_LIMIT = 300

# Texts that only an internal fault prints: the node model's checks
# (ir/ir_fatal.cpp) and the tools' "Internal error" reports.
FAULT_TEXTS = ("assertion failed", "Internal error", "Invalid index value", "Index too large",
               "Looking up a non-existant value", "trying to access virtual field")


def fault_in(tool, returncode, output):
    """The fault a tool's run shows, or None."""
    if returncode is None:
        return "%s: no end within %d s" % (tool, TIME_LIMIT)
    if returncode < 0:
        return "%s: ended by signal %d" % (tool, -returncode)
    for line in output.splitlines():
        if any(text in line for text in FAULT_TEXTS):
            return "%s: %s" % (tool, line.strip())
    return None


def shape_of(fault):
    """The fault's message with its file names, numbers and names in quotes
    taken out, so that faults of one shape group together."""
    text = re.sub(r"\S+\.(vhdl?|an|zq|vx|lib)\b", "FILE", fault)
    text = re.sub(r"\(\S*:\d+\)", "(FILE:N)", text)
    text = re.sub(r"\b\d+\b", "N", text)
    # Design names: an instance or an object named in the message.
    text = re.sub(r"\b(for|of) \w+", r"\1 NAME", text)
    text = re.sub(r": (?!interface\b)\w+ of NAME", ": NAME of NAME", text)
    return text


def run_tool(build, tool, args, cwd):
    try:
        r = subprocess.run([os.path.join(build, "bin", tool)] + args, cwd=cwd, env=compare_images.environment(),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIME_LIMIT)
        return r.returncode, r.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return None, ""


class Failed(Exception):
    """A stage that did not make its output (a refusal ends the chain): the
    tool and its first error line."""

    def __init__(self, tool, output):
        lines = [l.strip() for l in output.splitlines() if "Error" in l] or [l.strip() for l in output.splitlines() if l.strip()]
        super().__init__("%s: %s" % (tool, lines[0] if lines else "no output"))


def regress_chain(build, case, mode, d):
    """Runs the case's front end in mode d; returns the faults seen."""
    elab = [o for o in case["elab"] if o not in MODE_OPTIONS] + MODES[mode]
    for data in case["data"]:
        shutil.copy(os.path.join(compare_images.regress, data), os.path.join(d, os.path.basename(data)))
    try:
        compare_images.front_end(build, dict(case, elab=elab), d)
    except compare_images.ToolFailed as e:
        fault = fault_in(e.tool, e.returncode, e.output)
        if fault:
            return [fault]
        raise Failed(e.tool, e.output)
    return tavex(build, case["gen"], d)


def tavex(build, gen, d):
    code, out = run_tool(build, "tavex", gen + ["design.zq", "design.vx"], d)
    fault = fault_in("tavex", code, out)
    if fault:
        return [fault]
    if code != 0:
        raise Failed("tavex", out)
    return []


CONFORMANCE = os.path.join(top, "..", "shared", "conformance", "vests", "billowitch")


def conformance_cases():
    cases = []
    for kind in ("compliant", os.path.join("non_compliant", "simulator_failure")):
        folder = os.path.join(CONFORMANCE, kind)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".vhd"):
                cases.append(dict(name="conformance/" + name, path=os.path.join(folder, name)))
    return cases


def conformance_top(source):
    """The unit the conformance test elaborates: the last configuration of
    the entity of the file's last architecture, else that entity."""
    entity = ""
    for m in re.finditer(r"\barchitecture\s+\w+\s+of\s+(\w+)\s+is\b", source, re.I):
        entity = m.group(1)
    found = ""
    for line in source.splitlines():
        m = re.search(r"^\s*configuration\s+(\w+)\s+of\s+(\w+)\s+is\b", line, re.I)
        if m and m.group(2).lower() == entity.lower():
            found = m.group(1)
    return found or entity


def conformance_chain(build, case, mode, d):
    with open(case["path"], errors="replace") as f:
        source = f.read()
    name = os.path.basename(case["path"])
    shutil.copy(case["path"], os.path.join(d, name))
    data = os.path.join(CONFORMANCE, "compliant", "iofiles")
    if os.path.isdir(data):
        for entry in os.listdir(data):
            if '"%s"' % entry in source:
                shutil.copy(os.path.join(data, entry), os.path.join(d, entry))
    obj = name[:-4] + ".an"
    stages = (("velmor", [name]), ("brisken", MODES[mode] + ["design.zq", obj, conformance_top(source)]))
    for tool, args in stages:
        code, out = run_tool(build, tool, args, d)
        fault = fault_in(tool, code, out)
        if fault:
            return [fault]
        if code != 0:
            raise Failed(tool, out)
    return tavex(build, [], d)


def sweep_one(build, work, job):
    kind, case, mode = job
    d = os.path.join(work, case["name"].replace("/", "_") + "." + mode)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    try:
        if kind == "regress":
            faults = regress_chain(build, case, mode, d)
        else:
            faults = conformance_chain(build, case, mode, d)
        state, refusal = "fault" if faults else "made", None
    except Failed as e:
        faults, state, refusal = [], "refused", str(e)
    if not faults:
        shutil.rmtree(d, ignore_errors=True)
    return kind, case["name"], mode, state, faults, refusal


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[2].split("Exit status")[0].rstrip())
    parser.add_argument("-j", type=int, default=4)
    parser.add_argument("--build", default=os.path.join(top, "build"))
    parser.add_argument("--work", default="/tmp/tavex-sweep")
    parser.add_argument("--only", choices=("regress", "conformance"))
    parser.add_argument("--mode", action="append", choices=sorted(MODES))
    parser.add_argument("--match", default="")
    options = parser.parse_args()
    build, work = os.path.abspath(options.build), os.path.abspath(options.work)
    compare_images.library_home = build
    modes = options.mode or list(MODES)

    designs = []
    if options.only != "conformance":
        seen = set()
        for case in compare_images.read_cases():
            # Rows that differ only in run options or mode build the same images.
            key = (case["source"], case["top"], case["vital"], tuple(case["gen"]), tuple(case["data"]),
                   tuple(o for o in case["elab"] if o not in MODE_OPTIONS))
            if key not in seen:
                seen.add(key)
                designs.append(("regress", case))
    if options.only != "regress":
        designs += [("conformance", case) for case in conformance_cases()]
    jobs = [(kind, case, mode) for kind, case in designs if options.match in case["name"] for mode in modes]

    with ThreadPoolExecutor(options.j) as pool:
        results = list(pool.map(lambda job: sweep_one(build, work, job), jobs))

    groups = defaultdict(list)
    counts = {mode: defaultdict(int) for mode in modes}
    refusals = []
    for kind, name, mode, state, faults, refusal in results:
        counts[mode][state] += 1
        if refusal:
            refusals.append((name, mode, refusal))
        for fault in faults:
            groups[shape_of(fault)].append((name, mode, fault))
    for shape, hits in sorted(groups.items(), key=lambda item: -len(item[1])):
        print("== %s (%d)" % (shape, len(hits)))
        for name, mode, fault in sorted(hits):
            print("   %-50s %-8s %s" % (name, mode, fault))
    if refusals:
        print("== refused with a message (not faults)")
        for name, mode, refusal in sorted(refusals):
            print("   %-50s %-8s %s" % (name, mode, refusal))
    print()
    print("%-8s %8s %8s %8s %8s" % ("mode", "runs", "made", "refused", "faults"))
    for mode in modes:
        c = counts[mode]
        print("%-8s %8d %8d %8d %8d" % (mode, c["made"] + c["refused"] + c["fault"], c["made"], c["refused"], c["fault"]))
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
