// File names of an export.
#pragma once

#include <string>

namespace vundral {

// prefix + the frame number, zero-padded to the digit count of frames - 1,
// + ".png": for 11 frames "P00.png" to "P10.png".
std::string FrameFileName(const std::string& prefix, int index, int frames);

}  // namespace vundral
