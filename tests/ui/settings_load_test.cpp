// Datei > Einstellungen laden... on the scripted toolkit: a settings file
// fills the dialogs and the random source without computing anything, the
// road through the dialogs then makes the file's texture, and a file that
// cannot be used changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "engine/random_source.h"
#include "io/image_io.h"
#include "export/settings_file.h"
#include "tests/ui/ui_fixture.h"
#include "ui/jobs.h"
#include "ui/settings_export.h"
#include "ui/settings_load.h"
#include "ui/werkbank.h"
#include "tests/support/pipe_writer.h"

namespace vundral::ui {
namespace {

using vundral::testing::PipeWriter;

// Adds the helpers these load tests share. Load scripts the file answer and then chooses the menu
// item. WriteText puts raw bytes on disk. Take records all the state that loading may change in a
// Snapshot, so a refused or cancelled load can be checked by comparing two snapshots.
class SettingsLoadTest : public UiTest {
 protected:
  TSettingsExport& Export() { return *program.ExportDialog; }

  // Datei > Einstellungen laden... answered with path.
  void Load(const std::string& path) {
    // The answer is queued before the choice, because the choice is what asks for a file.
    tk.ScriptFileAnswer(path);
    Choose(TMenu::cFileLoadSettings);
  }
  void WriteText(const std::string& path, const std::string& text) {
    // Binary mode writes the bytes unaltered, including the NUL and UTF-16 cases. The temporary
    // stream is closed at the end of the statement, before Load reads the file.
    std::ofstream(path, std::ios::binary) << text;
  }

