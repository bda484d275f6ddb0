// The frames of an earlier export of the frames layout that a new export of
// the same stem no longer has: fewer frames ("<stem>_12.png" .. "_15.png"
// left over from 16 when 12 are written), another digit count (16 frames
// are "_00" .. "_15", 8 are "_0" .. "_7"), no more motion vectors
// ("<stem>_motion_<n>"), the other picture format (.png, .exr).
#pragma once

#include <string>
#include <vector>

namespace vundral::settings {

// Paths in stem's folder named "<name>_<digits>.png|.exr" or
// "<name>_motion_<digits>.png|.exr" (name: stem's last part) that are files
// or links and not among keep (the new set's paths); sorted.
std::vector<std::string> StaleFrameFiles(const std::string& stem, const std::vector<std::string>& keep);

}  // namespace vundral::settings
