#include "ui/werkbank.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/random_source.h"
#include "io/image_io.h"
#include "model/parameters.h"
#include "messages/error_text.h"
#include "ui/feedback.h"
#include "ui/jobs.h"
#include "ui/reading_job.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_water.h"

namespace vundral::ui {

namespace {

constexpr const char* kShownKey = "werkbank/shown";
constexpr const char* kWidthKey = "window/width";
constexpr const char* kHeightKey = "window/height";

constexpr int kLabelWidth = 118;
constexpr int kFieldX = 122;
constexpr int kFieldWidth = 98;
constexpr int kRow = 26;

std::string NumberText(const gui::Translation& words, double value, int decimals) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return words.Decimal(std::string(text, end));
}

std::optional<int> StoredInt(gui::Toolkit& gui, const char* key) {
  const std::optional<std::string> text = gui.ReadSetting(key);
  if (!text) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

LiveValues ValuesOf(const TextureSettings& s, std::int32_t stateNow) {
  LiveValues v;
  v.Pipeline = s.Pipeline;
  v.Seed = s.Seed.value_or(stateNow);
  v.ReferencePath = s.ReferencePath;
  return v;
}

}  // namespace

gui::Gadget TWerkbank::AddNumber(gui::Gadget parent, int y, const std::string& label, const char* key,
                                 const std::string& unit, int decimals, double step, const std::string& hint) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const settings::Parameter* p = settings::FindByKey(key);
  gui.CreateLabel(label, 0, y, kLabelWidth, 22, parent, 0);
  // A range that leaves out its lower end ("over 0") starts the field one
  // shown step above it.
  const double min = p->AboveMin ? p->Min + std::pow(10.0, -decimals) : p->Min;
  std::string range = p->AboveMin ? gui::Arg(words.Tr("TWerkbank", "über %1 bis %2"),
                                             {NumberText(words, p->Min, decimals), NumberText(words, p->Max, decimals)})
                                  : gui::Arg(words.Tr("TWerkbank", "%1 bis %2"), {NumberText(words, p->Min, decimals),
                                                                                  NumberText(words, p->Max, decimals)});
  if (!unit.empty()) range += " " + unit;
  if (!hint.empty()) range = hint + "\n" + range;
  const gui::Gadget field = gui.CreateNumberField(
      gui::NumberFieldSpec{.Min = min, .Max = p->Max, .Decimals = decimals, .Step = step, .ToolTip = range},
      kFieldX, y, kFieldWidth, 22, parent);
  numbers_.push_back(NumberBinding{field, key});
  return field;
}

