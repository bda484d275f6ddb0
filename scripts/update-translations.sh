#!/usr/bin/env bash
# Brings messages/translations/vundral_en.ts up to date with the texts in the
# sources: every words.Tr("Context", "German text") (program_.Words.Tr in ui/)
# in messages/, ui/ and platform/qt/.
# New texts arrive without a translation (type="unfinished"); write the
# English text into them, and tests/app/translation_test.cpp passes again.
# Texts no longer in the sources are dropped.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -silent -locations none -no-obsolete -source-language de -target-language en \
  -tr-function-alias translate+=Tr -extensions cpp,h messages ui platform/qt -ts messages/translations/vundral_en.ts
