// Error values shared by every layer: an operation that a user can make fail
// (memory, files, pictures) returns a Status or an Expected<T> instead of
// failing silently or throwing across a layer boundary.
//
// A failure is a code saying what failed, plus the facts a message needs
// (path, errno, sizes, counts, nested causes). It holds no sentence: the text
// is made at the edge, once per language, from the code:
//   English (command-line tool): app/cli/error_text.h, EnglishText()
//   desktop program (German, English on request): messages/error_text.h, ErrorText()
// To add a code: add it to ErrorCode and to kAllErrorCodes below, then give
// it a case in both text functions (their switches have no default, so the
// compiler names a missing one; tests/ui/error_text_test.cpp walks every code
// in every language).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vundral {

enum class ErrorCode {
  kOutOfMemory,          // Memory says for what; Needed/Available when checked
                         // before, Width/Height/Frames and Path when they name it
  kCannotRead,           // Path; SystemError, or the reason in Causes
  kCannotWrite,          // Path; SystemError, LibraryText, or the reason in Causes
  kFileTooLarge,         // a file too large to be a picture
  kEmptyFile,
  kTruncatedFile,
  kNotAPicture,          // none of the formats the program reads
  kEmptyPicture,         // a picture of no pixels cannot be saved
  kNotAFileName,         // a path that names no file (empty, ".", "..")
  kReferencePicture,     // the reference picture at Path could not be used: Causes
  kUnsupportedPicture,   // Picture says what; Count holds a BMP bit depth
  kCorruptPicture,       // Picture says what; LibraryText the decoder's words
  kInvalidPictureSize,   // Width x Height
  kPictureTooLarge,      // Width x Height
  kNotDrawnYet,          // exporting a texture that has no image yet
  kFramesNotWritten,     // Count of Total frames; Causes: the first failures
  kNoReferencePicture,   // a reference drawing mode without a picture
  kUnknownFilter,
  kUnknownDrawingMode,
  kHeightsNotKept,       // the texture's heights are gone; export cannot shade anew
  kInvalidDepth,         // Count: a bit depth other than 8 or 16
  kDepthOutsideHeightmap,  // 16-bit pictures asked for in another drawing mode
  kCompressorFailed,     // zlib refused while compressing a picture
  kEncoderFailed,        // a picture library refused; LibraryText its words
  kTooLargeForWebp,      // Width x Height beyond WebP's limit
  kTooLargeForGif,       // Width x Height beyond GIF's limit
  kCancelled,            // the job was asked to stop; nothing was changed
  kFormatOutsideFloatModes,  // OpenEXR asked for in a mode of 8-bit pictures
  // A settings file that was refused; each names the file (Path) and makes a
  // whole sentence. Nothing is read from a refused file.
  kSettingsUnreadable,   // SystemError: missing, a folder, no permission
  kSettingsTooLarge,     // Needed: the largest size read, in bytes
  kSettingsNulByte,      // Count: the byte offset of the first NUL
  kSettingsUtf16,        // UTF-16 text (a byte order mark or every other byte zero)
  kSettingsNotUtf8,      // Count: the byte offset of the first byte that is not UTF-8
  kSettingsTooDeep,      // Count: the nesting allowed; Width/Height: line and column
  kSettingsNotJson,      // Width/Height: line and column where it breaks off;
                         // LibraryText: the JSON reader's words, for a detail line only
  kSettingsNumberTooLarge,  // Found: the number; Width/Height: line and column
  kSettingsNotAnObject,  // JSON, but not one object of keys
  kSettingsUnknownKey,   // Key; Found: its value
  kSettingsWrongType,    // Key; Found: the value as the file writes it
  kSettingsOutOfRange,   // Key; Found
  kSettingsConflict,     // Key: the key at fault (reference: no picture; depth: 16 outside heightmap)
  kNotARegularFile,      // Path names a folder, FIFO, device or socket: Kind says which
  kExportIncomplete,     // renaming the files of one export stopped halfway: Causes[0]
                         // the failure, Files every file, the first Count of them new
  kSameDestination,      // two files of one export lead to one file: Files the two names
  kExportLocked,         // another export of the same files is running: Path its lock file
  kSettingsNulInText,    // a settings file's text holds the character U+0000: Key; Path the file
};

