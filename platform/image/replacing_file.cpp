#include "platform/image/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vundral {
namespace {

// SplitMix64: a cheap, well-spread sequence from any seed.
std::uint64_t NextSuffix(std::uint64_t* state) {
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  Close();
  if (!path_.empty()) ::unlink(path_.c_str());
}

int ReplacingFile::Create(const std::string& folder, const std::string& name) {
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

int ReplacingFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    size -= std::size_t(n);
  }
  return 0;
}

int ReplacingFile::WriteAt(const void* data, std::size_t size, std::uint64_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, bytes, size, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    size -= std::size_t(n);
    offset += std::uint64_t(n);
  }
  return 0;
}

int ReplacingFile::Close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

int ReplacingFile::RenameTo(const std::string& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  path_.clear();
  return 0;
}

}  // namespace vundral
