#include "engine/memory_budget.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/water_texture.h"

namespace vundral::memory_budget {
namespace {

std::optional<std::uint64_t> g_testBytes;

std::uint64_t PhysicalBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

}  // namespace

std::uint64_t AvailableBytes() {
  if (g_testBytes) return *g_testBytes;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  return PhysicalBytes();
}

void SetAvailableBytesForTesting(std::optional<std::uint64_t> bytes) { g_testBytes = bytes; }

Status Check(std::uint64_t bytes, const std::string& what) {
  const std::uint64_t available = AvailableBytes();
  // Leave a tenth of what is free to the rest of the system and the program.
  const std::uint64_t usable = available - available / 10;
  if (bytes <= usable) return Status::Success();
  return Status::Failure("not enough memory for " + what + ": needs " + FormatBytes(bytes) +
                         ", " + FormatBytes(available) + " available");
}

std::uint64_t TextureBytes(const WaterParameters& p) {
  const std::uint64_t texels = std::uint64_t(p.Width > 0 ? p.Width : 0) *
                               std::uint64_t(p.Height > 0 ? p.Height : 0) *
                               std::uint64_t(p.Frames > 0 ? p.Frames : 0);
  // 8 raw + 8 filtered + 16 slope + 4 image bytes per texel and frame.
  return texels * 36;
}

std::string FormatBytes(std::uint64_t bytes) {
  static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
  double value = double(bytes);
  int unit = 0;
  while (value >= 1024.0 && unit < 5) {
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

}  // namespace vundral::memory_budget
