/*
 * Builds and runs the draw dialog, which opens after the blur step. Four panels, each headed by a
 * radio, choose how the filtered heights are shaded, with fields for strength, light and colours.
 * Draw reads the selected mode into a DrawSettings and shades a copy of the current texture on a
 * background step. TakeDrawing then hands the result to the document, or reopens the dialog with a
 * message. The two colours live in Program, shared with SetChoice and the swatches, and a
 * reference picture loaded anywhere reaches the preview and the fourth radio through the
 * document's observer.
 */
#include "ui/settings_draw.h"

#include "ui/dialog_style.h"
#include "ui/parameter_field.h"

#include "engine/pipeline.h"
#include "io/image_io.h"
#include "messages/error_text.h"
#include "ui/feedback.h"
#include "ui/reading_job.h"
#include "ui/jobs.h"

namespace vundral::ui {

namespace {

constexpr Argb kStartAmbientColor = 0xFF0088FF;
constexpr Argb kStartLightColor = 0xFFFFFFFF;

}  // namespace

TSettingsDraw::TSettingsDraw(Program& program) : ModalDialog(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  const int radio = gui::ButtonStyle::kRadio;
  const int group = gui::PanelStyle::kGroup;

  // The colours are kept in Program rather than here: Draw and SetValues read them there, and
  // SetChoice and ChooseColor overwrite them.
  program.DrawAmbientColor = kStartAmbientColor;
  program.DrawLightColor = kStartLightColor;

  DrawWindow =
      gui.CreateWindow(words.Tr("TSettingsDraw", "Zeichnen"), 0, 0, 210, 490, program.MainWindow, kDialogStyle);
  // Panels start at x 5 and are cw - 10 wide, which leaves 5 pixels on each side.
  const int cw = gui.ClientSize(DrawWindow).Width;

  // Each radio heads its panel, overlapping the panel's top edge.
  DrawHeightmapRadio = gui.CreateButton(words.Tr("TSettingsDraw", "Heightmap"), 5, 5, cw, 20, DrawWindow, radio);
  DrawHeightmapPanel = gui.CreatePanel("", 5, 20, cw - 10, 45, DrawWindow, group);
  gui.CreateLabel(words.Tr("TSettingsDraw", "Max. Höhe:"), 0, 5, 80, 22, DrawHeightmapPanel, 0);
  DrawMaxHeightField = ParameterField<double>(gui, words, "strength", {150, 0, 40, 22, DrawHeightmapPanel});

  DrawNormalMapRadio = gui.CreateButton(words.Tr("TSettingsDraw", "Normalmap"), 5, 80, cw, 20, DrawWindow, radio);
  DrawNormalMapPanel = gui.CreatePanel("", 5, 95, cw - 10, 45, DrawWindow, group);
  gui.CreateLabel(words.Tr("TSettingsDraw", "Max. Ablenkung:"), 0, 5, 100, 22, DrawNormalMapPanel, 0);
  DrawNormalDeviationField = ParameterField<double>(gui, words, "strength", {150, 0, 40, 22, DrawNormalMapPanel});

  DrawTextureRadio = gui.CreateButton(words.Tr("TSettingsDraw", "Textur"), 5, 155, cw, 20, DrawWindow, radio);
  // Texture starts selected, because Draw does nothing unless one radio of the group is selected.
  gui.SetButtonState(DrawTextureRadio, 1);
  DrawTexturePanel = gui.CreatePanel("", 5, 170, cw - 10, 135, DrawWindow, group);
  gui.CreateLabel(words.Tr("TSettingsDraw", "Max. Ablenkung:"), 0, 5, 100, 22, DrawTexturePanel, 0);
  DrawTextureDeviationField = ParameterField<double>(gui, words, "strength", {150, 0, 40, 22, DrawTexturePanel});
  gui.CreateLabel(words.Tr("TSettingsDraw", "Lichtposition:"), 0, 35, 80, 22, DrawTexturePanel, 0);
  gui.CreateLabel(",", 140, 35, 10, 22, DrawTexturePanel, 0);
  DrawLightXField = ParameterField<double>(gui, words, "light_x", {95, 30, 40, 22, DrawTexturePanel});
  DrawLightYField = ParameterField<double>(gui, words, "light_y", {150, 30, 40, 22, DrawTexturePanel});
  gui.CreateLabel(words.Tr("TSettingsDraw", "Invertierte Lichtstärke:"), 0, 65, 130, 22, DrawTexturePanel, 0);
  DrawLightIntensityField = ParameterField<double>(gui, words, "intensity", {150, 60, 40, 22, DrawTexturePanel});
  gui.CreateLabel(words.Tr("TSettingsDraw", "Farben:"), 0, 95, 80, 22, DrawTexturePanel, 0);
  DrawAmbientSwatch =
      gui.CreatePanel("", 95, 90, 40, 22, DrawTexturePanel, gui::PanelStyle::kSwatch);
  DrawLightSwatch =
      gui.CreatePanel("", 150, 90, 40, 22, DrawTexturePanel, gui::PanelStyle::kSwatch);

  DrawReferenceRadio = gui.CreateButton(words.Tr("TSettingsDraw", "Referenztextur"), 5, 320, cw, 20, DrawWindow, radio);
  // Enabled by the first picture that loads, so that the mode always has one.
  gui.Disable(DrawReferenceRadio);
  DrawReferencePanel = gui.CreatePanel("", 5, 335, cw - 10, 115, DrawWindow, group);
  gui.CreateLabel(words.Tr("TSettingsDraw", "Max. Ablenkung:"), 0, 5, 100, 22, DrawReferencePanel, 0);
  DrawReferenceDeviationField = ParameterField<double>(gui, words, "strength", {150, 0, 40, 22, DrawReferencePanel});
  DrawReferencePreview =
      gui.CreatePanel("", 5, 30, 60, 60, DrawReferencePanel, gui::PanelStyle::kSunken);
  DrawLoadButton = gui.CreateButton(words.Tr("TSettingsDraw", "Laden"), 70, 30, 120, 22, DrawReferencePanel,
                                    gui::ButtonStyle::kPlain);

  DrawCancelButton =
      gui.CreateButton(words.Tr("TSettingsDraw", "Abbrechen"), 5, 460, 100, 22, DrawWindow, gui::ButtonStyle::kCancel);
  DrawFinishButton =
      gui.CreateButton(words.Tr("TSettingsDraw", "Fertig"), 105, 460, 100, 22, DrawWindow, gui::ButtonStyle::kOk);
  // A picture loaded anywhere (here, in the Werkbank, with a settings file)
  // is shown here.
  observing_ = program.Doc.Observe([this](Changes changes) {
    // Only picture changes matter here; other document changes leave the preview and the reference
    // radio alone.
    if ((changes & Change::kPicture) != 0) ShowPicture();
  });
  // Its window's events, and so its fields' and buttons', are its own.
  RouteEvents();
}

// The observer's lambda holds this, so it is removed before the dialog goes; otherwise a later
// picture change would call into a destroyed dialog.
TSettingsDraw::~TSettingsDraw() { program_.Doc.Unobserve(observing_); }

void TSettingsDraw::ShowColor(gui::Gadget swatch, Argb color) {
  // The swatch shows red, green and blue only; the alpha byte is not passed.
  program_.Gui.SetGadgetColor(swatch, int(RedOf(color)), int(GreenOf(color)), int(BlueOf(color)));
}

// Brings the swatches in line with Program's colours after those are set from outside, as
// SetChoice does.
void TSettingsDraw::SetValues() {
  ShowColor(DrawAmbientSwatch, program_.DrawAmbientColor);
  ShowColor(DrawLightSwatch, program_.DrawLightColor);
}

void TSettingsDraw::Draw() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const TWaterTexture& texture = *program_.CurrentTexture;
  // Hidden at once. Every path that does not end in the document's command shows the window again.
  gui.Hide(DrawWindow);