  // Everything loading may change: every field's text, every radio's and
  // check box's state, every gadget's enabled state, both colours, the
  // random state and the texture.
  struct Snapshot {
    // Filled only for text fields.
    std::map<gui::Gadget, std::string> Texts;
    // Filled only for button gadgets, which covers the radios and the check box.
    std::map<gui::Gadget, int> Checked;
    std::map<gui::Gadget, bool> Enabled;
    Argb Ambient, Light;
    // The random state is compared by value. Texture and Reference are compared by pointer, so a
    // snapshot notices a replaced object but not a change inside the same object.
    std::int32_t Random;
    const TWaterTexture* Texture;
    const TImage* Reference;
    // The defaulted == compares each member in turn, and the maps element by element, so any
    // gadget whose text, state or enablement differs makes two snapshots unequal.
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() {
    // The maps start empty and the colours, random state and raw pointers are copied. The loop
    // then fills the maps from every gadget.
    Snapshot s{{}, {}, {}, program.DrawAmbientColor, program.DrawLightColor, program.Random.State(),
               program.CurrentTexture.get(), program.ReferenceImage.get()};
    for (gui::Gadget g : tk.Gadgets()) {
      const auto& state = tk.State(g);
      if (state.Kind == GadgetKind::kTextField) s.Texts[g] = state.Text;
      if (state.Kind == GadgetKind::kButton) s.Checked[g] = state.Checked;
      s.Enabled[g] = state.Enabled;
    }
    return s;
  }
};

// A file as the command-line tool writes it, every value away from its default.
TextureSettings FileSettings() {
  // Each value differs from its default, so a field that shows it proves that the load reached it.
  TextureSettings s;
  // In order: width 24, height 16, frames 5, waves 7, wave size 3 to 9, speed 0.5 to 1.5 and
  // direction -20 to 200. The expected texts and the tuple comparison below follow the same order.
  s.Pipeline.Water = WaterParameters{24, 16, 5, 7, 3, 9, 0.5, 1.5, -20, 200};
  s.Pipeline.Blur = BlurKind::kAverage;
  s.Pipeline.Radius = 2;
  s.Pipeline.Draw.Mode = DrawMode::kTexture;
  s.Pipeline.Draw.Strength = 0.75;
  s.Pipeline.Draw.LightX = -0.5;
  s.Pipeline.Draw.LightY = 0.25;
  s.Pipeline.Draw.LightIntensity = 2.5;
  s.Pipeline.Draw.Ambient = 0xFF102030u;
  s.Pipeline.Draw.Light = 0xFFF0E0D0u;
  s.Pipeline.Draw.Normals = NormalConvention::kDirectX;
  s.Export.Layout = ExportLayout::kStrip;
  s.Export.Columns = 3;
  // After loading, this value becomes the program's random state.
  s.Seed = 123456789;
  return s;
}

TEST_F(SettingsLoadTest, FillsEveryFieldRadioAndColourAndTheRandomStateComputingNothing) {
  TempDir dir;
  const std::string path = dir / "calm sea.json";
  ASSERT_TRUE(settings::WriteSettingsFile(path, FileSettings()));
  // The status history length is kept so that the check below shows that loading adds no status
  // text.
  const std::size_t statusTexts = tk.State(program.MainWindow).StatusHistory.size();
  Load(path);

  // Exactly one file request: it opens rather than saves, and it filters on json.
  ASSERT_EQ(tk.FileRequests().size(), 1u);
  EXPECT_EQ(tk.FileRequests()[0].Title, "Einstellungen laden");
  EXPECT_EQ(tk.FileRequests()[0].Extensions, "json");
  EXPECT_FALSE(tk.FileRequests()[0].Save);
  EXPECT_TRUE(tk.Messages().empty());

  // Fractions appear in the dialogs' own formats. For example, speed 0.5 shows as "0.500", while
  // LightX -0.5 shows as "-0.50". DrawMaxHeightField is not among FileSettings' values and shows
  // "1.000".
  const std::pair<gui::Gadget, const char*> texts[] = {
      {Water().WaterWidthField.Gadget, "24"},
      {Water().WaterHeightField.Gadget, "16"},
      {Water().WaterFramesField.Gadget, "5"},
      {Water().WaterWavesField.Gadget, "7"},
      {Water().WaterWaveSizeMinField.Gadget, "3"},
      {Water().WaterWaveSizeMaxField.Gadget, "9"},
      {Water().WaterWaveSpeedMinField.Gadget, "0.500"},
      {Water().WaterWaveSpeedMaxField.Gadget, "1.500"},
      {Water().WaterWaveDirectionMinField.Gadget, "-20"},
      {Water().WaterWaveDirectionMaxField.Gadget, "200"},
      {Blur().BlurRadiusField.Gadget, "2"},
      {Draw().DrawTextureDeviationField.Gadget, "0.750"},
      {Draw().DrawLightXField.Gadget, "-0.50"},
      {Draw().DrawLightYField.Gadget, "0.250"},
      {Draw().DrawLightIntensityField.Gadget, "2.500"},
      {Draw().DrawMaxHeightField.Gadget, "1.000"},
      {Export().ExportColumnsField.Gadget, "3"},
  };
  for (const auto& [field, text] : texts) EXPECT_EQ(tk.GetText(field), text);
  // Each radio group has exactly one 1: average blur, texture mode, strip layout and DirectX
  // normals. The 16-bit check stays off.
  const std::pair<gui::Gadget, int> checked[] = {
      {Blur().BlurNoneRadio, 0},      {Blur().BlurAverageRadio, 1},      {Blur().BlurGaussRadio, 0},
      {Draw().DrawHeightmapRadio, 0}, {Draw().DrawNormalMapRadio, 0},   {Draw().DrawTextureRadio, 1},
      {Draw().DrawReferenceRadio, 0}, {Export().ExportStripRadio, 1},   {Export().ExportGridRadio, 0},
      {Export().ExportClassicRadio, 0}, {Export().ExportDirectXRadio, 1}, {Export().ExportDepth16Check, 0},
  };
  // On a failure, the button's own text is printed to say which button it is.
  for (const auto& [button, state] : checked) EXPECT_EQ(tk.ButtonState(button), state) << tk.State(button).Text;
  EXPECT_EQ(program.DrawAmbientColor, 0xFF102030u);
  EXPECT_EQ(program.DrawLightColor, 0xFFF0E0D0u);
  // A swatch shows the ARGB value without its alpha byte, so 0xFF102030 becomes {0x10, 0x20,
  // 0x30}.
  EXPECT_EQ(tk.State(Draw().DrawAmbientSwatch).Color, (gui::Rgb{0x10, 0x20, 0x30}));
  EXPECT_EQ(tk.State(Draw().DrawLightSwatch).Color, (gui::Rgb{0xF0, 0xE0, 0xD0}));
  EXPECT_EQ(program.Random.State(), 123456789);

  EXPECT_EQ(program.CurrentTexture, nullptr) << "nothing is computed on loading";
  EXPECT_EQ(tk.State(program.MainWindow).StatusHistory.size(), statusTexts);
  // With no texture made, the Export item stays unchoosable.
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemExport));
}

TEST_F(SettingsLoadTest, TheRoadThroughTheDialogsThenMakesTheTextureOfTheFile) {
  TempDir dir;
  // A texture before, so that the water dialog would refill from it.
  MakeDrawnTexture();
  const TextureSettings file = FileSettings();
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "a.json", file));
  Load(dir / "a.json");

  Choose(TMenu::cSettingsWater);
  // The texture made just before would give other values, so 24 shows that the loaded file takes
  // precedence.
  EXPECT_EQ(tk.GetText(Water().WaterWidthField.Gadget), "24") << "the file's values, not the texture's";
  Click(Water().WaterNextButton);
  Click(Blur().BlurNextButton);
  Click(Draw().DrawFinishButton);
  ASSERT_NE(program.CurrentTexture, nullptr);
  ASSERT_NE(program.CurrentTexture->Image, nullptr);

  const TWaterTexture& made = *program.CurrentTexture;
  const WaterParameters p = made.Parameters();
  const WaterParameters& f = file.Pipeline.Water;
  // The ten fields are compared as tuples, so a failure prints every pair.
  EXPECT_EQ(std::make_tuple(p.Width, p.Height, p.Frames, p.Waves, p.WaveSizeMin, p.WaveSizeMax, p.WaveSpeedMin,
                            p.WaveSpeedMax, p.WaveDirectionMin, p.WaveDirectionMax),
            std::make_tuple(f.Width, f.Height, f.Frames, f.Waves, f.WaveSizeMin, f.WaveSizeMax, f.WaveSpeedMin,
                            f.WaveSpeedMax, f.WaveDirectionMin, f.WaveDirectionMax));
  // Made records the settings the texture was actually made with. Made.Seed is compared as it
  // stands against the file's Seed.
  EXPECT_EQ(program.Made.Seed, file.Seed);
  EXPECT_EQ(program.Made.Pipeline.Blur, BlurKind::kAverage);
  EXPECT_EQ(program.Made.Pipeline.Radius, 2);
  DrawSettings drawn = file.Pipeline.Draw;
  drawn.Normals = NormalConvention::kClassic;  // the screen shows the classic map
  EXPECT_EQ(program.Made.Pipeline.Draw, drawn);

  // Opened again, the dialog shows the new texture's values as before.
  Choose(TMenu::cSettingsWater);
  // After Finish, the dialog is filled from the new texture, which agrees with the file. Cancel
  // then closes it without changes.
  EXPECT_EQ(tk.GetText(Water().WaterWidthField.Gadget), "24");
  Click(Water().WaterCancelButton);
}

