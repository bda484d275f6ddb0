#include "messages/command_line_text.h"

#include "messages/english_texts.h"

namespace vundral::ui {
namespace {

using gui::Arg;
using gui::Tr;

// The texts are made under the language asked for, whatever the process has
// installed (nothing, this early).
class InLanguage {
 public:
  explicit InLanguage(gui::Language language)
      : scope_(language == gui::Language::kEnglish ? EnglishTranslation() : german_) {}

 private:
  const gui::Translation german_{gui::Language::kGerman, {}};
  gui::ScopedThreadTranslation scope_;
};

}  // namespace

std::string ProgramHelpText(gui::Language language) {
  InLanguage in(language);
  return Tr("CommandLine", "Aufruf: vundral [--lang de|en]") + "\n\n" +
         Tr("CommandLine", "Macht nahtlose, nahtlos wiederholbare animierte Wassertexturen für Spiele.") + "\n\n" +
         Tr("CommandLine", "Optionen:") + "\n" +
         Tr("CommandLine", "  --lang de|en   Sprache der Oberfläche (Vorgabe: de, oder VUNDRAL_LANG)") + "\n" +
         Tr("CommandLine", "  -h, --help     diese Hilfe zeigen und beenden") + "\n" +
         Tr("CommandLine", "  --version      die Version zeigen und beenden") + "\n\n" +
         Tr("CommandLine", "Das Handbuch: man vundral. Ohne Fenster macht vundral-cli dieselben Texturen "
                           "(vundral-cli --help, man vundral-cli).") +
         "\n";
}

std::string ProgramVersionText() { return std::string("vundral ") + VUNDRAL_VERSION + "\n"; }

std::string UnknownOptionText(gui::Language language, const std::string& option) {
  InLanguage in(language);
  return Arg(Tr("CommandLine", "unbekannte Option „%1“ (vundral --help zeigt die Optionen)"), {option});
}

std::string StartFailureTitle() { return Tr("CommandLine", "Fehler"); }

std::string StartFailureText() {
  return Tr("CommandLine",
            "Vundral konnte nicht starten: Der Speicher reicht nicht, oder das Fenstersystem hat abgelehnt.");
}

}  // namespace vundral::ui
