#!/usr/bin/env python3
"""Compares what the analyzers of two builds make.

Each build's analyzer re-analyses the IEEE library from its sources, then
analyses every case of tests/regress/cases.txt (its design files and
libraries), every conformance case (valid and invalid) and every design of
the repro folder, always in the same run directory. The object files, the
library indexes, the messages the analyzer prints (codes, file names and line
numbers) and its exit codes must be equal.

usage: scripts/compare_analysis.py REFERENCE_DIR BUILD_DIR [WORK_DIR]
  REFERENCE_DIR and BUILD_DIR each hold bin/velmor; REFERENCE_DIR also holds
  etc/oxbury/ (the registry file), which both builds use; the regress cases
  use the reference's IEEE library (lib/), so that their objects name the
  same library files.
  COMPARE_JOBS=N runs N cases at once (default 4).
"""
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
regress = os.path.join(top, "tests", "regress")
shared = os.path.join(top, "..", "shared")
if not os.path.isdir(os.path.join(shared, "conformance")):
    shared = "/work/shared"
conformance = os.path.join(shared, "conformance", "vests", "billowitch")
repro = os.path.join(shared, "repro")
vital_sources = os.path.join(shared, "ieee-reference", "vital95")


def ieee_packages():
    """The IEEE packages in their order of analysis: (object, [sources])."""
    with open(os.path.join(top, "cmake", "ieee_library.cmake")) as f:
        text = f.read()
    dirs = dict(re.findall(r"set\((IEEE_\w*SOURCE_DIR) (\S+) CACHE", text))
    body = re.search(r"set\(ieee_packages(.*?)\)\n", text, re.S).group(1)
    packages = []
    for entry in re.findall(r'"([^"]+)"', body):
        for name, value in dirs.items():
            entry = entry.replace("${%s}" % name, value)
        parts = entry.split("|")
        packages.append((parts[0], parts[1:]))
    return packages


def ieee_step(d):
    """Writes the IEEE design files into d; the steps that analyse them."""
    lib = os.path.join(d, "lib")
    os.makedirs(lib, exist_ok=True)
    steps = []
    for obj, sources in ieee_packages():
        with open(os.path.join(d, obj + ".vhd"), "w") as out:
            for source in sources:
                with open(source) as f:
                    out.write(f.read())
        steps.append(["-L" + lib, "-O" + lib + "/ieee.lib", obj + ".vhd", "lib/" + obj + ".an"])
    return steps


def vital_library(d, home):
    """Copies home's IEEE library into d/ieee and writes the design files of
    the VITAL packages there; returns the folder and the packages' names."""
    lib = os.path.join(d, "ieee")
    os.makedirs(lib, exist_ok=True)
    for entry in os.listdir(os.path.join(home, "lib")):
        shutil.copy(os.path.join(home, "lib", entry), lib)
    names = ("vital_timing", "vital_primitives")
    for name in names:
        with open(os.path.join(lib, name + ".vhd"), "w") as out:
            for part in (name + ".vhdl", name + "-body.vhdl"):
                with open(os.path.join(vital_sources, part)) as f:
                    out.write(f.read())
    return lib, names


def regress_step(case):
    def prepare(d):
        steps = []
        search = []
        if case["vital"]:
            lib, names = vital_library(d, library_home)
            for name in names:
                steps.append(["-L" + lib, "-O" + lib + "/ieee.lib", "ieee/" + name + ".vhd", "ieee/" + name + ".an"])
            search.append("-L" + lib)
        source = case["source"]
        if source.endswith(".files"):
            folder = os.path.dirname(source)
            with open(os.path.join(regress, source)) as f:
                for line in f:
                    words = line.split()
                    if not words or words[0].startswith("#"):
                        continue
                    shutil.copy(os.path.join(regress, folder, words[1]), d)
                    steps.append(search + ["-O" + words[0] + ".lib", os.path.basename(words[1])])
        else:
            shutil.copy(os.path.join(regress, source), d)
            steps.append(search + [os.path.basename(source), "design.an"])
        return steps
    return prepare


def files_step(paths, libraries=None):
    """Analyses the files in order, each into its library (default work)."""
    def prepare(d):
        steps = []
        for i, path in enumerate(paths):
            shutil.copy(path, d)
            library = libraries[i] if libraries else "work"
            steps.append(["-O" + library + ".lib", os.path.basename(path)])
        return steps
    return prepare