TEST_F(SettingsLoadTest, AFileLoadedWithTheWerkbankHiddenIsWhatItShowsAndMakesWhenItOpens) {
  TempDir dir;
  const TextureSettings file = FileSettings();
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "a.json", file));
  // A recompute of other values still running when the file comes.
  Choose(TMenu::cViewWerkbank);
  TWerkbank& bench = *program.Werkbank;
  // Wait for the recompute started by opening the bench, collect its worker, and deliver its
  // result, so the next job starts from a settled state.
  bench.Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  // Held jobs keep the coming recompute busy, so the file arrives while it runs.
  bench.Recompute().HoldJobs(true);
  // Typing 9 waves, letting the settle time pass and ticking the timer is what starts that
  // recompute.
  Type(bench.WavesField, "9");
  tk.AdvanceClock(TWerkbank::cSettleMs);
  tk.Tick(shell.Timer);
  Pump();
  ASSERT_TRUE(bench.Recompute().Busy());
  // The second choice of the same item hides the bench again.
  Choose(TMenu::cViewWerkbank);
  ASSERT_FALSE(bench.Shown());
  // The texture before the load, kept to show that the held job's result is never installed.
  const TWaterTexture* before = program.CurrentTexture.get();
  Load(dir / "a.json");
  // Release the held job and let it end and be delivered, as above.
  bench.Recompute().HoldJobs(false);
  bench.Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  EXPECT_EQ(program.CurrentTexture.get(), before) << "the older values' result is not shown";
  // Here and below, the file's 7 waves stand against the typed 9.
  EXPECT_EQ(tk.GetText(Water().WaterWavesField.Gadget), "7") << "the dialogs keep the file's values";
  EXPECT_EQ(program.Random.State(), *file.Seed);

  // Showing the bench again fills it from the file and starts a recompute with those values.
  Choose(TMenu::cViewWerkbank);
  EXPECT_EQ(tk.GetText(bench.WidthField), "24");
  EXPECT_EQ(tk.GetText(bench.WavesField), "7");
  EXPECT_EQ(tk.GetText(bench.SeedField), std::to_string(*file.Seed));
  EXPECT_EQ(tk.ButtonState(bench.BlurAverageRadio), 1);
  bench.Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  ASSERT_FALSE(bench.Working());
  // The texture now comes from the file's values: 7 waves, the file's seed, average blur and
  // LightX -0.5.
  EXPECT_EQ(program.CurrentTexture->Waves, 7);
  EXPECT_EQ(program.Made.Seed, file.Seed);
  EXPECT_EQ(program.Made.Pipeline.Blur, BlurKind::kAverage);
  EXPECT_EQ(program.Made.Pipeline.Draw.LightX, -0.5);
  EXPECT_EQ(program.Random.State(), *file.Seed) << "the dialogs' next Weiter still draws the file's waves";
  EXPECT_EQ(tk.GetText(Water().WaterWavesField.Gadget), "7");
  EXPECT_EQ(tk.ButtonState(Blur().BlurAverageRadio), 1);

  // Undone, the values before the file come back, with the panel shown or not.
  Choose(TMenu::cViewWerkbank);
  // The bench is hidden before Undo, so the undo is checked with the panel out of sight.
  Choose(TMenu::cViewUndo);
  bench.Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  // Undo brings back the typed 9 waves that were in place before the file, not the default.
  EXPECT_EQ(program.CurrentTexture->Waves, 9);
  EXPECT_EQ(tk.GetText(Water().WaterWavesField.Gadget), "9");
}

