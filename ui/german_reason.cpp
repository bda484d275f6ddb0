/*
 * Turns an English reason string into German: a regex first rewrites a leading count of frames
 * that failed, then each table phrase is replaced wherever it occurs, in table order, and the
 * result is returned.
 */
#include "ui/german_reason.h"

#include <regex>
#include <utility>

namespace vundral::ui {
namespace {

// Longer phrases come before the shorter ones they contain.
const std::pair<const char*, const char*> kPhrases[] = {
    {"not enough memory for a texture of ", "nicht genug Speicher für eine Textur von "},
    {"not enough memory for a picture of ", "nicht genug Speicher für ein Bild von "},
    {"not enough memory for the filtered heights", "nicht genug Speicher für die gefilterten Höhen"},
    {"not enough memory to filter the heights", "nicht genug Speicher zum Weichzeichnen"},
    {"not enough memory for the slope map", "nicht genug Speicher für die Steigungskarte"},
    {"not enough memory for the animation image", "nicht genug Speicher für das Animationsbild"},
    {"not enough memory for the strip of ", "nicht genug Speicher für den Strip "},
    {"not enough memory for the strip", "nicht genug Speicher für den Strip"},
    {"not enough memory", "nicht genug Speicher"},
    {" texels and ", " Texel und "},
    {" frames: needs ", " Frames: benötigt "},
    {": needs ", ": benötigt "},
    {" available", " verfügbar"},
    {"the texture has not been drawn yet", "die Textur wurde noch nicht gezeichnet"},
    {"cannot write ", "nicht schreibbar: "},
    {"cannot read ", "nicht lesbar: "},
    {"file too large for a picture", "Datei zu gross für ein Bild"},
    {"picture file too large", "Bilddatei zu gross"},
    {"picture too large", "Bild zu gross"},
    {"invalid picture size", "ungültige Bildgrösse"},
    {"the picture is empty", "das Bild ist leer"},
    {"truncated file", "Datei unvollständig"},
    {"empty file", "leere Datei"},
    {"not a BMP, PNG or JPEG picture", "kein BMP-, PNG- oder JPEG-Bild"},
    {"unsupported BMP compression", "nicht unterstützte BMP-Kompression"},
    {"unsupported BMP bit depth", "nicht unterstützte BMP-Farbtiefe"},
    {"unsupported BMP header", "nicht unterstützter BMP-Dateikopf"},
    {"unsupported BMP layout", "nicht unterstützter BMP-Aufbau"},
    {"unsupported JPEG colour space", "nicht unterstützter JPEG-Farbraum"},
    {"unsupported JPEG pixel layout", "nicht unterstütztes JPEG-Pixelformat"},
    {"unsupported PNG pixel layout", "nicht unterstütztes PNG-Pixelformat"},
    {"BMP colour index outside the palette", "BMP-Farbindex ausserhalb der Palette"},
    {"corrupt BMP header", "beschädigter BMP-Dateikopf"},
    {"corrupt BMP palette", "beschädigte BMP-Palette"},
    {"corrupt BMP picture", "beschädigtes BMP-Bild"},
    {"corrupt PNG", "beschädigte PNG-Datei"},
    {"corrupt JPEG", "beschädigte JPEG-Datei"},
};

}  // namespace

std::string GermanReason(const std::string& reason) {
  // Built once on the first call; the ^ anchor and format_first_only limit it to a prefix at the
  // very start.
  static const std::regex kFramesFailed("^([0-9]+) of ([0-9]+) frames could not be written: ");
  // Example: "3 of 10 frames could not be written: cannot read x" becomes "3 von 10 Frames konnten
  // nicht geschrieben werden: cannot read x" here, and its tail turns into "nicht lesbar: x" in
  // the loop below.
  std::string text =
      std::regex_replace(reason, kFramesFailed, "$1 von $2 Frames konnten nicht geschrieben werden: ",
                         std::regex_constants::format_first_only);
  for (const auto& [english, german] : kPhrases) {
    const std::string from(english);
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), german);
      // The search resumes after the inserted German text, so the same phrase never scans its own
      // replacement again; later phrases still see it.
      at += std::char_traits<char>::length(german);
    }
  }
  return text;
}

}  // namespace vundral::ui
