// The threads behind every parallel loop of the program: a few workers,
// started on first use and kept for the life of the process, that sleep
// until there is work. Sleeping matters here: runtimes whose idle threads
// spin (OpenMP's default wait policy) keep a core busy between loops, and on
// a machine with few cores a thread that is just starting or waking then has
// to wait for the spinner's time slice: a few milliseconds per loop, more
// than a whole default texture takes.
#pragma once

#include <functional>

namespace vundral::worker_threads {

// The threads a loop uses when nothing else is said: OMP_NUM_THREADS when it
// holds a positive number (the usual way to limit a program's threads),
// otherwise the cores this process may run on. Read once.
int DefaultCount();

// Calls task(t) once for every t in [0, threads) and returns when all calls
// have returned; task(0) runs on the calling thread, the others on workers at
// the same time. Several threads may call Run at once: their calls share the
// workers, so each job gets its part of the cores. A call that no worker has
// taken by the time task(0) returns (every worker busy with another job, or
// none could be started) runs on the calling thread after it, so a task must
// not wait for another task's progress (loops that hand out items from a
// shared counter are fine). Called from inside a task, the calls run one
// after another on the calling thread. The first exception a task throws is
// rethrown here once every call has returned.
void Run(int threads, const std::function<void(int thread)>& task);

// Whether the calling thread is running a task of Run.
bool InTask();

}  // namespace vundral::worker_threads