TEST_F(SettingsLoadTest, AReferenceModeFileLoadsItsPictureAndSelectsTheMode) {
  TempDir dir;
  // A 4 × 4 picture with one frame, saved as PNG so the settings file can name it.
  TImage picture(4, 4, 1);
  ASSERT_TRUE(SavePixmapAsPng(picture.Frame(0), dir / "ref.png", 5, ExecutionContext{}));
  TextureSettings file = FileSettings();
  file.Pipeline.Draw.Mode = DrawMode::kReference;
  file.ReferencePath = dir / "ref.png";
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "r.json", file));
  Load(dir / "r.json");
  // If a message appeared, its text is printed.
  ASSERT_TRUE(tk.Messages().empty()) << tk.Messages()[0].Text;
  ASSERT_NE(program.ReferenceImage, nullptr);
  EXPECT_EQ(program.ReferenceImage->Width(), 4);
  // Once a picture is loaded, the reference radio is enabled and selected instead of the texture
  // radio.
  EXPECT_TRUE(Enabled(Draw().DrawReferenceRadio));
  EXPECT_EQ(tk.ButtonState(Draw().DrawReferenceRadio), 1);
  EXPECT_EQ(tk.ButtonState(Draw().DrawTextureRadio), 0);
  // The file's strength of 0.75 goes to the reference deviation field, formatted like the texture
  // deviation.
  EXPECT_EQ(tk.GetText(Draw().DrawReferenceDeviationField.Gadget), "0.750");
}

