#!/usr/bin/env python3
"""Compares the design images (.vx) that two builds of the tool chain make.

Every case of tests/regress/cases.txt (with its elaborator and code generator
options, its design files and libraries) and every design of scripts/bench/
goes through the analyzer, the elaborator and the code generator of a
reference installation and of a build; the images must be equal byte for
byte. The reference's outputs are kept in the work directory, so a second run
only runs the build's tools again.

usage: scripts/compare-images.py REFERENCE_DIR BUILD_DIR [WORK_DIR]
  REFERENCE_DIR and BUILD_DIR each hold bin/ (velmor, brisken, tavex);
  REFERENCE_DIR also holds lib/ (the IEEE library) and etc/oxbury/ (the
  registry file), which both chains use.
  COMPARE_FAST=1 gives the reference's elaborated design (.zq) to the
  build's code generator, for changes that touch the code generator only.
  COMPARE_JOBS=N runs N cases at once (default 4).
  COMPARE_MODES=all makes every image in each elaboration mode (default,
  -fn, -D1, -D1 -fn, -D0, -D0 -fn; the case's own mode options give way);
  a case the elaborator or code generator refuses in a mode compares its
  refusal (the tool and its messages) instead of its image.
  COMPARE_CONFORMANCE=1 adds the valid conformance cases (top: the last
  configuration of the entity of the file's last architecture, else that
  entity).
  COMPARE_REFERENCE_ONLY=1 makes the reference's outputs and stops, so that
  a later run after a change only runs the build's tools.
  COMPARE_MADE_ONLY=1 compares only the cases whose reference outputs a
  run made before (a reference run stopped part way).
  Then compare_analysis.py compares what the two analyzers make (object
  files, library indexes, messages) over the regress, conformance and repro
  cases, in WORK_DIR/analysis; COMPARE_ANALYSIS=0 leaves that out and
  COMPARE_ANALYSIS=only runs it alone.
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import compare_analysis

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
regress = os.path.join(top, "tests", "regress")


def read_cases():
    cases = []
    with open(os.path.join(regress, "cases.txt")) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            name, source, entity = words[0], words[1], words[2]
            elab, gen, data, vital = [], [], [], False
            for option in words[5:]:
                if option.startswith("elab:"):
                    elab.append(option[5:])
                elif option.startswith("gen:"):
                    gen.append(option[4:])
                elif option.startswith("data:"):
                    data.append(option[5:])
                elif option == "ieee:vital":
                    vital = True
            cases.append(dict(name=name, source=source, top=entity, elab=elab, gen=gen, data=data, vital=vital))
    for design in sorted(os.listdir(os.path.join(top, "scripts", "bench"))):
        if design.endswith(".vhd"):
            stem = design[:-4]
            cases.append(dict(name="bench_" + stem, source="../../scripts/bench/" + design, top=stem,
                              elab=[], gen=[], data=[], vital=False))
    return cases


MODES = {"default": [], "fn": ["-fn"], "D1": ["-D1"], "D1fn": ["-D1", "-fn"], "D0": ["-D0"], "D0fn": ["-D0", "-fn"]}
MODE_OPTIONS = {"-fn", "-D0", "-D1", "-D2"}


def in_modes(cases):
    """Each case once per elaboration mode, its own mode options replaced."""
    moded = []
    for case in cases:
        for mode, options in MODES.items():
            elab = [o for o in case["elab"] if o not in MODE_OPTIONS] + options
            moded.append(dict(case, name=case["name"] + "." + mode, elab=elab))
    return moded


def conformance_top(source):
    """The last configuration of the entity of the file's last architecture,
    else that entity."""
    entity = ""
    for m in re.finditer(r"\barchitecture\s+\w+\s+of\s+(\w+)\s+is\b", source, re.I):
        entity = m.group(1)
    found = ""
    for line in source.splitlines():
        m = re.search(r"^\s*configuration\s+(\w+)\s+of\s+(\w+)\s+is\b", line, re.I)
        if m and m.group(2).lower() == entity.lower():
            found = m.group(1)
    return found or entity


def conformance_cases():
    folder = os.path.join(compare_analysis.conformance, "compliant")
    cases = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".vhd"):
            with open(os.path.join(folder, name), errors="replace") as f:
                entity = conformance_top(f.read())
            cases.append(dict(name="conformance_" + name[:-4], source=os.path.join(folder, name), top=entity,
                              elab=[], gen=[], data=[], vital=False))
    return cases


def design_files(source):
    if not source.endswith(".files"):
        return [("work", source, False)]
    folder = os.path.dirname(source)
    files = []
    with open(os.path.join(regress, source)) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            files.append((words[0], os.path.join(folder, words[1]), len(words) > 2 and words[2] == "top"))
    return files


class ToolFailed(RuntimeError):
    """A tool that ended with a non-zero status (negative: ended by a signal)."""

    def __init__(self, tool, args, returncode, output):
        super().__init__("%s %s failed (%d):\n%s" % (tool, " ".join(args), returncode, output))
        self.tool, self.returncode, self.output = tool, returncode, output


def run(tool_dir, tool, args, cwd, env=None):
    r = subprocess.run([os.path.join(tool_dir, "bin", tool)] + args, cwd=cwd, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        raise ToolFailed(tool, args, r.returncode, r.stdout.decode(errors="replace"))


# The installation whose registry file and IEEE library both chains use:
# the reference's, so that the objects name the same library files.
library_home = None


def environment():
    env = dict(os.environ)
    env["OXBURY_REGISTRY"] = os.path.join(library_home, "etc", "oxbury", "registry.ini")
    return env


def front_end(tool_dir, case, d):
    """Analyses and elaborates the case in d; returns nothing, leaves design.zq."""
    env = environment()
    search = []
    if case["vital"]:
        lib, names = compare_analysis.vital_library(d, library_home)
        for name in names:
            vital_env = dict(env, OXBURY_REGISTRY=os.path.join(lib, "no-registry.ini"))
            run(tool_dir, "velmor", ["-L" + lib, "-O" + lib + "/ieee.lib", name + ".vhd"], lib, vital_env)
        search.append("-L" + lib)
    files = design_files(case["source"])
    listed = case["source"].endswith(".files")
    top_object, top_marked = "design.an", False
    for library, path, is_top in files:
        base = os.path.basename(path)
        shutil.copy(os.path.join(regress, path), os.path.join(d, base))
        if listed:
            if not top_marked:
                top_object = os.path.splitext(base)[0] + ".an"
            top_marked = top_marked or is_top
            run(tool_dir, "velmor", search + ["-O" + library + ".lib", base], d, env)
        else:
            run(tool_dir, "velmor", search + [base, top_object], d, env)
    run(tool_dir, "brisken", search + case["elab"] + ["design.zq", top_object, case["top"]], d, env)


def image(tool_dir, case, d, keep, zq_from=None):
    """Makes the case's image in the run directory d, then moves d to keep.

    Both installations run in the same directory: the elaborated design
    holds the paths of its source files."""
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for data in case["data"]:
        shutil.copy(os.path.join(regress, data), os.path.join(d, os.path.basename(data)))
    try:
        if zq_from:
            shutil.copy(os.path.join(zq_from, "design.zq"), os.path.join(d, "design.zq"))
        else:
            front_end(tool_dir, case, d)
        run(tool_dir, "tavex", case["gen"] + ["design.zq", "design.vx"], d, environment())
    finally:
        shutil.rmtree(keep, ignore_errors=True)
        os.makedirs(os.path.dirname(keep), exist_ok=True)
        shutil.move(d, keep)


def refusal(error):
    """What a refused run says, without the paths of the run."""
    if not isinstance(error, ToolFailed):
        return str(error)
    return "%s %d\n%s" % (error.tool, error.returncode, error.output)


def compare(reference, build, work, fast, reference_only, case):
    run_dir = os.path.join(work, "run", case["name"])
    ref_dir = os.path.join(work, "reference", case["name"])
    new_dir = os.path.join(work, "build", case["name"])
    refused_file = os.path.join(ref_dir, "refused.txt")
    if not os.path.exists(os.path.join(ref_dir, "design.vx")) and not os.path.exists(refused_file):
        try:
            image(reference, case, run_dir, ref_dir)
        except RuntimeError as e:
            with open(refused_file, "w") as f:
                f.write(refusal(e))
    if reference_only:
        return None
    refused = None
    if os.path.exists(refused_file):
        with open(refused_file) as f:
            refused = f.read()
    try:
        image(build, case, run_dir, new_dir, ref_dir if fast and not refused else None)
    except RuntimeError as e:
        if refused is not None:
            return "same refusal" if refusal(e) == refused else "refusals differ: " + refusal(e).splitlines()[0]
        return "build: " + str(e)
    if refused is not None:
        return "reference: " + refused.splitlines()[0]
    if not filecmp.cmp(os.path.join(ref_dir, "design.vx"), os.path.join(new_dir, "design.vx"), False):
        return "images differ"
    if not fast and not filecmp.cmp(os.path.join(ref_dir, "design.zq"), os.path.join(new_dir, "design.zq"), False):
        return "elaborated designs differ (images equal)"
    return None


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    reference, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else "/tmp/compare-images")
    global library_home
    library_home = reference
    fast = os.environ.get("COMPARE_FAST") == "1"
    analysis = os.environ.get("COMPARE_ANALYSIS", "1")
    analysis_result = 0
    if analysis != "0":
        analysis_result = compare_analysis.main([reference, build, os.path.join(work, "analysis")])
        if analysis == "only":
            return analysis_result
    cases = read_cases()
    if os.environ.get("COMPARE_CONFORMANCE") == "1":
        cases += conformance_cases()
    if os.environ.get("COMPARE_MODES") == "all":
        cases = in_modes(cases)
    reference_only = os.environ.get("COMPARE_REFERENCE_ONLY") == "1"
    if os.environ.get("COMPARE_MADE_ONLY") == "1":
        def made(case):
            d = os.path.join(work, "reference", case["name"])
            return any(os.path.exists(os.path.join(d, f)) for f in ("design.vx", "refused.txt"))
        cases = [c for c in cases if made(c)]
    with ThreadPoolExecutor(int(os.environ.get("COMPARE_JOBS", "4"))) as pool:
        results = list(pool.map(lambda c: (c, compare(reference, build, work, fast, reference_only, c)), cases))
    if reference_only:
        print("%d reference outputs made" % len(cases))
        return analysis_result
    refused = [c["name"] for c, r in results if r == "same refusal"]
    differing = [(c["name"], r) for c, r in results if r and r != "same refusal" and not r.startswith("reference:")]
    skipped = [(c["name"], r) for c, r in results if r and r.startswith("reference:")]
    for name, reason in skipped:
        print("skipped %s (%s)" % (name, reason))
    for name, reason in differing:
        print("DIFFERS %s: %s" % (name, reason))
    print("%d designs compared (%d refused alike by both), %d differ, %d not made by the reference" %
          (len(cases) - len(skipped), len(refused), len(differing), len(skipped)))
    return 1 if differing or analysis_result else 0


if __name__ == "__main__":
    sys.exit(main())
