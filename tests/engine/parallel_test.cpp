// The worker threads and the parallel loops built on them: every item once,
// whatever the thread count and nesting; failures come back to the caller;
// progress reaches the sink on the calling thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/worker_threads.h"
#include "engine/parallel.h"

namespace vundral {
namespace {

TEST(WorkerThreads, EveryCallOnceOnAsManyThreads) {
  for (int threads : {1, 2, 3, 7}) {
    std::mutex m;
    std::vector<int> calls(std::size_t(threads), 0);
    std::set<std::thread::id> ids;
    std::atomic<int> arrived{0};
    worker_threads::Run(threads, [&](int t) {
      EXPECT_TRUE(worker_threads::InTask());
      // Every call waits until all have started: only calls that really run
      // at the same time get past this.
      ++arrived;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (arrived < threads && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      std::lock_guard<std::mutex> lock(m);
      ++calls[std::size_t(t)];
      ids.insert(std::this_thread::get_id());
    });
    EXPECT_FALSE(worker_threads::InTask());
    EXPECT_EQ(calls, std::vector<int>(std::size_t(threads), 1)) << threads << " threads";
    EXPECT_EQ(int(ids.size()), threads) << threads << " threads";
    EXPECT_TRUE(ids.count(std::this_thread::get_id())) << "task(0) runs on the calling thread";
  }
}

TEST(WorkerThreads, NestedCallsRunOnTheCallingThread) {
  std::atomic<int> inner{0};
  worker_threads::Run(2, [&](int) {
    const std::thread::id outer = std::this_thread::get_id();
    worker_threads::Run(3, [&](int) {
      EXPECT_EQ(std::this_thread::get_id(), outer);
      ++inner;
    });
  });
  EXPECT_EQ(inner, 6);
}

TEST(WorkerThreads, FirstFailureIsRethrownAfterEveryCallReturned) {
  std::atomic<int> finished{0};
  EXPECT_THROW(worker_threads::Run(3,
                                   [&](int t) {
                                     if (t == 1) throw std::runtime_error("worker");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     ++finished;
                                   }),
               std::runtime_error);
  EXPECT_EQ(finished, 2);
  // The workers are fine afterwards.
  std::atomic<int> calls{0};
  worker_threads::Run(3, [&](int) { ++calls; });
  EXPECT_EQ(calls, 3);
}

TEST(WorkerThreads, CallsFromTwoThreadsAtOnceBothComplete) {
  std::atomic<int> a{0}, b{0};
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) worker_threads::Run(2, [&](int) { ++b; });
  });
  for (int i = 0; i < 200; ++i) worker_threads::Run(2, [&](int) { ++a; });
  other.join();
  EXPECT_EQ(a, 400);
  EXPECT_EQ(b, 400);
}

TEST(WorkerThreads, TwoJobsAtOnceEachRunTheirCallsSideBySide) {
  // Each job's two calls wait for each other: they get past only when both
  // run at the same time, which a job run one call after another (as the
  // second of two jobs once was) never does.
  auto job = [](std::atomic<int>& together) {
    std::atomic<int> arrived{0};
    worker_threads::Run(2, [&](int) {
      ++arrived;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (arrived < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      if (arrived == 2) ++together;
    });
  };
  std::atomic<int> a{0}, b{0};
  std::atomic<bool> go{false};
  std::thread other([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 20; ++i) job(b);
  });
  go = true;
  for (int i = 0; i < 20; ++i) job(a);
  other.join();
  EXPECT_EQ(a, 40);
  EXPECT_EQ(b, 40);
}

TEST(ParallelFor, EveryItemOnceForAnyThreadCountAndNesting) {
  for (int threads : {1, 2, 5}) {
    ExecutionContext context;
    context.Threads = threads;
    for (std::int64_t count : {1, 2, 3, 64}) {
      std::vector<std::atomic<int>> seen(std::size_t(count * 3));
      ParallelFor(count, [&](std::int64_t i) {
        ParallelFor(3, [&](std::int64_t j) { ++seen[std::size_t(i * 3 + j)]; }, context);
      }, context);
      for (std::size_t k = 0; k < seen.size(); ++k)
        ASSERT_EQ(seen[k], 1) << "item " << k << " of " << count << " x 3 on " << threads << " threads";
    }
  }
}

