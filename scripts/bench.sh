#!/usr/bin/env bash
# Runs the whole tool chain (analyzer, elaborator, code generator, batch
# simulator) on the benchmark designs of scripts/bench/ and prints the wall
# time of each stage. A design that a stage cannot handle yet is reported
# with the stage's first message and the script goes on with the next one.
#
# usage: scripts/bench.sh [build directory]   (default: ./build)
# The tools and the IEEE library are brought up to date in that build
# directory first; with BENCH_NO_BUILD=1 they are used as they are.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" 2>/dev/null && pwd) || { echo "bench: no build directory ${1:-$top/build}" >&2; exit 1; }
bin=$build/bin

if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
    cmake --build "$build" -j"${BENCH_JOBS:-3}" --target velmor brisken tavex kv ieee_library >/dev/null \
        || { echo "bench: building the tools failed" >&2; exit 1; }
fi
for tool in velmor brisken tavex kv; do
    [ -x "$bin/$tool" ] || { echo "bench: $bin/$tool not found" >&2; exit 1; }
done

# design (file name without .vhd, also its top entity), simulated time
designs=(
    "events 10us"
    "compute 1ns"
    "vectors 20us"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The first error a tool printed, else its last line that is not blank.
first_message() {
    grep -m1 'Error ' "$1" | sed 's/^.*Error //' | grep . || grep -v '^[[:space:]]*$' "$1" | tail -n1
}

# run_stage <design> <stage> <output file or -> <program> <args...>: runs one
# stage in the design's directory, prints its time, fails when the program
# fails or leaves no output.
run_stage() {
    local design=$1 stage=$2 output=$3
    shift 3
    local log=$work/$design/$stage.log start end status
    start=$(now)
    (cd "$work/$design" && "$@") >"$log" 2>&1
    status=$?
    end=$(now)
    printf '  %-8s %8s s\n' "$stage" "$(seconds "$start" "$end")"
    if [ $status -ne 0 ] || { [ "$output" != - ] && [ ! -s "$work/$design/$output" ]; }; then
        echo "  $stage failed (exit $status): $(first_message "$log")"
        return 1
    fi
}

failed=()
for entry in "${designs[@]}"; do
    read -r design time <<<"$entry"
    mkdir -p "$work/$design"
    cp "$top/scripts/bench/$design.vhd" "$work/$design/"
    echo "$design (kv $time):"
    start=$(now)
    if run_stage "$design" velmor "$design.an" "$bin/velmor" "$design.vhd" "$design.an" &&
       run_stage "$design" brisken "$design.zq" "$bin/brisken" "$design.zq" "$design.an" "$design" &&
       run_stage "$design" tavex "$design.vx" "$bin/tavex" "$design.zq" "$design.vx" &&
       run_stage "$design" kv - "$bin/kv" -q "$time" "$design.vx"; then
        printf '  %-8s %8s s\n' total "$(seconds "$start" "$(now)")"
    else
        echo "  $design does not run through the chain yet; going on"
        failed+=("$design")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "not run to the end: ${failed[*]}"
    exit 1
fi
