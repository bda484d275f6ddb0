#!/usr/bin/env bash
# Builds the Debian package from a clean build folder (build-package/,
# Release, no tests or benchmarks) with CPack and prints the path of the
# .deb on standard output; everything else goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVUNDRAL_BUILD_TESTS=OFF -DVUNDRAL_BUILD_BENCH=OFF "$@" >&2
cmake --build build-package --parallel "$(nproc)" >&2
(cd build-package && cpack -G DEB) >&2
deb=(build-package/vundral_*.deb)
[ ${#deb[@]} -eq 1 ] && [ -f "${deb[0]}" ] || { echo "package.sh: expected one .deb in build-package/" >&2; exit 1; }
realpath "${deb[0]}"
