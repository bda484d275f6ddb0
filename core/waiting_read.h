// Reading a file that may be a pipe without ever blocking for good: the
// picture and settings readers open every file non-blocking, and a pipe
// whose writer sends nothing is waited for in short steps, each of which
// looks at the job's cancel token (the command-line tool's first SIGINT or
// SIGTERM, the desktop program's cancel button).
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "core/execution_context.h"

namespace vundral {

// How long a named pipe without a writer is waited for before it reads as
// empty.
inline constexpr int kWriterWaitMilliseconds = 250;

// Opens path for reading without blocking in open() and gives a regular
// file back its blocking reads; -1 with errno on failure. A named pipe that
// has no writer yet is given kWriterWaitMilliseconds (less once cancel is
// set) for one to come; then it reads as empty.
int OpenForReading(const char* path, const CancelToken& cancel = {});

// Reads up to size bytes from fd: the count read, 0 at the end, -1 with
// errno on failure. EINTR is retried; a non-blocking fd with nothing to read
// is waited for, ECANCELED once cancel is set.
ssize_t ReadWaiting(int fd, void* data, std::size_t size, const CancelToken& cancel);

}  // namespace vundral
