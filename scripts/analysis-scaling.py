#!/usr/bin/env python3
"""Analysis time against the size of the design file.

Generates design files that grow in one direction at a time (more design
units, deeper nesting, longer operator chains, more name suffixes after a
syntax error), analyses each with the built velmor and prints the time per
size and per item. The time per item should stay about the same as the
files grow: analysis is meant to be linear in the file. This is a
benchmark run on demand, not a test.

    scripts/analysis-scaling.py [--build DIR] [--quick]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def many_units(n):
    return "".join(f"entity e{i} is\nend;\n" for i in range(n))


def many_packages_and_bodies(n):
    return "".join(f"package p{i} is\n  constant k : integer := {i};\nend;\n" for i in range(n))


def architecture(declarations, statements):
    return f"entity top is\nend;\narchitecture a of top is\n{declarations}\nbegin\n{statements}\nend;\n"


def nested_blocks(n):
    return architecture("", "b: block begin\n" * n + "end block;\n" * n)


def nested_parentheses(n):
    return architecture("  constant c : integer := " + "(" * n + "1" + ")" * n + ";", "")


def nested_subprograms(n):
    return architecture("  procedure p is\n" * n + "  begin end;\n" * n, "")


def adding_chain(n):
    return architecture("  signal x, y : integer;", "  y <= x" + " + x" * n + ";")


def suffixes_after_error(n):
    return architecture("  constant c : integer := ;", "  x" + "(1)" * n + " <= 1;")


def processes_with_calls(n):
    functions = ("  function inc(x : integer) return integer is begin return x + 1; end;\n"
                 "  function maximum(a, b : integer) return integer is\n"
                 "  begin if a > b then return a; end if; return b; end;\n")
    signals = "".join(f"  signal s{i} : integer := 0;\n" for i in range(n + 1))
    processes = "".join(f"  p{i} : process (s{i}) begin s{i + 1} <= inc(s{i}) + maximum(s{i}, 2); end process;\n"
                        for i in range(n))
    return architecture(functions + signals, processes)


# (what grows, generator, sizes, sizes with --quick)
SERIES = [
    ("design units", many_units, [5000, 10000, 20000, 40000, 100000], [5000, 10000, 20000, 40000]),
    ("packages", many_packages_and_bodies, [1000, 3000, 10000, 30000], [1000, 3000]),
    ("nested blocks", nested_blocks, [100, 300, 900], [100, 300, 900]),
    ("nested parentheses", nested_parentheses, [100, 300, 900], [100, 300, 900]),
    ("nested subprograms", nested_subprograms, [1000, 3000, 10000, 20000], [1000, 3000]),
    ("+ chain terms", adding_chain, [300, 1000, 3000], [300, 1000, 3000]),
    ("( suffixes after an error", suffixes_after_error, [1000, 3000, 10000, 32000], [1000, 3000, 10000]),
    ("processes with calls", processes_with_calls, [400, 800, 1600, 3200], [400, 800, 1600]),
]


def analyse(velmor, directory, name, text):
    path = os.path.join(directory, name + ".vhd")
    with open(path, "w") as f:
        f.write(text)
    env = dict(os.environ, OXBURY_REGISTRY=os.path.join(directory, "none.ini"))
    start = time.monotonic()
    run = subprocess.run([velmor, path, os.path.join(directory, name + ".an")], cwd=directory, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.monotonic() - start
    return elapsed, run.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "build"), help="build directory")
    parser.add_argument("--quick", action="store_true", help="smaller sizes only")
    args = parser.parse_args()
    velmor = os.path.join(args.build, "bin", "velmor")
    if not os.access(velmor, os.X_OK):
        sys.exit(f"no analyzer at {velmor}: build it first")

    with tempfile.TemporaryDirectory(prefix="scaling.") as directory:
        # The start-up of the program (and of the emulator, where there is
        # one) is taken off every time.
        startup = min(analyse(velmor, directory, "empty", "")[0] for _ in range(3))
        print(f"start-up: {startup:.2f} s, taken off the times below")
        for what, generate, sizes, quick_sizes in SERIES:
            print(f"{what}:")
            first_per_item = None
            for n in quick_sizes if args.quick else sizes:
                elapsed, code = analyse(velmor, directory, "f", generate(n))
                elapsed = max(elapsed - startup, 0.0)
                per_item = max(elapsed / n, 1e-9)
                first_per_item = first_per_item or per_item
                print(f"  {n:>7}  {elapsed:8.2f} s  {per_item * 1e6:9.1f} us each  "
                      f"x{per_item / first_per_item:5.2f}  exit {code}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
