/*
 * Turns error records into one localised sentence each. ErrorText switches on the error code and
 * hands memory, picture, file-kind and settings details to helpers. File errors recurse into
 * nested causes through PathReason, and frame and export failures list their causes. ErrorDetail
 * separately finds the first library message anywhere in the cause tree, and WithDetail appends it
 * below a sentence. Each switch ends in a generic text, reached only by an enum value that no case
 * names.
 */
#include "messages/error_text.h"

#include <algorithm>

#include "core/available_memory.h"
#include "messages/translation.h"
#include "messages/settings_problem_text.h"
#include "messages/system_reason.h"

namespace vundral::ui {
namespace {

using gui::Arg;

// Plain decimal digits, without passing through the translation as byte counts do.
std::string Number(std::int64_t value) { return std::to_string(value); }

std::string MemoryFor(const gui::Translation& words, const Error& e) {
  // Each case names what the memory was for. The texture and picture cases add their sizes, and
  // the strip, raster and 16-bit sheet cases add the file when Path is set.
  switch (e.Memory) {
    case MemoryUse::kUnnamed: return words.Tr("ErrorText", "nicht genug Speicher");
    case MemoryUse::kTexture:
      return Arg(words.Tr("ErrorText", "nicht genug Speicher für eine Textur von %1 × %2 Texeln mit %3 Frames"),
                 {Number(e.Width), Number(e.Height), Number(e.Frames)});
    case MemoryUse::kPicture:
      return Arg(words.Tr("ErrorText", "nicht genug Speicher für ein Bild von %1 × %2 Pixeln"),
                 {Number(e.Width), Number(e.Height)});
    case MemoryUse::kFilteredHeights: return words.Tr("ErrorText", "nicht genug Speicher für die gefilterten Höhen");
    case MemoryUse::kFilter: return words.Tr("ErrorText", "nicht genug Speicher zum Weichzeichnen");
    case MemoryUse::kWaves: return words.Tr("ErrorText", "nicht genug Speicher zum Berechnen der Wellen");
    case MemoryUse::kSlopeMap: return words.Tr("ErrorText", "nicht genug Speicher für die Steigungskarte");
    case MemoryUse::kAnimationImage: return words.Tr("ErrorText", "nicht genug Speicher für das Animationsbild");
    case MemoryUse::kStrip:
      return e.Path.empty() ? words.Tr("ErrorText", "nicht genug Speicher für den Strip")
                            : Arg(words.Tr("ErrorText", "nicht genug Speicher für den Strip \"%1\""), {e.Path});
    case MemoryUse::kFrames:
      // Path is a name prefix here: a Path of "out/f" is shown as "out/f*.png".
      return Arg(words.Tr("ErrorText", "nicht genug Speicher zum Schreiben der Frames \"%1*.png\""), {e.Path});
    case MemoryUse::kPngDecode: return words.Tr("ErrorText", "nicht genug Speicher zum Lesen des PNG-Bildes");
    case MemoryUse::kJpegDecode: return words.Tr("ErrorText", "nicht genug Speicher zum Lesen des JPEG-Bildes");
    case MemoryUse::kBmpDecode: return words.Tr("ErrorText", "nicht genug Speicher zum Lesen des BMP-Bildes");
    case MemoryUse::kExportImage: return words.Tr("ErrorText", "nicht genug Speicher für das Exportbild");
    case MemoryUse::kHeightSamples16: return words.Tr("ErrorText", "nicht genug Speicher für die 16-Bit-Höhenkarte");
    case MemoryUse::kGrid:
      return e.Path.empty() ? words.Tr("ErrorText", "nicht genug Speicher für das Raster")
                            : Arg(words.Tr("ErrorText", "nicht genug Speicher für das Raster \"%1\""), {e.Path});
    case MemoryUse::kGrey16Sheet:
      return e.Path.empty() ? words.Tr("ErrorText", "nicht genug Speicher für das 16-Bit-Bild")
                            : Arg(words.Tr("ErrorText", "nicht genug Speicher für das 16-Bit-Bild \"%1\""), {e.Path});
    case MemoryUse::kCaustics: return words.Tr("ErrorText", "nicht genug Speicher für die Kaustik");
    case MemoryUse::kFloatSamples: return words.Tr("ErrorText", "nicht genug Speicher für die OpenEXR-Werte");
    case MemoryUse::kMotionVectors: return words.Tr("ErrorText", "nicht genug Speicher für die Bewegungsvektoren");
    case MemoryUse::kPreview: return words.Tr("ErrorText", "nicht genug Speicher für die animierte Vorschau");
  }
  // Reached only when Memory holds a value that no case lists.
  return words.Tr("ErrorText", "nicht genug Speicher");
}

std::string PictureText(const gui::Translation& words, const Error& e) {
  // Only the generic and BMP-header details differ between corrupt and unsupported; every other
  // detail has one fixed wording, whichever of the two codes it came with.
  const bool corrupt = e.Code == ErrorCode::kCorruptPicture;
  switch (e.Picture) {
    case PictureDetail::kNone:
      return corrupt ? words.Tr("ErrorText", "beschädigtes Bild") : words.Tr("ErrorText", "nicht unterstütztes Bild");
    case PictureDetail::kBmpHeader:
      return corrupt ? words.Tr("ErrorText", "beschädigter BMP-Dateikopf") : words.Tr("ErrorText", "nicht unterstützter BMP-Dateikopf");
    case PictureDetail::kBmpCompression: return words.Tr("ErrorText", "nicht unterstützte BMP-Kompression");
    case PictureDetail::kBmpBitDepth:
      return Arg(words.Tr("ErrorText", "nicht unterstützte BMP-Farbtiefe von %1 Bit"), {Number(e.Count)});
    case PictureDetail::kBmpLayout:
      return words.Tr("ErrorText", "nicht unterstützter BMP-Aufbau: die Pixel folgen nicht direkt auf den Dateikopf");
    case PictureDetail::kBmpPalette: return words.Tr("ErrorText", "beschädigte BMP-Palette");
    case PictureDetail::kBmpColourIndex: return words.Tr("ErrorText", "BMP-Farbindex ausserhalb der Palette");
    case PictureDetail::kBmpPixels: return words.Tr("ErrorText", "beschädigtes BMP-Bild");
    case PictureDetail::kBmpFileSize: return words.Tr("ErrorText", "Bilddatei zu gross");
    case PictureDetail::kPngHeader: return words.Tr("ErrorText", "beschädigter PNG-Dateikopf");
    case PictureDetail::kPngMissingHeader: return words.Tr("ErrorText", "beschädigte PNG-Datei: der IHDR-Block fehlt");
    case PictureDetail::kPngPixelLayout: return words.Tr("ErrorText", "nicht unterstütztes PNG-Pixelformat");
    case PictureDetail::kPngData: return words.Tr("ErrorText", "beschädigte PNG-Datei");
    case PictureDetail::kJpegColourSpace: return words.Tr("ErrorText", "nicht unterstützter JPEG-Farbraum");
    case PictureDetail::kJpegPixelLayout: return words.Tr("ErrorText", "nicht unterstütztes JPEG-Pixelformat");
    case PictureDetail::kJpegTooManyScans: return words.Tr("ErrorText", "beschädigte JPEG-Datei: zu viele Scans");
    case PictureDetail::kJpegData: return words.Tr("ErrorText", "beschädigte JPEG-Datei");
  }
  return words.Tr("ErrorText", "beschädigtes Bild");
}

// Why a file could not be read or written: the system's reason or a nested
// error. A library's own words never stand here (ErrorDetail has them).
std::string PathReason(const gui::Translation& words, const Error& e) {
  // An operating-system error number wins over nested causes. The first cause is rendered with
  // this error's path as the named path, so a cause about the same file gives only its reason and
  // the path is not repeated.
  if (e.SystemError != 0) return SystemReason(e.SystemError, words.Current);
  if (!e.Causes.empty()) return ErrorText(words, e.Causes.front(), e.Path);
  return words.Tr("ErrorText", "unbekannter Grund");
}

// The first library text in the error and its causes, depth first.
const std::string* FirstLibraryText(const Error& e) {
  // The error's own text comes before its causes; successful causes are skipped because they carry
  // no details.
  if (!e.LibraryText.empty()) return &e.LibraryText;
  for (const Status& cause : e.Causes) {
    if (cause.Ok()) continue;
    if (const std::string* text = FirstLibraryText(cause.Details())) return text;
  }
  return nullptr;
}

std::string KindText(const gui::Translation& words, FileKind kind) {
  switch (kind) {
    case FileKind::kFolder: return words.Tr("ErrorText", "ein Ordner, keine normale Datei");
    case FileKind::kFifo: return words.Tr("ErrorText", "eine FIFO, keine normale Datei");
    case FileKind::kDevice: return words.Tr("ErrorText", "ein Gerät, keine normale Datei");
    case FileKind::kSocket: return words.Tr("ErrorText", "ein Socket, keine normale Datei");
    // kOther and any unlisted value share the generic wording.
    case FileKind::kOther: break;
  }
  return words.Tr("ErrorText", "keine normale Datei");
}

std::string Joined(const gui::Translation& words, const std::vector<std::string>& files, std::size_t from, std::size_t to) {
  // An empty range reads as the translated "keine". Otherwise the names are joined with a comma
  // and a space: from 1 to 3 of a, b, c gives "b, c".
  if (from >= to) return words.Tr("ErrorText", "keine");
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (i > from ? ", " : "") + files[i];
  return text;
}

}  // namespace

std::string ByteCountText(const gui::Translation& words, std::uint64_t bytes) {
  // The count is formatted first, then passed through the translation's Decimal.
  return words.Decimal(FormatByteCount(bytes));
}

std::string ErrorText(const gui::Translation& words, const Error& e, const std::string& namedPath) {
  switch (e.Code) {
    case ErrorCode::kOutOfMemory:
      // Needed 0 means the amount is unknown, so only the purpose is named; otherwise the needed
      // and available byte counts follow.
      if (e.Needed == 0) return MemoryFor(words, e);
      return Arg(words.Tr("ErrorText", "%1: benötigt %2, verfügbar %3"),
                 {MemoryFor(words, e), ByteCountText(words, e.Needed), ByteCountText(words, e.Available)});
    case ErrorCode::kCannotRead:
      // When the caller's sentence already names this file, only the reason is returned. With
      // namedPath "a.png" and Path "a.png" the result is just the system reason.
      if (!namedPath.empty() && e.Path == namedPath) return PathReason(words, e);
      return Arg(words.Tr("ErrorText", "\"%1\" ist nicht lesbar: %2"), {e.Path, PathReason(words, e)});
    case ErrorCode::kCannotWrite:
      if (!namedPath.empty() && e.Path == namedPath) return PathReason(words, e);
      return Arg(words.Tr("ErrorText", "\"%1\" ist nicht schreibbar: %2"), {e.Path, PathReason(words, e)});
    case ErrorCode::kFileTooLarge: return words.Tr("ErrorText", "die Datei ist zu gross für ein Bild");
    case ErrorCode::kEmptyFile: return words.Tr("ErrorText", "die Datei ist leer");
    case ErrorCode::kTruncatedFile: return words.Tr("ErrorText", "die Datei ist unvollständig");
    case ErrorCode::kNotAPicture: return words.Tr("ErrorText", "kein BMP-, PNG- oder JPEG-Bild");
    case ErrorCode::kEmptyPicture: return words.Tr("ErrorText", "das Bild ist leer");
    case ErrorCode::kNotAFileName: return words.Tr("ErrorText", "kein Dateiname");
    case ErrorCode::kReferencePicture:
      return Arg(words.Tr("ErrorText", "das Vorlagebild \"%1\" ist nicht lesbar: %2"), {e.Path, PathReason(words, e)});
    case ErrorCode::kUnsupportedPicture:
    case ErrorCode::kCorruptPicture: return PictureText(words, e);
    case ErrorCode::kInvalidPictureSize:
      return Arg(words.Tr("ErrorText", "ungültige Bildgrösse von %1 × %2 Pixeln"), {Number(e.Width), Number(e.Height)});
    case ErrorCode::kPictureTooLarge:
      return Arg(words.Tr("ErrorText", "das Bild ist mit %1 × %2 Pixeln zu gross"), {Number(e.Width), Number(e.Height)});
    case ErrorCode::kNotDrawnYet: return words.Tr("ErrorText", "die Textur wurde noch nicht gezeichnet");
    case ErrorCode::kFramesNotWritten: {
      // Every failure the error holds, then how many more there were.
      std::string causes;
      for (std::size_t i = 0; i < e.Causes.size(); ++i) causes += (i ? "; " : "") + ErrorText(words, e.Causes[i]);
      // Count is how many frames failed, and Causes may hold fewer: Count 5 with 2 causes lists
      // both and appends "und 3 weitere".
      const std::int64_t more = e.Count - std::int64_t(e.Causes.size());
      if (more > 0) causes += Arg(words.Tr("ErrorText", "; und %1 weitere"), {Number(more)});
      return Arg(words.Tr("ErrorText", "%1 von %2 Frames nicht geschrieben: %3"), {Number(e.Count), Number(e.Total), causes});
    }
    case ErrorCode::kNoReferencePicture: return words.Tr("ErrorText", "kein Vorlagebild geladen");
    case ErrorCode::kUnknownFilter: return words.Tr("ErrorText", "unbekannter Weichzeichner");
    case ErrorCode::kUnknownDrawingMode: return words.Tr("ErrorText", "unbekannte Zeichenart");
    case ErrorCode::kHeightsNotKept: return words.Tr("ErrorText", "die Höhen der Textur sind nicht mehr vorhanden");
    case ErrorCode::kInvalidDepth: return words.Tr("ErrorText", "die Farbtiefe muss 8 oder 16 Bit betragen");
    case ErrorCode::kDepthOutsideHeightmap:
      return words.Tr("ErrorText", "16-Bit-Bilder gibt es nur in der Zeichenart Heightmap");
    case ErrorCode::kFormatOutsideFloatModes:
      return words.Tr("ErrorText", "OpenEXR-Dateien gibt es nur in den Zeichenarten Heightmap und Kaustik");
    case ErrorCode::kCompressorFailed: return words.Tr("ErrorText", "die Kompression ist fehlgeschlagen");
    case ErrorCode::kEncoderFailed: return words.Tr("ErrorText", "das Kodieren ist fehlgeschlagen");
    case ErrorCode::kTooLargeForWebp:
      return Arg(words.Tr("ErrorText", "zu gross für WebP: %1 × %2 Pixel"), {Number(e.Width), Number(e.Height)});
    case ErrorCode::kTooLargeForGif:
      return Arg(words.Tr("ErrorText", "zu gross für GIF: %1 × %2 Pixel"), {Number(e.Width), Number(e.Height)});
    case ErrorCode::kCancelled:
      return words.Tr("ErrorText", "abgebrochen");
    case ErrorCode::kSettingsUnreadable:
    case ErrorCode::kSettingsTooLarge:
    case ErrorCode::kSettingsNulByte:
    case ErrorCode::kSettingsUtf16:
    case ErrorCode::kSettingsNotUtf8:
    case ErrorCode::kSettingsTooDeep:
    case ErrorCode::kSettingsNotJson:
    case ErrorCode::kSettingsNumberTooLarge:
    case ErrorCode::kSettingsNotAnObject:
    case ErrorCode::kSettingsUnknownKey:
    case ErrorCode::kSettingsWrongType:
    case ErrorCode::kSettingsOutOfRange:
    case ErrorCode::kSettingsConflict:
    case ErrorCode::kSettingsNulInText:
      // All settings codes share one formatter, which reads their details itself.
      return SettingsErrorText(words, e);
    case ErrorCode::kNotARegularFile: return KindText(words, e.Kind);
    case ErrorCode::kSameDestination:
      return Arg(words.Tr("ErrorText", "„%1“ und „%2“ führen zur selben Datei; nichts wurde geschrieben"),
                 {e.Files.empty() ? e.Path : e.Files.front(), e.Files.size() > 1 ? e.Files[1] : e.Path});
    case ErrorCode::kExportLocked:
      return Arg(words.Tr("ErrorText", "ein anderer Export schreibt gerade dieselben Dateien (Sperre „%1“); "
                                 "nichts wurde geschrieben"),
                 {e.Path});
    case ErrorCode::kExportIncomplete: {
      // The first Count files read as replaced and the rest as unchanged. Count is clamped into
      // [0, Files.size()], so 3 files with Count 5 are all replaced with "keine" unchanged, and
      // Count -1 replaces none.
      const std::size_t replaced = std::size_t(std::clamp<std::int64_t>(e.Count, 0, std::int64_t(e.Files.size())));
      const std::string reason = e.Causes.empty() ? words.Tr("ErrorText", "eine Datei konnte nicht ersetzt werden")
                                                  : ErrorText(words, e.Causes.front(), std::string());
      return Arg(words.Tr("ErrorText", "der Export ist unvollständig: %1; ersetzt: %2; unverändert: %3"),
                 {reason, Joined(words, e.Files, 0, replaced), Joined(words, e.Files, replaced, e.Files.size())});
    }
  }
  // Reached only for a code value that no case lists.
  return words.Tr("ErrorText", "unbekannter Fehler");
}

std::string ErrorText(const gui::Translation& words, const Status& status, const std::string& namedPath) {
  // A successful status yields an empty string, so callers can test the result for emptiness.
  return status.Ok() ? std::string() : ErrorText(words, status.Details(), namedPath);
}

std::string ErrorDetail(const gui::Translation& words, const Status& status) {
  if (status.Ok()) return {};
  const std::string* text = FirstLibraryText(status.Details());
  // Empty when no library text exists anywhere in the error or its causes.
  return text == nullptr ? std::string() : Arg(words.Tr("ErrorText", "Meldung der Bibliothek: %1"), {*text});
}

std::string WithDetail(const gui::Translation& words, const std::string& sentence, const Status& status) {
  const std::string detail = ErrorDetail(words, status);
  // The library message follows after a blank line; without one the sentence is returned
  // unchanged.
  return detail.empty() ? sentence : sentence + "\n\n" + detail;
}

}  // namespace vundral::ui