TWerkbank::TWerkbank(Program& program) : program_(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  const int group = gui::PanelStyle::kGroup;
  const int radio = gui::ButtonStyle::kRadio;
  Dock = gui.CreateDock(words.Tr("TWerkbank", "Werkbank"), cWidth, cHeight, program.MainWindow);
  // Each job runs as a recompute of the program's jobs: the newest replaces
  // the one running, and what it tells waits while a save or export reads
  // the texture.
  recompute_ = std::make_unique<LiveRecompute>(
      LiveRecompute::Launch{[this](int, const CancelToken& cancel, LiveRecompute::Run run) {
        JobManager::Request job;
        job.Owner = this;
        job.Kind = JobKind::kRecompute;
        job.Work = [run = std::move(run)](const ExecutionContext&, const gui::JobNews& news) { run(news); };
        job.OnNews = [this] { TakeResult(); };
        job.OnDone = [this](bool) { TakeResult(); };
        job.Cancel = cancel;
        program_.Job->Start(std::move(job));
      }});
  const int gw = cWidth - 8;

  const std::string texels = words.Tr("TWerkbank", "Texel");
  const gui::Gadget water = gui.CreatePanel(words.Tr("TWerkbank", "Wasser"), 4, 4, gw, 13 * kRow + 24, Dock, group);
  const int ww = gui.ClientSize(water).Width;
  WidthField = AddNumber(water, 0 * kRow, words.Tr("TWerkbank", "Breite:"), "width", texels, 0, 1);
  HeightField = AddNumber(water, 1 * kRow, words.Tr("TWerkbank", "Höhe:"), "height", texels, 0, 1);
  FramesField = AddNumber(water, 2 * kRow, words.Tr("TWerkbank", "Frames:"), "frames", "", 0, 1);
  // The model's radios choose among themselves on a panel of their own.
  modelPanel_ = gui.CreatePanel("", 0, 3 * kRow, ww, 22, water, 0);
  WavesRadio = gui.CreateButton(words.Tr("TWerkbank", "Kreiswellen"), 0, 0, kLabelWidth, 22, modelPanel_, radio);
  OceanRadio = gui.CreateButton(words.Tr("TWerkbank", "Ozean"), kFieldX, 0, kFieldWidth, 22, modelPanel_, radio);
  gui.SetToolTip(WavesRadio, words.Tr("TWerkbank", "Kreisförmige Wellen, wie im Wasser-Dialog"));
  gui.SetToolTip(
      OceanRadio,
      words.Tr("TWerkbank", "Offene See: vom Wind getriebene Wellen, kachelbar und in einer Periode geschlossen"));
  // The circular waves' fields and the ocean's in the same place: the
  // model's own are shown.
  WavesPanel = gui.CreatePanel("", 0, 4 * kRow, ww, 7 * kRow, water, 0);
  WavesField = AddNumber(WavesPanel, 0 * kRow, words.Tr("TWerkbank", "Wellen:"), "waves", "", 0, 1);
  SizeMinField = AddNumber(WavesPanel, 1 * kRow, words.Tr("TWerkbank", "Grösse von:"), "size_min", texels, 0, 1);
  SizeMaxField = AddNumber(WavesPanel, 2 * kRow, words.Tr("TWerkbank", "Grösse bis:"), "size_max", texels, 0, 1);
  const std::string speed = words.Tr("TWerkbank", "Texel pro Frame");
  SpeedMinField =
      AddNumber(WavesPanel, 3 * kRow, words.Tr("TWerkbank", "Geschwindigkeit von:"), "speed_min", speed, 2, 0.1);
  SpeedMaxField =
      AddNumber(WavesPanel, 4 * kRow, words.Tr("TWerkbank", "Geschwindigkeit bis:"), "speed_max", speed, 2, 0.1);
  const std::string degrees = words.Tr("TWerkbank", "Grad");
  DirectionMinField =
      AddNumber(WavesPanel, 5 * kRow, words.Tr("TWerkbank", "Richtung von:"), "direction_min", degrees, 0, 5);
  DirectionMaxField =
      AddNumber(WavesPanel, 6 * kRow, words.Tr("TWerkbank", "Richtung bis:"), "direction_max", degrees, 0, 5);
  OceanPanel = gui.CreatePanel("", 0, 4 * kRow, ww, 7 * kRow, water, 0);
  const std::string metres = words.Tr("TWerkbank", "m");
  OceanPatchField = AddNumber(OceanPanel, 0 * kRow, words.Tr("TWerkbank", "Kachelgröße (m):"), "ocean.patch", metres, 1,
                              10, words.Tr("TWerkbank", "Breite der Textur in Metern"));
  OceanWindField = AddNumber(OceanPanel, 1 * kRow, words.Tr("TWerkbank", "Wind (m/s):"), "ocean.wind",
                             words.Tr("TWerkbank", "m/s"), 1, 0.5, words.Tr("TWerkbank", "Windgeschwindigkeit"));
  OceanWindDirectionField =
      AddNumber(OceanPanel, 2 * kRow, words.Tr("TWerkbank", "Windrichtung (°):"), "ocean.wind_direction", degrees, 0, 5,
                words.Tr("TWerkbank", "0 nach rechts, 90 nach unten"));
  OceanAlignmentField =
      AddNumber(OceanPanel, 3 * kRow, words.Tr("TWerkbank", "Ausrichtung:"), "ocean.alignment", "", 1, 1,
                words.Tr("TWerkbank", "Wie eng die Wellen dem Wind folgen (0: alle Richtungen gleich)"));
  OceanHeightField = AddNumber(OceanPanel, 4 * kRow, words.Tr("TWerkbank", "Wellenhöhe (m):"), "ocean.height", metres,
                               2, 0.1, words.Tr("TWerkbank", "Signifikante Wellenhöhe"));
  OceanPeriodField =
      AddNumber(OceanPanel, 5 * kRow, words.Tr("TWerkbank", "Periode (s):"), "ocean.period", words.Tr("TWerkbank", "s"),
                1, 0.5, words.Tr("TWerkbank", "Dauer der Schleife: die Frames zeigen eine Periode"));
  OceanCutoffField = AddNumber(OceanPanel, 6 * kRow, words.Tr("TWerkbank", "Feinheit (m):"), "ocean.cutoff", metres, 2,
                               0.1, words.Tr("TWerkbank", "Wellen deutlich kürzer als diese Länge klingen ab"));
  SeedField = AddNumber(water, 11 * kRow, words.Tr("TWerkbank", "Startwert:"), "seed", "", 0, 1);
  HoldSeedBox = gui.CreateButton(words.Tr("TWerkbank", "Festhalten"), 0, 12 * kRow, kLabelWidth, 22, water,
                                 gui::ButtonStyle::kCheckBox);
  // Held by default: changing a water value keeps the random draws.
  gui.SetButtonState(HoldSeedBox, 1);
  RerollButton = gui.CreateButton(words.Tr("TWerkbank", "Neu würfeln"), kFieldX, 12 * kRow, kFieldWidth, 22, water,
                                  gui::ButtonStyle::kPlain);

  int y = 4 + 13 * kRow + 24 + 6;
  const gui::Gadget blur =
      gui.CreatePanel(words.Tr("TWerkbank", "Weichzeichner"), 4, y, gw, 3 * 22 + kRow + 26, Dock, group);
  const int pw = gui.ClientSize(blur).Width;
  blurPanel_ = gui.CreatePanel("", 0, 0, pw, 3 * 22, blur, 0);
  BlurNoneRadio = gui.CreateButton(words.Tr("TWerkbank", "Kein Weichzeichner"), 0, 0, pw, 22, blurPanel_, radio);
  BlurAverageRadio = gui.CreateButton(words.Tr("TWerkbank", "Durchschnitt"), 0, 22, pw, 22, blurPanel_, radio);
  BlurGaussRadio = gui.CreateButton(words.Tr("TWerkbank", "Gaussisch"), 0, 44, pw, 22, blurPanel_, radio);
  RadiusField = AddNumber(blur, 3 * 22 + 2, words.Tr("TWerkbank", "Radius:"), "radius", texels, 0, 1);

  y += 3 * 22 + kRow + 26 + 6;
  const gui::Gadget draw =
      gui.CreatePanel(words.Tr("TWerkbank", "Zeichnen"), 4, y, gw, 5 * 22 + 10 * kRow + 26, Dock, group);
  modePanel_ = gui.CreatePanel("", 0, 0, pw, 5 * 22, draw, 0);
  HeightmapRadio = gui.CreateButton(words.Tr("TWerkbank", "Heightmap"), 0, 0, pw, 22, modePanel_, radio);
  NormalMapRadio = gui.CreateButton(words.Tr("TWerkbank", "Normalmap"), 0, 22, pw, 22, modePanel_, radio);
  TextureRadio = gui.CreateButton(words.Tr("TWerkbank", "Textur"), 0, 44, pw, 22, modePanel_, radio);
  ReferenceRadio = gui.CreateButton(words.Tr("TWerkbank", "Referenztextur"), 0, 66, pw, 22, modePanel_, radio);
  CausticsRadio = gui.CreateButton(words.Tr("TWerkbank", "Kaustik"), 0, 88, pw, 22, modePanel_, radio);
  int row = 5 * 22 + 2;
  StrengthField = AddNumber(draw, row, words.Tr("TWerkbank", "Stärke:"), "strength", "", 2, 0.05);
  LightXField = AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Licht x:"), "light_x", "", 2, 0.05);
  LightYField = AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Licht y:"), "light_y", "", 2, 0.05);
  IntensityField = AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Inv. Lichtstärke:"), "intensity", "", 2, 0.1);
  gui.CreateLabel(words.Tr("TWerkbank", "Farben:"), 0, row += kRow, kLabelWidth, 22, draw, 0);
  AmbientSwatch = gui.CreatePanel("", kFieldX, row, 44, 22, draw, gui::PanelStyle::kSwatch);
  LightSwatch = gui.CreatePanel("", kFieldX + 54, row, 44, 22, draw, gui::PanelStyle::kSwatch);
  LoadPictureButton = gui.CreateButton(words.Tr("TWerkbank", "Referenzbild laden..."), 0, row += kRow, gw - 8, 22, draw,
                                       gui::ButtonStyle::kPlain);
  // The caustics' light pattern on the ground below the water.
  CausticDepthField =
      AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Kaustik-Tiefe:"), "caustic_depth", texels, 1, 1);
  CausticHeightField = AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Kaustik-Höhe:"), "caustic_height", "", 1, 1);
  CausticClipField = AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Kaustik-Grenze:"), "caustic_clip", "", 2, 0.1);
  CausticPhotonsField =
      AddNumber(draw, row += kRow, words.Tr("TWerkbank", "Kaustik-Photonen:"), "caustic_photons", "", 0, 1);

  y += 5 * 22 + 10 * kRow + 26 + 6;
  Progress = gui.CreateProgressBar(4, y, gw, 12, Dock);
  StatusLabel = gui.CreateLabel("", 4, y + 14, gw, 36, Dock, 0);

  current_.Seed = program.Random.State();
  program.Doc.Rebased(current_);
  ShowValues();

  observing_ = program.Doc.Observe([this](Changes changes) { Observed(changes); });
  // The panel's events are the Werkbank's, and the main window's size,
  // which it remembers; the ticks move its bar and its settle clock.
  EventRoutes& routes = program.Routes;
  routes.Route(Dock, gui::EventId::kNone, [this](const gui::Event& event) { HandleEvent(event); });
  routes.Route(program.MainWindow, gui::EventId::kWindowResize, [this](const gui::Event&) {
    gui::Toolkit& gui = program_.Gui;
    const gui::Size client = gui.ClientSize(program_.MainWindow);
    gui.WriteSetting(kWidthKey, std::to_string(client.Width));
    gui.WriteSetting(kHeightKey, std::to_string(client.Height));
  });
  routes.Listen(gui::EventId::kTimerTick, [this](const gui::Event&) {
    UpdateProgress();
    SettleWhenDue();
  });
  program.States.Listen([this] { FollowProgram(); });
  // As the program was left: the panel, then the window's size.
  if (StoredInt(gui, kShownKey).value_or(0) != 0) Open();
  const std::optional<int> width = StoredInt(gui, kWidthKey);
  const std::optional<int> height = StoredInt(gui, kHeightKey);
  if (width && height && *width > 0 && *height > 0) gui.SetClientSize(program.MainWindow, *width, *height);
}

