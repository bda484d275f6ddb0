// Everything that makes a texture's pictures, in one value: the pipeline the
// three dialogs describe, the reference picture, the random state before
// creation, and the export's form. A settings file holds exactly this; the
// command-line tool's options and the desktop program's dialogs fill it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/pipeline.h"

namespace vundral {

struct TextureSettings {
  PipelineSettings Pipeline;
  // The reference mode's picture, as given (relative to the working folder).
  std::string ReferencePath;
  // The random source's state just before the texture is created; none:
  // whatever state the source is in (4660 in a fresh process).
  std::optional<std::int32_t> Seed;
  ExportSettings Export;
};

}  // namespace vundral
