#include "app/cli/error_text.h"

#include <algorithm>
#include <system_error>

#include "core/available_memory.h"

namespace vundral {
namespace {

std::string Size(const Error& e) { return std::to_string(e.Width) + " x " + std::to_string(e.Height); }

std::string MemoryFor(const Error& e) {
  switch (e.Memory) {
    case MemoryUse::kUnnamed: return "";
    case MemoryUse::kTexture:
      return " for a texture of " + Size(e) + " texels and " + std::to_string(e.Frames) + " frames";
    case MemoryUse::kPicture: return " for a picture of " + Size(e);
    case MemoryUse::kFilteredHeights: return " for the filtered heights";
    case MemoryUse::kFilter: return " to filter the heights";
    case MemoryUse::kWaves: return " to render the waves";
    case MemoryUse::kSlopeMap: return " for the slope map";
    case MemoryUse::kAnimationImage: return " for the animation image";
    case MemoryUse::kStrip: return e.Path.empty() ? " for the strip" : " for the strip of " + e.Path;
    case MemoryUse::kFrames: return " to write the frames " + e.Path + "*.png";
    case MemoryUse::kPngDecode: return " to read the PNG picture";
    case MemoryUse::kJpegDecode: return " to decode the JPEG picture";
    case MemoryUse::kBmpDecode: return " for the BMP picture";
    case MemoryUse::kExportImage: return " for the export image";
    case MemoryUse::kHeightSamples16: return " for the 16-bit heightmap";
    case MemoryUse::kGrid: return e.Path.empty() ? " for the grid" : " for the grid of " + e.Path;
    case MemoryUse::kGrey16Sheet: return e.Path.empty() ? " for the 16-bit sheet" : " for the 16-bit sheet of " + e.Path;
  }
  return "";
}

std::string PictureText(const Error& e) {
  switch (e.Picture) {
    case PictureDetail::kNone: return e.Code == ErrorCode::kCorruptPicture ? "corrupt picture" : "unsupported picture";
    case PictureDetail::kBmpHeader:
      return e.Code == ErrorCode::kCorruptPicture ? "corrupt BMP header" : "unsupported BMP header";
    case PictureDetail::kBmpCompression: return "unsupported BMP compression";
    case PictureDetail::kBmpBitDepth: return "unsupported BMP bit depth: " + std::to_string(e.Count);
    case PictureDetail::kBmpLayout: return "unsupported BMP layout: pixels not right after the header";
    case PictureDetail::kBmpPalette: return "corrupt BMP palette";
    case PictureDetail::kBmpColourIndex: return "BMP colour index outside the palette";
    case PictureDetail::kBmpPixels: return "corrupt BMP picture (" + e.LibraryText + ")";
    case PictureDetail::kBmpFileSize: return "picture file too large";
    case PictureDetail::kPngHeader: return "corrupt PNG header";
    case PictureDetail::kPngMissingHeader: return "corrupt PNG: IHDR chunk missing";
    case PictureDetail::kPngPixelLayout: return "unsupported PNG pixel layout";
    case PictureDetail::kPngData: return e.LibraryText.empty() ? "corrupt PNG" : e.LibraryText;
    case PictureDetail::kJpegColourSpace: return "unsupported JPEG colour space";
    case PictureDetail::kJpegPixelLayout: return "unsupported JPEG pixel layout";
    case PictureDetail::kJpegTooManyScans: return "corrupt JPEG: too many scans";
    case PictureDetail::kJpegData: return e.LibraryText.empty() ? "corrupt JPEG" : e.LibraryText;
  }
  return "";
}

// The reason after "cannot read/write <path>: ".
std::string PathReason(const Error& e) {
  if (e.SystemError != 0) return EnglishSystemReason(e.SystemError);
  if (!e.Causes.empty()) return EnglishText(e.Causes.front());
  return e.LibraryText;
}

std::string KindText(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder: return "a folder, not a regular file";
    case FileKind::kFifo: return "a FIFO, not a regular file";
    case FileKind::kDevice: return "a device, not a regular file";
    case FileKind::kSocket: return "a socket, not a regular file";
    case FileKind::kOther: break;
  }
  return "not a regular file";
}

std::string Joined(const std::vector<std::string>& files, std::size_t from, std::size_t to) {
  if (from >= to) return "none";
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (i > from ? ", " : "") + files[i];
  return text;
}

}  // namespace

