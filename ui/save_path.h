// The name a save requester gives, turned into the stem of the files written.
#pragma once

#include <string>

namespace vundral::ui {

// The save requester appends ".png" when no extension was typed, so the last
// four characters are the extension: cutting them, whatever they are, gives
// the stem (wave.png and wave both give wave, wave.bmp gives wave too).
inline std::string WithoutExtension(const std::string& path) {
  return path.size() > 4 ? path.substr(0, path.size() - 4) : std::string();
}

}  // namespace vundral::ui
