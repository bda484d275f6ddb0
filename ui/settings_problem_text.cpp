#include "ui/settings_problem_text.h"

#include <charconv>

#include "ui/german_reason.h"

namespace vundral::ui {
namespace {

// A bound as German writes it: decimal comma, no trailing zeros.
std::string GermanNumber(double v) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, v);
  std::string s = error == std::errc() ? std::string(text, end) : std::string("?");
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

// "a, b oder c"
std::string Listed(const std::vector<const char*>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " oder " : ", ";
    text += names[i];
  }
  return text;
}

std::string InFile(const std::string& path) { return "In der Datei \"" + path + "\" "; }

}  // namespace

std::string GermanAccepts(const settings::Parameter& p) {
  using settings::ValueKind;
  switch (p.Kind) {
    case ValueKind::kInteger:
      if (!p.Choices.empty()) return Listed(p.Choices);
      return "eine ganze Zahl von " + GermanNumber(p.FileTakesZero ? 0 : p.Min) + " bis " + GermanNumber(p.Max);
    case ValueKind::kReal:
      return "eine Zahl von " + GermanNumber(p.Min) + " bis " + GermanNumber(p.Max);
    case ValueKind::kChoice:
      return Listed(p.Choices);
    case ValueKind::kColor:
      return "eine Farbe \"#RRGGBB\"";
    case ValueKind::kFileName:
      return "einen Dateinamen";
    case ValueKind::kSwitch:
      break;
  }
  return "einen anderen Wert";
}

std::string GermanText(const settings::SettingsProblem& problem, const std::string& path) {
  using Kind = settings::SettingsProblem::Kind;
  switch (problem.What) {
    case Kind::kUnreadable:
      return "Die Einstellungsdatei \"" + path + "\" konnte nicht gelesen werden: " + GermanReason(problem.Detail);
    case Kind::kNotJson:
      return "Die Datei \"" + path + "\" ist keine Einstellungsdatei (kein gültiges JSON: " + problem.Detail + ").";
    case Kind::kNotAnObject:
      return "Die Datei \"" + path + "\" ist keine Einstellungsdatei (das JSON ist kein Objekt mit Schlüsseln).";
    case Kind::kUnknownKey:
      return InFile(path) + "steht der unbekannte Schlüssel \"" + problem.Key + "\".";
    case Kind::kWrongType:
    case Kind::kOutOfRange: {
      // Keys of the table are described from it; the few others ("program",
      // "version", "sheet") by their JSON type.
      const settings::Parameter* p = settings::FindByKey(problem.Key);
      const std::string accepts = p != nullptr          ? GermanAccepts(*p)
                                  : problem.Key == "sheet" ? std::string("ein Objekt")
                                                           : std::string("einen Text");
      return InFile(path) + "verlangt \"" + problem.Key + "\" " + accepts + ", nicht " + problem.Found + ".";
    }
  }
  return "Die Datei \"" + path + "\" ist keine Einstellungsdatei.";
}

std::string GermanText(const settings::Conflict& conflict, const std::string& path) {
  if (std::string(conflict.Key) == "reference") {
    return InFile(path) + "verlangt der Modus \"reference\" ein Referenzbild unter \"reference\".";
  }
  if (std::string(conflict.Key) == "depth") {
    return InFile(path) + "verlangt \"depth\" 16 den Modus \"heightmap\".";
  }
  return InFile(path) + "passt \"" + std::string(conflict.Key) + "\" nicht zu den anderen Werten.";
}

}  // namespace vundral::ui
