// The PNG encoder behind the writers of image_io.h: any picture of 8 or 16
// bits per sample whose rows can be fetched on demand, compressed on every
// core and written through a temporary file that replaces the target.
//
// The filtered rows are cut into bands of about kBandBytes, fixed by the
// picture alone. A picture of one band is exactly the file libpng writes with
// its default settings (zlib with libpng's window, memory level and
// strategy). In a picture of several, each band is deflated on its own by
// libdeflate at the same level (about twice zlib's speed, slightly smaller)
// and made to end as zlib's full flush ends, so the bands joined make one
// valid zlib stream with the level's header, whose checksum is the bands'
// checksums combined. The file's bytes therefore never depend on the number
// of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/execution_context.h"
#include "core/status.h"

namespace vundral {
class ExportTransaction;
}

namespace vundral::png {

// Row y of the picture: either a pointer to its bytes (kept by the caller)
// or scratch, filled with them. Called from several threads at once, for
// different rows.
using RowSource = std::function<const std::uint8_t*(int y, std::uint8_t* scratch)>;

struct Picture {
  int Width = 0;
  int Height = 0;
  int BitDepth = 8;   // 8 or 16
  int ColorType = 6;  // 0 grey, 6 RGBA
  int Channels = 4;   // 1 for grey, 4 for RGBA
  RowSource Rows;
};

// Filtered bytes (rows with their filter byte) per band.
constexpr std::size_t kBandBytes = std::size_t(256) << 10;

// The rows of each band for rows of filteredRowBytes bytes with their filter
// byte: at least one.
int RowsPerBand(std::size_t filteredRowBytes);

// Writes the picture to path with the zlib level clamped to 0..9, on
// context's threads (inside a parallel region of the caller on the calling
// thread alone), reporting the bands passed on. Errors name the path and the
// reason; a cancel between two bands gives Cancelled() and leaves no file.
// With a transaction the file waits in it for its Commit.
Status Write(const Picture& picture, const std::string& path, int level, const ExecutionContext& context,
             ExportTransaction* transaction = nullptr);

}  // namespace vundral::png