TWerkbank::~TWerkbank() {
  program_.Doc.Unobserve(observing_);
  // The jobs read the runner: waited for before it goes.
  if (program_.Job) program_.Job->Abandon(this);
}

void TWerkbank::ShowValues() {
  gui::Toolkit& gui = program_.Gui;
  TextureSettings s;
  s.Pipeline = current_.Pipeline;
  s.Seed = current_.Seed;
  for (const NumberBinding& n : numbers_) {
    const settings::Value v = settings::FindByKey(n.Key)->Get(s);
    const double shown = std::holds_alternative<double>(v) ? std::get<double>(v) : double(std::get<long long>(v));
    gui.SetNumberValue(n.Field, n.Field == SeedField ? double(current_.Seed) : shown);
  }
  ShowModel();
  const BlurKind blur = current_.Pipeline.Blur;
  gui.SetButtonState(BlurNoneRadio, blur == BlurKind::kNone ? 1 : 0);
  gui.SetButtonState(BlurAverageRadio, blur == BlurKind::kAverage ? 1 : 0);
  gui.SetButtonState(BlurGaussRadio, blur == BlurKind::kGauss ? 1 : 0);
  const DrawMode mode = current_.Pipeline.Draw.Mode;
  gui.SetButtonState(HeightmapRadio, mode == DrawMode::kHeightmap ? 1 : 0);
  gui.SetButtonState(NormalMapRadio, mode == DrawMode::kNormalMap ? 1 : 0);
  gui.SetButtonState(TextureRadio, mode == DrawMode::kTexture ? 1 : 0);
  gui.SetButtonState(ReferenceRadio, mode == DrawMode::kReference ? 1 : 0);
  gui.SetButtonState(CausticsRadio, mode == DrawMode::kCaustics ? 1 : 0);
  // The reference mode needs a picture.
  if (current_.ReferencePath.empty() && program_.ReferencePath.empty()) {
    gui.Disable(ReferenceRadio);
  } else {
    gui.Enable(ReferenceRadio);
  }
  const Argb ambient = current_.Pipeline.Draw.Ambient;
  const Argb light = current_.Pipeline.Draw.Light;
  gui.SetGadgetColor(AmbientSwatch, int(RedOf(ambient)), int(GreenOf(ambient)), int(BlueOf(ambient)));
  gui.SetGadgetColor(LightSwatch, int(RedOf(light)), int(GreenOf(light)), int(BlueOf(light)));
}