TEST_F(SettingsLoadTest, AFileThatCannotBeUsedIsReportedInGermanAndChangesNothing) {
  TempDir dir;
  struct Case {
    const char* Name;
    std::optional<std::string> Text;  // none: no file at all
    const char* Message;
  };
  // 75000 brackets open and then close, far beyond the 8 levels of nesting the message allows.
  const std::string deep = "{\"zzz\": " + std::string(75000, '[') + std::string(75000, ']') + "}";
  // Each message part is found by substring, so a case only pins down the words that matter to it.
  const Case cases[] = {
      {"missing", std::nullopt, "ist nicht lesbar"},
      {"not JSON", "{\"width\": 64,", "ist keine gültige JSON-Datei: Sie bricht in Zeile 1, Spalte 14 ab."},
      {"nested too deep", deep, "tiefer als 8 Ebenen verschachtelt"},
      {"too large", "{\"zzz\": \"" + std::string(settings::kSettingsFileCap, 'x') + "\"}",
       "ist zu gross: Sie darf höchstens 1,0 MiB haben."},
      {"NUL inside", std::string("{\"wid\0th\": 64}", 15), "ist keine Textdatei: Byte 6 ist ein Nullbyte."},
      {"NUL after", std::string("{\"width\": 64}\0{\"width\": 3}", 27), "Byte 14 ist ein Nullbyte."},
      {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), "ist in UTF-16 geschrieben"},
      {"not UTF-8", "{\"reference\": \"Bild \xE4.png\"}", "ist kein UTF-8-Text: Byte 21 passt nicht."},
      {"not an object", "[1, 2]", "kein JSON-Objekt mit Schlüsseln"},
      {"unknown key", "{\"width\": 64, \"wave\": 3}", "Den Schlüssel \u201Ewave\u201C gibt es nicht."},
      {"out of range after a good key", "{\"width\": 64, \"frames\": 0}",
       "\u201Eframes\u201C nimmt eine ganze Zahl von 1 bis 256, nicht 0."},
      {"wrong type", "{\"speed_min\": \"fast\"}",
       "\u201Espeed_min\u201C nimmt eine Zahl von 0 bis 100, nicht \"fast\"."},
      {"bad choice", "{\"blur\": \"box\"}", "\u201Eblur\u201C nimmt none, average oder gauss, nicht \"box\"."},
      {"bad colour", "{\"ambient\": \"#12345\"}", "\u201Eambient\u201C nimmt eine Farbe als \u201E#RRGGBB\u201C"},
      {"intensity below its range", "{\"intensity\": 0.05}", "eine Zahl von 0,1 bis 20, nicht 0.05."},
      {"reference without a picture", "{\"mode\": \"reference\"}", "braucht ein Referenzbild"},
      {"reference picture missing", "{\"mode\": \"reference\", \"reference\": \"/no/such/picture.png\"}",
       "Das Referenzbild \"/no/such/picture.png\""},
      {"16 bits outside the heightmap", "{\"mode\": \"texture\", \"depth\": 16}",
       "\u201Edepth\u201C 16 gibt es nur im Modus \u201Eheightmap\u201C."},
  };
  // A drawn texture and random state 99 are set first, so each snapshot has a non-null texture and
  // a random state of its own for a refused file to leave untouched.
  MakeDrawnTexture();
  program.Doc.RandomSet(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir / (std::string(c.Name) + ".json");
    // The "missing" case writes nothing, so its path does not exist.
    if (c.Text) WriteText(path, *c.Text);
    const Snapshot before = Take();
    // Messages build up across cases, so each case counts from the number shown before it.
    const std::size_t shown = tk.Messages().size();
    Load(path);
    ASSERT_EQ(tk.Messages().size(), shown + 1);
    const testing::ShownMessage& m = tk.Messages().back();
    EXPECT_EQ(m.Title, "Fehler beim Laden");
    EXPECT_EQ(m.Parent, program.MainWindow);
    EXPECT_NE(m.Text.find(c.Message), std::string::npos) << m.Text;
    // The message must contain the full path that was tried.
    EXPECT_NE(m.Text.find(path), std::string::npos) << "names the file: " << m.Text;
    // The whole snapshot must be equal: texts, radio states, enablement, colours, random state and
    // pointers.
    EXPECT_TRUE(Take() == before) << "a refused file changes nothing";
  }
}

