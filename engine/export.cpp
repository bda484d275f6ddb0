// Export of the animation image: one PNG per frame, or one sheet of all
// frames (the strip is the sheet of one row).
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/export.h"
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

Status SaveSheetAsPng(const TImage& frames, SheetShape shape, const std::string& path, const char* what,
                      const Progress& progress) {
  // Every allocation, the message's included, happens inside the handler.
  try {
    const std::uint64_t bytes = std::uint64_t(frames.Width()) * std::uint64_t(shape.Columns) *
                                std::uint64_t(frames.Height()) * std::uint64_t(shape.Rows) * 4;
    if (Status s = memory_budget::Check(bytes, what); !s) return s;
    const TPixmap sheet = ArrangeSheet(frames, shape);
    if (progress) progress(0.1);
    Status saved = SavePixmapAsPng(sheet, path, kCompressionLevel);
    if (progress) progress(1.0);
    return saved;
  } catch (const std::bad_alloc&) {
    return Status::Failure(std::string("not enough memory for ") + what + " of " + path);
  }
}

Status SaveFramesAsPng(const TImage& frames, const std::string& prefix, const Progress& progress) {
  // Each file's own failures come back as values; what is caught here is
  // running out of memory for the names and the list of results.
  const int count = frames.Frames();
  try {
    std::vector<Status> results(std::size_t(count > 0 ? count : 0));
    ParallelFor(
        count,
        [&](std::int64_t i) {
          const int index = int(i);
          results[std::size_t(i)] =
              SavePixmapAsPng(frames.Frame(index), FrameFileName(prefix, index, count), kCompressionLevel);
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
    return Status::Failure(std::to_string(failed) + " of " + std::to_string(count) +
                           " frames could not be written: " + failures);
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory to write the frames " + prefix + "*.png");
  }
}

Status TWaterTexture::SaveStrip(const std::string& path, const Progress& progress) const {
  if (!Image) return Status::Failure("the texture has not been drawn yet");
  try {
    return SaveSheetAsPng(*Image, SheetShape{Frames, 1}, path + ".png", "the strip", progress);
  } catch (const std::bad_alloc&) {
    return Status::Failure("not enough memory for the strip of " + path + ".png");
  }
}

Status TWaterTexture::SaveFrames(const std::string& prefix, const Progress& progress) const {
  if (!Image) return Status::Failure("the texture has not been drawn yet");
  return SaveFramesAsPng(*Image, prefix, progress);
}

}  // namespace vundral
