#!/usr/bin/env bash
# Runs benchmark designs of scripts/bench/ through our tool chain and through
# the reference simulator (ghdl) one after the other, and prints for each the
# CPU seconds (user + system) and peak memory of the code generator, of kv
# and of the reference's run, and whether both printed the same reports.
#
# usage: scripts/bench-reference.sh [build directory] design:time ...
#   e.g. scripts/bench-reference.sh build elementbus:1ms corelike:20ms
# A design is a file scripts/bench/<design>.vhd whose top entity has its name,
# or a path to a .vhd file whose top entity is the file's base name.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$(cd "$1" && pwd); shift; fi
bin=$build/bin
command -v ghdl >/dev/null || { echo "bench-reference: ghdl not found" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cpu seconds and peak MB of the figures file /usr/bin/time wrote
figures() { awk '{ printf "%7.2f s %7.1f MB", $1 + $2, $3 / 1024 }' "$1"; }

printf '%-16s %-6s %-20s %-20s %-20s %s\n' design time tavex kv reference reports
for entry in "$@"; do
    design=${entry%%:*} time=${entry#*:}
    source=$top/scripts/bench/$design.vhd
    if [[ $design == *.vhd ]]; then source=$design; design=$(basename "$design" .vhd); fi
    dir=$work/$design
    mkdir -p "$dir" && cp "$source" "$dir/$design.vhd" && cd "$dir" || exit 1
    if ! { "$bin/velmor" "$design.vhd" "$design.an" && "$bin/brisken" "$design.zq" "$design.an" "$design" &&
           /usr/bin/time -o tavex.time -f '%U %S %M' "$bin/tavex" "$design.zq" "$design.vx"; } >chain.log 2>&1; then
        echo "$design: our tool chain failed"; continue
    fi
    /usr/bin/time -o kv.time -f '%U %S %M' "$bin/kv" -q "$time" "$design.vx" >kv.log 2>&1
    if ! { ghdl -a --std=93c "$design.vhd" && ghdl -e --std=93c "$design"; } >ghdl.log 2>&1; then
        echo "$design: the reference did not build it"; continue
    fi
    /usr/bin/time -o ghdl.time -f '%U %S %M' ghdl -r --std=93c "$design" --stop-time="$time" >ghdl.out 2>&1
    ours=$(sed -n 's/^.*Report note: //p' kv.log)
    theirs=$(sed -n 's/^.*(report note): //p' ghdl.out)
    same=differ
    [ "$ours" = "$theirs" ] && same="same ($(printf '%s' "$ours" | grep -c .) lines)"
    printf '%-16s %-6s %-20s %-20s %-20s %s\n' "$design" "$time" "$(figures tavex.time)" "$(figures kv.time)" \
        "$(figures ghdl.time)" "$same"
done
