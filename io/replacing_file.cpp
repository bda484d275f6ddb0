#include "io/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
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

constexpr const char kSuffix[] = ".tmp";
constexpr std::size_t kHexDigits = 16;
// The longest piece of the target's name kept in the temporary name.
constexpr std::size_t kNameBytes = 200;
// Links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::kDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The start time of process pid in clock ticks since boot (field 22 of
// /proc/<pid>/stat); nullopt when there is no such process (or no /proc).
std::optional<unsigned long long> StartTicksOf(long pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[1024];
  ssize_t got;
  while ((got = ::read(fd, text, sizeof text - 1)) < 0 && errno == EINTR) {
  }
  ::close(fd);
  if (got <= 0) return std::nullopt;
  text[got] = '\0';
  // The command's name, in parentheses, may hold spaces and parentheses.
  const char* field = std::strrchr(text, ')');
  if (field == nullptr) return std::nullopt;
  // After ")" come field 3 (the state) onwards; the start time is field 22.
  for (int n = 3; n < 22; ++n) {
    field = std::strchr(field + 1, ' ');
    if (field == nullptr) return std::nullopt;
  }
  char* end = nullptr;
  const unsigned long long ticks = std::strtoull(field + 1, &end, 10);
  if (end == field + 1) return std::nullopt;
  return ticks;
}

}  // namespace

bool AppendOnlyOrImmutable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool ParseTemporaryFileName(const std::string& name, std::string* target, TemporaryFileWriter* writer) {
  // "." + at least one byte of the name + ["." + pid "-" start] + "." + 16 hex digits + ".tmp"
  const std::size_t tail = 1 + kHexDigits + sizeof kSuffix - 1;
  if (name.size() < 2 + tail || name[0] != '.') return false;
  if (name.compare(name.size() - (sizeof kSuffix - 1), std::string::npos, kSuffix) != 0) return false;
  const std::size_t dot = name.size() - tail;
  if (name[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < dot + 1 + kHexDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  TemporaryFileWriter found;
  std::size_t nameEnd = dot;
  const std::size_t writerDot = name.rfind('.', dot - 1);
  if (writerDot != std::string::npos && writerDot > 1) {
    const std::size_t dash = name.find('-', writerDot + 1);
    if (dash != std::string::npos && dash < dot && AllDigits(name, writerDot + 1, dash) &&
        AllDigits(name, dash + 1, dot) && dash - writerDot - 1 <= 10 && dot - dash - 1 <= 20) {
      found.Known = true;
      found.Pid = std::strtol(name.c_str() + writerDot + 1, nullptr, 10);
      found.StartTicks = std::strtoull(name.c_str() + dash + 1, nullptr, 10);
      nameEnd = writerDot;
    }
  }
  if (target) *target = name.substr(1, nameEnd - 1);
  if (writer) *writer = found;
  return true;
}

bool IsTemporaryFileName(const std::string& name) { return ParseTemporaryFileName(name, nullptr, nullptr); }

TemporaryFileWriter ThisWriter() {
  static const TemporaryFileWriter me = [] {
    TemporaryFileWriter w;
    w.Pid = long(::getpid());
    const auto ticks = StartTicksOf(w.Pid);
    w.Known = ticks.has_value();
    w.StartTicks = ticks.value_or(0);
    return w;
  }();
  return me;
}

bool WriterRuns(const TemporaryFileWriter& writer) {
  if (!writer.Known) return true;
  // Without /proc nothing can be told: the file is kept.
  struct stat proc {};
  if (::stat("/proc/self/stat", &proc) != 0) return true;
  const auto ticks = StartTicksOf(writer.Pid);
  return ticks && *ticks == writer.StartTicks;
}

std::string KeptNameOf(const std::string& targetName) { return targetName.substr(0, kNameBytes); }

std::map<std::string, std::vector<std::string>> StaleTemporaryFiles(const std::string& folder,
                                                                    long olderThanSeconds) {
  std::map<std::string, std::vector<std::string>> stale;
  // Closed however the loop ends: a name copied below can throw bad_alloc.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return stale;
  const std::time_t now = std::time(nullptr);
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    std::string target;
    TemporaryFileWriter writer;
    if (!ParseTemporaryFileName(name, &target, &writer)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != me) continue;
    if (writer.Known ? WriterRuns(writer) : now - info.st_mtime < olderThanSeconds) continue;
    stale[std::move(target)].push_back(std::move(name));
  }
  return stale;
}

void RemoveStaleTemporaryFile(const std::string& folder, const std::string& temporaryName) {
  ::unlink((folder + "/" + temporaryName).c_str());
}

void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& targetName, long olderThanSeconds) {
  const auto stale = StaleTemporaryFiles(folder, olderThanSeconds);
  const auto found = stale.find(KeptNameOf(targetName));
  if (found == stale.end()) return;
  for (const std::string& name : found->second) RemoveStaleTemporaryFile(folder, name);
}

