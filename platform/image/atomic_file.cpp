#include "platform/image/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

#include "platform/image/picture_decoders.h"

namespace vundral {
namespace {

// SplitMix64: a cheap, well-spread sequence for the temporary names.
std::uint64_t NextSuffix(std::uint64_t* state) {
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Holds the temporary file and removes it unless it was renamed into place.
class Temporary {
 public:
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // 0 or the errno value. O_EXCL makes the name safe; the varying suffix only
  // keeps writers into one folder from colliding on the first try.
  int Create(const std::string& folder, const std::string& name) {
    std::uint64_t seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (std::uint64_t(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&seed);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "%016llx.tmp", static_cast<unsigned long long>(NextSuffix(&seed)));
      std::string candidate = folder + "/." + name.substr(0, 200) + "." + suffix;
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(candidate);
        return 0;
      }
      error = errno;
    }
    return error;
  }
  int Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      data += n;
      size -= std::size_t(n);
    }
    return 0;
  }
  int CloseAndRename(const std::string& target) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return errno;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

Status Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const auto failure = [&path](const std::string& reason) {
    return Status::Failure("cannot write " + path + ": " + reason);
  };
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return failure("not a file name");
  Temporary temporary;
  if (int e = temporary.Create(folder, name); e != 0) return failure(picture::SystemReason(e));
  if (int e = temporary.Write(data, size); e != 0) return failure(picture::SystemReason(e));
  if (int e = temporary.CloseAndRename(path); e != 0) return failure(picture::SystemReason(e));
  return Status::Success();
}

}  // namespace

Status WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size) {
  try {
    return Write(path, data, size);
  } catch (const std::bad_alloc&) {
    return Status::Failure("cannot write " + path + ": not enough memory");
  }
}

}  // namespace vundral
