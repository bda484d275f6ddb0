/*
 * Checks EnglishText and EnglishDetail, which turn a Status or Error into the tool's English
 * sentence and a separate detail line. Errors are built with chained calls (For, Bytes, Counted,
 * At, Keyed, About, Because) or with helpers such as WithPath, WithSystemError, Fail,
 * PictureProblem and EncoderFailed, then compared word for word with the expected text. One test
 * also ties each settings-file range message to the parameter table through settings::Accepts.
 */
#include "app/cli/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "model/parameters.h"
#include "tests/support/error_samples.h"

namespace vundral {
namespace {

TEST(EnglishText, EveryCodeHasItsOwnText) {
  // A failing sample is identified by its code, memory use and picture detail, printed as
  // integers.
  for (const Error& e : testing::EveryError()) {
    EXPECT_FALSE(EnglishText(e).empty()) << "code " << int(e.Code) << ", memory " << int(e.Memory)
                                         << ", picture " << int(e.Picture);
  }
}

// The command-line tool's messages, word for word as its users and scripts
// know them. A library's own words never stand in the sentence (they go to
// a detail line), and a file a sentence names is not named twice.
TEST(EnglishText, KeepsTheToolsWording) {
  // Counted(4, 4) gets only three causes, so the expected sentence lists those three and closes
  // with "and 1 more" for the fourth frame.
  Error frames = Error(ErrorCode::kFramesNotWritten).Counted(4, 4);
  for (int i = 0; i < 3; ++i) {
    frames.Because(WithSystemError(ErrorCode::kCannotWrite, "x_" + std::to_string(i) + ".png", ENOSPC));
  }
  // strerror is used so the expected text matches the platform's own wording for ENOSPC.
  const std::string full = std::strerror(ENOSPC);
  // Byte counts appear in MiB with one decimal, so 3 << 20 reads "3.0 MiB". A path given to both
  // nested WithPath calls is named once, and a library's message such as "Bogus marker length"
  // stays out of the sentence.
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
       "cannot read the reference picture in.bmp: file too large for a picture"},
      {Status::Failure(Error(ErrorCode::kUnsupportedPicture).About(PictureDetail::kBmpBitDepth).Counted(2)),
       "unsupported BMP bit depth: 2"},
      {PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kJpegData, "Bogus marker length"),
       "corrupt JPEG file"},
      // The export's messages.
      {Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kGrid).At("g.png")),
       "not enough memory for the grid of g.png"},
      {Status::Failure(Error(ErrorCode::kOutOfMemory).For(MemoryUse::kGrey16Sheet).Bytes(2 << 20, 1 << 20)),
       "not enough memory for the 16-bit sheet: needs 2.0 MiB, 1.0 MiB available"},
      {WithPath(ErrorCode::kCannotWrite, "p.webp", OutOfMemory(MemoryUse::kUnnamed)),
       "cannot write p.webp: not enough memory"},
      {WithPath(ErrorCode::kCannotWrite, "p.gif", Status::Failure(Error(ErrorCode::kTooLargeForGif).Sized(70000, 1))),
       "cannot write p.gif: too large for GIF: 70000 x 1 pixels"},
      {WithPath(ErrorCode::kCannotWrite, "p.webp", EncoderFailed("OUT_OF_MEMORY")),
       "cannot write p.webp: the encoder failed"},
      {Fail(ErrorCode::kDepthOutsideHeightmap), "16-bit pictures are made in the heightmap mode only"},
      {Fail(ErrorCode::kHeightsNotKept), "the texture's heights are no longer kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnglishText(c.status), c.english);
}

// The option messages of the command line ("--width takes ...") come from the
// parameter table; a settings file's from the translation file. Both say
// the same for every key.
TEST(EnglishText, SettingsFileRangesSayWhatTheParameterTableSays) {
  int keys = 0;
  for (const settings::Parameter& p : settings::Parameters()) {
    if (p.Key == nullptr) continue;
    ++keys;
    // Each keyed parameter gets the same refused value "-1" in the same file "s.json", so only the
    // key and its accepted range differ between the expected sentences.
    const Status refused =
        Status::Failure(Error(ErrorCode::kSettingsOutOfRange).At("s.json").Keyed(p.Key, "-1"));
    EXPECT_EQ(EnglishText(refused),
              "s.json: \"" + std::string(p.Key) + "\" takes " + settings::Accepts(p, true) + ", not -1");
  }
  // Guards against the loop passing with hardly any keys checked.
  EXPECT_GT(keys, 20);
}

TEST(EnglishText, LibraryWordsGoToTheDetailLine) {
  const Status webp = WithPath(ErrorCode::kCannotWrite, "p.webp", EncoderFailed("OUT_OF_MEMORY"));
  EXPECT_EQ(EnglishDetail(webp), "library message: OUT_OF_MEMORY");
  EXPECT_EQ(EnglishDetail(PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kPngData, "IDAT: CRC error")),
            "library message: IDAT: CRC error");
  // An error from the system has no detail line, because its strerror text already stands in the
  // sentence.
  EXPECT_EQ(EnglishDetail(WithSystemError(ErrorCode::kCannotWrite, "x.png", ENOSPC)), "");
}

}  // namespace
}  // namespace vundral
