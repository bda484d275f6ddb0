// File names of an export.
#pragma once

#include <string>

namespace vundral {

// prefix + the frame number, zero-padded to the digit count of frames - 1,
// + ".png": for 11 frames "P00.png" to "P10.png".
std::string FrameFileName(const std::string& prefix, int index, int frames);
// The same with another extension (".exr").
std::string FrameFileName(const std::string& prefix, int index, int frames, const std::string& extension);

// A chosen save path without its extension: the last four characters cut
// off, whatever they are ("wave.png" and "wave.bmp" give "wave"); a path of
// four characters or fewer gives "". Characters are UTF-8 code points, so a
// name ending in a non-ASCII character is never split inside it.
std::string WithoutExtension(const std::string& path);

}  // namespace vundral
