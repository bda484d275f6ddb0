/*
 * Makes changed copies of a job's context; each copy keeps the cancel token's shared flag, so
 * cancelling the original also stops the copy.
 */
#include "core/execution_context.h"

#include <utility>

#include "core/worker_threads.h"

namespace vundral {

int ExecutionContext::ThreadCount() const {
  return Threads > 0 ? Threads : worker_threads::DefaultCount();
}

ExecutionContext ExecutionContext::Part(double from, double to) const {
  ExecutionContext part = *this;
  if (OnProgress) {
    Progress outer = OnProgress;
    // A sub-step at 0.4 of Part(0.5, 0.75) reports 0.5 + 0.25 × 0.4 = 0.6 outward.
    part.OnProgress = [outer = std::move(outer), from, to](double f) { outer(from + (to - from) * f); };
  }
  return part;
}

ExecutionContext ExecutionContext::WithProgress(Progress progress) const {
  ExecutionContext other = *this;
  other.OnProgress = std::move(progress);
  return other;
}

ExecutionContext ExecutionContext::WithThreads(int threads) const {
  ExecutionContext other = *this;
  other.Threads = threads;
  return other;
}

}  // namespace vundral