// Every code, for tests that check each language has a text for each.
inline constexpr ErrorCode kAllErrorCodes[] = {
    ErrorCode::kOutOfMemory,         ErrorCode::kCannotRead,        ErrorCode::kCannotWrite,
    ErrorCode::kFileTooLarge,        ErrorCode::kEmptyFile,         ErrorCode::kTruncatedFile,
    ErrorCode::kNotAPicture,         ErrorCode::kEmptyPicture,      ErrorCode::kNotAFileName,
    ErrorCode::kReferencePicture,    ErrorCode::kUnsupportedPicture, ErrorCode::kCorruptPicture,
    ErrorCode::kInvalidPictureSize,  ErrorCode::kPictureTooLarge,   ErrorCode::kNotDrawnYet,
    ErrorCode::kFramesNotWritten,    ErrorCode::kNoReferencePicture, ErrorCode::kUnknownFilter,
    ErrorCode::kUnknownDrawingMode,  ErrorCode::kHeightsNotKept,    ErrorCode::kInvalidDepth,
    ErrorCode::kDepthOutsideHeightmap, ErrorCode::kCompressorFailed, ErrorCode::kEncoderFailed,
    ErrorCode::kTooLargeForWebp,     ErrorCode::kTooLargeForGif,    ErrorCode::kCancelled,
    ErrorCode::kFormatOutsideFloatModes,
    ErrorCode::kSettingsUnreadable,  ErrorCode::kSettingsTooLarge,  ErrorCode::kSettingsNulByte,
    ErrorCode::kSettingsUtf16,       ErrorCode::kSettingsNotUtf8,   ErrorCode::kSettingsTooDeep,
    ErrorCode::kSettingsNotJson,     ErrorCode::kSettingsNumberTooLarge, ErrorCode::kSettingsNotAnObject,
    ErrorCode::kSettingsUnknownKey,  ErrorCode::kSettingsWrongType, ErrorCode::kSettingsOutOfRange,
    ErrorCode::kSettingsConflict,
    ErrorCode::kNotARegularFile,     ErrorCode::kExportIncomplete,
    ErrorCode::kSameDestination,     ErrorCode::kExportLocked,      ErrorCode::kSettingsNulInText,
};

// What a path that is not a regular file is (kNotARegularFile).
enum class FileKind { kOther, kFolder, kFifo, kDevice, kSocket };
inline constexpr FileKind kAllFileKinds[] = {FileKind::kOther, FileKind::kFolder, FileKind::kFifo,
                                             FileKind::kDevice, FileKind::kSocket};

// What memory was missing for (kOutOfMemory).
enum class MemoryUse {
  kUnnamed,
  kTexture,          // Width x Height texels and Frames frames
  kPicture,          // a picture of Width x Height
  kFilteredHeights,
  kFilter,           // filtering the heights
  kWaves,            // rendering the waves
  kSlopeMap,
  kAnimationImage,
  kStrip,            // Path: the strip file, when known
  kFrames,           // writing the frames; Path: their prefix
  kPngDecode,
  kJpegDecode,
  kBmpDecode,
  kExportImage,      // the frames shaded anew for an export
  kHeightSamples16,  // the 16-bit heightmap samples
  kGrid,             // Path: the grid sheet's file, when known
  kGrey16Sheet,      // Path: the 16-bit sheet's file, when known
  kCaustics,         // the photons' accumulators
  kFloatSamples,     // the float samples of an OpenEXR export
  kMotionVectors,    // an export's motion vectors
  kPreview,          // an export's animated preview (WebP, GIF)
};
inline constexpr MemoryUse kAllMemoryUses[] = {
    MemoryUse::kUnnamed,   MemoryUse::kTexture,    MemoryUse::kPicture,        MemoryUse::kFilteredHeights,
    MemoryUse::kFilter,    MemoryUse::kWaves,      MemoryUse::kSlopeMap,       MemoryUse::kAnimationImage,
    MemoryUse::kStrip,     MemoryUse::kFrames,     MemoryUse::kPngDecode,      MemoryUse::kJpegDecode,
    MemoryUse::kBmpDecode, MemoryUse::kExportImage, MemoryUse::kHeightSamples16, MemoryUse::kGrid,
    MemoryUse::kGrey16Sheet, MemoryUse::kCaustics, MemoryUse::kFloatSamples,
    MemoryUse::kMotionVectors, MemoryUse::kPreview,
};

// What is unsupported or corrupt in a picture (kUnsupportedPicture,
// kCorruptPicture).
enum class PictureDetail {
  kNone,
  kBmpHeader,
  kBmpCompression,
  kBmpBitDepth,       // Count: the depth
  kBmpLayout,         // pixels not right after the header
  kBmpPalette,
  kBmpColourIndex,    // a colour index outside the palette
  kBmpPixels,         // LibraryText: the decoder's reason
  kBmpFileSize,       // the file is too large for a BMP
  kPngHeader,
  kPngMissingHeader,  // no IHDR chunk
  kPngPixelLayout,
  kPngData,           // LibraryText: libpng's message
  kJpegColourSpace,
  kJpegPixelLayout,
  kJpegTooManyScans,
  kJpegData,          // LibraryText: libjpeg's message
};
inline constexpr PictureDetail kAllPictureDetails[] = {
    PictureDetail::kNone,           PictureDetail::kBmpHeader,         PictureDetail::kBmpCompression,
    PictureDetail::kBmpBitDepth,    PictureDetail::kBmpLayout,         PictureDetail::kBmpPalette,
    PictureDetail::kBmpColourIndex, PictureDetail::kBmpPixels,         PictureDetail::kBmpFileSize,
    PictureDetail::kPngHeader,      PictureDetail::kPngMissingHeader,  PictureDetail::kPngPixelLayout,
    PictureDetail::kPngData,        PictureDetail::kJpegColourSpace,   PictureDetail::kJpegPixelLayout,
    PictureDetail::kJpegTooManyScans, PictureDetail::kJpegData,
};

