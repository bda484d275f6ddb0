#include "ui/settings_problem_text.h"

#include <charconv>

#include "platform/translation.h"
#include "settings/parameters.h"
#include "ui/system_reason.h"

namespace vundral::ui {
namespace {

using gui::Arg;
using gui::Tr;

// The shortest text that reads back as the value, in the interface's number
// format (a decimal comma in German).
std::string Number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return gui::DecimalText(std::string(buffer, end));
}

// "a, b oder c".
std::string Listed(const std::vector<const char*>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? Tr("SettingsFile", " oder ") : ", ";
    text += choices[i];
  }
  return text;
}

// What a key of the file takes, as the object of "nimmt ...".
std::string Accepts(const settings::SettingsProblem& problem) {
  const settings::Parameter* p = settings::FindByKey(problem.Key);
  if (p == nullptr) {
    // The keys written for importers and people only: program, version, sheet.
    return problem.Accepts == "an object" ? Tr("SettingsFile", "ein Objekt") : Tr("SettingsFile", "einen Text");
  }
  switch (p->Kind) {
    case settings::ValueKind::kInteger: {
      if (!p->Choices.empty()) return Listed(p->Choices);
      if (p->FileTakesZero) {
        return Arg(Tr("SettingsFile", "eine ganze Zahl von 0 bis %1 (0: automatisch)"), {Number(p->Max)});
      }
      return Arg(Tr("SettingsFile", "eine ganze Zahl von %1 bis %2"), {Number(p->Min), Number(p->Max)});
    }
    case settings::ValueKind::kReal:
      return Arg(Tr("SettingsFile", "eine Zahl von %1 bis %2"), {Number(p->Min), Number(p->Max)});
    case settings::ValueKind::kChoice:
      return Listed(p->Choices);
    case settings::ValueKind::kColor:
      return Tr("SettingsFile", "eine Farbe als „#RRGGBB“");
    case settings::ValueKind::kFileName:
      return Tr("SettingsFile", "einen Dateinamen als Text");
    case settings::ValueKind::kSwitch:
      break;
  }
  return Tr("SettingsFile", "keinen Wert");
}

}  // namespace

std::string GermanSettingsProblemText(const settings::SettingsProblem& problem, const std::string& path) {
  using Kind = settings::SettingsProblem::Kind;
  switch (problem.What) {
    case Kind::kUnreadable:
      if (problem.SystemError == 0) {
        return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist nicht lesbar."), {path});
      }
      return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist nicht lesbar: %2."),
                 {path, SystemReason(problem.SystemError)});
    case Kind::kNotJson:
      // The JSON reader's own words say where the text breaks off.
      return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist keine gültige JSON-Datei (%2)."),
                 {path, problem.Detail});
    case Kind::kNotAnObject:
      return Arg(Tr("SettingsFile",
                    "Die Einstellungsdatei „%1“ ist ungültig: Sie enthält kein JSON-Objekt mit Schlüsseln."),
                 {path});
    case Kind::kUnknownKey:
      return Arg(Tr("SettingsFile",
                    "Die Einstellungsdatei „%1“ ist ungültig: Den Schlüssel „%2“ gibt es nicht."),
                 {path, problem.Key});
    case Kind::kWrongType:
    case Kind::kOutOfRange:
      return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: „%2“ nimmt %3, nicht %4."),
                 {path, problem.Key, Accepts(problem), problem.Found});
  }
  return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig."), {path});
}

std::string GermanSettingsConflictText(const settings::Conflict& conflict, const std::string& path) {
  const std::string key = conflict.Key;
  if (key == "reference") {
    return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: Der Modus „reference“ "
                                  "braucht ein Referenzbild unter „reference“."),
               {path});
  }
  if (key == "depth") {
    return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: „depth“ 16 gibt es "
                                  "nur im Modus „heightmap“."),
               {path});
  }
  return Arg(Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: „%2“ passt nicht zu "
                                "den anderen Werten."),
             {path, key});
}

}  // namespace vundral::ui
