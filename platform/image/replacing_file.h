// A file written beside its target under a temporary name and renamed over
// the target when complete, so that an existing file is either replaced
// whole or left as it was. Removed again unless it has been renamed.
//
// The target may be a regular file, a symbolic link to one (the link stays:
// the file it leads to is replaced, beside which the temporary file is
// made), or nothing yet (a dangling link is written through as well). A
// folder, FIFO, device or socket is refused before anything is written. A
// replaced file keeps its permission bits (and its owner and group where the
// system lets the process keep them).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/status.h"

namespace vundral {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates "<folder>/.<name>.<16 hex digits>.tmp" beside the file target
  // stands for. Errors name target.
  Status Create(const std::string& target);
  // Writes all bytes; 0 or the errno value.
  int Write(const void* data, std::size_t size);
  // Writes all bytes at offset, leaving the position of Write as it is (for
  // a format that goes back to fill in a table); 0 or the errno value.
  int WriteAt(const void* data, std::size_t size, std::uint64_t offset);
  // Flushes the bytes to the disk (fsync) and closes the file: after a power
  // cut the renamed file is there whole. 0 or the errno value.
  int Finish();
  bool Finished() const { return finished_; }
  // Renames the finished file over the target; 0 or the errno value.
  int Replace();
  // Removes the temporary file (nothing once it has been renamed).
  void Discard();

  // The path as given, and the file it stands for (links followed).
  const std::string& Target() const { return target_; }
  const std::string& Destination() const { return destination_; }
  // The folder the file goes to.
  const std::string& Folder() const { return folder_; }

 private:
  int fd_ = -1;
  bool finished_ = false;
  std::string target_, destination_, folder_, temporary_;
};

// Temporary files of ReplacingFile's naming left in folder (by a process
// that was killed, or a power cut) whose last change is older than
// olderThanSeconds and which belong to this process's user: removed. Errors
// are ignored; nothing else is touched.
void RemoveStaleTemporaryFiles(const std::string& folder, long olderThanSeconds);

// Whether name has the form of ReplacingFile's temporary files.
bool IsTemporaryFileName(const std::string& name);

}  // namespace vundral
