#!/usr/bin/env bash
# Installs, builds, and runs the tool chain on the example design.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
work=$(mktemp -d)
cp examples/*.vhd "$work"/
cd "$work"
for f in *.vhd; do
  "$OLDPWD"/build/bin/velmor "$f"
done
ls -l "$work"
