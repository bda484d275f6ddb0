#!/usr/bin/env bash
# The fault probe's failed cases, each as a user or a hostile environment
# would bring it about, run against the built programs. Every case prints
# "holds" or "FAILS: <why>"; the script exits non-zero when one fails.
#
#   tests/reliability/probe_reproducers.sh [build folder, default build]
#
# The immutable and append-only cases need root and a file system with those
# flags (ext4, XFS, Btrfs); without them they are skipped. Cases of the
# desktop program and of a nested memory cgroup run the gtest that drives
# them (the scripted toolkit; a fake cgroup tree), so that no real cgroup
# of the machine is changed.
set -uo pipefail
build=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
cli=$build/app/vundral-cli
[[ -x $cli ]] || { echo "no $cli: build first (scripts/build.sh)"; exit 2; }
work=$(mktemp -d)
trap 'chattr -R -i -a "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
n=0

report() {  # name, empty or the reason it fails
  n=$((n + 1))
  if [[ -z $2 ]]; then printf '%2d  holds  %s\n' "$n" "$1"; else
    printf '%2d  FAILS  %s: %s\n' "$n" "$1" "$2"; failures=$((failures + 1)); fi
}
skip() { n=$((n + 1)); printf '%2d  skip   %s: %s\n' "$n" "$1" "$2"; }

tiny=(--width 16 --height 16 --frames 2 --waves 3 --threads 1 -q)
fresh() { local d; d=$(mktemp -d "$work/case.XXXX"); echo "$d"; }
# The bytes of every name in a folder, links shown as links.
snapshot() { (cd "$1" && for f in $(ls -A | sort); do
  if [[ -L $f ]]; then echo "$f -> $(readlink "$f")"; elif [[ -f $f ]]; then echo "$f $(md5sum <"$f")"; fi; done); }
temporaries() { find "$1" -name '.*.tmp' -o -name '.*.lock' | wc -l; }
elapsed_ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# 1, 2: a link from one name of the set to another.
for pair in "a.json --metadata" "a_motion.png --motion-vectors"; do
  set -- $pair
  d=$(fresh); "$cli" "${tiny[@]}" "$2" -o "$d/a.png" >/dev/null 2>&1
  rm "$d/$1"; ln -s a.png "$d/$1"; before=$(snapshot "$d")
  "$cli" "${tiny[@]}" "$2" --seed 7 -o "$d/a.png" >/dev/null 2>"$d.err"; rc=$?
  why=""
  [[ $rc == 1 ]] || why="exit $rc"
  grep -q "lead to the same file" "$d.err" || why="$why; message: $(cat "$d.err")"
  [[ $(snapshot "$d") == "$before" ]] || why="$why; files changed"
  report "$1 a link to a.png: refused, a.png intact" "$why"
done

# 3: a named pipe without a writer as the reference picture.
d=$(fresh); mkfifo "$d/ref.png"; t=$(date +%s%N)
timeout 10 "$cli" --mode reference --reference "$d/ref.png" -o "$d/w.png" 2>"$d.err"; rc=$?; ms=$(elapsed_ms "$t")
why=""; [[ $rc == 1 && $ms -lt 1000 ]] || why="exit $rc after $ms ms"
report "FIFO without a writer as reference picture returns at once ($ms ms)" "$why"

# 4: a writer that sends nothing; the first SIGTERM ends the CLI.
d=$(fresh); mkfifo "$d/ref.png"; sleep 30 >"$d/ref.png" & holder=$!
"$cli" --mode reference --reference "$d/ref.png" -o "$d/w.png" 2>"$d.err" & pid=$!
sleep 0.3; t=$(date +%s%N); kill -TERM $pid; wait $pid; rc=$?; ms=$(elapsed_ms "$t"); kill $holder 2>/dev/null
why=""; [[ $rc == 143 && $ms -lt 1000 ]] || why="exit $rc, $ms ms after SIGTERM"
report "silent FIFO: the first SIGTERM ends the CLI ($ms ms, exit $rc)" "$why"

# 5: the desktop program with a settings file naming such a pipe.
out=$("$build/tests/ui/ui_tests" --gtest_filter='SettingsLoadTest.APipe*:SettingsLoadTest.ASettingsFileFromAPipe*' 2>&1)
report "desktop program: pipes are read on the background job, cancellable" \
  "$(grep -q '\[  PASSED  \] 2 tests' <<<"$out" || echo "$out" | tail -3)"