def read_cases():
    cases = [("ieee", ieee_step)]
    with open(os.path.join(regress, "cases.txt")) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            case = dict(source=words[1], vital="ieee:vital" in words[5:])
            cases.append(("regress/" + words[0], regress_step(case)))
    for kind in ("compliant", "non_compliant/analyzer_failure", "non_compliant/simulator_failure"):
        folder = os.path.join(conformance, kind)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".vhd"):
                cases.append(("conformance/%s/%s" % (kind, name), files_step([os.path.join(folder, name)])))
    for name in sorted(os.listdir(repro)):
        path = os.path.join(repro, name)
        if name.endswith(".vhd"):
            cases.append(("repro/" + name, files_step([path])))
        elif os.path.isdir(path):
            manifest = os.path.join(path, "manifest.txt")
            if os.path.exists(manifest):
                entries = [line.split() for line in open(manifest)]
                entries = [e for e in entries if len(e) == 3 and e[0] == "file"]
                paths = [os.path.join(path, e[2]) for e in entries]
                libraries = [e[1] for e in entries]
            else:
                paths = [os.path.join(path, f) for f in sorted(os.listdir(path)) if f.endswith(".vhd")]
                libraries = None
            cases.append(("repro/" + name, files_step(paths, libraries)))
    return cases


# The installation whose registry file (and IEEE library) both builds use.
library_home = None


def analyse(tool_dir, prepare, d, keep):
    """Runs the case's analyses in the run directory d, then moves d to keep.
    Writes every command's exit code and output to keep/messages.txt."""
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    env = dict(os.environ)
    env["OXBURY_REGISTRY"] = os.path.join(library_home, "etc", "oxbury", "registry.ini")
    log = []
    try:
        for args in prepare(d):
            r = subprocess.run([os.path.join(tool_dir, "bin", "velmor")] + args, cwd=d, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            log.append("$ velmor %s\nexit %d\n%s" % (" ".join(args), r.returncode, r.stdout.decode(errors="replace")))
    except subprocess.TimeoutExpired as e:
        log.append("timeout: %s" % e)
    with open(os.path.join(d, "messages.txt"), "w") as f:
        f.write("".join(log))
    shutil.rmtree(keep, ignore_errors=True)
    os.makedirs(os.path.dirname(keep), exist_ok=True)
    shutil.move(d, keep)


def made_files(d):
    found = {}
    for root, _, names in os.walk(d):
        for name in names:
            if name.endswith((".an", ".lib")) or name == "messages.txt":
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    found[os.path.relpath(path, d)] = f.read()
    return found


def compare(reference, build, work, name, prepare):
    run_dir = os.path.join(work, "run", name.replace("/", "_"))
    ref_dir = os.path.join(work, "reference", name)
    new_dir = os.path.join(work, "build", name)
    if not os.path.exists(os.path.join(ref_dir, "messages.txt")):
        analyse(reference, prepare, run_dir, ref_dir)
    analyse(build, prepare, run_dir, new_dir)
    ref, new = made_files(ref_dir), made_files(new_dir)
    if set(ref) != set(new):
        return "files made differ: %s" % " ".join(sorted(set(ref) ^ set(new)))
    differing = sorted(f for f in ref if ref[f] != new[f])
    return ("differ: " + " ".join(differing)) if differing else None


def main(args):
    if len(args) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    reference, build = os.path.abspath(args[0]), os.path.abspath(args[1])
    work = os.path.abspath(args[2] if len(args) > 2 else "/tmp/compare-analysis")
    global library_home
    library_home = reference
    cases = read_cases()
    with ThreadPoolExecutor(int(os.environ.get("COMPARE_JOBS", "4"))) as pool:
        results = list(pool.map(lambda c: (c[0], compare(reference, build, work, *c)), cases))
    differing = [(name, r) for name, r in results if r]
    for name, reason in differing:
        print("DIFFERS %s: %s" % (name, reason))
    groups = {}
    for name, _ in results:
        group = name.split("/")[0]
        groups[group] = groups.get(group, 0) + 1
    print("analysis: %d cases compared (%s), %d differ" %
          (len(cases), ", ".join("%s %d" % g for g in sorted(groups.items())), len(differing)))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
