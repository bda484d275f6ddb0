#!/usr/bin/env bash
# Builds the desktop program's end-to-end tests, runs the ones that take
# screenshots, and copies the pictures README.md and docs/ show into docs/images.
#
# The tests grab the windows with QWidget::grab(), which draws the widgets
# themselves and never the window manager's frame, so the offscreen platform
# gives the same pixels as a real X server (checked with xvfb-run and
# QT_QPA_PLATFORM=xcb) and needs no display. Set QT_QPA_PLATFORM to use
# another platform, e.g. QT_QPA_PLATFORM=xcb xvfb-run -a scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target app_tests

shots=(main_window_texture draw_dialog export_dialog main_window_texture_en draw_dialog_en werkbank werkbank_en
       lit_view export_progress lit_view_en export_progress_en export_dialog_en
       export_sheet_lit export_sheet_lit_en
       blend_motion_lit blend_motion_lit_en blend_crossfade blend_motion_lit_menu blend_motion_lit_en_menu
       export_blend_figures export_blend_figures_en werkbank_ocean werkbank_ocean_en)
for shot in "${shots[@]}"; do rm -f "build/artifacts/$shot.png"; done
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" build/tests/app/app_tests --gtest_filter='*Screenshots.*' \
  --gtest_brief=1 2> >(grep -v 'does not support' >&2)

mkdir -p docs/images
for shot in "${shots[@]}"; do
  cp "build/artifacts/$shot.png" "docs/images/$shot.png"
  echo "docs/images/$shot.png"
done
