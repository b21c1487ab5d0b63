#!/usr/bin/env bash
# Runs the whole tool chain (analyzer, elaborator, code generator, batch
# simulator) on the benchmark designs and prints, for each stage, its wall
# time, its CPU time (user + system) and its peak memory. The designs are
# those of scripts/bench/ and generated scaling designs: rings of 100, 1,000
# and 10,000 register instances (scripts/gen-chain.py), large design files
# of 400 to 3,200 distinct processes in one architecture
# (scripts/gen-processes.py), which only the analyzer is run on, and for the
# code generator 1,600 distinct processes (many1600), one process of 1,250,
# 5,000 and 10,000 lines (longN) and a for-generate of 1,000 iterations of
# one process (generate1000), all run through the whole chain, and
# for-generates of 10,000 and 100,000 processes each on a signal of its own
# iteration (owned10000, owned100000). A design that a stage
# cannot handle yet is reported with the stage's first message and the
# script goes on with the next one.
#
# usage: scripts/bench.sh [build directory]   (default: ./build)
# The tools and the IEEE library are brought up to date in that build
# directory first; with BENCH_NO_BUILD=1 they are used as they are.
# BENCH_ONLY="compute chain1000" runs only the designs named; a name chainN
# that is not in the list below is a ring of N instances made on demand, a
# name procsN a file of N processes, manyN the same through the chain, longN
# one process of N lines, generateN a for-generate of N iterations, ownedN
# the same with each process on a signal of its own.
# A design of scripts/bench/ with a file <design>.out beside it must print
# what that file holds; the script says so when it does not.
# BENCH_EMULATE=1 runs every stage under the i386 user-mode emulator
# (qemu-i386-static), as on machines whose kernel cannot run 32-bit programs.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" 2>/dev/null && pwd) || { echo "bench: no build directory ${1:-$top/build}" >&2; exit 1; }
bin=$build/bin
timer=/usr/bin/time

if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
    cmake --build "$build" -j"${BENCH_JOBS:-3}" --target velmor brisken tavex kv ieee_library >/dev/null \
        || { echo "bench: building the tools failed" >&2; exit 1; }
fi
for tool in velmor brisken tavex kv; do
    [ -x "$bin/$tool" ] || { echo "bench: $bin/$tool not found" >&2; exit 1; }
done
[ -x "$timer" ] || { echo "bench: $timer not found (Debian package time)" >&2; exit 1; }
emulator=()
if [ "${BENCH_EMULATE:-0}" = 1 ]; then
    emulator=("$(command -v qemu-i386-static)") || { echo "bench: qemu-i386-static not found" >&2; exit 1; }
fi

# design (file name without .vhd, also its top entity), simulated time (-:
# the analyzer alone), where the source comes from (a file of scripts/bench/,
# gen:N for a ring of N instances whose top is chain_top; procs:N, long:N
# generate:N and owned:N for the forms of scripts/gen-processes.py, whose top is
# procs_top)
designs=(
    "events 10us file"
    "compute 1ns file"
    "vectors 20us file"
    "lfsr 200us file"
    "longloop 1ns file"
    "additions 1ns file"
    "realloop 1ns file"
    "toggler 10us file"
    "rtlblock 1ms file"
    "gencells 20us file"
    "elementbus 1ms file"
    "elementbus10000 100us file"
    "corelike 20ms file"
    "chain100 2us gen:100"
    "chain1000 2us gen:1000"
    "chain10000 2us gen:10000"
    "procs400 - procs:400"
    "procs800 - procs:800"
    "procs1600 - procs:1600"
    "procs3200 - procs:3200"
    "many1600 100ns procs:1600"
    "long1250 100ns long:1250"
    "long5000 100ns long:5000"
    "long10000 100ns long:10000"
    "generate1000 100ns generate:1000"
    "owned10000 100ns owned:10000"
    "owned100000 100ns owned:100000"
)
for name in ${BENCH_ONLY:-}; do
    if [[ $name =~ ^chain([0-9]+)$ ]] && [[ " ${designs[*]} " != *" $name "* ]]; then
        designs+=("$name 2us gen:${BASH_REMATCH[1]}")
    fi
    if [[ $name =~ ^procs([0-9]+)$ ]] && [[ " ${designs[*]} " != *" $name "* ]]; then
        designs+=("$name - procs:${BASH_REMATCH[1]}")
    fi
    if [[ $name =~ ^(many|long|generate|owned)([0-9]+)$ ]] && [[ " ${designs[*]} " != *" $name "* ]]; then
        form=${BASH_REMATCH[1]/many/procs}
        designs+=("$name 100ns $form:${BASH_REMATCH[2]}")
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first error a tool printed, else its last line that is not blank.
first_message() {
    grep -m1 'Error ' "$1" | sed 's/^.*Error //' | grep . || grep -v '^[[:space:]]*$' "$1" | tail -n1
}

