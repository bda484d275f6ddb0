/*
 * Lists the frame files of an earlier export that sit beside stem and are absent from keep. The
 * stem is split into a folder to scan, a prefix for the returned paths and a base name. Each entry
 * named "<name>_<digits>" or "<name>_motion_<digits>" with a .png or .exr extension is then
 * checked against keep, which must spell paths the same way as prefix + entry.
 */
#include "export/stale_frames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>

namespace vundral::settings {
namespace {

// Whether rest is "<digits>.png" or "<digits>.exr".
bool FrameNumberAndExtension(const std::string& rest) {
  // At least one digit before the four-character extension: a rest of ".png" (size 4) is refused.
  if (rest.size() < 5) return false;
  const std::string extension = rest.substr(rest.size() - 4);
  if (extension != ".png" && extension != ".exr") return false;
  const std::size_t digits = rest.size() - 4;
  return std::all_of(rest.begin(), rest.begin() + std::ptrdiff_t(digits), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> StaleFrameFiles(const std::string& stem, const std::vector<std::string>& keep) {
  const std::size_t slash = stem.rfind('/');
  // "out/sea" scans "out" with prefix "out/"; "/sea" scans "/" with prefix "/"; "sea" scans "."
  // with prefix "".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : stem.substr(0, slash);
  const std::string prefix = slash == std::string::npos ? "" : stem.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? stem : stem.substr(slash + 1);
  const std::set<std::string> kept(keep.begin(), keep.end());
  std::vector<std::string> stale;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  // A stem ending in '/' has an empty name and matches nothing.
  if (!dir || name.empty()) return stale;
  const std::string frame = name + "_", motion = name + "_motion_";
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string file = entry->d_name;
    const bool isFrame = file.compare(0, frame.size(), frame) == 0 && FrameNumberAndExtension(file.substr(frame.size()));
    const bool isMotion =
        file.compare(0, motion.size(), motion) == 0 && FrameNumberAndExtension(file.substr(motion.size()));
    if (!isFrame && !isMotion) continue;
    std::string path = prefix + file;
    if (kept.count(path) != 0) continue;
    struct stat info {};
    // Not following links means a link is listed itself, and an entry that vanished since readdir
    // is skipped.
    if (::fstatat(::dirfd(dir.get()), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) continue;
    stale.push_back(std::move(path));
  }
  // readdir gives entries in no set order.
  std::sort(stale.begin(), stale.end());
  return stale;
}

}  // namespace vundral::settings