  // The radio buttons are tested in this order and the first selected one
  // decides; its fields are passed by their current values.
  DrawSettings settings;
  // The generic text also serves the reference mode, which has no message of its own.
  std::string message = words.Tr("TSettingsDraw", "Zeichne Textur. Bitte warten...");
  if (gui.ButtonState(DrawHeightmapRadio) != 0) {
    settings.Mode = DrawMode::kHeightmap;
    settings.Strength = DrawMaxHeightField.Value;
    message = words.Tr("TSettingsDraw", "Zeichne Heightmap. Bitte warten...");
  } else if (gui.ButtonState(DrawNormalMapRadio) != 0) {
    settings.Mode = DrawMode::kNormalMap;
    settings.Strength = DrawNormalDeviationField.Value;
    message = words.Tr("TSettingsDraw", "Zeichne Normalmap. Bitte warten...");
  } else if (gui.ButtonState(DrawTextureRadio) != 0) {
    // Aggregate initialisation is positional, so these values must follow the order of
    // DrawSettings' members.
    settings = DrawSettings{DrawMode::kTexture,          DrawTextureDeviationField.Value,
                            DrawLightXField.Value,       DrawLightYField.Value,
                            DrawLightIntensityField.Value, program_.DrawAmbientColor,
                            program_.DrawLightColor};
  } else if (gui.ButtonState(DrawReferenceRadio) != 0) {
    // The picture itself is not put into the settings; the step reads it through the pointer taken
    // below.
    settings.Mode = DrawMode::kReference;
    settings.Strength = DrawReferenceDeviationField.Value;
  } else {
    // Cannot happen: one radio of the group is always selected.
    gui.Show(DrawWindow);
    return;
  }

