#include "app/cli/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/support/error_samples.h"

namespace vundral {
namespace {

TEST(EnglishText, EveryCodeHasItsOwnText) {
  for (const Error& e : testing::EveryError()) {
    EXPECT_FALSE(EnglishText(e).empty()) << "code " << int(e.Code) << ", memory " << int(e.Memory)
                                         << ", picture " << int(e.Picture);
  }
}

// The command-line tool's messages, word for word as its users and scripts
// know them.
TEST(EnglishText, KeepsTheToolsWording) {
  Error frames = Error(ErrorCode::kFramesNotWritten).Counted(4, 4);
  for (int i = 0; i < 3; ++i) {
    frames.Because(WithSystemError(ErrorCode::kCannotWrite, "x_" + std::to_string(i) + ".png", ENOSPC));
  }
  const std::string full = std::strerror(ENOSPC);
  const struct {
    Status status;
    std::string english;
  } cases[] = {
      {Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kStrip).Bytes(3 << 20, 1 << 20)),
       "not enough memory for the strip: needs 3.0 MiB, 1.0 MiB available"},
      {Status::Failure(frames),
       "4 of 4 frames could not be written: cannot write x_0.png: " + full + "; cannot write x_1.png: " + full +
           "; cannot write x_2.png: " + full + "; and 1 more"},
      {WithPath(ErrorCode::kReferencePicture, "in.bmp",
                WithPath(ErrorCode::kCannotRead, "in.bmp", Fail(ErrorCode::kFileTooLarge))),
       "cannot read the reference picture in.bmp: cannot read in.bmp: file too large for a picture"},
      {Status::Failure(Error(ErrorCode::kUnsupportedPicture).About(PictureDetail::kBmpBitDepth).Counted(2)),
       "unsupported BMP bit depth: 2"},
      {PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kJpegData, "Bogus marker length"),
       "Bogus marker length"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnglishText(c.status), c.english);
}

}  // namespace
}  // namespace vundral
