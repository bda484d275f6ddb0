#include "ui/settings_problem_text.h"

#include <charconv>

#include "platform/translation.h"
#include "ui/german_reason.h"

namespace vundral::ui {

using gui::Arg;
using gui::Tr;

namespace {

// A bound as the interface writes numbers: 0,1 in German, 0.1 in English.
std::string Bound(double v) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, v);
  return gui::DecimalText(error == std::errc() ? std::string(text, end) : std::string("?"));
}

// "a, b oder c"
std::string Listed(const std::vector<const char*>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? Tr("SettingsFile", " oder ") : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::string AcceptsText(const settings::Parameter& p) {
  using settings::ValueKind;
  switch (p.Kind) {
    case ValueKind::kInteger:
      if (!p.Choices.empty()) return Listed(p.Choices);
      return Arg(Tr("SettingsFile", "eine ganze Zahl von %1 bis %2"),
                 {Bound(p.FileTakesZero ? 0 : p.Min), Bound(p.Max)});
    case ValueKind::kReal:
      return Arg(Tr("SettingsFile", "eine Zahl von %1 bis %2"), {Bound(p.Min), Bound(p.Max)});
    case ValueKind::kChoice:
      return Listed(p.Choices);
    case ValueKind::kColor:
      return Tr("SettingsFile", "eine Farbe \"#RRGGBB\"");
    case ValueKind::kFileName:
      return Tr("SettingsFile", "einen Dateinamen");
    case ValueKind::kSwitch:
      break;
  }
  return Tr("SettingsFile", "einen anderen Wert");
}

std::string SettingsProblemText(const settings::SettingsProblem& problem, const std::string& path) {
  using Kind = settings::SettingsProblem::Kind;
  switch (problem.What) {
    case Kind::kUnreadable:
      return Arg(Tr("SettingsFile", "Die Einstellungsdatei \"%1\" konnte nicht gelesen werden: %2"),
                 {path, GermanReason(problem.Detail)});
    case Kind::kNotJson:
      return Arg(Tr("SettingsFile", "Die Datei \"%1\" ist keine Einstellungsdatei (kein gültiges JSON: %2)."),
                 {path, problem.Detail});
    case Kind::kNotAnObject:
      return Arg(
          Tr("SettingsFile", "Die Datei \"%1\" ist keine Einstellungsdatei (das JSON ist kein Objekt mit Schlüsseln)."),
          {path});
    case Kind::kUnknownKey:
      return Arg(Tr("SettingsFile", "In der Datei \"%1\" steht der unbekannte Schlüssel \"%2\"."),
                 {path, problem.Key});
    case Kind::kWrongType:
    case Kind::kOutOfRange: {
      // Keys of the table are described from it; the few others ("program",
      // "version", "sheet") by their JSON type.
      const settings::Parameter* p = settings::FindByKey(problem.Key);
      const std::string accepts = p != nullptr              ? AcceptsText(*p)
                                  : problem.Key == "sheet" ? Tr("SettingsFile", "ein Objekt")
                                                           : Tr("SettingsFile", "einen Text");
      return Arg(Tr("SettingsFile", "In der Datei \"%1\" verlangt \"%2\" %3, nicht %4."),
                 {path, problem.Key, accepts, problem.Found});
    }
  }
  return Arg(Tr("SettingsFile", "Die Datei \"%1\" ist keine Einstellungsdatei."), {path});
}

std::string SettingsConflictText(const settings::Conflict& conflict, const std::string& path) {
  const std::string key = conflict.Key;
  if (key == "reference") {
    return Arg(Tr("SettingsFile", "In der Datei \"%1\" verlangt der Modus \"reference\" ein Referenzbild unter "
                                  "\"reference\"."),
               {path});
  }
  if (key == "depth") {
    return Arg(Tr("SettingsFile", "In der Datei \"%1\" verlangt \"depth\" 16 den Modus \"heightmap\"."), {path});
  }
  return Arg(Tr("SettingsFile", "In der Datei \"%1\" passt \"%2\" nicht zu den anderen Werten."), {path, key});
}

}  // namespace vundral::ui