  // The job shades a copy sharing the texture's fields; the preview keeps
  // playing the texture itself, which the copy replaces once drawn.
  auto copy = texture.SharingFields();
  // The copy failed and nothing ran, so the dialog reopens with the message.
  if (!copy) {
    ReportDrawFailure(copy.AsStatus());
    return;
  }
  struct Step {
    std::unique_ptr<TWaterTexture> Texture;
    Status Outcome;
  };
  // Shared by both lambdas: the worker fills Texture and Outcome, and the completion takes them
  // afterwards.
  auto step = std::make_shared<Step>();
  step->Texture = std::move(copy).Value();
  // Captured as a plain pointer, so the job reads the document's picture in place; the picture
  // must not be replaced while the step runs.
  const TImage* reference = program_.ReferenceImage.get();
  program_.Job->StartStep(
      message,
      [step, settings, reference](const ExecutionContext& context) {
        // The largest slope is measured again before every slope-based
        // shading (ApplyDraw), so it always belongs to the current filtered
        // heights.
        step->Outcome = ApplyDraw(*step->Texture, settings, reference, context);
      },
      [this, step, settings](bool cancelled) {
        // A cancel overrides whatever the worker stored, even a success, so a cancelled step never
        // replaces the texture.
        if (cancelled) step->Outcome = Cancelled();
        // The settings are a copy held by the lambda, so fields edited in the meantime do not
        // change what is recorded.
        TakeDrawing(step->Outcome, settings, std::move(step->Texture));
      });
}

void TSettingsDraw::TakeDrawing(const Status& drawn, const DrawSettings& settings,
                                std::unique_ptr<TWaterTexture> texture) {
  gui::Toolkit& gui = program_.Gui;
  // Cancelled: the dialog comes back with its choices as they were, and the texture is untouched.
  if (!drawn && drawn.Code() == ErrorCode::kCancelled) {
    gui.Show(DrawWindow);
    NoteStepCancelled(program_);
    return;
  }
  if (!drawn) {
    ReportDrawFailure(drawn);
    return;
  }
  // The dialog is gone and the picture drawn: the menus come back, the save
  // commands with them, and the preview is redrawn, as the document's
  // observers see the command.
  program_.Doc.Drawn(std::move(texture), settings, program_.ReferencePath);
}

// Used both by Draw's copy failure and by failed steps: it reopens the dialog, then reports the
// status with its detail.
void TSettingsDraw::ReportDrawFailure(const Status& status) {
  const gui::Translation& words = program_.Words;
  program_.Gui.Show(DrawWindow);
  program_.Gui.ShowMessage(
      program_.MainWindow, words.Tr("TSettingsDraw", "Fehler beim Zeichnen"),
      WithDetail(words,
                 gui::Arg(words.Tr("TSettingsDraw", "Die Textur konnte nicht gezeichnet werden: %1."),
                          {ErrorText(words, status)}),
                 status));
}

// Every field re-reads its text on each event routed here, whatever the source, so each Value is
// current when Draw runs.
void TSettingsDraw::HandleEvent() {
  DrawMaxHeightField.Update();
  DrawNormalDeviationField.Update();
  DrawTextureDeviationField.Update();
  DrawReferenceDeviationField.Update();
  DrawLightXField.Update();
  DrawLightYField.Update();
  DrawLightIntensityField.Update();

  gui::Toolkit& gui = program_.Gui;
  const gui::Gadget source = gui.EventSource();
  switch (gui.EventKind()) {
    // A click on a swatch is taken on mouse-up, and each colour goes by reference to its Program
    // variable.
    case gui::EventId::kMouseUp:
      if (source == DrawAmbientSwatch) ChooseColor(DrawAmbientSwatch, program_.DrawAmbientColor);
      if (source == DrawLightSwatch) ChooseColor(DrawLightSwatch, program_.DrawLightColor);
      break;
    case gui::EventId::kAction:
      if (source == DrawLoadButton) LoadReferencePicture();
      break;
    default:
      break;
  }
}

// The requester starts at the current colour; cancelling it leaves both the colour and the swatch
// unchanged.
void TSettingsDraw::ChooseColor(gui::Gadget swatch, Argb& color) {
  const gui::Rgb start{int(RedOf(color)), int(GreenOf(color)), int(BlueOf(color))};
  const std::optional<gui::Rgb> chosen = program_.Gui.RequestColor(start);
  if (!chosen) return;
  // Written through the reference, so Program's colour changes and the next Draw uses it.
  color = MakeArgb(255, unsigned(chosen->Red), unsigned(chosen->Green), unsigned(chosen->Blue));
  ShowColor(swatch, color);
}

