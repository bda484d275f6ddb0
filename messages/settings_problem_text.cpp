/*
 * Builds the sentence shown for a refused settings file, with one case for each kSettings* code of
 * the Error. It fills the Error's fields into a German source text that has gone through words.Tr,
 * using gui::Arg. For a wrong type or an out-of-range value, Accepts describes what the key takes
 * from the same settings::Parameter entry, with bounds, choices and kind, that
 * model/parameters.cpp uses for its English texts. Bounds are written in the interface's number
 * format. Keys that are not in that table are described through settings::MetadataKeyTakes or
 * matched by name.
 */
#include "messages/settings_problem_text.h"

#include <charconv>
#include <cmath>

#include "messages/translation.h"
#include "model/parameters.h"
#include "export/settings_file.h"
#include "messages/error_text.h"
#include "messages/system_reason.h"

namespace vundral::ui {
namespace {

using gui::Arg;

// The shortest text that reads back as the value, in the interface's number
// format (a decimal comma in German).
std::string Number(const gui::Translation& words, double value) {
  // Whole numbers in full ("100000", not "1e+05"), as the parameter table's.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) return std::to_string((long long)value);
  // Values that are not whole get std::to_chars' shortest form, and only then is the point
  // swapped, so 4.5 becomes "4.5" and then "4,5" in German. 100000 is whole, so it took the branch
  // above and stays "100000".
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return words.Decimal(std::string(buffer, end));
}

// "a, b oder c".
std::string Listed(const gui::Translation& words, const std::vector<const char*>& choices) {
  // Uses ", " between items and the translated " oder " before the last, so {"8", "16"} gives "8
  // oder 16" and {"none", "average", "gauss"} gives "none, average oder gauss". One choice comes
  // back alone, and no choices give an empty text.
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? words.Tr("SettingsFile", " oder ") : ", ";
    text += choices[i];
  }
  return text;
}

std::string Count(std::int64_t value) { return std::to_string(value); }

// What a key of the file takes, as the object of "nimmt ...".
std::string Accepts(const gui::Translation& words, const std::string& key) {
  // FindByKey skips entries without a file key, such as the switches. Those keys and any other
  // unlisted key take the branch below.
  const settings::Parameter* p = settings::FindByKey(key);
  if (p == nullptr) {
    // The motion vectors' scales, written for importers.
    if (key == "motion_vectors.scale_texels_per_frame") return words.Tr("SettingsFile", "eine Zahl");
    if (key == "motion_vectors.scale_uv") return words.Tr("SettingsFile", "eine Liste von Zahlen");
    // The keys written for importers and people only: program, version, sheet.
    return settings::MetadataKeyTakes(key) == settings::MetadataValue::kObject ? words.Tr("SettingsFile", "ein Objekt")
                                                                               : words.Tr("SettingsFile", "einen Text");
  }
  switch (p->Kind) {
    case settings::ValueKind::kInteger: {
      // Integer parameters with a choice list, such as depth with "8" and "16", are described by
      // the list, not by Min and Max.
      if (!p->Choices.empty()) return Listed(words, p->Choices);
      // In the file 0 is accepted as well (InRange lets it through for FileTakesZero), so the
      // lower bound shown is 0 rather than Min.
      if (p->FileTakesZero) {
        return Arg(words.Tr("SettingsFile", "eine ganze Zahl von 0 bis %1 (0: automatisch)"), {Number(words, p->Max)});
      }
      return Arg(words.Tr("SettingsFile", "eine ganze Zahl von %1 bis %2"), {Number(words, p->Min), Number(words, p->Max)});
    }
    case settings::ValueKind::kReal:
      if (p->AboveMin)
        return Arg(words.Tr("SettingsFile", "eine Zahl größer als %1 und höchstens %2"), {Number(words, p->Min), Number(words, p->Max)});
      return Arg(words.Tr("SettingsFile", "eine Zahl von %1 bis %2"), {Number(words, p->Min), Number(words, p->Max)});
    case settings::ValueKind::kChoice:
      return Listed(words, p->Choices);
    case settings::ValueKind::kColor:
      return words.Tr("SettingsFile", "eine Farbe als „#RRGGBB“");
    case settings::ValueKind::kFileName:
      return words.Tr("SettingsFile", "einen Dateinamen als Text");
    // A switch has no value to describe, so it leaves the switch and gets "keinen Wert".
    case settings::ValueKind::kSwitch:
      break;
  }
  return words.Tr("SettingsFile", "keinen Wert");
}

}  // namespace

