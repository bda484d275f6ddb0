// A file written beside its target under a temporary name and renamed over
// the target when complete, so that an existing file is either replaced
// whole or left as it was. Removed again unless it has been renamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vundral {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates "<folder>/.<name>.<random>.tmp" with the permissions a new file
  // gets anyway (0666 less the umask); 0 or the errno value.
  int Create(const std::string& folder, const std::string& name);
  // Writes all bytes; 0 or the errno value.
  int Write(const void* data, std::size_t size);
  // Writes all bytes at offset, leaving the position of Write as it is (for
  // a format that goes back to fill in a table); 0 or the errno value.
  int WriteAt(const void* data, std::size_t size, std::uint64_t offset);
  // 0 or the errno value of close(), which may report a delayed write error.
  int Close();
  // 0 or the errno value of rename().
  int RenameTo(const std::string& target);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vundral
