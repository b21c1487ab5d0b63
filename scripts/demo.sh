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
# Generate the design image (its data, hierarchy and types; process code is
# not generated yet) and list what it holds.
"$top"/build/bin/tavex counter.zq counter.vx
"$top"/build/bin/vxdump counter.vx
# The library utility can rebuild the same index from the object files.
"$top"/build/bin/shelvar rebuilt.lib counter_pkg.an
"$top"/build/bin/shelvar rebuilt.lib counter.an
ls -l "$work"