ReplacingFile::~ReplacingFile() { Discard(); }

Status ReplacingFile::Create(const std::string& target) {
  const auto failure = [&target](int systemError) { return WithSystemError(ErrorCode::kCannotWrite, target, systemError); };
  const std::string name = NameOf(target);
  if (name.empty() || name == "." || name == "..")
    return WithPath(ErrorCode::kCannotWrite, target, Fail(ErrorCode::kNotAFileName));
  target_ = target;

  // Follows links to the file that is really replaced: the temporary file
  // must be in its folder, for the rename to be one step.
  std::string destination = target;
  struct stat info {};
  bool exists = false;
  for (int links = 0;; ++links) {
    if (::lstat(destination.c_str(), &info) != 0) {
      if (errno != ENOENT) return failure(errno);
      break;
    }
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      break;
    }
    if (links == kMaxLinks) return failure(ELOOP);
    std::string link(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(destination.c_str(), link.data(), link.size());
    if (length < 0) return failure(errno);
    if (std::size_t(length) == link.size()) return failure(ENAMETOOLONG);
    link.resize(std::size_t(length));
    destination = link.front() == '/' ? link : FolderOf(destination) + "/" + link;
  }
  // A folder gets the system's own words, as rename() would give them.
  if (exists && S_ISDIR(info.st_mode)) return failure(EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    return WithPath(ErrorCode::kCannotWrite, target,
                    Status::Failure(Error(ErrorCode::kNotARegularFile).At(target).Is(KindOf(info.st_mode))));
  }
  const std::string destinationName = NameOf(destination);
  if (destinationName.empty() || destinationName == "." || destinationName == "..")
    return WithPath(ErrorCode::kCannotWrite, target, Fail(ErrorCode::kNotAFileName));
  destination_ = destination;
  folder_ = FolderOf(destination);
  // An append-only folder takes a temporary file but lets neither the
  // rename nor the removal happen: seen before anything is made.
  if (AppendOnlyOrImmutable(folder_)) return failure(EPERM);

  // O_EXCL makes the name safe; the varying suffix only keeps threads and
  // processes that save into one folder from colliding on the first try. A
  // file that replaces another starts private and gets the other's bits
  // before any byte is written.
  std::uint64_t seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       (std::uint64_t(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&seed);
  const TemporaryFileWriter me = ThisWriter();
  char writer[48] = "";
  if (me.Known) std::snprintf(writer, sizeof writer, "%ld-%llu.", me.Pid, me.StartTicks);
  const std::string stem = folder_ + "/." + destinationName.substr(0, kNameBytes) + "." + writer;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%016llx%s", static_cast<unsigned long long>(NextSuffix(&seed)), kSuffix);
    std::string candidate = stem + suffix;
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd_ >= 0) {
      // A move cannot fail, so the file is never left without an owner.
      temporary_ = std::move(candidate);
      error = 0;
      break;
    }
    error = errno;
  }
  if (error != 0) return failure(error);
  if (exists) {
    // Owner and group first: changing them clears set-user-ID bits. Only
    // root may give a file away; otherwise the replacing user owns it.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, info.st_uid, info.st_gid);
    }
    if (::fchmod(fd_, info.st_mode & 07777) != 0) return failure(errno);
  }
  return Status::Success();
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

int ReplacingFile::Finish() {
  if (fd_ < 0) return EBADF;
  int error = 0;
  while (::fsync(fd_) != 0) {
    if (errno == EINTR) continue;
    // A file system that cannot flush (some special ones) has nothing to lose
    // to a power cut that it would not lose anyway.
    if (errno != EINVAL && errno != ENOTSUP) error = errno;
    break;
  }
  // close() may report a delayed write error too.
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  finished_ = error == 0;
  return error;
}

int ReplacingFile::Replace() {
  if (!finished_ || temporary_.empty()) return EBADF;
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) return errno;
  temporary_.clear();
  return 0;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace vundral