# 6: an endless pipe after a valid PNG header.
d=$(fresh)
t=$(date +%s%N)
peak=$( { printf '\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0'; cat /dev/zero; } |
  /usr/bin/time -f %M "$cli" --mode reference --reference /dev/stdin -o "$d/w.png" 2>&1 >/dev/null | tail -1)
ms=$(elapsed_ms "$t")
why=""; [[ $ms -lt 1000 && $peak -lt 65536 ]] || why="$ms ms, $peak KiB resident"
report "endless pipe after a PNG header: $ms ms, $((peak / 1024)) MiB resident" "$why"

# 7: two exports of one set at once, 200 pairs.
d=$(fresh); mkdir "$d/a" "$d/b"
set_args=("${tiny[@]}" --motion-vectors --preview webp --metadata)
"$cli" "${set_args[@]}" --seed 1 -o "$d/a/w.png" >/dev/null 2>&1
"$cli" "${set_args[@]}" --seed 2 -o "$d/b/w.png" >/dev/null 2>&1
sa=$(snapshot "$d/a"); sb=$(snapshot "$d/b"); mkdir "$d/x"; mixed=0; failed=0
for i in $(seq 200); do
  "$cli" "${set_args[@]}" --seed 1 -o "$d/x/w.png" >/dev/null 2>&1 & p=$!
  "$cli" "${set_args[@]}" --seed 2 -o "$d/x/w.png" >/dev/null 2>&1 || failed=$((failed + 1))
  wait $p || failed=$((failed + 1))
  s=$(snapshot "$d/x"); [[ $s == "$sa" || $s == "$sb" ]] || mixed=$((mixed + 1))
done
why=""; [[ $mixed == 0 && $failed == 0 && $(temporaries "$d/x") == 0 ]] || why="$mixed mixed, $failed failed"
report "200 pairs of concurrent exports: $mixed mixed sets, $failed refused" "$why"

# 8, 9: frames re-exported with fewer frames, and with fewer digits.
for change in "16 12" "16 8"; do
  set -- $change
  d=$(fresh)
  frames=(--width 4 --height 4 --waves 2 --layout frames --metadata --motion-vectors --threads 1 -q)
  "$cli" "${frames[@]}" --frames "$1" -o "$d/w.png" >/dev/null 2>&1
  written=$("$cli" "${frames[@]}" --frames "$2" -o "$d/w.png" 2>"$d.err" | xargs -n1 basename | sort)
  left=$(ls -A "$d" | sort)
  why=""; [[ $left == "$written" ]] || why="on disk beyond the set: $(comm -13 <(echo "$written") <(echo "$left") | xargs)"
  grep -q "replaced $d/w_motion_00.png" "$d.err" || [[ $2 == 12 ]] || why="$why; old frames not named as replaced"
  report "frames $1 -> $2 (with motion vectors) leaves exactly the new set" "$why"
done

# 10: a memory limit on a nested cgroup (fake tree, v1 and v2).
out=$("$build/tests/reliability/reliability_tests" --gtest_filter='GroupMemory.*' 2>&1)
report "nested cgroup limits, v1 and v2, are honoured" "$(grep -q '\[  PASSED  \]' <<<"$out" && ! grep -q FAILED <<<"$out" || echo "$out" | tail -3)"

# 11, 12: an immutable target that is not the first; an append-only folder.
d=$(fresh); "$cli" "${set_args[@]}" -o "$d/w.png" >/dev/null 2>&1
if [[ $(id -u) != 0 ]] || ! chattr +i "$d/w.json" 2>/dev/null; then
  skip "immutable settings file (third of the set)" "needs root and a file system with the flag"
  skip "append-only folder" "needs root and a file system with the flag"
else
  before=$(snapshot "$d")
  "$cli" "${set_args[@]}" --seed 9 -o "$d/w.png" >/dev/null 2>"$d.err"; rc=$?; chattr -i "$d/w.json"
  why=""; [[ $rc == 1 && $(snapshot "$d") == "$before" && $(temporaries "$d") == 0 ]] || why="exit $rc, $(cat "$d.err")"
  report "immutable settings file (third of the set): old set kept, no temporary file" "$why"
  chattr +a "$d"
  "$cli" "${set_args[@]}" --seed 9 -o "$d/w.png" >/dev/null 2>"$d.err"; rc=$?; chattr -a "$d"
  why=""; [[ $rc == 1 && $(snapshot "$d") == "$before" && $(temporaries "$d") == 0 ]] || why="exit $rc, $(cat "$d.err")"
  report "append-only folder: old set kept, no temporary file" "$why"
