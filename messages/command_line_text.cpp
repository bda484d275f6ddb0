/*
 * Builds the desktop program's early console texts and the texts of its start-failure box. Help
 * and the unknown-option line take their translation from an explicit language, German unless
 * English is asked for. The start-failure texts use whatever translation the caller passes. Each
 * line goes through Tr with its German source as the key, so changing a German string here also
 * needs the matching English entry changed, or the lookup falls back to German.
 */
#include "messages/command_line_text.h"

#include "messages/english_texts.h"

namespace vundral::ui {
namespace {

using gui::Arg;

// The texts are made in the language asked for, whatever the process has
// installed (nothing, this early).
const gui::Translation& WordsIn(gui::Language language) {
  return language == gui::Language::kEnglish ? EnglishTranslation() : gui::GermanTranslation();
}

}  // namespace

std::string ProgramHelpText(gui::Language language) {
  const gui::Translation& words = WordsIn(language);
  return words.Tr("CommandLine", "Aufruf: vundral [--lang de|en]") + "\n\n" +
         words.Tr("CommandLine", "Macht nahtlose, nahtlos wiederholbare animierte Wassertexturen für Spiele.") + "\n\n" +
         words.Tr("CommandLine", "Optionen:") + "\n" +
         words.Tr("CommandLine", "  --lang de|en   Sprache der Oberfläche (Vorgabe: de, oder VUNDRAL_LANG)") + "\n" +
         words.Tr("CommandLine", "  -h, --help     diese Hilfe zeigen und beenden") + "\n" +
         words.Tr("CommandLine", "  --version      die Version zeigen und beenden") + "\n\n" +
         words.Tr("CommandLine", "Das Handbuch: man vundral. Ohne Fenster macht vundral-cli dieselben Texturen "
                           "(vundral-cli --help, man vundral-cli).") +
         "\n";
}

// Not translated; the number comes from the build's VUNDRAL_VERSION.
std::string ProgramVersionText() { return std::string("vundral ") + VUNDRAL_VERSION + "\n"; }

std::string UnknownOptionText(gui::Language language, const std::string& option) {
  const gui::Translation& words = WordsIn(language);
  // %1 is replaced by the option exactly as the user gave it.
  return Arg(words.Tr("CommandLine", "unbekannte Option „%1“ (vundral --help zeigt die Optionen)"), {option});
}

std::string StartFailureTitle(const gui::Translation& words) { return words.Tr("CommandLine", "Fehler"); }

std::string StartFailureText(const gui::Translation& words) {
  return words.Tr("CommandLine",
                  "Vundral konnte nicht starten: Der Speicher reicht nicht, oder das Fenstersystem hat abgelehnt.");
}

}  // namespace vundral::ui
