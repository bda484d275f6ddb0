/*
 * Turns a settings::SettingsProblem and the file's path into one or two German sentences for a
 * message box. GermanSettingsProblemText picks the sentence by the problem's kind. For a wrong
 * type or an out-of-range value it asks GermanAccepts what the key takes; that answer is built
 * from the parameter table, with ranges formatted by GermanNumber and choice lists joined by
 * Listed. Quoted wraps paths, keys and formats in German low-high quotation marks.
 */
#include "ui/settings_problem_text.h"

#include <charconv>

#include "settings/parameters.h"
#include "ui/error_text.h"
#include "ui/system_reason.h"

namespace vundral::ui {
namespace {

std::string Quoted(const std::string& text) { return "\u201E" + text + "\u201C"; }

// The shortest text that reads back as the value, with a decimal comma.
std::string GermanNumber(double value) {
  char buffer[32];
  // std::to_chars without a format writes the shortest form that reads back as the same double, so
  // 0.25 becomes "0.25" and then "0,25".
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// "a, b oder c".
std::string Listed(const std::vector<const char*>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // ", " goes between choices and " oder " before the last one, so {"a", "b", "c"} gives "a, b
    // oder c". A single choice stands alone, and no choices give an empty text.
    if (i > 0) text += i + 1 == choices.size() ? " oder " : ", ";
    text += choices[i];
  }
  return text;
}

// What a key of the file takes, as the object of "nimmt ...".
std::string GermanAccepts(const settings::SettingsProblem& problem) {
  // Keys missing from the parameter table get a fallback answer. Only the problem's own English
  // Accepts text "an object" is recognised; every other such key takes a text.
  const settings::Parameter* p = settings::FindByKey(problem.Key);
  if (p == nullptr) {
    // The keys written for importers and people only: program, version, sheet.
    return problem.Accepts == "an object" ? "ein Objekt" : "einen Text";
  }
  switch (p->Kind) {
    case settings::ValueKind::kInteger: {
      if (!p->Choices.empty()) return Listed(p->Choices);
      // A key whose file form also takes 0 states its range from 0, whatever Min is. With Min 1
      // and Max 64 this gives "eine ganze Zahl von 0 bis 64 (0: automatisch)".
      const bool zero = p->FileTakesZero;
      return "eine ganze Zahl von " + std::to_string(zero ? 0LL : (long long)p->Min) + " bis " +
             std::to_string((long long)p->Max) + (zero ? " (0: automatisch)" : "");
    }
    case settings::ValueKind::kReal:
      return "eine Zahl von " + GermanNumber(p->Min) + " bis " + GermanNumber(p->Max);
    case settings::ValueKind::kChoice:
      return Listed(p->Choices);
    case settings::ValueKind::kColor:
      return "eine Farbe als " + Quoted("#RRGGBB");
    case settings::ValueKind::kFileName:
      return "einen Dateinamen als Text";
    case settings::ValueKind::kSwitch:
      break;
  }
  // Reached for a switch, which takes no value in this wording, and for any kind the switch does
  // not name.
  return "keinen Wert";
}

}  // namespace

// Each sentence starts by naming the file. A kind the switch does not handle gets the general "ist
// ungültig." sentence at the end.
std::string GermanSettingsProblemText(const settings::SettingsProblem& problem, const std::string& path) {
  using Kind = settings::SettingsProblem::Kind;
  const std::string file = "Die Einstellungsdatei " + Quoted(path);
  switch (problem.What) {
    case Kind::kUnreadable:
      // A SystemError of 0 carries no system reason, so the sentence ends without one.
      if (problem.SystemError == 0) return file + " ist nicht lesbar.";
      return file + " ist nicht lesbar: " + SystemReason(problem.SystemError) + ".";
    case Kind::kNotJson:
      // The JSON reader's own words say where the text breaks off.
      return file + " ist keine gültige JSON-Datei (" + problem.Detail + ").";
    case Kind::kNotAnObject:
      return file + " ist ungültig: Sie enthält kein JSON-Objekt mit Schlüsseln.";
    case Kind::kUnknownKey:
      return file + " ist ungültig: Den Schlüssel " + Quoted(problem.Key) + " gibt es nicht.";
    case Kind::kWrongType:
    // Both kinds use one sentence that puts what the key takes next to problem.Found, the value as
    // it was found.
    case Kind::kOutOfRange:
      return file + " ist ungültig: " + Quoted(problem.Key) + " nimmt " + GermanAccepts(problem) + ", nicht " +
             problem.Found + ".";
  }
  return file + " ist ungültig.";
}

}  // namespace vundral::ui