TEST(ParallelFor, BodyAndSinkFailuresReachTheCallerAndStopTheLoop) {
  for (int threads : {1, 2}) {
    ExecutionContext context;
    context.Threads = threads;
    std::atomic<int> ran{0};
    std::atomic<bool> thrown{false};
    EXPECT_THROW(ParallelFor(64,
                             [&](std::int64_t i) {
                               ++ran;
                               if (i == 5) {
                                 thrown = true;
                                 throw std::bad_alloc();
                               }
                               // The items after the failing one wait until it
                               // has failed (and a while for the loop to hear
                               // of it): a thread that took item 5 but was not
                               // yet running it cannot be overtaken by the
                               // other thread doing every item after it.
                               if (i > 5) {
                                 const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                                 while (!thrown && std::chrono::steady_clock::now() < deadline)
                                   std::this_thread::yield();
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               }
                             },
                             context),
                 std::bad_alloc);
    // One thread stops right after the failing item; a second may finish
    // what it had started.
    if (threads == 1) EXPECT_EQ(ran, 6);
    else EXPECT_LT(ran, 64) << "no item is handed out once the result is lost";
  }

  ExecutionContext sinking;
  sinking.Threads = 2;
  sinking.OnProgress = [](double f) {
    if (f > 0) throw std::runtime_error("sink");
  };
  EXPECT_THROW(ParallelFor(8, [](std::int64_t) {}, sinking), std::runtime_error);
}

TEST(ParallelFor, ACancelStopsHandingOutItemsAndReachesTheCaller) {
  for (int threads : {1, 2}) {
    ExecutionContext context;
    context.Threads = threads;
    context.Cancel = CancelToken::Make();
    std::atomic<int> ran{0};
    EXPECT_THROW(ParallelFor(64,
                             [&](std::int64_t i) {
                               ++ran;
                               if (i == 3) context.Cancel.Cancel();
                             },
                             context),
                 JobCancelled);
    if (threads == 1) EXPECT_EQ(ran, 4);
    else EXPECT_LT(ran, 64);
  }
  // A long item learns of the cancel where it reports its progress.
  ExecutionContext context;
  context.Threads = 2;
  context.Cancel = CancelToken::Make();
  std::atomic<int> reportsAfterCancel{0};
  EXPECT_THROW(ParallelForWithItemProgress(
                   2,
                   [&](std::int64_t, const ItemProgress& item) {
                     for (int step = 0; step < 1000; ++step) {
                       if (step == 10) context.Cancel.Cancel();
                       item(step / 1000.0);
                       if (step >= 10) ++reportsAfterCancel;
                     }
                   },
                   context),
               JobCancelled);
  EXPECT_EQ(reportsAfterCancel, 0);
}

TEST(ParallelFor, ProgressOnTheCallingThreadRisingToOne) {
  ExecutionContext context;
  context.Threads = 2;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<double> reports;
  context.OnProgress = [&](double f) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    reports.push_back(f);
  };
  // Item 1 is slow and reports its own progress from a worker: the caller,
  // done with its items, keeps reporting while it waits.
  ParallelForWithItemProgress(
      2,
      [&](std::int64_t i, const ItemProgress& item) {
        if (i == 0) return;
        for (int step = 1; step <= 5; ++step) {
          std::this_thread::sleep_for(std::chrono::milliseconds(60));
          item(step / 5.0);
        }
      },
      context);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), 0.0);
  EXPECT_EQ(reports.back(), 1.0);
  for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_GE(reports[k], reports[k - 1]);
  bool between = false;
  for (double f : reports) between |= f > 0.5 && f < 1.0;
  EXPECT_TRUE(between) << "the running item's share is reported while the caller waits";
}

}  // namespace
}  // namespace vundral
