#!/usr/bin/env bash
# Checks a Debian package made by scripts/package.sh:
#
#   tests/install/check_package.sh vundral_VERSION_ARCH.deb
#
# its control fields and Depends, its contents, the programs and desktop entry
# extracted into a scratch root (with the checks of check_install.sh), and
# that apt accepts it: `apt-get install --simulate` resolves every Depends
# from the configured archives.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 PACKAGE.deb"
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
check="$here/check_install.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

field() {
  dpkg-deb -f "$deb" "$1"
}

# --- control fields ------------------------------------------------------------
[ "$(field Package)" = vundral ] || fail "package name is $(field Package)"
[ "$(field Section)" = graphics ] || fail "section is $(field Section), not graphics"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "maintainer \"$(field Maintainer)\" is not Name <address>"
[ -z "$(field Homepage)" ] || fail "Homepage $(field Homepage) given, but there is no web site"
depends=$(field Depends)
echo "Depends: $depends"
# The packages alone, without their versions and alternatives.
names=$(sed 's/ *([^)]*)//g; s/ *[|,] */\n/g' <<<"$depends")
# The libraries the programs link, as dpkg-shlibdeps names their packages.
wanted=(libc6 libstdc++6 libpng16-16 libdeflate0 libjpeg62-turbo libfftw3-double3 libopenexr-3-1-30)
dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$scratch/contents"
if grep -q ' \./usr/bin/vundral$' "$scratch/contents"; then
  wanted+=(libqt6core6 libqt6gui6 libqt6widgets6)
fi
for package in "${wanted[@]}"; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package"
done
! grep -q -- '-dev$' <<<"$names" || fail "Depends names a development package"

# --- contents --------------------------------------------------------------------
! grep -v ' \./usr/' "$scratch/contents" | grep -v ' \./$' ||
  fail "the package puts files outside /usr"
for program in vundral-cli vundral; do
  line=$(grep " ./usr/bin/$program\$" "$scratch/contents" || true)
  [ "$program" = vundral ] && [ -z "$line" ] && continue
  [[ "$line" == -rwxr-xr-x* ]] || fail "/usr/bin/$program missing or not mode 755: $line"
done
for file in usr/share/doc/vundral/copyright usr/share/man/man1/vundral-cli.1.gz; do
  grep -q " \./$file\$" "$scratch/contents" || fail "the package lacks /$file"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
head -n 1 "$root/usr/share/doc/vundral/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -Eq '^License: GPL-3.0-or-later$' "$root/usr/share/doc/vundral/copyright" ||
  fail "the copyright file does not name GPL-3.0-or-later"

# --- the extracted programs and files ---------------------------------------------
"$check" cli_runs "$root" "$(field Version)" "$source_dir"
echo "Extracted /usr/bin/vundral-cli --version: $(env -i "$root/usr/bin/vundral-cli" --version)"
"$check" man_pages "$root"
"$check" cli_man_page_options "$root"
if [ -e "$root/usr/bin/vundral" ]; then
  "$check" gui_starts "$root"
  "$check" desktop_entry "$root"
  "$check" metainfo "$root" "$(field Version)"
fi

# --- apt ------------------------------------------------------------------------
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get install --simulate $deb failed"; }
grep -Eq '^Inst vundral ' "$scratch/apt.log" || { cat "$scratch/apt.log" >&2; fail "apt would not install vundral"; }
echo "Package checked: $deb"
