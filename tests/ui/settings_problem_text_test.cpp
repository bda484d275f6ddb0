// The German texts of refused settings files, made from what the reader
// reports for real file contents, and the English of the same words.
#include <gtest/gtest.h>

#include <cerrno>

#include "export/settings_file.h"
#include "messages/error_text.h"
#include "messages/system_reason.h"

namespace vundral::ui {
namespace {

// Each JSON text is read under the name a.json and must be refused. The German text names the file
// in German quotes, says it is invalid, and gives the key's rule and the value found; for unknown
// keys or non-objects it names the problem itself.
TEST(SettingsErrorText, NamesTheFileTheKeyAndWhatItTakes) {
  struct Case {
    const char* Json;
    const char* Expected;
  };
  const Case cases[] = {
      {R"({"width": 0})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Ewidth\u201C nimmt eine ganze Zahl von 1 bis "
       "4096, nicht 0."},
      {R"({"width": 1.5})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Ewidth\u201C nimmt eine ganze Zahl von 1 bis "
       "4096, nicht 1.5."},
      {R"({"intensity": 0})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Eintensity\u201C nimmt eine Zahl von 0,1 bis "
       "20, nicht 0."},
      {R"({"columns": 300})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Ecolumns\u201C nimmt eine ganze Zahl von 0 bis "
       "256 (0: automatisch), nicht 300."},
      {R"({"depth": 12})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Edepth\u201C nimmt 8 oder 16, nicht 12."},
      {R"({"blur": "soft"})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Eblur\u201C nimmt none, average oder gauss, "
       "nicht \"soft\"."},
      {R"({"ambient": 255})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: \u201Eambient\u201C nimmt eine Farbe als "
       "\u201E#RRGGBB\u201C, nicht 255."},
      {R"({"waviness": 3})",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: Den Schlüssel \u201Ewaviness\u201C gibt es nicht."},
      {"[1, 2]",
       "Die Einstellungsdatei \u201Ea.json\u201C ist ungültig: Sie enthält kein JSON-Objekt mit Schlüsseln."},
  };
  for (const Case& c : cases) {
    TextureSettings settings;
    const Status problem = settings::ReadSettingsText(c.Json, settings, "a.json");
    // A Status that holds a problem converts to false.
    ASSERT_FALSE(problem) << c.Json;
    EXPECT_EQ(ErrorText(gui::GermanTranslation(), problem), c.Expected) << c.Json;
  }
}

// Broken and unreadable files get the program's own words in the main text.
TEST(SettingsErrorText, BrokenAndMissingFilesInOurOwnWords) {
  TextureSettings settings;
  const Status broken = settings::ReadSettingsText("{\"width\": ", settings, "b.json");
  ASSERT_FALSE(broken);
  // Where the text breaks off, in German; the JSON reader's words only in
  // the detail line.
  EXPECT_EQ(ErrorText(gui::GermanTranslation(), broken),
            "Die Einstellungsdatei \u201Eb.json\u201C ist keine gültige JSON-Datei: Sie bricht in Zeile 1, Spalte "
            "11 ab.");
  EXPECT_EQ(ErrorText(gui::GermanTranslation(), broken).find("parse"), std::string::npos);
  // rfind with position 0 only matches at the start, so this checks that the detail line begins
  // with the prefix.
  EXPECT_EQ(ErrorDetail(gui::GermanTranslation(), broken).rfind("Meldung der Bibliothek: ", 0), 0u)
      << ErrorDetail(gui::GermanTranslation(), broken);

  // A path in a directory that does not exist gives ENOENT, whose German system reason closes the
  // text before the full stop.
  const Status missing = settings::ReadSettingsFile("/nonexistent-vundral-dir/c.json", settings);
  ASSERT_FALSE(missing);
  EXPECT_EQ(ErrorText(gui::GermanTranslation(), missing),
            "Die Einstellungsdatei \u201E/nonexistent-vundral-dir/c.json\u201C ist nicht lesbar: " +
                SystemReason(ENOENT, gui::Language::kGerman) + ".");
}

}  // namespace
}  // namespace vundral::ui
