#!/usr/bin/env bash
# Checks on an installed tree ROOT (a DESTDIR, or an extracted package), one
# per subcommand; tests/install/CMakeLists.txt and check_package.sh call them.
#
#   check_install.sh install CMAKE BUILD_DIR ROOT    cmake --install into ROOT, prefix /usr
#   check_install.sh layout ROOT FILE...             ROOT holds exactly these files
#   check_install.sh cli_runs ROOT VERSION [FORBIDDEN_DIR...]
#                                                    the installed tool runs on its own
#   check_install.sh gui_starts ROOT                 the installed desktop program starts
#   check_install.sh man_pages ROOT                  every page renders without a warning
#   check_install.sh cli_man_page_options ROOT       the page and --help name the same options
#   check_install.sh desktop_entry ROOT              valid entry, its program and icon installed
#   check_install.sh metainfo ROOT VERSION [EXTRA.metainfo.xml...]
#                                                    valid AppStream data, matching the install
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  command -v "$1" >/dev/null || fail "$1 not found (package $2): run scripts/install-deps.sh"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The one file matching a pattern under ROOT.
only_file() {
  local matches=()
  for f in $1; do [ -e "$f" ] && matches+=("$f"); done
  [ ${#matches[@]} -eq 1 ] || fail "expected one file matching $1, found ${#matches[@]}"
  echo "${matches[0]}"
}

cmd_install() {
  local cmake="$1" build="$2" root="$3"
  rm -rf "$root"
  DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
}

cmd_layout() {
  local root="$1"
  shift
  printf '%s\n' "$@" | sort >"$scratch/expected"
  (cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$scratch/installed"
  diff -u "$scratch/expected" "$scratch/installed" >&2 ||
    fail "installed files differ from the expected ones (- missing, + unexpected)"
  for program in "$root"/usr/bin/*; do
    [ -x "$program" ] || fail "$program is not executable"
  done
}

# The installed programs must not reach into the build or source folder: no
# run path into them, every library resolved from the system, and a texture
# made from an empty environment in a scratch folder.
cmd_cli_runs() {
  local root="$1" project_version="$2"
  shift 2
  local cli="$root/usr/bin/vundral-cli"
  need readelf binutils
  for program in "$root"/usr/bin/*; do
    local paths
    paths=$(readelf -d "$program" | grep -E 'R(UN)?PATH' || true)
    for dir in "$@"; do
      [[ "$paths" != *"$dir"* ]] || fail "$program has a run path into $dir: $paths"
    done
    if ldd "$program" | grep -q 'not found'; then
      ldd "$program" >&2
      fail "$program needs a library that is not installed"
    fi
    for dir in "$@"; do
      ! ldd "$program" | grep -qF "$dir" || fail "$program loads a library from $dir"
    done
  done

  local version
  version=$(cd "$scratch" && env -i "$cli" --version) || fail "vundral-cli --version failed"
  [[ "$version" == "vundral-cli $project_version "* ]] ||
    fail "vundral-cli --version says \"$version\", the project is $project_version"

  local written
  written=$(cd "$scratch" && env -i "$cli" --width 16 --height 8 --frames 2 -q -o water.png) ||
    fail "the installed vundral-cli could not make a texture"
  [ "$written" = water.png ] || fail "vundral-cli printed \"$written\", not the file it wrote"
  [ "$(head -c 8 "$scratch/water.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "water.png is not a PNG file"
}

# Started from an empty environment on Qt's offscreen platform, the desktop
# program must still be running after a few seconds: a missing Qt plugin or
# library ends it at once.
cmd_gui_starts() {
  local root="$1"
  local status=0
  (cd "$scratch" && env -i HOME="$scratch" QT_QPA_PLATFORM=offscreen \
    timeout 4 "$root/usr/bin/vundral" >"$scratch/gui.log" 2>&1) || status=$?
  [ "$status" -eq 124 ] || { cat "$scratch/gui.log" >&2; fail "vundral ended with status $status at start"; }
}

cmd_man_pages() {
  local root="$1"
  need man man-db
  local pages=("$root"/usr/share/man/man1/*.1.gz)
  [ -e "${pages[0]}" ] || fail "no manual pages in $root/usr/share/man/man1"
  for page in "${pages[@]}"; do
    local name
    name=$(basename "$page" .1.gz)
    # Both the terminal's usual character sets: the German menu names must
    # render in plain ASCII too.
    for locale in C.UTF-8 C; do
      LC_ALL=$locale MANWIDTH=80 man -l --warnings "$page" >"$scratch/out" 2>"$scratch/err" ||
        { cat "$scratch/err" >&2; fail "man -l $page failed (LC_ALL=$locale)"; }
      [ ! -s "$scratch/err" ] || { cat "$scratch/err" >&2; fail "man warns on $page (LC_ALL=$locale)"; }
      grep -q "^NAME" "$scratch/out" || fail "$page has no NAME section"
      grep -Eq "^ +$name - " "$scratch/out" || fail "$page does not name $name in its NAME section"
    done
  done
}

# Every option --help lists is in the manual page, and every option the page
# mentions (options and examples) is one --help lists.
cmd_cli_man_page_options() {
  local root="$1"
  local cli="$root/usr/bin/vundral-cli"
  local page="$root/usr/share/man/man1/vundral-cli.1.gz"
  need man man-db
  "$cli" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]//' | sort -u >"$scratch/help"
  [ "$(wc -l <"$scratch/help")" -ge 20 ] || fail "too few options read from --help: $(cat "$scratch/help")"
  LC_ALL=C MANWIDTH=200 man -l "$page" >"$scratch/page"
  grep -oE -- '(^|[ ,[])--?[a-z][a-z-]*' "$scratch/page" | sed 's/^[ ,[]//' | sort -u >"$scratch/mentioned"
  local missing stray
  missing=$(comm -23 "$scratch/help" "$scratch/mentioned")
  stray=$(comm -13 "$scratch/help" "$scratch/mentioned")
  [ -z "$missing" ] || fail "options of --help missing from the manual page: $missing"
  [ -z "$stray" ] || fail "the manual page names options --help does not know: $stray"
}

desktop_key() {
  sed -n "s/^$1=//p" "$2" | head -n 1
}

cmd_desktop_entry() {
  local root="$1"
  need desktop-file-validate desktop-file-utils
  local entry
  entry=$(only_file "$root/usr/share/applications/*.desktop")
  local report
  report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report" >&2; fail "desktop-file-validate rejects $entry"; }
  [ -z "$report" ] || { echo "$report" >&2; fail "desktop-file-validate warns on $entry"; }

  local id icon program
  id=$(basename "$entry" .desktop)
  icon=$(desktop_key Icon "$entry")
  [ "$icon" = "$id" ] || fail "Icon=$icon is not the entry's own name $id"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon names no installed icon in share/icons/hicolor/scalable/apps"
  for png in "$root"/usr/share/icons/hicolor/*x*/apps/"$icon".png; do
    [ -e "$png" ] || continue
    local size
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(od -An -j16 -N8 -tu1 "$png" | awk '{print ($3*256+$4) "x" ($7*256+$8)}')" = "$size" ] ||
      fail "$png is not $size pixels"
  done
  for key in Exec TryExec; do
    program=$(desktop_key "$key" "$entry" | cut -d' ' -f1)
    [ -x "$root/usr/bin/$program" ] || fail "$key=$program is not installed in usr/bin"
  done
}

cmd_metainfo() {
  local root="$1" version="$2"
  shift 2
  need appstreamcli appstream
  local metainfo
  metainfo=$(only_file "$root/usr/share/metainfo/*.metainfo.xml")
  for file in "$metainfo" "$@"; do
    appstreamcli validate --no-net "$file" >"$scratch/report" 2>&1 ||
      { cat "$scratch/report" >&2; fail "appstreamcli validate rejects $file"; }
  done

  local id
  id=$(basename "$metainfo" .metainfo.xml)
  grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo is not the component $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $id.desktop"
  [ -f "$root/usr/share/applications/$id.desktop" ] || fail "the launchable $id.desktop is not installed"
  local newest
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
  [ "$newest" = "$version" ] || fail "the newest release in $metainfo is $newest, the project is $version"
  local binaries
  binaries=$(grep -o '<binary>[^<]*</binary>' "$metainfo" | sed 's/<[^>]*>//g')
  [ -n "$binaries" ] || fail "$metainfo provides no binaries"
  for binary in $binaries; do
    [ -x "$root/usr/bin/$binary" ] || fail "$metainfo provides $binary, which is not installed"
  done
  for program in "$root"/usr/bin/*; do
    grep -qx "$(basename "$program")" <<<"$binaries" || fail "$metainfo does not provide $(basename "$program")"
  done
}

[ $# -ge 2 ] || fail "usage: $0 COMMAND ROOT ..."
command="$1"
shift
case "$command" in
  install | layout | cli_runs | gui_starts | man_pages | cli_man_page_options | desktop_entry | metainfo)
    "cmd_$command" "$@" ;;
  *) fail "unknown check $command" ;;
esac