void TWerkbank::ShowModel() {
  gui::Toolkit& gui = program_.Gui;
  const bool ocean = current_.Pipeline.Model == WaterModel::kOcean;
  gui.SetButtonState(WavesRadio, ocean ? 0 : 1);
  gui.SetButtonState(OceanRadio, ocean ? 1 : 0);
  if (ocean) {
    gui.Hide(WavesPanel);
    gui.Show(OceanPanel);
  } else {
    gui.Hide(OceanPanel);
    gui.Show(WavesPanel);
  }
}

LiveValues TWerkbank::ValuesOfProgram() const {
  LiveValues v = ValuesOf(program_.Made, program_.Random.State());
  if (v.ReferencePath.empty()) v.ReferencePath = program_.ReferencePath;
  return v;
}

void TWerkbank::Toggle() {
  if (shown_) {
    Close();
  } else {
    Open();
  }
}

void TWerkbank::Open() {
  gui::Toolkit& gui = program_.Gui;
  shown_ = true;
  gui.Show(Dock);
  gui.SetButtonState(program_.MenuItemWerkbank, 1);
  gui.WriteSetting(kShownKey, "1");
  const TWaterTexture* texture = program_.CurrentTexture.get();
  if (unmade_) {
    // A settings file loaded while the panel was hidden: its values are the
    // current ones, whatever the texture on screen was made with.
  } else if (texture == nullptr) {
    // The water dialog's defaults, from the program's random state: the
    // same texture as the first one the dialogs make.
    current_ = LiveValues{};
    current_.Seed = program_.Random.State();
  } else if (!pending_ && !Working()) {
    current_ = ValuesOfProgram();
  }
  program_.Doc.Rebased(current_);
  madeElsewhere_ = false;
  ShowValues();
  if (texture == nullptr || texture->Image == nullptr || unmade_) StartJob();
}

