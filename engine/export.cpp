// Export of the animation image: one PNG per frame, or one sheet of all
// frames (the strip is the sheet of one row).
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/export.h"
#include "engine/frame_names.h"
#include "core/available_memory.h"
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

Status SaveSheetAsPng(const TImage& frames, SheetShape shape, const std::string& path, MemoryUse use,
                      const Progress& progress) {
  // Every allocation, the message's included, happens inside the handler.
  try {
    const std::uint64_t bytes = std::uint64_t(frames.Width()) * std::uint64_t(shape.Columns) *
                                std::uint64_t(frames.Height()) * std::uint64_t(shape.Rows) * 4;
    if (Status s = CheckAvailableMemory(bytes, use); !s) return s;
    const TPixmap sheet = ArrangeSheet(frames, shape);
    if (progress) progress(0.1);
    Status saved = SavePixmapAsPng(sheet, path, kCompressionLevel);
    if (progress) progress(1.0);
    return saved;
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(use).At(path));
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

    // The first three failures are kept; a message names them and counts
    // the rest.
    Error failure(ErrorCode::kFramesNotWritten);
    failure.Total = count;
    for (const Status& r : results) {
      if (r) continue;
      if (++failure.Count <= 3) failure.Because(r);
    }
    if (failure.Count == 0) return Status::Success();
    return Status::Failure(std::move(failure));
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kFrames).At(prefix));
  }
}

Status TWaterTexture::SaveStrip(const std::string& path, const Progress& progress) const {
  if (!Image) return Fail(ErrorCode::kNotDrawnYet);
  try {
    return SaveSheetAsPng(*Image, SheetShape{Frames, 1}, path + ".png", MemoryUse::kStrip, progress);
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kStrip).At(path + ".png"));
  }
}

Status TWaterTexture::SaveFrames(const std::string& prefix, const Progress& progress) const {
  if (!Image) return Fail(ErrorCode::kNotDrawnYet);
  return SaveFramesAsPng(*Image, prefix, progress);
}

}  // namespace vundral