// A reference picture that is a pipe whose writer sends nothing: read on the
// background job, the window answers, "Abbrechen" ends the wait and nothing
// changes.
TEST_F(SettingsLoadTest, APipeAsReferencePictureIsReadInTheBackgroundAndCanBeCancelled) {
  TempDir dir;
  const std::string fifo = dir / "silent.png";
  // The pipe must exist before the writer opens it and before the settings file names it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PipeWriter writer(fifo, "", PipeWriter::After::kSilence);
  TextureSettings file = FileSettings();
  file.Pipeline.Draw.Mode = DrawMode::kReference;
  file.ReferencePath = fifo;
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "a.json", file));
  // Taken before the load starts, to compare with what is left after the cancel.
  const Snapshot before = Take();
  // Not through Load, so that the test decides how far the event loop runs.
  tk.ScriptFileAnswer(dir / "a.json");
  tk.ChooseMenu(TMenu::cFileLoadSettings);
  // The choice and what it starts, not the job's end.
  while (tk.PendingEvents() > tk.RunningJobs()) shell.RunOnce();
  ASSERT_TRUE(program.JobRunning());
  // While the read waits, the status line names the pipe in German quotes.
  EXPECT_EQ(tk.State(program.MainWindow).StatusHistory.back(), "Lese „" + fifo + "“ …");
  // Exit stays choosable and Cancel reachable while the job waits, which shows the window still
  // answers.
  EXPECT_TRUE(tk.IsChoosable(tk.MenuItemWithTag(TMenu::cFileExit)));
  EXPECT_TRUE(tk.IsReachable(program.Job->CancelButton));
  Click(program.Job->CancelButton);
  EXPECT_FALSE(program.JobRunning());
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_EQ(tk.State(program.MainWindow).NoteHistory.back(), "Abgebrochen: keine Datei geschrieben oder geändert");
  // The cancel button stays disabled until the next job, as after any cancel;
  // the job's own handle is no gadget a user sees.
  Snapshot after = Take();
  Snapshot expected = before;
  // Cancel is expected to be disabled now, so its entry is dropped from the expected map.
  expected.Enabled.erase(program.Job->CancelButton);
  // Gadgets that were created after the first snapshot, such as the job's handle, are removed from
  // the comparison.
  std::erase_if(after.Enabled, [&](const auto& e) { return expected.Enabled.count(e.first) == 0; });
  EXPECT_TRUE(after == expected);
}

