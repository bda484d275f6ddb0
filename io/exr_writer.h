// OpenEXR files of float channels, written by the OpenEXR library: one part,
// scanlines, 32-bit float samples, ZIP compression (16 lines per block).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/status.h"

namespace vundral {

class ExportTransaction;

// rows(y, out) writes row y of every channel: channel c's width samples at
// out + c * width, channels in the order given. Names are OpenEXR's channel
// names ("Y" for grey, "R", "G", ...); the file lists them sorted, as the
// format requires. The file is staged in the transaction (or one of its own,
// committed at once) as the PNG writers of image_io.h do, so an existing
// file is either replaced whole or left as it was. The error names the path
// and the reason (the system's, or the library's words). Keeps no state
// between calls.
using FloatRowSource = std::function<void(int y, float* out)>;
[[nodiscard]] Status SaveFloatRowsAsExr(int width, int height, const std::vector<std::string>& channels,
                                        const FloatRowSource& rows, const std::string& path,
                                        ExportTransaction* transaction = nullptr);

}  // namespace vundral
