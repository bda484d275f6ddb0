// Parallel loops with fixed work per item, so that results never depend on
// the number of threads: item i is always computed the same way, whichever
// thread runs it. The calling thread reports progress while it works.
#pragma once

#include <cstdint>
#include <functional>

#include "core/execution_context.h"

namespace vundral {

// Thrown by ThrowIfCancelled and by the loops below once the job's token is
// set; every engine step catches it at its boundary and returns Cancelled(),
// leaving what it was changing as it was.
struct JobCancelled {};

inline void ThrowIfCancelled(const ExecutionContext& context) {
  if (context.Cancelled()) throw JobCancelled{};
}

// Runs body(i) for every i in [0, count), each idle thread taking the next
// item (a thread slowed by other work on the machine then takes fewer).
// Uses context.ThreadCount() threads and reports to context.OnProgress. No
// item is handed out after a body has thrown or the job was cancelled; the
// first exception thrown by a body (std::bad_alloc above all) or by the
// progress sink is rethrown on the calling thread after every thread has
// stopped, and a cancel throws JobCancelled.
void ParallelFor(std::int64_t count, const std::function<void(std::int64_t)>& body,
                 const ExecutionContext& context);

// How far the running item is, 0 to 1.
using ItemProgress = std::function<void(double fraction)>;

// ParallelFor for items so big that progress would stall between them (a few
// huge frames): body(i, itemProgress) may report how far item i is (from any
// thread; it throws JobCancelled once the job is cancelled, so an item that
// reports often also stops soon). The calling thread
// sums the items' parts into its reports, also while it waits for the last
// items, so the sink is still called on the calling thread only.
void ParallelForWithItemProgress(
    std::int64_t count, const std::function<void(std::int64_t, const ItemProgress&)>& body,
    const ExecutionContext& context);

// Turns a stream of done-fractions into calls of a sink no more often than
// about ten times a second (always passing 0 first and 1 last).
class ProgressThrottle {
 public:
  // The sink is kept by value: a temporary passed in stays valid.
  explicit ProgressThrottle(Progress sink);
  void Report(double fraction);
  void Finish();

 private:
  Progress sink_;
  std::int64_t lastReportNs_ = -1;
};

}  // namespace vundral
