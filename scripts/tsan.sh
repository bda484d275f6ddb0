#!/usr/bin/env bash
# Builds the engine, picture and command-line tests and vundral-cli with
# ThreadSanitizer (clang) into build-tsan/ and runs them with two threads or more; any data race or other
# report fails the stage, also one from a vundral-cli run by the tests.
# Extra arguments go to every test program (e.g. --gtest_filter=FrameGeneration.*).
#
#   VUNDRAL_TSAN_THREADS=N   threads of the engine's parallel loops (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build-tsan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DVUNDRAL_TSAN=ON -DVUNDRAL_WERROR=ON -DVUNDRAL_BUILD_GUI=OFF -DVUNDRAL_BUILD_BENCH=OFF >/dev/null
programs=(engine_tests image_tests cli_tests)
cmake --build build-tsan --parallel "$(nproc)" --target "${programs[@]}" vundral-cli

reports="$PWD/build-tsan/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files, so that those of a vundral-cli started by a test are
# seen too. ignore_noninstrumented_modules: FFTW, libpng and zlib are not
# built with ThreadSanitizer, so only accesses from Vundral's code are
# checked; the worker threads synchronise through the C++ library's mutexes
# and condition variables, which ThreadSanitizer follows. The suppressions
# file holds third-party code only.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1:suppressions=$PWD/tests/reliability/tsan.supp:log_path=$reports/report:exitcode=66:history_size=4"
# The engine's loops take OMP_NUM_THREADS threads: at least two, whatever the
# machine has.
export OMP_NUM_THREADS="${VUNDRAL_TSAN_THREADS:-2}"

# Left out: a write past the file size limit (ulimit -f) kills a program
# under ThreadSanitizer with SIGBUS in the runtime's own memory, before any
# of Vundral's code is reached; the normal and AddressSanitizer stages run it.
skip="-CliRun.OutputPastTheFileSizeLimitExitsWithOneAndKeepsTheOldFile"

status=0
start=$SECONDS
for program in "${programs[@]}"; do
  binary="$(find build-tsan/tests -type f -name "$program" -perm -u+x | head -n 1)"
  echo "-- $program"
  "$binary" --gtest_brief=1 "--gtest_filter=$skip" "$@" || status=1
done
echo "-- the tests took $((SECONDS - start)) s"

if compgen -G "$reports/report*" >/dev/null; then
  echo "ThreadSanitizer reports:" >&2
  cat "$reports"/report* >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "a test failed under ThreadSanitizer" >&2
  exit 1
fi
echo "no ThreadSanitizer reports"
