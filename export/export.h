// Export forms, in layers: the frames in the form an export wants (the
// texture's own image, an image shaded again with other draw settings, or
// 16-bit heightmap samples), a layout that arranges them (strip, grid,
// single frames), and the writers of io/ that encode them (PNG
// 8/16-bit, WebP, GIF). The command-line tool and the desktop program's
// export both call ExportTexture (or its steps) and write the same files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/execution_context.h"
#include "engine/height_samples.h"
#include "engine/motion_vectors.h"
#include "engine/pipeline.h"
#include "engine/sheet_layout.h"

namespace vundral {

class ExportTransaction;

// The frames an export writes. Image is always there (the previews show it);
// 16-bit exports carry the grey samples besides, OpenEXR exports the float
// channels.
class ExportFrames {
 public:
  const TImage& Image() const { return *image_; }
  bool HasGrey16() const { return grey16_.Frames > 0; }
  const Grey16Frames& Grey16() const { return grey16_; }
  bool HasFloats() const { return floats_.Frames > 0; }
  const FloatFrames& Floats() const { return floats_; }
  // The motion vectors, when the export asks for them.
  bool HasMotion() const { return !motion_.Empty(); }
  const MotionFrames& Motion() const { return motion_; }

 private:
  friend Expected<ExportFrames> PrepareExportFrames(const TWaterTexture&, const DrawSettings&, const DrawSettings&,
                                                    const ExportSettings&, const TImage*, const ExecutionContext&);
  const TImage* image_ = nullptr;
  std::shared_ptr<const TImage> owned_;
  Grey16Frames grey16_;
  FloatFrames floats_;
  MotionFrames motion_;
};

// The texture's animation image shows drawn. When wanted differs (another
// normal convention, say) the frames are shaded again from the kept fields
// into a new image, the texture's own image staying as it is; depth 16 adds
// the samples from the kept heights (heightmap and caustics modes only), and
// so does the OpenEXR format its floats: the heightmap mode's filtered
// heights, the caustics mode's intensities. Motion vectors, when settings
// asks for them, come from the kept heights and the texture's waves
// (engine/motion_vectors.h). reference is needed when wanted is the
// reference mode and differs from drawn.
Expected<ExportFrames> PrepareExportFrames(const TWaterTexture& texture, const DrawSettings& drawn,
                                           const DrawSettings& wanted, const ExportSettings& settings,
                                           const TImage* reference, const ExecutionContext& context);

// The pictures of a layout, in order: "<stem>.png" for the strip and the
// grid, "<stem>_<number>.png" for every frame (numbers as FrameFileName);
// ".exr" in place of ".png" for OpenEXR. With motion vectors the same for
// the base "<stem>_motion" follows.
std::vector<std::string> ExportPictureFiles(const ExportSettings& settings, int frames, const std::string& stem);
// "<stem>.webp" or "<stem>.gif"; empty for no preview.
std::string PreviewFile(PreviewFormat preview, const std::string& stem);
// "<stem>.json".
std::string SettingsFileName(const std::string& stem);

// Every writer below stages its files in the transaction when one is given
// (nothing is replaced before its Commit: see export_transaction.h) and
// otherwise replaces them itself when all of its files are complete. A
// cancel through the context gives Cancelled() and changes no file.

// Writes the pictures of ExportPictureFiles: 8-bit RGBA PNGs, or 16-bit grey
// PNGs when frames carries samples, zlib level 5; OpenEXR files (32-bit
// float scanlines, ZIP) of frames' float channels, empty grid cells 0. Frame files go on after a
// failure and report every file that could not be written. Motion vectors
// follow in the same layout: 16-bit RGB PNGs (B = 0), 8-bit RGBA PNGs
// (B = 0, A = 255; empty cells transparent black) or OpenEXR R and G.
Status WriteExportPictures(const ExportFrames& frames, const ExportSettings& settings, const std::string& stem,
                           const ExecutionContext& context, ExportTransaction* transaction = nullptr);

// Writes PreviewFile(preview, stem) from frames.Image() at 10 frames per
// second; transparency (the reference mode's) cuts out alpha below 128 in a
// GIF. Nothing for PreviewFormat::kNone. Encodes on the context's threads;
// a cancel leaves the file as it was.
Status WritePreview(const ExportFrames& frames, PreviewFormat preview, bool transparency, const std::string& stem,
                    const ExecutionContext& context, ExportTransaction* transaction = nullptr);
// The same with the preview's choices of settings (engine/preview_frames.h):
// the output or its lit view in the convention, tiled, at settings'
// frame rate.
Status WritePreview(const ExportFrames& frames, const ExportSettings& settings, NormalConvention convention,
                    bool transparency, const std::string& stem, const ExecutionContext& context,
                    ExportTransaction* transaction = nullptr);

// Prepare, pictures and preview in one: the files, in order (pictures, then
// the preview). All of them replace their targets together, or none does.
// The settings file is the export run's (export/export_run.h adds it to
// the same transaction).
Expected<std::vector<std::string>> ExportTexture(const TWaterTexture& texture, const DrawSettings& drawn,
                                                 const DrawSettings& wanted, const ExportSettings& settings,
                                                 const TImage* reference, const std::string& stem,
                                                 const ExecutionContext& context,
                                                 ExportTransaction* transaction = nullptr);

// The one-file and per-frame PNG writers behind the layouts; the sheet with
// a gutter of that many texels around every cell (engine/sheet_layout.h).
Status SaveSheetAsPng(const TImage& frames, SheetShape shape, const std::string& path, MemoryUse use,
                      const ExecutionContext& context, ExportTransaction* transaction = nullptr,
                      int gutter = 0);
Status SaveFramesAsPng(const TImage& frames, const std::string& prefix, const ExecutionContext& context,
                       ExportTransaction* transaction = nullptr);
// Saves every frame as prefix + number + extension through save, frames in
// parallel; goes on after a failure and reports every file that could not be
// written (the first three by name). Frames not begun when the context is
// cancelled are skipped, and the whole gives Cancelled().
Status SaveEachFrame(int frames, const std::string& prefix,
                     const std::function<Status(int index, const std::string& file)>& save,
                     const ExecutionContext& context, const std::string& extension = ".png");

}  // namespace vundral
