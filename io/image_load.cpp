// Recognising a picture by its first bytes and reading its file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "core/available_memory.h"
#include "core/waiting_read.h"
#include "io/image_io.h"
#include "io/picture_bound.h"
#include "io/picture_decoders.h"

namespace vundral {
namespace {

constexpr std::uint8_t kPngMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kJpegMagic[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t kBmpMagic[] = {'B', 'M'};

// The largest picture file read: a BMP of kMaxPicturePixels 32-bit pixels
// with room for its headers. Anything bigger cannot hold a picture that
// would be accepted.
constexpr std::uint64_t kMaxFileBytes = kMaxPicturePixels * 4 + (std::uint64_t(1) << 20);

template <std::size_t N>
bool StartsWith(const std::uint8_t* data, std::size_t size, const std::uint8_t (&magic)[N]) {
  return size >= N && std::memcmp(data, magic, N) == 0;
}

// Enough bytes to tell every format read here.
constexpr std::size_t kSignatureBytes = sizeof kPngMagic;

bool KnownSignature(const std::uint8_t* data, std::size_t size) {
  return StartsWith(data, size, kPngMagic) || StartsWith(data, size, kJpegMagic) || StartsWith(data, size, kBmpMagic);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

Expected<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, const CancelToken& cancel) {
  auto failure = [&path](int errorNumber) {
    if (errorNumber == ECANCELED) return Cancelled();
    return WithSystemError(ErrorCode::kCannotRead, path, errorNumber);
  };
  // Never waits for a pipe's writer; a pipe is read only while it sends.
  FileDescriptor file(OpenForReading(path.c_str(), cancel));
  if (file.Get() < 0) return failure(errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return failure(errno);
  if (S_ISDIR(info.st_mode)) return failure(EISDIR);
  if (S_ISREG(info.st_mode) && std::uint64_t(info.st_size) > kMaxFileBytes) {
    return WithPath(ErrorCode::kCannotRead, path, Fail(ErrorCode::kFileTooLarge));
  }

  // The first bytes say whether the file can be a picture at all: nothing
  // more is read from one that cannot (an endless device, a pipe of text).
  std::uint8_t head[kSignatureBytes];
  std::size_t headBytes = 0;
  while (headBytes < kSignatureBytes) {
    const ssize_t got = ReadWaiting(file.Get(), head + headBytes, kSignatureBytes - headBytes, cancel);
    if (got < 0) return failure(errno);
    if (got == 0) break;
    headBytes += std::size_t(got);
  }
  if (headBytes == kSignatureBytes && !KnownSignature(head, headBytes)) return Fail(ErrorCode::kNotAPicture);

  // The file's bytes are held beside the picture decoded from them.
  auto memoryFor = [&path](std::uint64_t fileBytes) -> Status {
    Status available = CheckAvailableMemory(fileBytes, MemoryUse::kPicture);
    return available ? available : WithPath(ErrorCode::kCannotRead, path, available);
  };
  std::vector<std::uint8_t> bytes;
  try {
    // A regular file is read into one buffer of its size, checked against
    // the available memory first; only a pipe or a device, whose size is
    // unknown, grows, up to the largest file a picture can be.
    if (S_ISREG(info.st_mode)) {
      const std::uint64_t size = std::max<std::uint64_t>(std::uint64_t(info.st_size), headBytes);
      if (Status s = memoryFor(size); !s) return s;
      bytes.resize(std::size_t(size));
    } else {
      bytes.resize(headBytes);
    }
    if (headBytes > 0) std::memcpy(bytes.data(), head, headBytes);
    std::size_t used = headBytes;
    // A pipe or a device: no more than its picture's header allows.
    const bool sized = S_ISREG(info.st_mode);
    std::optional<std::uint64_t> bound;
    for (;;) {
      if (!sized && !bound) bound = picture::PictureByteBound(bytes.data(), used);
      if (bound && used > *bound) return WithPath(ErrorCode::kCannotRead, path, Fail(ErrorCode::kFileTooLarge));
      if (used == bytes.size()) {
        // Full: one byte more tells the end of the file (the usual case for
        // a regular file) from a file that grew since its size was taken.
        std::uint8_t probe;
        const ssize_t got = ReadWaiting(file.Get(), &probe, 1, cancel);
        if (got < 0) return failure(errno);
        if (got == 0) break;
        if (bytes.size() >= kMaxFileBytes) {
          return WithPath(ErrorCode::kCannotRead, path, Fail(ErrorCode::kFileTooLarge));
        }
        std::size_t grown = std::min<std::size_t>(std::max<std::size_t>(bytes.size() * 2, 1 << 16), kMaxFileBytes);
        if (bound) grown = std::max(used + 1, std::min<std::size_t>(grown, std::size_t(*bound) + 1));
        if (Status s = memoryFor(grown); !s) return s;
        bytes.resize(grown);
        bytes[used++] = probe;
        continue;
      }
      const ssize_t got = ReadWaiting(file.Get(), bytes.data() + used, bytes.size() - used, cancel);
      if (got < 0) return failure(errno);
      if (got == 0) break;
      used += std::size_t(got);
    }
    bytes.resize(used);
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotRead, path, OutOfMemory(MemoryUse::kUnnamed));
  }
  return bytes;
}

}  // namespace

Expected<std::unique_ptr<TImage>> LoadImageFromMemory(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data == nullptr) return Fail(ErrorCode::kEmptyFile);
  // The decoders check the big allocation before they make it; this catches
  // the small ones (texts, library structs) that fail when memory is short.
  try {
    if (StartsWith(data, size, kPngMagic)) return picture::DecodePng(data, size);
    if (StartsWith(data, size, kJpegMagic)) return picture::DecodeJpeg(data, size);
    if (StartsWith(data, size, kBmpMagic)) return picture::DecodeBmp(data, size);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kUnnamed);
  }
  return Fail(ErrorCode::kNotAPicture);
}

Expected<std::unique_ptr<TImage>> LoadImage(const std::string& path, const CancelToken& cancel) {
  try {
    Expected<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, cancel);
    if (!bytes) return bytes.AsStatus();
    return LoadImageFromMemory(bytes.Value().data(), bytes.Value().size());
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotRead, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
