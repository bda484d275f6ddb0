/*
 * Turns an Error or a Status into German message text. GermanText switches on the error code: file
 * errors append a reason from PathReason, out-of-memory errors append what the memory was for from
 * MemoryFor plus the byte counts, and picture errors defer to PictureText, which goes by the
 * picture detail. Causes are rendered by calling GermanText again, so a nested error reads the
 * same as it would on its own. Codes or details that no switch handles give an empty string.
 */
#include "ui/error_text.h"

#include <system_error>

#include "core/available_memory.h"

namespace vundral::ui {
namespace {

// Width and height joined with " x ", as in "1024 x 512".
std::string Size(const Error& e) { return std::to_string(e.Width) + " x " + std::to_string(e.Height); }

std::string MemoryFor(const Error& e) {
  switch (e.Memory) {
    // kUnnamed adds nothing, leaving just "nicht genug Speicher" plus any byte counts.
    case MemoryUse::kUnnamed: return "";
    case MemoryUse::kTexture:
      return " für eine Textur von " + Size(e) + " Texel und " + std::to_string(e.Frames) + " Frames";
    case MemoryUse::kPicture: return " für ein Bild von " + Size(e);
    case MemoryUse::kFilteredHeights: return " für die gefilterten Höhen";
    case MemoryUse::kFilter: return " zum Weichzeichnen";
    case MemoryUse::kWaves: return " zum Berechnen der Wellen";
    case MemoryUse::kSlopeMap: return " für die Steigungskarte";
    case MemoryUse::kAnimationImage: return " für das Animationsbild";
    // Strip, grid and 16-bit sheet name their path only when one is set; the frames case always
    // adds the path followed by "*.png".
    case MemoryUse::kStrip: return e.Path.empty() ? " für den Strip" : " für den Strip " + e.Path;
    case MemoryUse::kFrames: return " zum Schreiben der Frames " + e.Path + "*.png";
    case MemoryUse::kPngDecode: return " zum Lesen des PNG-Bildes";
    case MemoryUse::kJpegDecode: return " zum Dekodieren des JPEG-Bildes";
    case MemoryUse::kBmpDecode: return " für das BMP-Bild";
    case MemoryUse::kExportImage: return " für das Exportbild";
    case MemoryUse::kHeightSamples16: return " für die 16-Bit-Höhenkarte";
    case MemoryUse::kGrid: return e.Path.empty() ? " für das Raster" : " für das Raster " + e.Path;
    case MemoryUse::kGrey16Sheet: return e.Path.empty() ? " für das 16-Bit-Bild" : " für das 16-Bit-Bild " + e.Path;
  }
  return "";
}

std::string PictureText(const Error& e) {
  // The corrupt or unsupported wording is chosen only for kNone and kBmpHeader; every other detail
  // has fixed wording whatever the code.
  const bool corrupt = e.Code == ErrorCode::kCorruptPicture;
  switch (e.Picture) {
    case PictureDetail::kNone: return corrupt ? "beschädigtes Bild" : "nicht unterstütztes Bild";
    case PictureDetail::kBmpHeader: return corrupt ? "beschädigter BMP-Dateikopf" : "nicht unterstützter BMP-Dateikopf";
    case PictureDetail::kBmpCompression: return "nicht unterstützte BMP-Kompression";
    // Count carries the bit depth here, giving text such as "nicht unterstützte BMP-Farbtiefe:
    // 24".
    case PictureDetail::kBmpBitDepth: return "nicht unterstützte BMP-Farbtiefe: " + std::to_string(e.Count);
    case PictureDetail::kBmpLayout: return "nicht unterstützter BMP-Aufbau: Pixel nicht direkt nach dem Dateikopf";
    case PictureDetail::kBmpPalette: return "beschädigte BMP-Palette";
    case PictureDetail::kBmpColourIndex: return "BMP-Farbindex ausserhalb der Palette";
    case PictureDetail::kBmpPixels: return "beschädigtes BMP-Bild (" + e.LibraryText + ")";
    case PictureDetail::kBmpFileSize: return "Bilddatei zu gross";
    case PictureDetail::kPngHeader: return "beschädigter PNG-Dateikopf";
    case PictureDetail::kPngMissingHeader: return "beschädigte PNG-Datei: IHDR-Block fehlt";
    case PictureDetail::kPngPixelLayout: return "nicht unterstütztes PNG-Pixelformat";
    case PictureDetail::kPngData:
      return e.LibraryText.empty() ? "beschädigte PNG-Datei" : "beschädigte PNG-Datei: " + e.LibraryText;
    case PictureDetail::kJpegColourSpace: return "nicht unterstützter JPEG-Farbraum";
    case PictureDetail::kJpegPixelLayout: return "nicht unterstütztes JPEG-Pixelformat";
    case PictureDetail::kJpegTooManyScans: return "beschädigte JPEG-Datei: zu viele Scans";
    case PictureDetail::kJpegData:
      return e.LibraryText.empty() ? "beschädigte JPEG-Datei" : "beschädigte JPEG-Datei: " + e.LibraryText;
  }
  return "";
}

// The reason after "nicht lesbar/schreibbar: <path>: ".
std::string PathReason(const Error& e) {
  // A system error number wins over causes, and the first cause wins over the library text; later
  // causes are not shown. With none of them the reason is the library text, which may be empty.
  if (e.SystemError != 0) return GermanSystemReason(e.SystemError);
  if (!e.Causes.empty()) return GermanText(e.Causes.front());
  return e.LibraryText;
}

}  // namespace

// The message comes from std::generic_category, the standard library's description of the errno
// value.
std::string GermanSystemReason(int errorNumber) { return std::generic_category().message(errorNumber); }

std::string GermanText(const Error& e) {
  switch (e.Code) {
    case ErrorCode::kOutOfMemory: {
      std::string text = "nicht genug Speicher" + MemoryFor(e);
      // Needed 0 means no sizes are known; otherwise the text ends like ": benötigt X, Y
      // verfügbar", with both counts formatted by FormatByteCount.
      if (e.Needed != 0) {
        text += ": benötigt " + FormatByteCount(e.Needed) + ", " + FormatByteCount(e.Available) + " verfügbar";
      }
      return text;
    }
    case ErrorCode::kCannotRead: return "nicht lesbar: " + e.Path + ": " + PathReason(e);
    case ErrorCode::kCannotWrite: return "nicht schreibbar: " + e.Path + ": " + PathReason(e);
    case ErrorCode::kFileTooLarge: return "Datei zu gross für ein Bild";
    case ErrorCode::kEmptyFile: return "leere Datei";
    case ErrorCode::kTruncatedFile: return "Datei unvollständig";
    case ErrorCode::kNotAPicture: return "kein BMP-, PNG- oder JPEG-Bild";
    case ErrorCode::kEmptyPicture: return "das Bild ist leer";
    case ErrorCode::kNotAFileName: return "kein Dateiname";
    case ErrorCode::kReferencePicture: return "Vorlagebild nicht lesbar: " + e.Path + ": " + PathReason(e);
    case ErrorCode::kUnsupportedPicture:
    case ErrorCode::kCorruptPicture: return PictureText(e);
    case ErrorCode::kInvalidPictureSize: return "ungültige Bildgrösse: " + Size(e);
    case ErrorCode::kPictureTooLarge: return "Bild zu gross: " + Size(e);
    case ErrorCode::kNotDrawnYet: return "die Textur wurde noch nicht gezeichnet";
    case ErrorCode::kFramesNotWritten: {
      // Example: Count 5, Total 20 and two causes A and B give "5 von 20 Frames konnten nicht
      // geschrieben werden: A; B; und 3 weitere".
      std::string text = std::to_string(e.Count) + " von " + std::to_string(e.Total) +
                         " Frames konnten nicht geschrieben werden: ";
      for (std::size_t i = 0; i < e.Causes.size(); ++i) text += (i ? "; " : "") + GermanText(e.Causes[i]);
      // Causes may hold fewer entries than Count; the remainder is summed up instead of listed.
      if (e.Count > std::int64_t(e.Causes.size())) {
        text += "; und " + std::to_string(e.Count - std::int64_t(e.Causes.size())) + " weitere";
      }
      return text;
    }
    case ErrorCode::kNoReferencePicture: return "kein Vorlagebild";
    case ErrorCode::kUnknownFilter: return "unbekannter Filter";
    case ErrorCode::kUnknownDrawingMode: return "unbekannte Zeichenart";
    case ErrorCode::kHeightsNotKept: return "die Höhen der Textur sind nicht mehr vorhanden";
    case ErrorCode::kInvalidDepth: return "die Farbtiefe muss 8 oder 16 Bit betragen";
    case ErrorCode::kDepthOutsideHeightmap: return "16-Bit-Bilder gibt es nur in der Zeichenart Höhenkarte";
    case ErrorCode::kCompressorFailed: return "die Kompression ist fehlgeschlagen";
    case ErrorCode::kEncoderFailed:
      return e.LibraryText.empty() ? "das Kodieren ist fehlgeschlagen"
                                   : "das Kodieren ist fehlgeschlagen (" + e.LibraryText + ")";
    case ErrorCode::kTooLargeForWebp: return "zu gross für WebP: " + Size(e);
    case ErrorCode::kTooLargeForGif: return "zu gross für GIF: " + Size(e);
  }
  return "";
}

// A successful status gives the empty string, so callers can test the text for emptiness.
std::string GermanText(const Status& status) { return status.Ok() ? std::string() : GermanText(status.Details()); }

}  // namespace vundral::ui
