#!/usr/bin/env python3
"""Shrinks a program that differs: removes lines (chunks, then single lines)
as long as the reference still accepts and runs the program and the suite
still differs from it in the same way (the same failing step and message,
or different reports). A design of several files is a folder with a
manifest.txt (as run.py saves it): the lines of each file are removed in
turn, and a file left empty is dropped.

  reduce.py seed-12.vhd reduced.vhd [--bin build/bin]
  reduce.py seed-12 reduced [--bin build/bin]
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run  # noqa: E402


def outcome(design, bindir, timeout):
    """The class of difference of a design, or None when it agrees or the
    reference refuses it."""
    work = tempfile.mkdtemp(prefix="difftest-reduce-")
    try:
        run.write_design(design, work)
        ref, problem = run.run_reference(work, timeout, design)
        if problem:
            return None
        ours, problem = run.run_ours(work, bindir, timeout, design)
        if problem:
            return run.classes({"problem": problem})[0]
        diffs = run.compare(run.parse_reference(ref), run.parse_ours(ours))
        return "reports differ" if diffs else None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def with_text(design, index, lines):
    """The design with the lines of its file `index` replaced; a file left
    without lines is dropped."""
    files = list(design.files)
    lib, name, _ = files[index]
    if any(l.strip() for l in lines):
        files[index] = (lib, name, "\n".join(lines) + "\n")
    else:
        del files[index]
    return run.structgen.Design(files, design.top, design.options, [], design.std)


def reduce(design, index, want, bindir, timeout):
    """The lines of file `index` of the design, shrunk."""
    lines = design.files[index][2].splitlines()
    n = max(1, len(lines) // 4)
    while True:
        i = len(lines) - n
        changed = False
        while i >= 0:
            trial = lines[:i] + lines[i + n:]
            if outcome(with_text(design, index, trial), bindir, timeout) == want:
                lines = trial
                changed = True
                print("%d lines" % len(lines), file=sys.stderr)
            i -= n
        if n == 1 and not changed:
            return lines
        if not changed:
            n = max(1, n // 2)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("output")
    ap.add_argument("--bin", default=run.DEFAULT_BIN)
    ap.add_argument("--timeout", type=int, default=30)
    args = ap.parse_args()
    folder = os.path.isdir(args.program)
    if folder:
        design = run.load_design(args.program)
    else:
        design = run.structgen.Design([("work", "p.vhd", open(args.program).read())], "top", [], [])
    want = outcome(design, args.bin, args.timeout)
    if want is None:
        print("the program does not differ", file=sys.stderr)
        return 1
    print("keeping: %s" % want, file=sys.stderr)
    for index in range(len(design.files) - 1, -1, -1):
        design = with_text(design, index, reduce(design, index, want, args.bin, args.timeout))
    if folder:
        run.save_design(design, args.output)
    else:
        with open(args.output, "w") as f:
            f.write(design.files[0][2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
