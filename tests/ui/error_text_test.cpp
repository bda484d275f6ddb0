#include "ui/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/support/error_samples.h"

namespace vundral::ui {
namespace {

TEST(GermanText, EveryCodeHasItsOwnText) {
  for (const Error& e : testing::EveryError()) {
    const std::string text = GermanText(e);
    EXPECT_FALSE(text.empty()) << "code " << int(e.Code) << ", memory " << int(e.Memory) << ", picture "
                               << int(e.Picture);
    EXPECT_EQ(text.find("not "), std::string::npos) << text;
  }
}

TEST(GermanText, NamesTheFactsAndKeepsPathsAsTheyAre) {
  const Error frames = Error(ErrorCode::kFramesNotWritten)
                           .Counted(5, 8)
                           .Because(WithSystemError(ErrorCode::kCannotWrite, "x_0.png", ENOSPC))
                           .Because(WithPath(ErrorCode::kCannotWrite, "cannot read not enough memory.png",
                                             OutOfMemory(MemoryUse::kUnnamed)));
  const struct {
    Error error;
    std::string german;
  } cases[] = {
      {Error(ErrorCode::kOutOfMemory)
           .For(MemoryUse::kTexture)
           .Bytes(144ull << 30, 20ull << 30)
           .Sized(4096, 4096)
           .WithFrames(256),
       "nicht genug Speicher für eine Textur von 4096 x 4096 Texel und 256 Frames: benötigt 144.0 GiB, 20.0 GiB "
       "verfügbar"},
      {Error(ErrorCode::kCannotWrite).At("/tmp/a b/wave.png").System(EACCES),
       "nicht schreibbar: /tmp/a b/wave.png: " + std::string(std::strerror(EACCES))},
      {frames,
       "5 von 8 Frames konnten nicht geschrieben werden: nicht schreibbar: x_0.png: " +
           std::string(std::strerror(ENOSPC)) +
           "; nicht schreibbar: cannot read not enough memory.png: nicht genug Speicher; und 3 weitere"},
      {Error(ErrorCode::kTruncatedFile), "Datei unvollständig"},
      {Error(ErrorCode::kUnsupportedPicture).About(PictureDetail::kBmpCompression),
       "nicht unterstützte BMP-Kompression"},
      {Error(ErrorCode::kPictureTooLarge).Sized(70000, 70000), "Bild zu gross: 70000 x 70000"},
  };
  for (const auto& c : cases) EXPECT_EQ(GermanText(c.error), c.german);
  EXPECT_EQ(GermanText(Status::Success()), "");
}

}  // namespace
}  // namespace vundral::ui
