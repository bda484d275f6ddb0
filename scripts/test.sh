#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite in five
# stages: the normal build (build/), the Debian package built from a clean
# folder and checked (build-package/, scripts/package.sh,
# tests/install/check_package.sh), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, scripts/sanitize.sh), the engine,
# picture and command-line tests under ThreadSanitizer with two threads
# (build-tsan/, scripts/tsan.sh), and every fuzz target for a bounded time
# (build-fuzz/, scripts/fuzz.sh). The exit status is that of the first stage
# that fails.
#
#   VUNDRAL_SKIP_PACKAGE=1    skips the package stage
#   VUNDRAL_SKIP_SANITIZE=1   skips the sanitizer stage
#   VUNDRAL_SKIP_TSAN=1       skips the ThreadSanitizer stage
#   VUNDRAL_SKIP_FUZZ=1       skips the fuzzing stage
#   VUNDRAL_FUZZ_SECONDS=N    seconds per fuzz target (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

stage() {
  local name="$1"
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name: passed in $((SECONDS - start)) s"
}

stage "tests" bash -c 'scripts/build.sh && ctest --test-dir build --output-on-failure --parallel "$(nproc)"'
if [ "${VUNDRAL_SKIP_PACKAGE:-0}" != 1 ]; then
  stage "package" bash -c 'deb=$(scripts/package.sh) && tests/install/check_package.sh "$deb"'
fi
if [ "${VUNDRAL_SKIP_SANITIZE:-0}" != 1 ]; then
  stage "tests under the sanitizers" scripts/sanitize.sh
fi
if [ "${VUNDRAL_SKIP_TSAN:-0}" != 1 ]; then
  stage "tests under ThreadSanitizer" scripts/tsan.sh
fi
if [ "${VUNDRAL_SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzzing" scripts/fuzz.sh "${VUNDRAL_FUZZ_SECONDS:-30}"
fi