printf '  %-8s %9s %9s %10s\n' stage "wall s" "cpu s" "peak MB"

# run_stage <design> <stage> <output file or -> <program> <args...>: runs one
# stage in the design's directory, prints its figures, fails when the
# program fails or leaves no output.
run_stage() {
    local design=$1 stage=$2 output=$3
    shift 3
    local log=$work/$design/$stage.log figures=$work/$design/$stage.time status
    (cd "$work/$design" && "$timer" -o "$figures" -f '%e %U %S %M' "${emulator[@]}" "$@") >"$log" 2>&1
    status=$?
    read -r wall user system peak < <(tail -n1 "$figures")
    awk -v n="$stage" -v w="$wall" -v u="$user" -v s="$system" -v m="$peak" \
        'BEGIN { printf "  %-8s %9.2f %9.2f %10.1f\n", n, w, u + s, m / 1024 }'
    if [ $status -ne 0 ] || { [ "$output" != - ] && [ ! -s "$work/$design/$output" ]; }; then
        echo "  $stage failed (exit $status): $(first_message "$log")"
        return 1
    fi
}

failed=()
for entry in "${designs[@]}"; do
    read -r design time source <<<"$entry"
    if [ -n "${BENCH_ONLY:-}" ] && [[ " $BENCH_ONLY " != *" $design "* ]]; then continue; fi
    mkdir -p "$work/$design"
    entity=$design
    if [ "$source" = file ]; then
        cp "$top/scripts/bench/$design.vhd" "$work/$design/"
    elif [[ $source == procs:* ]]; then
        python3 "$top/scripts/gen-processes.py" "${source#procs:}" "$work/$design/$design.vhd" || exit 1
        entity=procs_top
    elif [[ $source == long:* || $source == generate:* || $source == owned:* ]]; then
        python3 "$top/scripts/gen-processes.py" "--${source%%:*}" "${source#*:}" "$work/$design/$design.vhd" || exit 1
        entity=procs_top
    else
        python3 "$top/scripts/gen-chain.py" "${source#gen:}" "$work/$design/$design.vhd" || exit 1
        entity=chain_top
    fi
    if [ "$time" = - ]; then
        echo "$design (analyzer only, $(wc -l <"$work/$design/$design.vhd") lines):"
        run_stage "$design" velmor "$design.an" "$bin/velmor" "$design.vhd" "$design.an" || failed+=("$design")
        continue
    fi
    echo "$design (kv $time):"
    if run_stage "$design" velmor "$design.an" "$bin/velmor" "$design.vhd" "$design.an" &&
       run_stage "$design" brisken "$design.zq" "$bin/brisken" "$design.zq" "$design.an" "$entity" &&
       run_stage "$design" tavex "$design.vx" "$bin/tavex" "$design.zq" "$design.vx" &&
       run_stage "$design" kv - "$bin/kv" -q "$time" "$design.vx"; then
        expected=$top/scripts/bench/$design.out
        if [ "$source" = file ] && [ -f "$expected" ] && ! diff -q "$expected" "$work/$design/kv.log" >/dev/null; then
            echo "  kv printed other than $design.out:"
            diff "$expected" "$work/$design/kv.log" | sed 's/^/    /'
            failed+=("$design")
        fi
    else
        echo "  $design does not run through the chain yet; going on"
        failed+=("$design")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "not run to the end: ${failed[*]}"
    exit 1
fi
