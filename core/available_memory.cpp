#include "core/available_memory.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <new>

namespace vundral {
namespace {

// UINT64_MAX: no test figure set.
std::atomic<std::uint64_t> g_testBytes{UINT64_MAX};

// A limit this high means "no limit" (cgroup v1 writes the largest page
// multiple of a 64-bit value).
constexpr std::uint64_t kNoLimit = std::uint64_t(1) << 60;

std::optional<std::uint64_t> ReadNumber(const char* path) {
  std::ifstream in(path);
  std::uint64_t value = 0;
  if (in >> value) return value;
  return std::nullopt;  // missing, or "max" in cgroup v2
}

std::uint64_t PhysicalBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::uint64_t MemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  return PhysicalBytes();
}

std::optional<std::uint64_t> ReadNumber(const std::string& path) { return ReadNumber(path.c_str()); }

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// From the group's folder up to the hierarchy's root (mount), the smallest
// limit less usage; a group below whose limit there is no room counts as 0.
std::uint64_t LeftOnTheWayUp(const std::string& mount, std::string group, const char* limitName,
                             const char* usageName) {
  while (group.size() > 1 && group.back() == '/') group.pop_back();
  std::string folder = mount + (group == "/" ? "" : group);
  // Without a cgroup namespace a container sees its own group as the root:
  // the path of /proc/self/cgroup is not there, the mount's root is.
  if (!IsFolder(folder)) folder = mount;
  std::uint64_t left = UINT64_MAX;
  for (;;) {
    const std::optional<std::uint64_t> limit = ReadNumber(folder + "/" + limitName);
    if (limit && *limit < kNoLimit) {
      const std::uint64_t usage = ReadNumber(folder + "/" + usageName).value_or(0);
      left = std::min(left, *limit > usage ? *limit - usage : 0);
    }
    if (folder.size() <= mount.size()) break;
    folder.resize(folder.rfind('/'));
  }
  return left;
}

}  // namespace

std::uint64_t GroupMemoryLeft(const std::string& procSelfCgroup, const std::string& cgroupMount) {
  std::ifstream in(procSelfCgroup);
  std::string line;
  std::uint64_t left = UINT64_MAX;
  while (std::getline(in, line)) {
    // "<id>:<controllers>:<path>"; cgroup v2 is "0::<path>".
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string id = line.substr(0, first);
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path[0] != '/') continue;
    if (id == "0" && controllers.empty()) {
      // The unified hierarchy alone, or beside the version 1 hierarchies.
      const bool unifiedOnly = std::ifstream(cgroupMount + "/cgroup.controllers").good();
      const std::string mount = unifiedOnly ? cgroupMount : cgroupMount + "/unified";
      left = std::min(left, LeftOnTheWayUp(mount, path, "memory.max", "memory.current"));
      continue;
    }
    std::size_t at = 0;
    bool memory = false;
    while (at <= controllers.size()) {
      const std::size_t comma = std::min(controllers.find(',', at), controllers.size());
      if (controllers.compare(at, comma - at, "memory") == 0) memory = true;
      at = comma + 1;
    }
    if (memory) {
      left = std::min(left, LeftOnTheWayUp(cgroupMount + "/memory", path, "memory.limit_in_bytes",
                                           "memory.usage_in_bytes"));
    }
  }
  return left;
}

namespace {

// The process's own limits (ulimit -v, ulimit -d): an allocation past them
// fails however much the machine has. RLIMIT_AS counts the whole address
// space (VmSize), RLIMIT_DATA the private writable mappings (VmData), which
// is what the kernel checks it against since Linux 4.7.
std::uint64_t LeftBelowProcessLimits() {
  rlimit as{}, data{};
  const bool limitsAs = ::getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY;
  const bool limitsData = ::getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
  if (!limitsAs && !limitsData) return UINT64_MAX;
  std::uint64_t vmSize = 0, vmData = 0;
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    std::uint64_t kib = 0;
    if (key == "VmSize:" && status >> kib) vmSize = kib * 1024;
    else if (key == "VmData:" && status >> kib) vmData = kib * 1024;
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  std::uint64_t left = UINT64_MAX;
  if (limitsAs) left = std::min<std::uint64_t>(left, as.rlim_cur > vmSize ? as.rlim_cur - vmSize : 0);
  if (limitsData) left = std::min<std::uint64_t>(left, data.rlim_cur > vmData ? data.rlim_cur - vmData : 0);
  return left;
}

}  // namespace

std::uint64_t AvailableMemoryBytes() {
  const std::uint64_t test = g_testBytes.load(std::memory_order_relaxed);
  if (test != UINT64_MAX) return test;
  return std::min({MemAvailable(), GroupMemoryLeft("/proc/self/cgroup", "/sys/fs/cgroup"), LeftBelowProcessLimits()});
}

void SetAvailableMemoryForTesting(std::optional<std::uint64_t> bytes) {
  g_testBytes.store(bytes ? std::min(*bytes, UINT64_MAX - 1) : UINT64_MAX, std::memory_order_relaxed);
}

Status CheckAvailableMemory(std::uint64_t bytes, MemoryUse use, std::int64_t width, std::int64_t height,
                            std::int64_t frames) {
  try {
    const std::uint64_t available = AvailableMemoryBytes();
    const std::uint64_t usable = available - available / 10;
    if (bytes <= usable) return Status::Success();
    return Status::Failure(
        Error(ErrorCode::kOutOfMemory).For(use).Bytes(bytes, usable).Sized(width, height).WithFrames(frames));
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kUnnamed);
  }
}

std::string FormatByteCount(std::uint64_t bytes) {
  static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = double(bytes);
  int unit = 0;
  while (value >= 1024.0 && unit < 6) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace vundral
