#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vundral
# needs. Quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libgl-dev libxkbcommon-dev
  qt6-translations-l10n qt6-l10n-tools qt6-tools-dev libc-l10n
  libpng-dev zlib1g-dev libdeflate-dev libjpeg-dev libstb-dev
  libfftw3-dev libcli11-dev nlohmann-json3-dev
  libwebp-dev libgif-dev libimagequant-dev libopenexr-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth time
  locales
  help2man gzip librsvg2-bin
  desktop-file-utils appstream man-db binutils dpkg-dev apt
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that numbers read and show the same under a German locale,
# where the decimal separator is a comma; the desktop program takes the German
# texts of system errors from this locale (with libc-l10n's catalogue).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${SUDO[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
