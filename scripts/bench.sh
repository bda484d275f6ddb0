#!/usr/bin/env bash
# Builds Release and runs the benchmark: a table of times, ratios to the
# plain loops and peak memory (a few minutes). With the command-line tool
# built, also measures its peak memory for a 1024 x 1024 x 32 texture.
# Extra arguments go to vundral_bench (e.g. --only filters).
# VUNDRAL_BASELINE_CLI=/path/to/vundral-cli (an earlier build) adds that tool
# to the end-to-end table.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)" --target vundral_bench
# The end-to-end table runs the tool, so it is built whenever there is one.
if cmake --build build --target help | grep -q '^vundral-cli:'; then
  cmake --build build --parallel "$(nproc)" --target vundral-cli
fi

baseline=()
if [ -n "${VUNDRAL_BASELINE_CLI:-}" ]; then baseline=(--baseline-cli "$VUNDRAL_BASELINE_CLI"); fi
build/bench/vundral_bench "${baseline[@]}" "$@"

if [ $# -eq 0 ] && [ -x build/app/vundral-cli ]; then
  echo
  echo "4b. Peak memory of the command-line tool: 1024 x 1024 x 32, Gaussian radius 4, Textur mode"
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
  /usr/bin/time -v build/app/vundral-cli --width 1024 --height 1024 --frames 32 \
    --blur gauss --radius 4 --mode texture -o "$out/water.png" >"$out/stdout" 2>"$out/time" || {
    echo "  vundral-cli failed:"; sed 's/^/  /' "$out/time"; exit 1; }
  kib="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out/time")"
  seconds="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$out/time")"
  fields=$((36 * 1024 * 1024 * 32))
  awk -v kib="$kib" -v fields="$fields" -v t="$seconds" 'BEGIN {
    printf "  max RSS %.1f MiB = %.3f x the fields (36 B per texel and frame, %.1f MiB); wall clock %s\n",
      kib / 1024, kib * 1024 / fields, fields / 1048576, t
    printf "  (an export as one strip needs another W x F x H x 4 = %.1f MiB)\n", 4 * 1024 * 1024 * 32 / 1048576
  }'
fi