std::string EnglishSystemReason(int errorNumber) { return std::generic_category().message(errorNumber); }

std::string EnglishText(const Error& e) {
  switch (e.Code) {
    case ErrorCode::kOutOfMemory: {
      std::string text = "not enough memory" + MemoryFor(e);
      if (e.Needed != 0) {
        text += ": needs " + FormatByteCount(e.Needed) + ", " + FormatByteCount(e.Available) + " available";
      }
      return text;
    }
    case ErrorCode::kCannotRead: return "cannot read " + e.Path + ": " + PathReason(e);
    case ErrorCode::kCannotWrite: return "cannot write " + e.Path + ": " + PathReason(e);
    case ErrorCode::kFileTooLarge: return "file too large for a picture";
    case ErrorCode::kEmptyFile: return "empty file";
    case ErrorCode::kTruncatedFile: return "truncated file";
    case ErrorCode::kNotAPicture: return "not a BMP, PNG or JPEG picture";
    case ErrorCode::kEmptyPicture: return "the picture is empty";
    case ErrorCode::kNotAFileName: return "not a file name";
    case ErrorCode::kReferencePicture:
      return "cannot read the reference picture " + e.Path + ": " + PathReason(e);
    case ErrorCode::kUnsupportedPicture:
    case ErrorCode::kCorruptPicture: return PictureText(e);
    case ErrorCode::kInvalidPictureSize: return "invalid picture size: " + Size(e);
    case ErrorCode::kPictureTooLarge: return "picture too large: " + Size(e);
    case ErrorCode::kNotDrawnYet: return "the texture has not been drawn yet";
    case ErrorCode::kFramesNotWritten: {
      std::string text = std::to_string(e.Count) + " of " + std::to_string(e.Total) +
                         " frames could not be written: ";
      for (std::size_t i = 0; i < e.Causes.size(); ++i) text += (i ? "; " : "") + EnglishText(e.Causes[i]);
      if (e.Count > std::int64_t(e.Causes.size())) {
        text += "; and " + std::to_string(e.Count - std::int64_t(e.Causes.size())) + " more";
      }
      return text;
    }
    case ErrorCode::kNoReferencePicture: return "no reference picture";
    case ErrorCode::kUnknownFilter: return "unknown filter";
    case ErrorCode::kUnknownDrawingMode: return "unknown drawing mode";
    case ErrorCode::kHeightsNotKept: return "the texture's heights are no longer kept";
    case ErrorCode::kInvalidDepth: return "the depth must be 8 or 16 bits";
    case ErrorCode::kDepthOutsideHeightmap: return "16-bit pictures are made in the heightmap mode only";
    case ErrorCode::kCompressorFailed: return "the compressor failed";
    case ErrorCode::kEncoderFailed: return e.LibraryText.empty() ? "the encoder failed" : e.LibraryText;
    case ErrorCode::kTooLargeForWebp: return "too large for WebP";
    case ErrorCode::kTooLargeForGif: return "too large for GIF";
    case ErrorCode::kCancelled: return "cancelled";
    case ErrorCode::kNotARegularFile: return KindText(e.Kind);
    case ErrorCode::kExportIncomplete: {
      const std::size_t replaced = std::size_t(std::clamp<std::int64_t>(e.Count, 0, std::int64_t(e.Files.size())));
      std::string text = "the export is incomplete: ";
      text += e.Causes.empty() ? std::string("a file could not be replaced") : EnglishText(e.Causes.front());
      text += "; replaced: " + Joined(e.Files, 0, replaced);
      text += "; left as they were: " + Joined(e.Files, replaced, e.Files.size());
      return text;
    }
  }
  return "";
}

std::string EnglishText(const Status& status) { return status.Ok() ? std::string() : EnglishText(status.Details()); }

}  // namespace vundral
