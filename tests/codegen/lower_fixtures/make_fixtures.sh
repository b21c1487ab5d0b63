#!/bin/sh
# Remakes the elaborated design files of the lowering tests from their VHDL
# sources with the suite's own analyzer and elaborator:
#   sh tests/codegen/lower_fixtures/make_fixtures.sh build/bin
# The sources are analysed in a fixed scratch directory, so the source
# names the files hold do not depend on where the tree lies.
set -e
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=/tmp/lower-fixtures
rm -rf "$work"
mkdir -p "$work"
cd "$work"
for design in loops:loops_top subprograms:subprograms_top uplevel:uplevel_top; do
    name=${design%%:*}
    top=${design#*:}
    cp "$here/$name.vhd" .
    "$bin/velmor" "$name.vhd" "$name.an" >/dev/null
    "$bin/brisken" "$name.zq" "$name.an" "$top" rtl >/dev/null
    cp "$name.zq" "$here/$name.zq"
done
rm -rf "$work"