fi

# 13: U+0000 in the reference's name.
d=$(fresh); printf '{"mode": "reference", "reference": "%s/a.png\\u0000.txt"}' "$d" >"$d/s.json"
"$cli" --from "$d/s.json" -o "$d/w.png" 2>"$d.err"; rc=$?
why=""; [[ $rc == 2 ]] && grep -q '"reference" holds the character U+0000' "$d.err" || why="exit $rc, $(cat "$d.err")"
report "\\u0000 in a settings file's text refused, naming the key" "$why"

# 14: temporary files of a killed writer go with the next export; others stay.
d=$(fresh); true & gone=$!; wait $gone
ticks=$(cut -d' ' -f22 /proc/self/stat)
touch "$d/.w.png.$gone-$ticks.0123456789abcdef.tmp" "$d/.other.png.$gone-$ticks.0123456789abcdef.tmp"
touch -d '2 days ago' "$d/.other.png.fedcba9876543210.tmp"
"$cli" "${tiny[@]}" -o "$d/w.png" >/dev/null
why=""
[[ ! -e $d/.w.png.$gone-$ticks.0123456789abcdef.tmp ]] || why="the dead writer's file stayed"
[[ -e $d/.other.png.$gone-$ticks.0123456789abcdef.tmp && -e $d/.other.png.fedcba9876543210.tmp ]] ||
  why="$why; another target's temporary file was removed"
report "killed writer's temporary file removed at once; other names untouched" "$why"

# 15, 16: motion vectors that do not fit: refused before any work, usable figure.
d=$(fresh); t=$(date +%s%N)
msg=$( (ulimit -v 700000; "$cli" --width 1024 --height 512 --frames 32 --threads 2 --motion-vectors -q -o "$d/w.png") 2>&1)
rc=$?; ms=$(elapsed_ms "$t")
# "needs 1.1 GiB, 594.6 MiB available" as two byte counts.
needs=$(sed -n 's/.*needs \([0-9.]* [KMGT]iB\), \([0-9.]* [KMGT]iB\) available.*/\1 \2/p' <<<"$msg" |
  awk '{ u["KiB"] = 2^10; u["MiB"] = 2^20; u["GiB"] = 2^30; u["TiB"] = 2^40; printf "%.0f %.0f", $1 * u[$2], $3 * u[$4] }')
why=""; [[ $rc == 1 && $ms -lt 1000 && $msg == *"motion vectors"* ]] || why="exit $rc after $ms ms: $msg"
report "motion vectors refused for memory up front ($ms ms)" "$why"
# Usable: at most nine tenths of the 700000 KiB limit (the limit less the
# process's own size would be more than that).
why=""; [[ -n $needs ]] && awk -v a="${needs% *}" -v b="${needs#* }" \
  'BEGIN { exit !(a > b && b <= 0.9 * 700000 * 1024) }' || why="$msg"
report "the refusal's figure is the usable one, a tenth held back ($msg)" "$why"

# 17: -o naming a folder.
d=$(fresh); mkdir "$d/sub"
"$cli" "${tiny[@]}" -o "$d/sub/" 2>"$d.err"; rc=$?
why=""; [[ $rc == 2 && -z $(ls -A "$d/sub") ]] || why="exit $rc, $(ls -A "$d/sub")"
report "-o sub/ is a usage error, nothing written" "$why"

# 18: the settings-file requester's filter.
if [[ -x $build/tests/gui/gui_tests ]]; then
  out=$(QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_tests" --gtest_filter='*Requester*Filter*:*PictureFilter*' 2>&1)
  report "settings-file requester reads \"Einstellungen (*.json)\"" \
    "$(grep -q '\[  PASSED  \]' <<<"$out" && ! grep -q FAILED <<<"$out" || echo "$out" | tail -3)"
else
  skip "settings-file requester's filter" "no gui_tests built"
fi

echo "$((n - failures)) of $n checks hold"
exit $((failures > 0))