void TWerkbank::Close() {
  gui::Toolkit& gui = program_.Gui;
  shown_ = false;
  gui.Hide(Dock);
  gui.SetButtonState(program_.MenuItemWerkbank, 0);
  gui.WriteSetting(kShownKey, "0");
}

bool TWerkbank::Working() const { return pending_ || recompute_->Busy(); }

bool TWerkbank::ReadGadget(gui::Gadget source) {
  gui::Toolkit& gui = program_.Gui;
  for (const NumberBinding& n : numbers_) {
    if (n.Field != source) continue;
    const std::optional<double> value = gui.NumberValue(source);
    if (!value) return false;  // shown as invalid by the field; nothing changes
    if (source == SeedField) {
      current_.Seed = std::int32_t(*value);
      return true;
    }
    const settings::Parameter* p = settings::FindByKey(n.Key);
    TextureSettings s;
    s.Pipeline = current_.Pipeline;
    if (p->Kind == settings::ValueKind::kInteger) {
      p->Set(s, settings::Value(static_cast<long long>(std::llround(*value))));
    } else {
      p->Set(s, settings::Value(*value));
    }
    current_.Pipeline = s.Pipeline;
    return true;
  }
  auto checked = [&](gui::Gadget radio) { return gui.ButtonState(radio) != 0; };
  if (source == WavesRadio || source == OceanRadio) {
    current_.Pipeline.Model = source == OceanRadio ? WaterModel::kOcean : WaterModel::kWaves;
    ShowModel();
    return true;
  }
  if (source == BlurNoneRadio || source == BlurAverageRadio || source == BlurGaussRadio) {
    current_.Pipeline.Blur = checked(BlurGaussRadio)     ? BlurKind::kGauss
                             : checked(BlurAverageRadio) ? BlurKind::kAverage
                                                         : BlurKind::kNone;
    return true;
  }
  if (source == HeightmapRadio || source == NormalMapRadio || source == TextureRadio || source == ReferenceRadio ||
      source == CausticsRadio) {
    current_.Pipeline.Draw.Mode = checked(HeightmapRadio)   ? DrawMode::kHeightmap
                                  : checked(NormalMapRadio) ? DrawMode::kNormalMap
                                  : checked(ReferenceRadio) ? DrawMode::kReference
                                  : checked(CausticsRadio)  ? DrawMode::kCaustics
                                                            : DrawMode::kTexture;
    if (current_.Pipeline.Draw.Mode == DrawMode::kReference && current_.ReferencePath.empty()) {
      current_.ReferencePath = program_.ReferencePath;
    }
    return true;
  }
  if (source == RerollButton) {
    // One step of the generator: a state no texture here was drawn from.
    LeaveLoadedSeed();
    current_.Seed = program_.Doc.StepRandom();
    gui.SetNumberValue(SeedField, double(current_.Seed));
    return true;
  }
  return false;
}

void TWerkbank::Changed() {
  pending_ = true;
  changedAt_ = program_.Gui.Millisecs();
  // Undo is possible now, and the timer runs the settle clock.
  program_.StateChanged();
}

