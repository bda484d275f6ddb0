// How one job runs: on how many threads, where it reports how far it is, and
// whether it has been asked to stop. Every engine step and every writer takes
// one by value (or const reference) instead of reading process-wide settings,
// so two jobs with different settings can run at the same time and a job on a
// worker thread can be stopped from the GUI thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace vundral {

// fraction runs from 0 to 1; called on the thread that started the step.
using Progress = std::function<void(double fraction)>;

// A shared flag: copies of a token made by Make() see the same flag, so the
// GUI thread keeps one copy and cancels, the job polls another. Cancelling
// cannot be undone: a new job gets a new token. A default token can never be
// cancelled and allocates nothing, so a context made where memory may have
// run out cannot fail.
class CancelToken {
 public:
  CancelToken() = default;
  static CancelToken Make() {
    CancelToken token;
    token.flag_ = std::make_shared<std::atomic<bool>>(false);
    return token;
  }
  bool Cancellable() const { return flag_ != nullptr; }
  // Does nothing on a token that cannot be cancelled.
  void Cancel() const {
    if (flag_) flag_->store(true, std::memory_order_relaxed);
  }
  bool Cancelled() const { return flag_ && flag_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

struct ExecutionContext {
  // 0: OMP_NUM_THREADS when it holds a positive number, otherwise all cores.
  int Threads = 0;
  // May be empty.
  Progress OnProgress;
  CancelToken Cancel;

  // The threads a loop of this job may use, at least 1.
  int ThreadCount() const;
  bool Cancelled() const { return Cancel.Cancelled(); }
  void Report(double fraction) const {
    if (OnProgress) OnProgress(fraction);
  }
  // The same job with its progress mapped into [from, to] of this one's: for
  // a step made of several sub-steps.
  ExecutionContext Part(double from, double to) const;
  // The same threads and cancel token with another progress sink.
  ExecutionContext WithProgress(Progress progress) const;
  // The same progress and cancel token on another number of threads.
  ExecutionContext WithThreads(int threads) const;
};

}  // namespace vundral
