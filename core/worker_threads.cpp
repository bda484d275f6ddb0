#include "core/worker_threads.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vundral::worker_threads {
namespace {

using Task = std::function<void(int)>;

thread_local bool t_inTask = false;

// Marks the calling thread as running a task for one call of task(t) and
// keeps the first exception.
void RunOne(const Task& task, int t, std::exception_ptr& failure) {
  const bool outer = t_inTask;
  t_inTask = true;
  try {
    task(t);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  t_inTask = outer;
}

// One call of Run: its task, the calls of it not yet handed out and those
// not yet returned. It lives on the caller's stack and is linked into the
// pool's queue while calls of it wait for a worker, so that a Run allocates
// nothing (the out-of-memory tests count every allocation of a step).
struct Call {
  const Task* task = nullptr;
  int threads = 0;
  int next = 1;     // the next call to hand out: task(next)
  int pending = 0;  // task(1) .. task(threads - 1) not yet returned
  std::exception_ptr failure;
  std::condition_variable done;
  Call* later = nullptr;  // the queue's next call
};

// Calls of several Run at once share the workers: each Run queues its
// task(1) .. task(threads - 1), runs task(0) itself, then runs those of its
// own calls that no worker has taken yet. So two jobs at once (a recompute
// during an export) both get workers, and a call never waits for a worker
// that another job keeps busy.
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Run(int threads, const Task& task) {
    if (threads <= 1 || t_inTask) return Sequential(threads, task);

    Call call;
    call.task = &task;
    call.threads = threads;
    call.pending = threads - 1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Enqueue(call);
      Grow(threads);
    }
    wake_.notify_all();

    std::exception_ptr failure;
    RunOne(task, 0, failure);

    std::unique_lock<std::mutex> lock(mutex_);
    // The calls no worker has taken (every worker busy, or none could be
    // started) run here.
    while (call.next < call.threads) {
      const int t = call.next++;
      --waiting_;
      if (call.next == call.threads) Unlink(call);
      lock.unlock();
      RunOne(task, t, failure);
      lock.lock();
      --call.pending;
    }
    call.done.wait(lock, [&] { return call.pending == 0; });
    if (!failure) failure = call.failure;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  static void Sequential(int threads, const Task& task) {
    std::exception_ptr failure;
    for (int t = 0; t < std::max(threads, 1); ++t) RunOne(task, t, failure);
    if (failure) std::rethrow_exception(failure);
  }

  // The queue of calls with calls to hand out, oldest first; with mutex_ held.
  void Enqueue(Call& call) {
    waiting_ += call.threads - call.next;
    if (last_) last_->later = &call;
    else first_ = &call;
    last_ = &call;
  }
  void Unlink(Call& call) {
    Call** link = &first_;
    Call* before = nullptr;
    while (*link != &call) {
      before = *link;
      link = &(*link)->later;
    }
    *link = call.later;
    if (last_ == &call) last_ = before;
    call.later = nullptr;
  }

  // Starts workers until every waiting call has one, keeping at least the
  // threads - 1 one call asks for and at most twice the cores beyond that
  // (two jobs at once each on every core), or as many as the system gives;
  // called with mutex_ held.
  void Grow(int threads) {
    const int limit = std::max(threads - 1, 2 * DefaultCount());
    const int wanted = std::min(limit, busy_ + waiting_);
    while (int(workers_.size()) < wanted) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || first_ != nullptr; });
      if (stopping_) return;
      Call& call = *first_;
      const int t = call.next++;
      --waiting_;
      if (call.next == call.threads) Unlink(call);
      ++busy_;
      lock.unlock();
      std::exception_ptr failure;
      RunOne(*call.task, t, failure);
      lock.lock();
      --busy_;
      if (failure && !call.failure) call.failure = failure;
      if (--call.pending == 0) call.done.notify_one();
    }
  }

  std::mutex mutex_;  // everything below, and the queued calls' counts
  std::condition_variable wake_;
  std::vector<std::thread> workers_;
  Call* first_ = nullptr;  // calls with calls to hand out, oldest first
  Call* last_ = nullptr;
  int waiting_ = 0;  // calls queued and not yet handed out
  int busy_ = 0;     // workers running a call
  bool stopping_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

int CountFromEnvironment() {
  const char* text = std::getenv("OMP_NUM_THREADS");
  if (!text) return 0;
  // Like OpenMP: the first number of a list ("4,2") counts.
  long n = 0;
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9' && n < 100000) n = n * 10 + (*p++ - '0');
  return int(std::min<long>(n, 1024));
}

}  // namespace

int DefaultCount() {
  static const int count = [] {
    if (const int n = CountFromEnvironment(); n > 0) return n;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return int(CPU_COUNT(&set));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? int(cores) : 1;
  }();
  return count;
}

void Run(int threads, const std::function<void(int thread)>& task) { ThePool().Run(threads, task); }

bool InTask() { return t_inTask; }

}  // namespace vundral::worker_threads