void TWerkbank::Settle() {
  pending_ = false;
  LeaveLoadedSeed();
  const LiveValues& settled = program_.Doc.Present();
  LiveValues waterOnly = current_;
  waterOnly.Seed = settled.Seed;
  // A water value changed with the seed not held: new random draws, from
  // where the program's random source is now.
  if (program_.Gui.ButtonState(HoldSeedBox) == 0 && current_.Seed == settled.Seed &&
      !waterOnly.SameWaves(settled)) {
    current_.Seed = program_.Random.State();
    program_.Gui.SetNumberValue(SeedField, double(current_.Seed));
  }
  if (current_ == settled) return;
  program_.Doc.Settled(current_);
  StartJob();
}

void TWerkbank::StartJob() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const LiveValues& v = current_;
  std::shared_ptr<const TImage> reference;
  if (v.Pipeline.Draw.Mode == DrawMode::kReference) {
    if ((!reference_ || referenceLoadedFrom_ != v.ReferencePath) && MayKeepReaderWaiting(v.ReferencePath) &&
        program_.ReferenceImage && program_.ReferencePath == v.ReferencePath) {
      // A pipe gives its picture once: the copy the draw dialog read from it
      // (in the background, with a cancel) is taken rather than waited for.
      try {
        const TImage& held = *program_.ReferenceImage;
        auto copy = std::make_shared<TImage>(held.Width(), held.Height(), 1);
        copy->LockFrame(0).Paste(held.Frame(0), 0, 0);
        copy->UnlockFrame(0);
        reference_ = std::move(copy);
        referenceLoadedFrom_ = v.ReferencePath;
      } catch (const std::bad_alloc&) {
        gui.SetText(StatusLabel, ErrorText(words, OutOfMemory(MemoryUse::kPicture)));
        return;
      }
    }
    if (!reference_ || referenceLoadedFrom_ != v.ReferencePath) {
      auto loaded = LoadImage(v.ReferencePath);
      if (!loaded) {
        gui.SetText(StatusLabel, ErrorText(words, loaded, v.ReferencePath));
        return;
      }
      reference_ = std::shared_ptr<const TImage>(std::move(loaded).Value());
      referenceLoadedFrom_ = v.ReferencePath;
    }
    reference = reference_;
  }
  // The waves are drawn here, on the GUI thread, where the program's random
  // source lives; it is left after them, as after the water dialog's Weiter.
  // A few draws per wave: no job of its own, hence a fresh context.
  program_.Doc.RandomSet(v.Seed);
  auto water = WaterStage::Make(WaterInputsOf(v.Pipeline, v.Seed), ExecutionContext{});
  if (water) program_.Doc.RandomSet(water.Value()->StateAfter());
  if (keepLoadedSeed_) {
    // The loaded file's promise: the dialogs' next Weiter draws from its seed.
    drawnTo_ = program_.Random.State();
    program_.Doc.RandomSet(v.Seed);
  }
  if (!water) {
    gui.SetText(StatusLabel, ErrorText(words, water));
    return;
  }
  unmade_ = false;
  gui.SetText(StatusLabel, words.Tr("TWerkbank", "Berechne..."));
  program_.InterimFrame.reset();
  recompute_->SetShownFrame(program_.PreviewFrame);
  std::optional<LiveRecompute::OnScreen> onScreen;
  if (const TWaterTexture* shown = program_.CurrentTexture.get(); shown != nullptr && shown != handedOver_ &&
                                                                   shown->Image != nullptr) {
    // A copy of the fields that shares the heights: the dialogs' texture
    // itself stays theirs.
    if (auto copy = shown->SharingFields()) {
      onScreen = LiveRecompute::OnScreen{std::shared_ptr<const TWaterTexture>(std::move(copy).Value()),
                                         ValuesOfProgram()};
      handedOver_ = shown;
    }
  }
  jobValues_ = v;
  restoreJob_ = 0;
  DropShownHeights(v);
  recompute_->Start(v, std::move(water).Value(), std::move(reference), std::move(onScreen));
  gui.SetProgress(Progress, 0.0);
}