struct Error;

// Success, or one Error. The Error is defined below: it holds Statuses of
// its own (its causes), so Status comes first and its members that need a
// whole Error follow the Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Success() { return Status(); }
  static Status Failure(Error error);

  bool Ok() const { return error_ == nullptr; }
  explicit operator bool() const { return Ok(); }
  // Must not be called on a success.
  const Error& Details() const { return *error_; }
  ErrorCode Code() const;

 private:
  explicit Status(Error error);
  std::shared_ptr<const Error> error_;  // shared: an error never changes once made
};

// One failure: the code and the facts its message needs. Fields a code does
// not use stay at their defaults. Made by chaining, e.g.
//   Error(ErrorCode::kOutOfMemory).For(MemoryUse::kPicture).Sized(w, h)
struct Error {
  explicit Error(ErrorCode code = ErrorCode::kOutOfMemory) : Code(code) {}
  Error& For(MemoryUse use) { Memory = use; return *this; }
  Error& About(PictureDetail detail) { Picture = detail; return *this; }
  Error& At(std::string path) { Path = std::move(path); return *this; }
  Error& System(int errorNumber) { SystemError = errorNumber; return *this; }
  Error& Library(std::string text) { LibraryText = std::move(text); return *this; }
  Error& Bytes(std::uint64_t needed, std::uint64_t available) { Needed = needed; Available = available; return *this; }
  Error& Sized(std::int64_t width, std::int64_t height) { Width = width; Height = height; return *this; }
  Error& WithFrames(std::int64_t frames) { Frames = frames; return *this; }
  Error& Counted(std::int64_t count, std::int64_t total = 0) { Count = count; Total = total; return *this; }
  Error& Keyed(std::string key, std::string found = {}) { Key = std::move(key); Found = std::move(found); return *this; }
  Error& Is(FileKind kind) { Kind = kind; return *this; }
  Error& Listing(std::vector<std::string> files) { Files = std::move(files); return *this; }
  Error& Because(Status cause);

  ErrorCode Code;
  MemoryUse Memory = MemoryUse::kUnnamed;
  PictureDetail Picture = PictureDetail::kNone;
  std::string Path;
  int SystemError = 0;          // errno; 0 when there is none
  std::string LibraryText;      // a library's own words: for a detail line or the log, never in the sentence
  std::string Key;              // a settings file's key at fault
  std::string Found;            // the value the file gives it, as written there
  std::uint64_t Needed = 0;     // bytes; 0 when not checked before
  std::uint64_t Available = 0;  // bytes
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  std::int64_t Frames = 0;
  std::int64_t Count = 0;
  std::int64_t Total = 0;
  std::vector<Status> Causes;   // the reasons behind this one, in order
  FileKind Kind = FileKind::kOther;
  std::vector<std::string> Files;
};

inline Status::Status(Error error) : error_(std::make_shared<const Error>(std::move(error))) {}
inline Status Status::Failure(Error error) { return Status(std::move(error)); }
inline ErrorCode Status::Code() const { return error_->Code; }
inline Error& Error::Because(Status cause) {
  Causes.push_back(std::move(cause));
  return *this;
}

// Short makers for the common failures.
inline Status Fail(ErrorCode code) { return Status::Failure(Error(code)); }
inline Status Cancelled() { return Fail(ErrorCode::kCancelled); }
inline Status OutOfMemory(MemoryUse use) { return Status::Failure(Error(ErrorCode::kOutOfMemory).For(use)); }
inline Status PictureProblem(ErrorCode code, PictureDetail detail, std::string libraryText = {}) {
  return Status::Failure(Error(code).About(detail).Library(std::move(libraryText)));
}
// "cannot read/write path" because of cause.
inline Status WithPath(ErrorCode code, std::string path, Status cause) {
  return Status::Failure(Error(code).At(std::move(path)).Because(std::move(cause)));
}
// A picture library refused; its own words go into a detail line.
inline Status EncoderFailed(std::string libraryText) {
  return Status::Failure(Error(ErrorCode::kEncoderFailed).Library(std::move(libraryText)));
}
inline Status WithSystemError(ErrorCode code, std::string path, int systemError) {
  return Status::Failure(Error(code).At(std::move(path)).System(systemError));
}

// A value or the reason why there is none.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Expected(Status failure) : error_(std::move(failure)) {}  // NOLINT

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& Value() & { return *value_; }
  const T& Value() const& { return *value_; }
  T&& Value() && { return std::move(*value_); }
  // Must not be called on a value.
  const Error& Details() const { return error_.Details(); }
  const Status& AsStatus() const { return error_; }

 private:
  std::optional<T> value_;
  Status error_;
};

}  // namespace vundral
