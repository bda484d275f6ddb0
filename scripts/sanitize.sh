#!/usr/bin/env bash
# Builds the program and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak checking on) into build-asan/ and runs the
# suite there; any finding fails its test. Extra arguments go to ctest
# (e.g. -R ui_). Optimised a little (-O1) so the suite stays quick, with
# assertions and debug information kept.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DVUNDRAL_SANITIZE=ON -DVUNDRAL_BUILD_BENCH=OFF -DVUNDRAL_WERROR=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" "$@"
