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
    std::unique_lock<std::mutex> call(callMutex_, std::defer_lock);
    if (threads <= 1 || t_inTask || !call.try_lock()) return Sequential(0, threads, task);

    int parallel = 1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Grow(threads - 1);
      parallel = std::min(threads, int(workers_.size()) + 1);
      task_ = &task;
      parallel_ = parallel;
      pending_ = parallel - 1;
      failure_ = nullptr;
      ++generation_;
    }
    wake_.notify_all();

    std::exception_ptr failure;
    RunOne(task, 0, failure);
    // Calls no worker could be started for.
    for (int t = parallel; t < threads; ++t) RunOne(task, t, failure);

    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return pending_ == 0; });
    if (!failure) failure = failure_;
    task_ = nullptr;
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  static void Sequential(int from, int threads, const Task& task) {
    std::exception_ptr failure;
    for (int t = from; t < std::max(threads, 1); ++t) RunOne(task, t, failure);
    if (failure) std::rethrow_exception(failure);
  }

  // Starts workers until there are wanted of them, or as many as the system
  // gives; called with mutex_ held.
  void Grow(int wanted) {
    while (int(workers_.size()) < wanted) {
      const int index = int(workers_.size()) + 1;
      try {
        workers_.emplace_back([this, index] { Work(index); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Work(int index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      if (index >= parallel_) continue;
      const Task* task = task_;
      lock.unlock();
      std::exception_ptr failure;
      RunOne(*task, index, failure);
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      if (--pending_ == 0) finished_.notify_one();
    }
  }

  std::mutex callMutex_;  // one call at a time uses the workers
  std::mutex mutex_;      // everything below
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;  // worker i runs task(i + 1)
  std::uint64_t generation_ = 0;      // one per call that uses the workers
  const Task* task_ = nullptr;
  int parallel_ = 0;  // the workers of this call run task(1) .. task(parallel_ - 1)
  int pending_ = 0;   // of those, the calls still running
  std::exception_ptr failure_;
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
