#include "engine/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "core/worker_threads.h"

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
}

// By default OMP_NUM_THREADS when it is set, otherwise the cores this process
// may run on.
int ThreadCount() { return g_threads > 0 ? g_threads : worker_threads::DefaultCount(); }

ScopedThreadCount::ScopedThreadCount(int threads) : previous_(g_threads) { SetThreadCount(threads); }

ScopedThreadCount::~ScopedThreadCount() { SetThreadCount(previous_); }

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
  std::atomic<std::int64_t> next{0};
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

  // An exception from a body or from the sink is kept and rethrown once
  // every thread has stopped.
  auto keepFailure = [&] {
    std::lock_guard<std::mutex> lock(failureMutex);
    if (!failure) failure = std::current_exception();
  };
  auto reportInLoop = [&] {
    try {
      report();
    } catch (...) {
      keepFailure();
    }
  };

  // Made here, on the calling thread: nothing may throw inside the loop but
  // the bodies, whose exceptions are caught and passed on.
  std::vector<ItemProgress> itemProgresses(static_cast<std::size_t>(threads));
  if (progress)
    for (int thread = 0; thread < threads; ++thread)
      itemProgresses[std::size_t(thread)] = [&, thread](double fraction) {
        running[std::size_t(thread)].store(fraction, std::memory_order_relaxed);
        if (thread == 0) report();
      };

  // The last item to finish wakes the calling thread if it waits for it.
  std::mutex allDoneMutex;
  std::condition_variable allDone;

  worker_threads::Run(threads, [&](int thread) {
    std::atomic<double>& mine = running[std::size_t(thread)];
    const ItemProgress& itemProgress = itemProgresses[std::size_t(thread)];
    // Each idle thread takes the next item.
    for (std::int64_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        body(i, itemProgress);
      } catch (...) {
        keepFailure();
      }
      mine.store(0.0, std::memory_order_relaxed);
      if (done.fetch_add(1) + 1 == count) {
        std::lock_guard<std::mutex> lock(allDoneMutex);
        allDone.notify_all();
      }
      if (thread == 0 && progress) reportInLoop();
    }

    if (thread == 0 && progress) {
      std::unique_lock<std::mutex> lock(allDoneMutex);
      while (done.load() < count) {
        allDone.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        reportInLoop();
        lock.lock();
      }
    }
  });

  if (failure) std::rethrow_exception(failure);
  throttle.Finish();
}

}  // namespace vundral
