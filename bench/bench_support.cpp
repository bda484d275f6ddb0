/*
 * Reads the process's peak and current memory from /proc, resets the peak between cases, and
 * formats the result table: a header, fixed-width rows and notes, each flushed at once so lines
 * appear while long cases still run.
 */
#include "bench_support.h"

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vundral::bench {

std::uint64_t PeakMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // VmHWM is given in kB after the label; the stream skips the spaces and stops at the unit.
    // Returns 0 when the line is absent.
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream in(line.substr(6));
      std::uint64_t kib = 0;
      in >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

void ResetPeakMemory() {
  malloc_trim(0);
  // "5" resets the peak resident size to the current one (Linux 4.0 on).
  std::ofstream("/proc/self/clear_refs") << "5";
}

void KeepHeapHonest() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

void PrintHeader(const std::string& title) {
  std::printf("\n%s\n", title.c_str());
  std::printf("%-60s %7s %11s %14s %10s  %s\n", "case", "threads", "time", "ratio", "peak MiB",
              "note");
  std::printf("%s\n", std::string(120, '-').c_str());
  std::fflush(stdout);
}

void Print(const Row& row) {
  // A zero PeakBytes leaves the memory column blank.
  std::printf("%-60s %7d %10.4fs %14s %10s  %s\n", row.Case.c_str(), row.Threads, row.Seconds,
              row.Ratio.c_str(), row.PeakBytes ? Mib(row.PeakBytes).c_str() : "", row.Note.c_str());
  std::fflush(stdout);
}

void PrintNote(const std::string& text) {
  std::printf("  %s\n", text.c_str());
  std::fflush(stdout);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Times(double baselineSeconds, double seconds) {
  const double r = baselineSeconds / seconds;
  // Two decimals below 100: 3.0 s against 1.5 s gives "2.00x", against 0.02 s gives "150x".
  return Fixed(r, r >= 100 ? 0 : 2) + "x";
}

std::string Mib(std::uint64_t bytes) { return Fixed(double(bytes) / (1024.0 * 1024.0), 1); }

}  // namespace vundral::bench
