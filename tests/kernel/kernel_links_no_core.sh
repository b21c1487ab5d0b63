#!/bin/sh
# Checks that the simulation kernel stands apart from the compiler core: the
# kernel target does not name `core` among its link libraries, and no symbol
# that the kernel archive needs is defined (strongly) by the core archive.
# usage: kernel_links_no_core.sh <link libraries file> <nm> <kernel archive> <core archive>
set -u
libraries=$1 nm=$2 kernel=$3 core=$4
status=0

if tr ';' '\n' <"$libraries" | grep -qx core; then
    echo "the kernel target links core: $(cat "$libraries")"
    status=1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$nm" -u "$kernel" | awk 'NF == 2 { print $2 }' | sort -u >"$work/needed"
"$nm" --defined-only "$kernel" | awk 'NF == 3 { print $3 }' | sort -u >"$work/kernel"
"$nm" --defined-only "$core" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u >"$work/core"
comm -23 "$work/needed" "$work/kernel" | comm -12 - "$work/core" >"$work/from_core"
if [ -s "$work/from_core" ]; then
    echo "the kernel needs these symbols of the core library:"
    cat "$work/from_core"
    status=1
fi
exit $status
