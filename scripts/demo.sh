#!/usr/bin/env bash
# Installs, builds, and runs the tool chain on the example design.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bash scripts/install-deps.sh
bash scripts/build.sh
work=$(mktemp -d)
cp examples/*.vhd "$work"/
cd "$work"
# Analyse the package and the counter into the library indexed by work.lib;
# the IEEE library comes from the build's lib/ directory.
"$top"/build/bin/velmor -Owork.lib counter_pkg.vhd
"$top"/build/bin/velmor -Owork.lib counter.vhd
# Elaborate the counter into an elaborated design file, generate its code
# into a design image and simulate it for 100 ns (its ports are not driven,
# so it prints nothing).
"$top"/build/bin/brisken counter.zq counter.an counter
"$top"/build/bin/tavex counter.zq counter.vx
"$top"/build/bin/kv 100ns counter.vx
# The testbench drives the counter (a reset, a clock, the enable low for two
# cycles) and reports its count at every falling edge of the clock.
"$top"/build/bin/velmor -Owork.lib counter_tb.vhd
"$top"/build/bin/brisken counter_tb.zq counter_tb.an counter_tb
"$top"/build/bin/tavex counter_tb.zq counter_tb.vx
"$top"/build/bin/kv 200ns counter_tb.vx
# The ticker, a design without IEEE packages: 50 ns of simulation.
"$top"/build/bin/velmor ticker.vhd
"$top"/build/bin/brisken ticker.zq ticker.an ticker
"$top"/build/bin/tavex ticker.zq ticker.vx
"$top"/build/bin/kv 50ns ticker.vx
# A design split the usual way (examples/split): a package and its body in
# two files of library mathlib, an entity and its architecture in two files
# of work, and a testbench; each file analysed in order into its library.
# The elaborator finds the architecture and the package body through the
# library indexes.
split=$(mktemp -d)
cp "$top"/examples/split/*.vhd "$split"/
(
  cd "$split"
  "$top"/build/bin/velmor -Omathlib.lib saturate_pkg.vhd
  "$top"/build/bin/velmor -Omathlib.lib saturate_body.vhd
  "$top"/build/bin/velmor -Owork.lib accumulator.vhd
  "$top"/build/bin/velmor -Owork.lib accumulator_rtl.vhd
  "$top"/build/bin/velmor -Owork.lib accumulator_tb.vhd
  "$top"/build/bin/brisken accumulator_tb.zq accumulator_tb.an accumulator_tb
  "$top"/build/bin/tavex accumulator_tb.zq accumulator_tb.vx
  "$top"/build/bin/kv 100ns accumulator_tb.vx
)
# The library utility can rebuild the same index from the object files.
"$top"/build/bin/shelvar rebuilt.lib counter_pkg.an
"$top"/build/bin/shelvar rebuilt.lib counter.an
ls -l "$work"
