// Export of the animation image: one PNG per frame, or one sheet of all
// frames (the strip is the sheet of one row).
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/frame_names.h"
#include "core/available_memory.h"
#include "engine/parallel.h"
#include "engine/water_texture.h"
#include "io/export_transaction.h"
#include "io/image_io.h"

namespace vundral {
namespace {
constexpr int kCompressionLevel = 5;
}

std::string FrameFileName(const std::string& prefix, int index, int frames, const std::string& extension) {
  const std::size_t digits = std::to_string(frames - 1).size();
  std::string number = std::to_string(index);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return prefix + number + extension;
}

std::string FrameFileName(const std::string& prefix, int index, int frames) {
  return FrameFileName(prefix, index, frames, ".png");
}

std::string WithoutExtension(const std::string& path) {
  std::size_t end = path.size();
  for (int characters = 0; characters < 4; ++characters) {
    if (end == 0) return std::string();
    // Back over the continuation bytes (10xxxxxx) to the character's first.
    do {
      --end;
    } while (end > 0 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80);
  }
  return path.substr(0, end);
}

Status SaveSheetAsPng(const TImage& frames, SheetShape shape, const std::string& path, MemoryUse use,
                      const ExecutionContext& context, ExportTransaction* transaction, int gutter) {
  // Every allocation, the message's included, happens inside the handler.
  try {
    context.Report(0.1);
    // The sheet is never assembled: each of its rows is put together from
    // the frames' rows when the writer asks for it; cells without a frame
    // stay transparent black.
    const SheetGeometry g{frames.Width(), frames.Height(), gutter, shape};
    constexpr std::size_t kTexel = TPixmap::kBytesPerPixel;
    Status saved = SaveRgbaRowsAsPng(
        int(g.SheetWidth()), int(g.SheetHeight()),
        [&](int y, std::uint8_t* out) {
          ForSheetRow(
              g, frames.Frames(), 0, y,
              [&](int x, int i, int fx, int fy, int count) {
                std::memcpy(out + std::size_t(x) * kTexel, frames.Frame(i).Row(fy) + std::size_t(fx) * kTexel,
                            std::size_t(count) * kTexel);
              },
              [&](int x, int count) { std::memset(out + std::size_t(x) * kTexel, 0, std::size_t(count) * kTexel); });
        },
        path, kCompressionLevel, context.Part(0.1, 1.0), transaction);
    context.Report(1.0);
    return saved;
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(use).At(path));
  }
}

Status SaveEachFrame(int frames, const std::string& prefix,
                     const std::function<Status(int index, const std::string& file)>& save,
                     const ExecutionContext& context, const std::string& extension) {
  // Each file's own failures come back as values; what is caught here is
  // running out of memory for the names and the list of results.
  try {
    std::vector<Status> results(std::size_t(frames > 0 ? frames : 0));
    ParallelFor(
        frames,
        [&](std::int64_t i) {
          const int index = int(i);
          results[std::size_t(i)] = save(index, FrameFileName(prefix, index, frames, extension));
        },
        context);

    // The first three failures are kept; a message names them and counts
    // the rest.
    Error failure(ErrorCode::kFramesNotWritten);
    failure.Total = frames;
    for (const Status& r : results) {
      if (r) continue;
      if (++failure.Count <= 3) failure.Because(r);
    }
    if (failure.Count == 0) return Status::Success();
    return Status::Failure(std::move(failure));
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kFrames).At(prefix));
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Status SaveFramesAsPng(const TImage& frames, const std::string& prefix, const ExecutionContext& context,
                       ExportTransaction* transaction) {
  // Frames are written in parallel, each compressed on its own thread: the
  // context's progress belongs to the loop.
  const ExecutionContext each = context.WithProgress({});
  return WriteThrough(transaction, [&](ExportTransaction& t) {
    return SaveEachFrame(
        frames.Frames(), prefix,
        [&](int index, const std::string& file) {
          return SavePixmapAsPng(frames.Frame(index), file, kCompressionLevel, each, &t);
        },
        context);
  });
}

Status TWaterTexture::SaveStrip(const std::string& path, const ExecutionContext& context) const {
  if (!Image) return Fail(ErrorCode::kNotDrawnYet);
  try {
    return SaveSheetAsPng(*Image, SheetShape{Frames, 1}, path + ".png", MemoryUse::kStrip, context);
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kStrip).At(path + ".png"));
  }
}

Status TWaterTexture::SaveFrames(const std::string& prefix, const ExecutionContext& context) const {
  if (!Image) return Fail(ErrorCode::kNotDrawnYet);
  try {
    return SaveFramesAsPng(*Image, prefix, context);
  } catch (const std::bad_alloc&) {
    return Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kFrames).At(prefix));
  }
}

}  // namespace vundral
