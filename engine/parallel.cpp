#include "engine/parallel.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>

namespace vundral {
namespace {
int g_threads = 0;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void SetThreadCount(int threads) { g_threads = threads < 0 ? 0 : threads; }

int ThreadCount() { return g_threads > 0 ? g_threads : omp_get_num_procs(); }

ProgressThrottle::ProgressThrottle(const Progress& sink) : sink_(sink) {}

void ProgressThrottle::Report(double fraction) {
  if (!sink_) return;
  constexpr std::int64_t kIntervalNs = 100'000'000;
  const std::int64_t now = NowNs();
  if (lastReportNs_ >= 0 && now - lastReportNs_ < kIntervalNs) return;
  lastReportNs_ = now;
  sink_(fraction);
}

void ProgressThrottle::Finish() {
  if (sink_) sink_(1.0);
}

void ParallelFor(std::int64_t count, const std::function<void(std::int64_t)>& body,
                 const Progress& progress) {
  if (count <= 0) return;
  ProgressThrottle throttle(progress);
  throttle.Report(0.0);
  std::atomic<std::int64_t> done{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  const int threads = int(std::min<std::int64_t>(ThreadCount(), count));

#pragma omp parallel for schedule(static, 1) num_threads(threads)
  for (std::int64_t i = 0; i < count; ++i) {
    try {
      body(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
    const std::int64_t finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (omp_get_thread_num() == 0) throttle.Report(double(finished) / double(count));
  }

  if (failure) std::rethrow_exception(failure);
  throttle.Finish();
}

}  // namespace vundral
