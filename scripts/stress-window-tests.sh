#!/usr/bin/env bash
# Runs the interactive simulator's window tests while busy loops load the
# machine, as many rounds as asked (default 1), and reports every test that
# failed. The window tests wait for states, never for fixed times, so a
# loaded machine must only make them slower. Needs a built tree.
# Usage: stress-window-tests.sh [ROUNDS] [BUSY_LOOPS (default 4 per core)] [PARALLEL_TESTS (default 4)]
set -uo pipefail
cd "$(dirname "$0")/../build/tests/gui"
rounds=${1:-1}
loops=${2:-$(($(nproc) * 4))}
parallel=${3:-4}

busy=()
stop_busy() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
}
trap stop_busy EXIT
for ((i = 0; i < loops; ++i)); do
    (while :; do :; done) &
    busy+=($!)
done

failed=0
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round: $loops busy loops, load $(cut -d' ' -f1-3 /proc/loadavg)"
    if ! ctest -R '^Ornvale' -j"$parallel" --output-on-failure >"stress-round-$round.log" 2>&1; then
        failed=1
        grep -E '\(Failed\)|\(Timeout\)|\*\*\*' "stress-round-$round.log"
    fi
    tail -3 "stress-round-$round.log" | head -1
done
exit $failed