std::string SettingsErrorText(const gui::Translation& words, const Error& e) {
  const std::string& path = e.Path;
  switch (e.Code) {
    case ErrorCode::kSettingsUnreadable:
      // A SystemError of 0 has no system text to add, so the sentence ends without a reason.
      if (e.SystemError == 0) {
        return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist nicht lesbar."), {path});
      }
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist nicht lesbar: %2."),
                 {path, SystemReason(e.SystemError, words.Current)});
    // Needed holds the largest size allowed, not the file's size.
    case ErrorCode::kSettingsTooLarge:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist zu gross: Sie darf höchstens %2 haben."),
                 {path, ByteCountText(words, e.Needed)});
    // Count holds the bad byte's zero-based offset, and the sentence counts from 1: an offset of 0
    // reads "Byte 1".
    case ErrorCode::kSettingsNulByte:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist keine Textdatei: Byte %2 ist ein Nullbyte."),
                 {path, Count(e.Count + 1)});
    case ErrorCode::kSettingsUtf16:
      return Arg(words.Tr("SettingsFile",
                    "Die Einstellungsdatei „%1“ ist in UTF-16 geschrieben; Einstellungsdateien sind UTF-8-Text."),
                 {path});
    case ErrorCode::kSettingsNotUtf8:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist kein UTF-8-Text: Byte %2 passt nicht."),
                 {path, Count(e.Count + 1)});
    // For this code Width and Height carry the line and column, and Count carries the nesting
    // limit.
    case ErrorCode::kSettingsTooDeep:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: Sie ist in Zeile %2, Spalte %3 "
                                    "tiefer als %4 Ebenen verschachtelt."),
                 {path, Count(e.Width), Count(e.Height), Count(e.Count)});
    case ErrorCode::kSettingsNotJson:
      return Arg(words.Tr("SettingsFile",
                    "Die Einstellungsdatei „%1“ ist keine gültige JSON-Datei: Sie bricht in Zeile %2, Spalte %3 ab."),
                 {path, Count(e.Width), Count(e.Height)});
    // Found holds the number as written in the file, and Width holds its line.
    case ErrorCode::kSettingsNumberTooLarge:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: Die Zahl %2 in Zeile %3 ist zu gross."),
                 {path, e.Found, Count(e.Width)});
    case ErrorCode::kSettingsNotAnObject:
      return Arg(words.Tr("SettingsFile",
                    "Die Einstellungsdatei „%1“ ist ungültig: Sie enthält kein JSON-Objekt mit Schlüsseln."),
                 {path});
    case ErrorCode::kSettingsUnknownKey:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: Den Schlüssel „%2“ gibt es nicht."),
                 {path, e.Key});
    // Both codes share one sentence. Found is the value as the file wrote it, so "blur": "box"
    // reads "„blur“ nimmt none, average oder gauss, nicht box."
    case ErrorCode::kSettingsWrongType:
    case ErrorCode::kSettingsOutOfRange:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: „%2“ nimmt %3, nicht %4."),
                 {path, e.Key, Accepts(words, e.Key), e.Found});
    case ErrorCode::kSettingsNulInText:
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: Der Text von „%2“ enthält "
                                    "das Zeichen U+0000."),
                 {path, e.Key});
    // Only the keys "reference" and "depth" get their own sentences. Any other conflicting key
    // gets the general one below, naming the key.
    case ErrorCode::kSettingsConflict:
      if (e.Key == "reference") {
        return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: Der Modus „reference“ "
                                      "braucht ein Referenzbild unter „reference“."),
                   {path});
      }
      if (e.Key == "depth") {
        return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: „depth“ 16 gibt es "
                                      "nur im Modus „heightmap“."),
                   {path});
      }
      return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig: „%2“ passt nicht zu "
                                    "den anderen Werten."),
                 {path, e.Key});
    // Codes without a case here, including any code outside kSettings*, get the bare sentence
    // below.
    default:
      break;
  }
  return Arg(words.Tr("SettingsFile", "Die Einstellungsdatei „%1“ ist ungültig."), {path});
}

}  // namespace vundral::ui