// A reference picture from a pipe that never ends after a valid header: the
// background job stops at what the header allows and the file is refused.
TEST_F(SettingsLoadTest, AnEndlessPipeAsReferencePictureIsRefusedWithinItsHeadersBound) {
  TempDir dir;
  const std::string fifo = dir / "endless.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer sends these header bytes and then zeros that never end.
  PipeWriter writer(fifo, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0", 33),
                    PipeWriter::After::kZeros);
  TextureSettings file = FileSettings();
  file.Pipeline.Draw.Mode = DrawMode::kReference;
  file.ReferencePath = fifo;
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "a.json", file));
  const auto start = std::chrono::steady_clock::now();
  Load(dir / "a.json");
  // Finishing within one second shows that the reading stops at the header's bound instead of
  // draining the endless pipe.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(program.JobRunning());
  ASSERT_EQ(tk.Messages().size(), 1u);
  EXPECT_NE(tk.Messages()[0].Text.find("zu gross für ein Bild"), std::string::npos) << tk.Messages()[0].Text;
  // The refused picture leaves no reference image behind.
  EXPECT_EQ(program.ReferenceImage, nullptr);
}

// A reference picture from a pipe with the Werkbank in sight: the Werkbank
// takes the picture the draw dialog read, since the pipe gives it only once.
TEST_F(SettingsLoadTest, TheWerkbankTakesThePictureReadFromAPipe) {
  TempDir dir;
  TImage picture(4, 4, 1);
  ASSERT_TRUE(SavePixmapAsPng(picture.Frame(0), dir / "ref.png", 5, ExecutionContext{}));
  // The whole PNG is read into memory, so the pipe can hand it over exactly once.
  std::ifstream png(dir / "ref.png", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(png), {}};
  const std::string fifo = dir / "once.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TWerkbank& bench = *program.Werkbank;
  // The bench is shown and its first recompute settled before the pipe is set up.
  Choose(TMenu::cViewWerkbank);
  bench.Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  ASSERT_TRUE(bench.Shown());

  // The writer sends the PNG bytes and then closes its end.
  PipeWriter writer(fifo, bytes, PipeWriter::After::kClose);
  TextureSettings file = FileSettings();
  file.Pipeline.Draw.Mode = DrawMode::kReference;
  file.ReferencePath = fifo;
  ASSERT_TRUE(settings::WriteSettingsFile(dir / "a.json", file));
  Load(dir / "a.json");
  ASSERT_TRUE(tk.Messages().empty()) << tk.Messages()[0].Text;
  ASSERT_NE(program.ReferenceImage, nullptr);
  bench.Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  // The bench's status text has no "leer", which shows it got the picture; a second read of the
  // pipe would find nothing.
  EXPECT_EQ(tk.GetText(bench.StatusLabel).find("leer"), std::string::npos) << tk.GetText(bench.StatusLabel);
  ASSERT_NE(program.CurrentTexture, nullptr);
  // The texture the bench made used reference mode, so it used the picture that was passed on.
  EXPECT_EQ(program.Made.Pipeline.Draw.Mode, DrawMode::kReference);
}

// A settings file that is a pipe: read in the background, and loaded once
// its writer has sent it.
TEST_F(SettingsLoadTest, ASettingsFileFromAPipeIsLoadedOnceItsWriterIsDone) {
  TempDir dir;
  const std::string fifo = dir / "piped.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The pipe carries the same text that a written settings file would hold, and the writer closes
  // after sending it.
  PipeWriter writer(fifo, settings::SettingsText(FileSettings(), 0.0), PipeWriter::After::kClose);
  Load(fifo);
  // No job is left running after Load, so the background read ended and its result was applied.
  EXPECT_FALSE(program.JobRunning());
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_EQ(tk.GetText(Water().WaterWidthField.Gadget), "24");
  EXPECT_EQ(program.Random.State(), 123456789);
  // The note names the pipe's path as the file that was loaded.
  EXPECT_EQ(tk.State(program.MainWindow).NoteHistory.back(), "Einstellungen geladen: " + fifo);
}

}  // namespace
}  // namespace vundral::ui
