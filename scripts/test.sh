#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# The exit status is the suite's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
