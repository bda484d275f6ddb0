// Every failure a library reports reaches the user in our own words: the
// sentence is German in the desktop program and English in the tool, from
// the same text function and the translation file; the library's own words
// are only in the detail line. And what escapes a command in the desktop
// program (memory running out in a small allocation) becomes a message, and
// the program goes on.
#include <gtest/gtest.h>

#include <optional>

#include "app/cli/error_text.h"
#include "io/animation_io.h"
#include "export/settings_file.h"
#include "tests/reliability/allocation_faults.h"
#include "tests/reliability/scratch_folder.h"
#include "tests/ui/ui_fixture.h"
#include "messages/error_text.h"
#include "ui/settings_load.h"

namespace vundral {
namespace {

using reliability::ScratchFolder;

TImage SmallAnimation() {
  TImage frames(4, 3, 2);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) frames.LockFrame(f).WritePixel(x, y, MakeArgb(255, 60 * x, 80 * y, 100 * f));
  return frames;
}

// The first failing status of the step when each of its allocations fails in
// turn; every failure must be reported as a value.
std::vector<Status> FailuresUnderTheSeam(const std::function<Status()>& step) {
  fault::ResetCounters();
  EXPECT_TRUE(step());
  const std::int64_t allocations = fault::Allocations();
  std::vector<Status> failures;
  for (std::int64_t k = 0; k < allocations; ++k) {
    Status s;
    {
      fault::Armed armed;
      fault::ResetCounters();
      fault::FailAllocationNumber(k);
      EXPECT_NO_THROW(s = step()) << k;
    }
    if (!s) failures.push_back(s);
  }
  return failures;
}

struct Expected2 {
  std::string German;
  std::string English;
};

void ExpectOwnWords(const Status& s, const Expected2& want, const std::string& libraryText) {
  EXPECT_EQ(ui::ErrorText(gui::GermanTranslation(), s), want.German);
  EXPECT_EQ(EnglishText(s), want.English);
  if (!libraryText.empty()) {
    EXPECT_EQ(ui::ErrorText(gui::GermanTranslation(), s).find(libraryText), std::string::npos);
    EXPECT_EQ(EnglishText(s).find(libraryText), std::string::npos);
    EXPECT_EQ(ui::ErrorDetail(gui::GermanTranslation(), s), "Meldung der Bibliothek: " + libraryText);
    EXPECT_EQ(EnglishDetail(s), "library message: " + libraryText);
  }
}

TEST(LibraryWords, EveryLibraryFailureIsInOurOwnWords) {
  ScratchFolder folder;
  const std::string webp = folder / "p.webp", gif = folder / "p.gif";

  // The JSON reader's own words ("[json.exception.parse_error.101] ...").
  TextureSettings settings;
  const Status json = settings::ReadSettingsText("{\"width\": 16,, }", settings, "s.json");
  ASSERT_FALSE(json);
  ExpectOwnWords(json,
                 {"Die Einstellungsdatei \u201Es.json\u201C ist keine gültige JSON-Datei: Sie bricht in Zeile 1, "
                  "Spalte 14 ab.",
                  "s.json: not a settings file (the JSON breaks off at line 1, column 14)"},
                 json.Details().LibraryText);
  EXPECT_NE(json.Details().LibraryText.find("parse error"), std::string::npos);

  // Sizes the formats cannot hold.
  ExpectOwnWords(SaveAnimationAsWebp(TImage(16384, 1, 1), webp, 100, ExecutionContext{}),
                 {"\"" + webp + "\" ist nicht schreibbar: zu gross für WebP: 16384 × 1 Pixel",
                  "cannot write " + webp + ": too large for WebP: 16384 x 1 pixels"},
                 {});
  ExpectOwnWords(SaveAnimationAsGif(TImage(65536, 1, 1), gif, 100, false, ExecutionContext{}),
                 {"\"" + gif + "\" ist nicht schreibbar: zu gross für GIF: 65536 × 1 Pixel",
                  "cannot write " + gif + ": too large for GIF: 65536 x 1 pixels"},
                 {});

  // The encoders' refusals, as the writers return them.
  for (const char* words : {"libimagequant cannot build the palette", "OUT_OF_MEMORY", "Failed to write to file"}) {
    SCOPED_TRACE(words);
    ExpectOwnWords(WithPath(ErrorCode::kCannotWrite, gif, EncoderFailed(words)),
                   {"\"" + gif + "\" ist nicht schreibbar: das Kodieren ist fehlgeschlagen",
                    "cannot write " + gif + ": the encoder failed"},
                   words);
  }
  // The decoders' words.
  ExpectOwnWords(PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kPngData, "IDAT: invalid distance too far back"),
                 {"beschädigte PNG-Datei", "corrupt PNG file"}, "IDAT: invalid distance too far back");
  ExpectOwnWords(PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kJpegData, "Bogus marker length"),
                 {"beschädigte JPEG-Datei", "corrupt JPEG file"}, "Bogus marker length");

  // Out of memory inside both encoders, through the allocation seam: the
  // writers report it as memory, or (GIF) as the encoder's refusal whose
  // words go to the detail line.
  const TImage frames = SmallAnimation();
  const struct {
    const char* name;
    std::string path;
    std::function<Status()> save;
  } encoders[] = {
      {"webp", webp, [&] { return SaveAnimationAsWebp(frames, webp, 100, ExecutionContext{}); }},
      {"gif", gif, [&] { return SaveAnimationAsGif(frames, gif, 100, true, ExecutionContext{}); }},
  };
  int refusals = 0;
  for (const auto& e : encoders) {
    SCOPED_TRACE(e.name);
    const std::vector<Status> failures = FailuresUnderTheSeam(e.save);
    EXPECT_FALSE(failures.empty());
    for (const Status& s : failures) {
      ASSERT_EQ(s.Code(), ErrorCode::kCannotWrite);
      ASSERT_EQ(s.Details().Causes.size(), 1u);
      const Error& cause = s.Details().Causes.front().Details();
      if (cause.Code == ErrorCode::kEncoderFailed) {
        ++refusals;
        ExpectOwnWords(s, {"\"" + e.path + "\" ist nicht schreibbar: das Kodieren ist fehlgeschlagen",
                           "cannot write " + e.path + ": the encoder failed"},
                       cause.LibraryText);
      } else {
        ExpectOwnWords(s, {"\"" + e.path + "\" ist nicht schreibbar: nicht genug Speicher",
                           "cannot write " + e.path + ": not enough memory"},
                       {});
      }
    }
  }
  EXPECT_GT(refusals, 0) << "no failing allocation reached an encoder's own refusal";
}

}  // namespace

