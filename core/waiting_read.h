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

// Opens path for reading without waiting for a pipe's writer, and gives a
// regular file back its blocking reads; -1 with errno on failure.
int OpenForReading(const char* path);

// Reads up to size bytes from fd: the count read, 0 at the end, -1 with
// errno on failure. EINTR is retried; a non-blocking fd with nothing to read
// is waited for, ECANCELED once cancel is set.
ssize_t ReadWaiting(int fd, void* data, std::size_t size, const CancelToken& cancel);

}  // namespace vundral
