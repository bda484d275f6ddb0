#include "engine/parallel.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/image_io.h"

namespace vundral {
namespace {
int g_threads = 0;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void SetThreadCount(int threads) {
  g_threads = threads < 0 ? 0 : threads;
  // The PNG writer compresses a big picture on the same cores.
  SetPngWriterThreads(g_threads);
}

// By default OpenMP's own choice: OMP_NUM_THREADS when it is set, otherwise
// the cores this process may run on.
int ThreadCount() { return g_threads > 0 ? g_threads : omp_get_max_threads(); }

ScopedThreadCount::ScopedThreadCount(int threads) : previous_(g_threads) { SetThreadCount(threads); }

ScopedThreadCount::~ScopedThreadCount() { g_threads = previous_; }

ProgressThrottle::ProgressThrottle(Progress sink) : sink_(std::move(sink)) {}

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
  ParallelForWithItemProgress(
      count, [&body](std::int64_t i, const ItemProgress&) { body(i); }, progress);
}

void ParallelForWithItemProgress(
    std::int64_t count, const std::function<void(std::int64_t, const ItemProgress&)>& body,
    const Progress& progress) {
  if (count <= 0) return;
  ProgressThrottle throttle(progress);
  throttle.Report(0.0);
  std::atomic<std::int64_t> done{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  const int threads = int(std::min<std::int64_t>(ThreadCount(), count));

  // Every thread publishes how far its running item is; the calling thread
  // adds these to the finished items whenever it reports, also while it
  // waits for the others at the end.
  std::vector<std::atomic<double>> running(static_cast<std::size_t>(threads));
  for (auto& r : running) r.store(0.0, std::memory_order_relaxed);
  double reported = 0.0;
  auto report = [&] {
    double sum = double(done.load(std::memory_order_relaxed));
    for (const auto& r : running) sum += r.load(std::memory_order_relaxed);
    // Items finish and restart from 0 while this sums: never step back.
    reported = std::max(reported, std::min(sum / double(count), 1.0));
    throttle.Report(reported);
  };

  // An exception must not leave the parallel region (that ends the process):
  // one from the sink is kept like a body's and rethrown at the end.
  auto keepFailure = [&] {
    std::lock_guard<std::mutex> lock(failureMutex);
    if (!failure) failure = std::current_exception();
  };
  auto reportInRegion = [&] {
    try {
      report();
    } catch (...) {
      keepFailure();
    }
  };

  // Made here, on the calling thread: nothing may throw inside the parallel
  // region but the bodies, whose exceptions are caught and passed on.
  std::vector<ItemProgress> itemProgresses(static_cast<std::size_t>(threads));
  if (progress)
    for (int thread = 0; thread < threads; ++thread)
      itemProgresses[std::size_t(thread)] = [&, thread](double fraction) {
        running[std::size_t(thread)].store(fraction, std::memory_order_relaxed);
        if (thread == 0) report();
      };

#pragma omp parallel num_threads(threads)
  {
    const int thread = omp_get_thread_num();
    std::atomic<double>& mine = running[std::size_t(thread)];
    const ItemProgress& itemProgress = itemProgresses[std::size_t(thread)];

#pragma omp for schedule(dynamic, 1) nowait
    for (std::int64_t i = 0; i < count; ++i) {
      try {
        body(i, itemProgress);
      } catch (...) {
        keepFailure();
      }
      mine.store(0.0, std::memory_order_relaxed);
      done.fetch_add(1, std::memory_order_relaxed);
      if (thread == 0 && progress) reportInRegion();
    }

    if (thread == 0 && progress)
      while (done.load(std::memory_order_relaxed) < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        reportInRegion();
      }
  }

  if (failure) std::rethrow_exception(failure);
  throttle.Finish();
}

}  // namespace vundral
