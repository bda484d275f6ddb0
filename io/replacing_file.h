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
#include <map>
#include <string>
#include <vector>

#include "core/status.h"

namespace vundral {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates "<folder>/.<name>.<pid>-<start>.<16 hex digits>.tmp" beside the
  // file target stands for: pid and start are the writing process's id and
  // its start time (clock ticks since boot, /proc/<pid>/stat), so a later
  // export can tell a file whose writer is gone. Errors name target.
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

// Temporary files of ReplacingFile's naming for the file name (in folder)
// left by a process that was killed, or by a power cut: removed when they
// belong to this process's user and their writer is gone (no process of
// that id and start time), or, for names that carry no writer, when their
// last change is older than olderThanSeconds. Only temporary files of name
// are touched, never another target's; errors are ignored.
void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& name, long olderThanSeconds);
// The same in two steps, for many names in one folder: the folder is read
// once, giving the stale temporary files (as above) by the target name they
// are for (at most 200 bytes of it, as kept in the temporary name); each is
// then removed with RemoveStaleTemporaryFile when its name is written.
std::map<std::string, std::vector<std::string>> StaleTemporaryFiles(const std::string& folder,
                                                                    long olderThanSeconds);
void RemoveStaleTemporaryFile(const std::string& folder, const std::string& temporaryName);
// The part of a target's name its temporary files keep.
std::string KeptNameOf(const std::string& targetName);

// Whether name has the form of ReplacingFile's temporary files (with or
// without the writer's identity).
bool IsTemporaryFileName(const std::string& name);

// The writer's identity in a temporary file's name.
struct TemporaryFileWriter {
  bool Known = false;  // false: a name without one (an older program's)
  long Pid = 0;
  unsigned long long StartTicks = 0;
};
// The target's name (as kept, at most 200 bytes of it) and the writer of a
// temporary file's name; false when name is not one.
bool ParseTemporaryFileName(const std::string& name, std::string* target, TemporaryFileWriter* writer);
// Whether the process the identity names still runs; true when that cannot
// be told (no /proc).
bool WriterRuns(const TemporaryFileWriter& writer);
// Whether path (a file or a folder) is immutable or append-only: either
// stops a rename over it or into it, and a removal. False where the file
// system keeps no such flags.
bool AppendOnlyOrImmutable(const std::string& path);

// This process's identity, as written into its temporary files' names.
TemporaryFileWriter ThisWriter();

}  // namespace vundral