void TWerkbank::DropShownHeights(const LiveValues& next) {
  // The background job reads the texture's heights while it runs: they go
  // once it has ended, if this recompute still runs then.
  if (program_.JobRunning()) {
    if (!dropWaiting_) {
      program_.Job->AfterExclusive(this, [this] {
        if (dropWaiting_ && recompute_->Busy()) DropShownHeights(jobValues_);
      });
    }
    dropWaiting_ = true;
    return;
  }
  dropWaiting_ = false;
  const TWaterTexture* shown = program_.CurrentTexture.get();
  // Without an image there is nothing to play meanwhile: a dialog's texture
  // that is not drawn yet stays whole.
  if (shown == nullptr || shown->Image == nullptr) return;
  const LiveValues made = ValuesOfProgram();
  const bool waves = !next.SameWaves(made);
  const bool filter = !(FilterInputs{next.Pipeline.Blur, next.Pipeline.Radius} ==
                        FilterInputs{made.Pipeline.Blur, made.Pipeline.Radius});
  if (!waves && !filter) return;
  program_.Doc.HeightsReleased(waves);
}

void TWerkbank::RestoreShown() {
  const LiveValues made = ValuesOfProgram();
  std::shared_ptr<const TImage> reference;
  if (made.Pipeline.Draw.Mode == DrawMode::kReference && referenceLoadedFrom_ == made.ReferencePath)
    reference = reference_;
  // The waves are drawn by the worker from the texture's seed: the
  // program's random source stays where it is.
  jobValues_ = made;
  restoreJob_ = recompute_->Start(made, nullptr, std::move(reference));
  program_.Gui.SetProgress(Progress, 0.0);
}

void TWerkbank::TakeResult() {
  gui::Toolkit& gui = program_.Gui;
  // Called by the program's jobs, never while a save or export reads the
  // texture: the job manager holds the news back until it has ended.
  if (std::optional<LiveRecompute::FirstFrame> first = recompute_->TakeFirstFrame();
      first && !program_.DialogOpen() && !unmade_) {
    program_.InterimFrame = std::move(first->Image);
    gui.RequestRedraw(program_.PreviewCanvas);
  }
  std::optional<LiveRecompute::Result> result = recompute_->Take();
  if (!result) return;
  program_.InterimFrame.reset();
  const bool restored = result->Job == restoreJob_;
  if (!result->Outcome) {
    if (result->Outcome.Code() != ErrorCode::kCancelled)
      gui.SetText(StatusLabel, ErrorText(program_.Words, result->Outcome));
    // Once: a restoration that fails too leaves the texture playing, with
    // what reads its heights disabled until a change succeeds.
    if (HeightsGone() && !restored) RestoreShown();
    return;
  }
  if (restored) {
    // The heights on screen made again: they go back into the texture on
    // screen, whose image is what they make. Not another texture: a dialog
    // may be open on it, and loaded values may wait for the panel.
    restoreJob_ = 0;
    program_.Doc.HeightsRestored(*result->Texture);
    if (!recompute_->Busy()) gui.SetText(StatusLabel, "");
    return;
  }
  // A file loaded meanwhile with the panel hidden replaced these values; the
  // four original dialogs own the texture while one of them is open. Where
  // the heights on screen went for this result, they are made again.
  if (unmade_ || program_.DialogOpen()) {
    if (HeightsGone()) RestoreShown();
    return;
  }
  const LiveValues& v = result->Values;
  program_.Doc.LiveResult(v, std::move(result->Texture));
  handedOver_ = program_.CurrentTexture.get();
  restoreJob_ = 0;
  ++published_;
  lastStage_ = result->From;
  madeElsewhere_ = false;
  if (!recompute_->Busy()) gui.SetText(StatusLabel, "");
  gui.RequestRedraw(program_.PreviewCanvas);
}

void TWerkbank::UpdateProgress() {
  gui::Toolkit& gui = program_.Gui;
  if (recompute_->Busy()) {
    recompute_->Progress().Show(gui, Progress);
  } else {
    gui.SetProgress(Progress, -1.0);
  }
}

void TWerkbank::LoadPicture() {
  gui::Toolkit& gui = program_.Gui;
  const std::string path =
      gui.RequestFile(gui::FileRequest{.Title = program_.Words.Tr("TWerkbank", "Referenzbild laden"),
                                       .Extensions = "bmp,png,jpg,jpeg",
                                       .Save = false,
                                       .StartPath = ""});
  if (path.empty()) return;
  using Loaded = Expected<std::unique_ptr<TImage>>;
  ReadThen<Loaded>(
      program_, path, [path](const CancelToken& cancel) { return LoadImage(path, cancel); },
      [this, path](Loaded loaded) {
        gui::Toolkit& gui = program_.Gui;
        if (!loaded && loaded.AsStatus().Code() == ErrorCode::kCancelled) return NoteCancelled(program_);
        if (!loaded) {
          gui.ShowMessage(program_.MainWindow, program_.Words.Tr("TWerkbank", "Fehler beim Laden"),
                          gui::Arg(program_.Words.Tr("TWerkbank", "Das Bild \"%1\" konnte nicht geladen werden: %2."),
                                   {path, ErrorText(program_.Words, loaded, path)}));
          return;
        }
        // The draw dialog shows it as well, as if loaded there.
        program_.Doc.PictureLoaded(std::move(loaded).Value(), path);
        current_.ReferencePath = path;
        current_.Pipeline.Draw.Mode = DrawMode::kReference;
        ShowValues();
        Changed();
      });
}

