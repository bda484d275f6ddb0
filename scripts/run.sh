#!/usr/bin/env bash
# Installs what is missing, builds the two programs (not the tests and
# benchmarks: scripts/test.sh builds those), and starts Vundral. Without a
# display it makes the default texture with the command-line tool instead.
set -euo pipefail
cd "$(dirname "$0")/.."
VUNDRAL_TARGETS="vundral vundral-cli" scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/vundral
fi
echo "No display found: making the default texture with the command-line tool instead."
mkdir -p out
build/app/vundral-cli -o out/water.png
