#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# for a bounded time, starting from the seeds in tests/fuzz/corpus (new
# inputs go to build-fuzz/corpus/, never into the repository).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 30); TARGETs from fuzz_png, fuzz_jpeg, fuzz_bmp,
# fuzz_number_text, fuzz_cli_options, fuzz_settings_file (default all). Fails when a target finds
# a crash, a sanitizer report, a leak, a broken property, an input slower
# than 10 s, one needing more than 2 GiB in all or more than 128 MiB in one
# allocation; the input is kept in
# build-fuzz/findings/ and replays with: build-fuzz/tests/fuzz/TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
if [ $# -gt 0 ]; then shift; fi
all=(fuzz_png fuzz_jpeg fuzz_bmp fuzz_number_text fuzz_cli_options fuzz_settings_file)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all[@]}"); fi

declare -A seeds=([fuzz_png]=png [fuzz_jpeg]=jpeg [fuzz_bmp]=bmp
                  [fuzz_number_text]=number_text [fuzz_cli_options]=cli_options
                  [fuzz_settings_file]=settings_file)
declare -A maxlen=([fuzz_png]=16384 [fuzz_jpeg]=16384 [fuzz_bmp]=16384
                   [fuzz_number_text]=128 [fuzz_cli_options]=512 [fuzz_settings_file]=4096)

scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DVUNDRAL_FUZZ=ON -DVUNDRAL_BUILD_GUI=OFF -DVUNDRAL_BUILD_TESTS=OFF -DVUNDRAL_BUILD_BENCH=OFF -DVUNDRAL_WERROR=ON >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/findings
failed=()
for target in "${targets[@]}"; do
  name="${seeds[$target]:?unknown fuzz target $target}"
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  dict=()
  if [ -f "tests/fuzz/$name.dict" ]; then dict=("-dict=tests/fuzz/$name.dict"); fi
  log="build-fuzz/$target.log"
  status=0
  # The engine's loops would otherwise start a thread per core per input.
  OMP_NUM_THREADS=1 "build-fuzz/tests/fuzz/$target" "${dict[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=128 -max_len="${maxlen[$target]}" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "$target: ${runs:-?} runs in ${seconds} s, exit status $status"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    grep -E "ERROR|SUMMARY|property violated|Test unit written" "$log" | head -20 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings in: ${failed[*]} (logs in build-fuzz/*.log, inputs in build-fuzz/findings/)"
  exit 1
fi
