// Writing a pixmap as a PNG file, replaced atomically.
//
// Frames are exported from several threads at once, so everything here is
// per call: the libpng struct, the output buffer and the error text.

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <new>
#include <vector>

#include "platform/image/image_io.h"
#include "platform/image/picture_decoders.h"

namespace vundral {
namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 16;

struct PngSink {
  int fd = -1;
  std::uint8_t* buffer = nullptr;
  std::size_t used = 0;
  int writeErrno = 0;  // set when the system refused a write
  char error[160] = {};
};

// Writes all buffered bytes; false with sink->writeErrno set on failure.
bool Drain(PngSink* sink) {
  std::size_t done = 0;
  while (done < sink->used) {
    const ssize_t n = ::write(sink->fd, sink->buffer + done, sink->used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->writeErrno = errno;
      return false;
    }
    done += std::size_t(n);
  }
  sink->used = 0;
  return true;
}

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, std::size_t count) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  while (count > 0) {
    if (sink->used == kBufferSize && !Drain(sink)) png_error(png, "write failed");
    const std::size_t take = std::min(count, kBufferSize - sink->used);
    std::memcpy(sink->buffer + sink->used, data, take);
    sink->used += take;
    data += take;
    count -= take;
  }
}

// libpng flushes only when asked to; the bytes go out when the buffer fills
// and at the end.
void FlushBytes(png_structp) {}

class WriteStruct {
 public:
  explicit WriteStruct(PngSink* sink)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~WriteStruct() { png_destroy_write_struct(&png_, &info_); }
  WriteStruct(const WriteStruct&) = delete;
  WriteStruct& operator=(const WriteStruct&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// The whole PNG stream. It holds only trivially destructible locals and
// reads none of them after a libpng error jumps back to the setjmp.
bool Encode(png_structp png, png_infop info, const TPixmap* pixmap, int level) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Strips are wider than libpng's default limit of a million pixels.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(png, info, png_uint_32(pixmap->Width()), png_uint_32(pixmap->Height()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  // The pixmap's RGBA bytes are PNG's own order, so rows go out unchanged.
  for (int y = 0; y < pixmap->Height(); ++y) png_write_row(png, pixmap->Row(y));
  png_write_end(png, nullptr);
  return true;
}

// SplitMix64: a cheap, well-spread sequence from any seed.
std::uint64_t NextSuffix(std::uint64_t* state) {
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    Close();
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates "<folder>/.<name>.<random>.tmp" with the permissions a new file
  // gets anyway (0666 less the umask); 0 or the errno value.
  int Create(const std::string& folder, const std::string& name) {
    // O_EXCL makes the name safe; the varying suffix only keeps threads and
    // processes that save into one folder from colliding on the first try.
    std::uint64_t seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (std::uint64_t(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&seed);
    const std::string stem = folder + "/." + name.substr(0, 200) + ".";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "%016llx.tmp", static_cast<unsigned long long>(NextSuffix(&seed)));
      std::string candidate = stem + suffix;
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        // A move cannot fail, so the file is never left without an owner.
        path_ = std::move(candidate);
        return 0;
      }
      error = errno;
    }
    return error;
  }
  int Fd() const { return fd_; }
  // 0 or the errno value of close(), which may report a delayed write error.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  // 0 or the errno value of rename().
  int RenameTo(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

namespace {

Status Save(const TPixmap& pixmap, const std::string& path, int level) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  const auto systemFailure = [&path](int error) { return WithSystemError(ErrorCode::kCannotWrite, path, error); };
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) return failure(Fail(ErrorCode::kEmptyPicture));
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return failure(Fail(ErrorCode::kNotAFileName));

  TemporaryFile temporary;
  if (int error = temporary.Create(folder, name); error != 0) return systemFailure(error);

  std::vector<std::uint8_t> buffer(kBufferSize);
  PngSink sink;
  sink.fd = temporary.Fd();
  sink.buffer = buffer.data();
  WriteStruct writer(&sink);
  if (!writer.Png() || !writer.Info()) return failure(OutOfMemory(MemoryUse::kUnnamed));
  png_set_write_fn(writer.Png(), &sink, WriteBytes, FlushBytes);

  const bool encoded = Encode(writer.Png(), writer.Info(), &pixmap, std::clamp(level, 0, 9));
  if (!encoded || !Drain(&sink)) {
    if (sink.writeErrno != 0) return systemFailure(sink.writeErrno);
    return Status::Failure(Error(ErrorCode::kCannotWrite).At(path).Library(sink.error));
  }
  if (int error = temporary.Close(); error != 0) return systemFailure(error);
  if (int error = temporary.RenameTo(path); error != 0) return systemFailure(error);
  return Status::Success();
}

}  // namespace

Status SavePixmapAsPng(const TPixmap& pixmap, const std::string& path, int level) {
  // The temporary file is gone again by the time an exception arrives here.
  try {
    return Save(pixmap, path, level);
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
