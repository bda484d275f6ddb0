// Timing, memory figures and the result table of the benchmark.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vundral::bench {

// Wall-clock seconds of the fastest of `repetitions` runs of f (the fastest
// run is the one least disturbed by other work on the machine).
template <class F>
double FastestSeconds(int repetitions, F&& f) {
  double best = 1e300;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    if (d.count() < best) best = d.count();
  }
  return best;
}

// Peak resident memory since the last ResetPeakMemory (VmHWM), in bytes.
std::uint64_t PeakMemoryBytes();
// Returns freed heap memory to the system and starts a new peak from the
// current resident size, so that every case reports its own peak.
void ResetPeakMemory();
// Freed blocks of 128 KiB or more go back to the system at once (glibc
// otherwise raises that threshold and keeps them), so peaks are the data's.
// Only for memory runs: it makes every big allocation pay its page faults.
void KeepHeapHonest();

// One line of the table: time, ratio to the case's baseline, peak memory.
struct Row {
  std::string Case;
  int Threads = 1;
  double Seconds = 0.0;
  std::string Ratio;  // e.g. "1.00 (base)", "153x"; empty when none applies
  std::uint64_t PeakBytes = 0;
  std::string Note;
};

void PrintHeader(const std::string& title);
void Print(const Row& row);
void PrintNote(const std::string& text);

std::string Times(double baselineSeconds, double seconds);  // "153.2x"
std::string Fixed(double value, int decimals);
std::string Mib(std::uint64_t bytes);

}  // namespace vundral::bench
