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
# Elaborate the counter into an elaborated design file.
"$top"/build/bin/brisken counter.zq counter.an counter
# The counter's rising_edge reads an attribute of a signal parameter, which
# the code generator does not lower yet; the ticker runs through the whole chain: code
# generation into a design image, and 50 ns of simulation.
"$top"/build/bin/velmor ticker.vhd
"$top"/build/bin/brisken ticker.zq ticker.an ticker
"$top"/build/bin/tavex ticker.zq ticker.vx
"$top"/build/bin/kv 50ns ticker.vx
# The library utility can rebuild the same index from the object files.
"$top"/build/bin/shelvar rebuilt.lib counter_pkg.an
"$top"/build/bin/shelvar rebuilt.lib counter.an
ls -l "$work"
