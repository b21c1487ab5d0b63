#!/usr/bin/env python3
"""Shrinks a program that differs: removes lines (chunks, then single lines)
as long as the reference still accepts and runs the program and the suite
still differs from it in the same way (the same failing step and message,
or different reports).

  reduce.py seed-12.vhd reduced.vhd [--bin build/bin]
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run  # noqa: E402


def outcome(text, bindir, timeout):
    """The class of difference of a program text, or None when it agrees or
    the reference refuses it."""
    work = tempfile.mkdtemp(prefix="difftest-reduce-")
    try:
        with open(os.path.join(work, "p.vhd"), "w") as f:
            f.write(text)
        ref, problem = run.run_reference(work, timeout)
        if problem:
            return None
        ours, problem = run.run_ours(work, bindir, timeout)
        if problem:
            return run.classes({"problem": problem})[0]
        diffs = run.compare(run.parse_reference(ref), run.parse_ours(ours))
        return "reports differ" if diffs else None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def reduce(lines, want, bindir, timeout):
    n = max(1, len(lines) // 4)
    while True:
        i = len(lines) - n
        changed = False
        while i >= 0:
            trial = lines[:i] + lines[i + n:]
            if outcome("\n".join(trial) + "\n", bindir, timeout) == want:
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
    text = open(args.program).read()
    want = outcome(text, args.bin, args.timeout)
    if want is None:
        print("the program does not differ", file=sys.stderr)
        return 1
    print("keeping: %s" % want, file=sys.stderr)
    lines = reduce(text.splitlines(), want, args.bin, args.timeout)
    with open(args.output, "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
