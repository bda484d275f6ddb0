/*
 * Checks that GermanReason turns known English error phrases into German, also where they sit
 * inside a longer message, keeps paths, numbers and the system's own reason text unchanged, and
 * returns an unknown message untouched.
 */
#include "ui/german_reason.h"

#include <gtest/gtest.h>

namespace vundral::ui {
namespace {

TEST(GermanReason, TranslatesKnownPhrasesAndKeepsTheRest) {
  const struct {
    const char* english;
    const char* german;
  } cases[] = {
      {"not enough memory for a texture of 4096 x 4096 texels and 256 frames: needs 144.0 GiB, 20.1 GiB available",
       "nicht genug Speicher für eine Textur von 4096 x 4096 Texel und 256 Frames: benötigt 144.0 GiB, 20.1 GiB verfügbar"},
      {"cannot write /tmp/a b/wave.png: Permission denied",
       "nicht schreibbar: /tmp/a b/wave.png: Permission denied"},
      {"2 of 8 frames could not be written: cannot write x_0.png: No space left on device; cannot write x_1.png: y",
       "2 von 8 Frames konnten nicht geschrieben werden: nicht schreibbar: x_0.png: No space left on device; "
       "nicht schreibbar: x_1.png: y"},
      {"truncated file", "Datei unvollständig"},
      {"unsupported BMP compression", "nicht unterstützte BMP-Kompression"},
      {"picture too large: 70000 x 70000", "Bild zu gross: 70000 x 70000"},
      {"something new", "something new"},
  };
  // Each case compares the whole string, so any change to wording, spacing or punctuation in a
  // translation fails here.
  for (const auto& c : cases) EXPECT_EQ(GermanReason(c.english), c.german);
}

}  // namespace
}  // namespace vundral::ui
