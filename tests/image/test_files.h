// Files for the picture tests: a temporary folder per test and whole-file
// reads and writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vundral::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // A path inside the folder as UTF-8 text.
  std::string File(const std::string& relative) const { return (path_ / relative).string(); }
  // Names of the entries directly in the folder (or in a subfolder).
  std::vector<std::string> Entries(const std::string& relative = "") const;

 private:
  std::filesystem::path path_;
};

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

}  // namespace vundral::test
