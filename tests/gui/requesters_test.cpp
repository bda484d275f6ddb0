/*
 * Checks two helpers of the file requesters that need no dialog. PictureFilter turns a comma list
 * of extensions into a Qt name filter with a translated label. WithDefaultExtension completes a
 * typed file name.
 */
#include "platform/qt/requesters.h"

#include <gtest/gtest.h>

namespace vundral::gui {
namespace {

// Spaces around each extension are dropped. An empty list gives the all-files filter, and json
// gets the settings label instead of the pictures label.
TEST(Requesters, FilterListsEveryExtension) {
  EXPECT_EQ(PictureFilter(GermanTranslation(), "bmp,png,jpg").toStdString(), "Bilder (*.bmp *.png *.jpg)");
  EXPECT_EQ(PictureFilter(GermanTranslation(), "png").toStdString(), "Bilder (*.png)");
  EXPECT_EQ(PictureFilter(GermanTranslation(), " bmp , png ").toStdString(), "Bilder (*.bmp *.png)");
  EXPECT_EQ(PictureFilter(GermanTranslation(), "").toStdString(), "Alle Dateien (*)");
  // The settings-file requester asks for no pictures.
  EXPECT_EQ(PictureFilter(GermanTranslation(), "json").toStdString(), "Einstellungen (*.json)");
}

// Only the last path component counts, and a lone trailing dot is completed without being doubled.
// An empty name, or an empty extension list, leaves the text as typed.
TEST(Requesters, SavedNameGetsTheFirstExtensionOnlyWhenItHasNone) {
  struct Case {
    const char* typed;
    const char* extensions;
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/wave", "png", "/tmp/wave.png"},
      {"/tmp/wave.png", "png", "/tmp/wave.png"},
      {"/tmp/wave.bmp", "png", "/tmp/wave.bmp"},  // a typed extension is the user's choice
      {"/tmp/wave.", "png", "/tmp/wave.png"},
      {"/tmp/wave", "bmp,png,jpg", "/tmp/wave.bmp"},
      {"/tmp/dir.d/wave", "png", "/tmp/dir.d/wave.png"},  // a dot in a folder is no extension
      {"/tmp/Wässer", "png", "/tmp/Wässer.png"},
      {"/tmp/wave", "", "/tmp/wave"},
      {"", "png", ""},  // cancelled
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDefaultExtension(c.typed, c.extensions), c.expected) << c.typed << " / " << c.extensions;
  }
}

}  // namespace
}  // namespace vundral::gui