void TSettingsDraw::LoadReferencePicture() {
  gui::Toolkit& gui = program_.Gui;
  const std::string path = gui.RequestFile(gui::FileRequest{.Title = program_.Words.Tr("TSettingsDraw", "Laden"),
                                                            .Extensions = "bmp,png,jpg,jpeg",
                                                            .Save = false,
                                                            .StartPath = ""});
  // No path chosen, so there is nothing to load.
  if (path.empty()) return;
  using Loaded = Expected<std::unique_ptr<TImage>>;
  // A pipe or device is read on the background job and a regular file at once; either way, the
  // second lambda runs on the GUI thread.
  ReadThen<Loaded>(
      program_, path, [path](const CancelToken& cancel) { return LoadImage(path, cancel); },
      [this, path](Loaded loaded) {
        gui::Toolkit& gui = program_.Gui;
        // A cancelled read is only noted; the picture and the radios stay as they were.
        if (!loaded && loaded.AsStatus().Code() == ErrorCode::kCancelled) return NoteCancelled(program_);
        if (!loaded) {
          // The earlier picture, its preview and the radio buttons stay as they were.
          gui.ShowMessage(DrawWindow, program_.Words.Tr("TSettingsDraw", "Fehler beim Laden"),
                          WithDetail(program_.Words,
                                     gui::Arg(program_.Words.Tr("TSettingsDraw",
                                                                "Das Bild \"%1\" konnte nicht geladen werden: %2."),
                                              {path, ErrorText(program_.Words, loaded, path)}),
                                     loaded));
          return;
        }
        // The document's change reaches ShowPicture through the observer, which shows the preview
        // and enables the reference radio.
        program_.Doc.PictureLoaded(std::move(loaded).Value(), path);
        // Loading a picture here also switches the dialog to the reference mode.
        SelectMode(DrawMode::kReference);
      });
}

// Shows frame 0 of the picture. Enabling the radio here keeps the reference mode selectable only
// once a picture exists.
void TSettingsDraw::ShowPicture() {
  gui::Toolkit& gui = program_.Gui;
  // The toolkit copies the pixels.
  gui.SetPanelPixmap(DrawReferencePreview, program_.ReferenceImage->Frame(0));
  gui.Enable(DrawReferenceRadio);
}

// Sets each of the four radios explicitly, one to 1 and the rest to 0. SetChoice never passes
// kCaustics, which would leave all four cleared.
void TSettingsDraw::SelectMode(DrawMode mode) {
  gui::Toolkit& gui = program_.Gui;
  // Setting a radio's state does not clear the others of its group.
  gui.SetButtonState(DrawHeightmapRadio, mode == DrawMode::kHeightmap ? 1 : 0);
  gui.SetButtonState(DrawNormalMapRadio, mode == DrawMode::kNormalMap ? 1 : 0);
  gui.SetButtonState(DrawTextureRadio, mode == DrawMode::kTexture ? 1 : 0);
  gui.SetButtonState(DrawReferenceRadio, mode == DrawMode::kReference ? 1 : 0);
}

void TSettingsDraw::SetChoice(const DrawSettings& draw) {
  // The draw dialog has no caustics mode: its own choice stays.
  if (draw.Mode != DrawMode::kCaustics) SelectMode(draw.Mode);
  // The strength belongs to the mode's own field; the others keep theirs.
  switch (draw.Mode) {
    case DrawMode::kHeightmap:
      DrawMaxHeightField.Set(draw.Strength);
      break;
    case DrawMode::kNormalMap:
      DrawNormalDeviationField.Set(draw.Strength);
      break;
    case DrawMode::kTexture:
      DrawTextureDeviationField.Set(draw.Strength);
      break;
    case DrawMode::kReference:
      DrawReferenceDeviationField.Set(draw.Strength);
      break;
    // Caustics has no field here, so its strength is dropped.
    case DrawMode::kCaustics:
      break;
  }
  // The light fields are set in every mode, even when the mode does not use them.
  DrawLightXField.Set(draw.LightX);
  DrawLightYField.Set(draw.LightY);
  DrawLightIntensityField.Set(draw.LightIntensity);
  // Colours as the colour requester gives them: alpha 255.
  program_.DrawAmbientColor = draw.Ambient | 0xFF000000u;
  program_.DrawLightColor = draw.Light | 0xFF000000u;
  // Repaints the swatches, because writing Program's colours alone does not.
  SetValues();
}

}  // namespace vundral::ui