namespace ui {
namespace {

// The desktop program survives memory running out anywhere in loading a
// settings file: each failing allocation gives a message (or is absorbed),
// nothing escapes the main loop, and the same file then loads as if nothing
// had happened.
class LoadingOutOfMemory : public UiTest {
 protected:
  TempDir dir;
};

TEST_F(LoadingOutOfMemory, EveryFailingAllocationIsAMessageAndTheProgramGoesOn) {
  TextureSettings file;
  file.Pipeline.Water.Width = 48;
  file.Pipeline.Blur = BlurKind::kGauss;
  file.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  file.Seed = 1234;
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "s.json", file));
  // The answer and the menu event are queued before the seam is armed: what
  // is counted is the program's own work.
  const auto queue = [&] {
    tk.ScriptFileAnswer(dir / "s.json");
    tk.ChooseMenu(TMenu::cFileLoadSettings);
  };
  const auto load = [&] {
    queue();
    Pump();
  };
  queue();
  fault::ResetCounters();
  Pump();
  ASSERT_TRUE(tk.Messages().empty()) << tk.Messages()[0].Text;
  const std::int64_t allocations = fault::Allocations();
  const std::string width = tk.GetText(Water().WaterWidthField.Gadget);
  ASSERT_EQ(width, "48");

  int messages = 0, escaped = 0;
  for (std::int64_t k = 0; k < allocations; ++k) {
    tk.ClearLogs();
    tk.SetText(Water().WaterWidthField.Gadget, "7");
    queue();
    {
      fault::Armed armed;
      fault::ResetCounters();
      fault::FailAllocationNumber(k);
      EXPECT_NO_THROW(Pump()) << k;
    }
    if (!tk.Messages().empty()) {
      ++messages;
      // Caught by the main loop, not by the step itself.
      if (tk.Messages().back().Text.find("Für den letzten Befehl") == 0) ++escaped;
      EXPECT_EQ(tk.Messages().size(), 1u) << k;
      EXPECT_NE(tk.Messages().back().Text.find("Speicher"), std::string::npos) << k << ": " << tk.Messages().back().Text;
    }
    tk.ClearLogs();
    load();
    EXPECT_TRUE(tk.Messages().empty()) << k;
    EXPECT_EQ(tk.GetText(Water().WaterWidthField.Gadget), width) << k;
  }
  EXPECT_GT(messages, 0);
  EXPECT_GT(escaped, 0) << "no allocation failed outside the reader's own checks";
}

}  // namespace
}  // namespace ui
}  // namespace vundral
