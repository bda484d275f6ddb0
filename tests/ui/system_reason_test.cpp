/*
 * Checks that SystemReason turns an errno value into its message text in the chosen interface
 * language, comparing German and English against fixed strings for four common file errors.
 */
#include "messages/system_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vundral::ui {
namespace {

TEST(SystemReason, GermanFromTheCLibrarysCatalogueEnglishFromTheCLocale) {
  struct Case {
    int Number;
    const char* German;
    const char* English;
  };
  const Case cases[] = {
      {ENOENT, "Datei oder Verzeichnis nicht gefunden", "No such file or directory"},
      {EACCES, "Keine Berechtigung", "Permission denied"},
      {EROFS, "Das Dateisystem ist nur lesbar", "Read-only file system"},
      {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar", "No space left on device"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemReason(c.Number, gui::Language::kGerman), c.German);
    EXPECT_EQ(SystemReason(c.Number, gui::Language::kEnglish), c.English);
  }
}

// Only the language argument changes between the two calls, so it alone picks which text comes
// back for the same errno.
TEST(SystemReason, FollowsTheInterfaceLanguage) {
  EXPECT_EQ(SystemReason(EACCES, gui::Language::kGerman), "Keine Berechtigung");
  EXPECT_EQ(SystemReason(EACCES, gui::Language::kEnglish), "Permission denied");
}

}  // namespace
}  // namespace vundral::ui