void TWerkbank::ChooseColor(gui::Gadget swatch, Argb& color) {
  const gui::Rgb start{int(RedOf(color)), int(GreenOf(color)), int(BlueOf(color))};
  const std::optional<gui::Rgb> chosen = program_.Gui.RequestColor(start);
  if (!chosen) return;
  color = MakeArgb(255, unsigned(chosen->Red), unsigned(chosen->Green), unsigned(chosen->Blue));
  program_.Gui.SetGadgetColor(swatch, chosen->Red, chosen->Green, chosen->Blue);
  Changed();
}

void TWerkbank::TakeSettings(const TextureSettings& read) {
  pending_ = false;
  current_ = ValuesOf(read, program_.Random.State());
  ShowValues();
  program_.Doc.Settled(current_);
  madeElsewhere_ = false;
  keepLoadedSeed_ = true;
  drawnTo_.reset();
  if (shown_) {
    StartJob();
  } else {
    unmade_ = true;
  }
}

void TWerkbank::LeaveLoadedSeed() {
  if (drawnTo_) program_.Doc.RandomSet(*drawnTo_);
  drawnTo_.reset();
  keepLoadedSeed_ = false;
}

void TWerkbank::Undo() {
  if (pending_) Settle();
  LeaveLoadedSeed();
  unmade_ = false;
  // The observer shows the values and recomputes them.
  program_.Doc.Undo();
}

void TWerkbank::Redo() {
  if (pending_) Settle();
  LeaveLoadedSeed();
  unmade_ = false;
  program_.Doc.Redo();
}

void TWerkbank::Observed(Changes changes) {
  if ((changes & Change::kLoaded) != 0) TakeSettings(program_.Doc.Loaded());
  // The original dialogs made other pictures: taken once they are left.
  if ((changes & Change::kMade) != 0 && (changes & Change::kLive) == 0) madeElsewhere_ = true;
  if ((changes & Change::kValuesMoved) != 0) {
    current_ = program_.Doc.Present();
    ShowValues();
    StartJob();
  }
}

void TWerkbank::TakeDialogsTexture() {
  madeElsewhere_ = false;
  pending_ = false;
  // The dialogs drew their own waves and made their own values current.
  keepLoadedSeed_ = false;
  drawnTo_.reset();
  unmade_ = false;
  program_.InterimFrame.reset();
  current_ = ValuesOfProgram();
  program_.Doc.Settled(current_);
  ShowValues();
  if (shown_ && program_.CurrentTexture->Image == nullptr) StartJob();
}

void TWerkbank::HandleEvent(const gui::Event& event) {
  const gui::Gadget source = event.Source;
  switch (event.Id) {
    case gui::EventId::kAction:
      if (ReadGadget(source)) Changed();
      break;
    case gui::EventId::kMouseUp:
      if (source == AmbientSwatch) ChooseColor(AmbientSwatch, current_.Pipeline.Draw.Ambient);
      if (source == LightSwatch) ChooseColor(LightSwatch, current_.Pipeline.Draw.Light);
      break;
    default:
      break;
  }
  if (event.Id == gui::EventId::kAction && source == LoadPictureButton) LoadPicture();
  SettleWhenDue();
}

void TWerkbank::SettleWhenDue() {
  const std::int32_t now = program_.Gui.Millisecs();
  if (pending_ && !program_.DialogOpen() && std::int32_t(std::uint32_t(now) - std::uint32_t(changedAt_)) >= cSettleMs) {
    Settle();
    // Settled without a new step (the same values) tells nobody else.
    program_.StateChanged();
  }
}

void TWerkbank::FollowProgram() {
  // The original dialogs changed what made the texture (observed): the
  // panel shows it once the last of them is left, as they hold the texture
  // until then.
  if (madeElsewhere_ && !program_.DialogOpen()) TakeDialogsTexture();
  SettleWhenDue();
}

}  // namespace vundral::ui
