#!/usr/bin/env bash
# Configures and builds into build/ (Release). Extra arguments go to cmake's
# configure step. VUNDRAL_TARGETS="a b" builds only those targets (and what
# they need) instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUNDRAL_WERROR=ON "$@" >/dev/null
targets=()
for t in ${VUNDRAL_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
