/*
 * Tests ErrorText, which turns an Error or Status plus a gui::Translation into one sentence. Every
 * sample error from testing::EveryError must give non-empty German text with no English fragments.
 * A table of built-up errors must give exact German sentences, with decimal commas, quoted paths
 * and the system's reason in German. An English translation switches the numbers and system
 * reasons to English. Two threads that make German and English texts at the same time must each
 * get only their own language.
 */
#include "messages/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "messages/english_texts.h"
#include "messages/translation.h"
#include "tests/support/error_samples.h"

namespace vundral::ui {
namespace {

// Runs over every sample error so that a code, memory use or picture detail without its own German
// text shows up as empty or English output.
TEST(ErrorText, EveryCodeHasItsOwnGermanText) {
  for (const Error& e : testing::EveryError()) {
    const std::string text = ErrorText(gui::GermanTranslation(), e);
    // The three fields are printed as ints so a failure names the exact sample that produced empty
    // text.
    EXPECT_FALSE(text.empty()) << "code " << int(e.Code) << ", memory " << int(e.Memory) << ", picture "
                               << int(e.Picture);
    // "not " does not occur inside German "nicht ", so any hit is a leftover English phrase.
    EXPECT_EQ(text.find("not "), std::string::npos) << text;
    for (const char* english : {"No such file", "memory", "cannot", "picture"}) {
      EXPECT_EQ(text.find(english), std::string::npos) << text;
    }
  }
}

TEST(ErrorText, NamesTheFactsInGermanWordsAndNumbersAndKeepsPathsAsTheyAre) {
  // Five of eight frames failed and two causes are attached, so the text names both causes and
  // adds "und 3 weitere" (5 − 2 = 3). The second path is made of English words to show that paths
  // are quoted unchanged rather than translated.
  const Error frames = Error(ErrorCode::kFramesNotWritten)
                           .Counted(5, 8)
                           .Because(WithSystemError(ErrorCode::kCannotWrite, "x_0.png", ENOSPC))
                           .Because(WithPath(ErrorCode::kCannotWrite, "cannot read not enough memory.png",
                                             OutOfMemory(MemoryUse::kUnnamed)));
  // Each case pairs a built Error with the exact German sentence expected. The texture case uses
  // 144ull << 30 and 20ull << 30 bytes, which read back as 144,0 GiB and 20,0 GiB with a decimal
  // comma.
  const struct {
    Error error;
    std::string german;
  } cases[] = {
      {Error(ErrorCode::kOutOfMemory)
           .For(MemoryUse::kTexture)
           .Bytes(144ull << 30, 20ull << 30)
           .Sized(4096, 4096)
           .WithFrames(256),
       "nicht genug Speicher für eine Textur von 4096 × 4096 Texeln mit 256 Frames: benötigt 144,0 GiB, "
       "verfügbar 20,0 GiB"},
      {Error(ErrorCode::kCannotWrite).At("/tmp/a b/wave.png").System(EACCES),
       "\"/tmp/a b/wave.png\" ist nicht schreibbar: Keine Berechtigung"},
      {frames,
       "5 von 8 Frames nicht geschrieben: \"x_0.png\" ist nicht schreibbar: Auf dem Gerät ist kein Speicherplatz "
       "mehr verfügbar; \"cannot read not enough memory.png\" ist nicht schreibbar: nicht genug Speicher; und 3 "
       "weitere"},
      {Error(ErrorCode::kTruncatedFile), "die Datei ist unvollständig"},
      {Error(ErrorCode::kUnsupportedPicture).About(PictureDetail::kBmpCompression),
       "nicht unterstützte BMP-Kompression"},
      {Error(ErrorCode::kPictureTooLarge).Sized(70000, 70000), "das Bild ist mit 70000 × 70000 Pixeln zu gross"},
  };
  // Every case goes through the same German translation, so a mismatch points at the error's own
  // wording.
  for (const auto& c : cases) EXPECT_EQ(ErrorText(gui::GermanTranslation(), c.error), c.german);
  // A successful Status has no text at all, not a placeholder sentence.
  EXPECT_EQ(ErrorText(gui::GermanTranslation(), Status::Success()), "");
  // A file error about the file the sentence names gives just its reason.
  EXPECT_EQ(
      ErrorText(gui::GermanTranslation(), Error(ErrorCode::kCannotWrite).At("/x/w.png").System(ENOENT), "/x/w.png"),
      "Datei oder Verzeichnis nicht gefunden");
}

TEST(ErrorText, EnglishWithEnglishNumbersWhenTheInterfaceIsEnglish) {
  // No translation table here: the words stay German, the numbers and the
  // system's reason follow the language.
  const gui::Translation english{gui::Language::kEnglish, {}};
  // 3ull << 29 bytes is 1.5 GiB and 1ull << 30 is 1 GiB, so the English number form must use a
  // decimal point.
  const std::string text =
      ErrorText(english, Error(ErrorCode::kOutOfMemory).For(MemoryUse::kUnnamed).Bytes(3ull << 29, 1ull << 30));
  EXPECT_NE(text.find("1.5 GiB"), std::string::npos) << text;
  EXPECT_EQ(ErrorText(english, Error(ErrorCode::kCannotWrite).At("/x/w.png").System(ENOENT), "/x/w.png"),
            "No such file or directory");
}

// The words take their language as an argument: two threads making the same
// texts in German and in English at the same time each get their own
// language, numbers and system reasons included.
TEST(ErrorText, TakesItsLanguageAsAValueSoTwoLanguagesAreMadeAtOnce) {
  // One memory error with a computed size and one file error with a system reason, so both the
  // number format and the system's text depend on the language.
  const std::vector<Error> errors = {
      Error(ErrorCode::kOutOfMemory).For(MemoryUse::kUnnamed).Bytes(3ull << 29, 1ull << 30),
      Error(ErrorCode::kCannotRead).At("/x/r.png").System(ENOENT),
  };
  const std::vector<std::string> german = {"nicht genug Speicher: benötigt 1,5 GiB, verfügbar 1,0 GiB",
                                           "\"/x/r.png\" ist nicht lesbar: Datei oder Verzeichnis nicht gefunden"};
  const std::vector<std::string> english = {"not enough memory: needs 1.5 GiB, 1.0 GiB available",
                                            "cannot read /x/r.png: No such file or directory"};
  // Counts mismatches over 200 rounds instead of stopping at the first one, so any interleaving
  // that mixes up the languages raises the count. Each thread writes only its own counter.
  auto make = [&](const gui::Translation& words, const std::vector<std::string>& want, int& wrong) {
    for (int round = 0; round < 200; ++round) {
      for (std::size_t i = 0; i < errors.size(); ++i) wrong += ErrorText(words, errors[i]) != want[i];
    }
  };
  int wrongGerman = 0, wrongEnglish = 0;
  // Both threads start before either is joined, so the two languages really are produced at the
  // same time.
  std::thread inGerman([&] { make(gui::GermanTranslation(), german, wrongGerman); });
  std::thread inEnglish([&] { make(EnglishTranslation(), english, wrongEnglish); });
  inGerman.join();
  inEnglish.join();
  // The counters are read only after both joins, so there is no race on them.
  EXPECT_EQ(wrongGerman, 0);
  EXPECT_EQ(wrongEnglish, 0);
  // A final single-threaded pass checks that the expected strings themselves match, which keeps a
  // zero count from hiding a wrong table.
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(ErrorText(gui::GermanTranslation(), errors[i]), german[i]);
    EXPECT_EQ(ErrorText(EnglishTranslation(), errors[i]), english[i]);
  }
}

}  // namespace
}  // namespace vundral::ui
