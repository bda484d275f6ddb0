// Export of the animation image: one PNG per frame, or one strip of all
// frames side by side.
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/frame_names.h"
#include "engine/memory_budget.h"
#include "engine/parallel.h"
#include "engine/water_texture.h"
#include "platform/image/image_io.h"

namespace vundral {
namespace {
constexpr int kCompressionLevel = 5;
}

std::string FrameFileName(const std::string& prefix, int index, int frames) {
  const std::size_t digits = std::to_string(frames - 1).size();
  std::string number = std::to_string(index);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return prefix + number + ".png";
}

Status TWaterTexture::SaveStrip(const std::string& path, const Progress& progress) const {
  if (!Image) return Status::Failure("the texture has not been drawn yet");
  const std::uint64_t bytes =
      std::uint64_t(Width) * std::uint64_t(Frames) * std::uint64_t(Height) * 4;
  if (Status s = CheckAvailableMemory(bytes, "the strip"); !s) return s;
  try {
    const std::string file = path + ".png";
    if (progress) progress(0.1);
    // The strip is never assembled: each of its rows is put together from
    // the frames' rows when the writer asks for it.
    const std::size_t frameRow = std::size_t(Width) * TPixmap::kBytesPerPixel;
    Status saved = SaveRgbaRowsAsPng(
        Width * Frames, Height,
        [&](int y, std::uint8_t* out) {
          for (int i = 0; i < Frames; ++i)
            std::memcpy(out + std::size_t(i) * frameRow, Image->Frame(i).Row(y), frameRow);
        },
        file, kCompressionLevel);
    if (progress) progress(1.0);
    return saved;
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory for the strip of " + path + ".png");
  }
}

Status TWaterTexture::SaveFrames(const std::string& prefix, const Progress& progress) const {
  if (!Image) return Status::Failure("the texture has not been drawn yet");
  // Each file's own failures come back as values; what is caught here is
  // running out of memory for the names and the list of results.
  try {
    std::vector<Status> results(std::size_t(Frames > 0 ? Frames : 0));
    ParallelFor(
        Frames,
        [&](std::int64_t i) {
          const int index = int(i);
          results[std::size_t(i)] = SavePixmapAsPng(Image->Frame(index),
                                                    FrameFileName(prefix, index, Frames),
                                                    kCompressionLevel);
        },
        progress);

    std::string failures;
    int failed = 0;
    for (const Status& r : results) {
      if (r) continue;
      if (++failed <= 3) failures += (failures.empty() ? "" : "; ") + r.Message();
    }
    if (failed == 0) return Status::Success();
    if (failed > 3) failures += "; and " + std::to_string(failed - 3) + " more";
    return Status::Failure(std::to_string(failed) + " of " + std::to_string(Frames) +
                           " frames could not be written: " + failures);
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to write the frames " + prefix + "*.png");
  }
}

}  // namespace vundral
