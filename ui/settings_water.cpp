#include "ui/settings_water.h"

#include "ui/dialog_style.h"
#include "ui/parameter_field.h"

#include <string>

#include "messages/error_text.h"
#include "ui/jobs.h"
#include "ui/feedback.h"
#include "ui/settings_blur.h"

namespace vundral::ui {

TSettingsWater::TSettingsWater(Program& program) : ModalDialog(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  const int group = gui::PanelStyle::kGroup;

  WaterWindow =
      gui.CreateWindow(words.Tr("TSettingsWater", "Wasser"), 0, 0, 210, 290, program.MainWindow, kDialogStyle);
  const int cw = gui.ClientSize(WaterWindow).Width;

  WaterAnimationPanel = gui.CreatePanel(words.Tr("TSettingsWater", "Animation"), 5, 5, cw - 10, 80, WaterWindow, group);
  gui.CreateLabel(words.Tr("TSettingsWater", "Grösse:"), 0, 5, 80, 22, WaterAnimationPanel, 0);
  gui.CreateLabel("x", 140, 5, 10, 22, WaterAnimationPanel, 0);
  WaterWidthField = ParameterField<std::int32_t>(gui, words, "width", {95, 0, 40, 22, WaterAnimationPanel});
  WaterHeightField = ParameterField<std::int32_t>(gui, words, "height", {150, 0, 40, 22, WaterAnimationPanel});
  gui.CreateLabel(words.Tr("TSettingsWater", "Frames:"), 0, 35, 80, 22, WaterAnimationPanel, 0);
  WaterFramesField = ParameterField<std::int32_t>(gui, words, "frames", {150, 30, 40, 22, WaterAnimationPanel});

  WaterWavesPanel = gui.CreatePanel(words.Tr("TSettingsWater", "Wellen"), 5, 90, cw - 10, 80, WaterWindow, group);
  gui.CreateLabel(words.Tr("TSettingsWater", "Anzahl:"), 0, 5, 80, 22, WaterWavesPanel, 0);
  WaterWavesField = ParameterField<std::int32_t>(gui, words, "waves", {150, 0, 40, 22, WaterWavesPanel});
  gui.CreateLabel(words.Tr("TSettingsWater", "Grösse:"), 0, 35, 80, 22, WaterWavesPanel, 0);
  gui.CreateLabel("-", 140, 35, 10, 22, WaterWavesPanel, 0);
  WaterWaveSizeMinField = ParameterField<std::int32_t>(gui, words, "size_min", {95, 30, 40, 22, WaterWavesPanel});
  WaterWaveSizeMaxField = ParameterField<std::int32_t>(gui, words, "size_max", {150, 30, 40, 22, WaterWavesPanel});

  WaterMotionPanel = gui.CreatePanel(words.Tr("TSettingsWater", "Bewegung"), 5, 175, cw - 10, 80, WaterWindow, group);
  gui.CreateLabel(words.Tr("TSettingsWater", "Geschwindigkeit:"), 0, 5, 90, 22, WaterMotionPanel, 0);
  gui.CreateLabel("-", 140, 5, 10, 22, WaterMotionPanel, 0);
  WaterWaveSpeedMinField = ParameterField<double>(gui, words, "speed_min", {95, 0, 40, 22, WaterMotionPanel});
  WaterWaveSpeedMaxField = ParameterField<double>(gui, words, "speed_max", {150, 0, 40, 22, WaterMotionPanel});
  gui.CreateLabel(words.Tr("TSettingsWater", "Richtung:"), 0, 35, 80, 22, WaterMotionPanel, 0);
  gui.CreateLabel("-", 140, 35, 10, 22, WaterMotionPanel, 0);
  WaterWaveDirectionMinField =
      ParameterField<std::int32_t>(gui, words, "direction_min", {95, 30, 40, 22, WaterMotionPanel});
  WaterWaveDirectionMaxField =
      ParameterField<std::int32_t>(gui, words, "direction_max", {150, 30, 40, 22, WaterMotionPanel});

  WaterCancelButton = gui.CreateButton(words.Tr("TSettingsWater", "Abbrechen"), 5, 265, 100, 22, WaterWindow,
                                       gui::ButtonStyle::kCancel);
  WaterNextButton =
      gui.CreateButton(words.Tr("TSettingsWater", "Weiter"), 105, 265, 100, 22, WaterWindow, gui::ButtonStyle::kOk);
  // Its window's events, and so its fields' and buttons', are its own.
  RouteEvents();
}

void TSettingsWater::BeforeShow() {
  // Values loaded from a settings file stay until they have made a texture.
  const TWaterTexture* texture = program_.CurrentTexture.get();
  if (texture != nullptr && !fieldsFromFile_) ShowValues(texture->Parameters());
}

void TSettingsWater::CreateWater() {
  gui::Toolkit& gui = program_.Gui;
  gui.Hide(WaterWindow);
  // The state the waves are drawn from, for the settings file.
  const std::int32_t seed = program_.Random.State();
  // Values as the fields hold them: a minimum above its maximum is passed on
  // unchanged, the engine draws from such a range as well.
  const WaterParameters water{WaterWidthField.Value,         WaterHeightField.Value,
                              WaterFramesField.Value,        WaterWavesField.Value,
                              WaterWaveSizeMinField.Value,   WaterWaveSizeMaxField.Value,
                              WaterWaveSpeedMinField.Value,  WaterWaveSpeedMaxField.Value,
                              WaterWaveDirectionMinField.Value, WaterWaveDirectionMaxField.Value};
  // The job draws from a copy of the program's random source, so that a
  // cancelled step leaves the next waves as they would have been.
  auto step = std::make_shared<WaterStep>();
  step->Random = program_.Random;
  program_.Job->StartStep(
      program_.Words.Tr("TSettingsWater", "Berechne Wasser. Bitte warten..."),
      [water, step](const ExecutionContext& context) {
        auto created = TWaterTexture::Create(water, step->Random, context.Part(0.0, 0.1));
        if (!created) {
          step->Outcome = created.AsStatus();
          return;
        }
        std::unique_ptr<TWaterTexture> texture = std::move(created).Value();
        step->Outcome = texture->RenderHeightmap(context.Part(0.1, 1.0));
        if (step->Outcome) step->Texture = std::move(texture);
      },
      [this, seed, step](bool cancelled) { TakeWater(*step, seed, cancelled); });
}

void TSettingsWater::TakeWater(WaterStep& step, std::int32_t seed, bool cancelled) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  if (cancelled || (!step.Outcome && step.Outcome.Code() == ErrorCode::kCancelled)) {
    // Nothing changed: the dialog is back with the values typed.
    gui.Show(WaterWindow);
    NoteStepCancelled(program_);
    return;
  }
  // Memory that cannot be had changes nothing but the random source: the
  // previous texture stays current, and the dialog is shown again so that
  // the user can lower the values and retry.
  if (!step.Outcome) {
    program_.Doc.RandomDrawn(step.Random);
    const Status& reason = step.Outcome;
    gui.Show(WaterWindow);
    const std::string width = std::to_string(WaterWidthField.Value);
    const std::string height = std::to_string(WaterHeightField.Value);
    const std::string frames = std::to_string(WaterFramesField.Value);
    std::string text;
    if (reason.Code() == ErrorCode::kOutOfMemory && reason.Details().Needed != 0) {
      // Checked before anything was allocated: how much it needs and has.
      text = gui::Arg(words.Tr("TSettingsWater",
                               "Für eine Textur von %1 × %2 Texeln mit %3 Frames reicht der "
                               "Speicher nicht: benötigt %4, verfügbar %5."),
                      {width, height, frames, ByteCountText(words, reason.Details().Needed),
                       ByteCountText(words, reason.Details().Available)});
    } else {
      text = gui::Arg(
          words.Tr("TSettingsWater", "Für eine Textur von %1 × %2 Texeln mit %3 Frames reicht der Speicher nicht."),
          {width, height, frames});
    }
    gui.ShowMessage(program_.MainWindow, words.Tr("TSettingsWater", "Zu wenig Speicher"), text);
    return;
  }
  // The preview's redraw follows the document.
  program_.Doc.WaterMade(std::move(step.Texture), seed, step.Random);
  fieldsFromFile_ = false;

  program_.BlurDialog->PopUp();
}

void TSettingsWater::SetValues(const WaterParameters& p) {
  ShowValues(p);
  fieldsFromFile_ = true;
}

void TSettingsWater::ShowValues(const WaterParameters& p) {
  WaterWidthField.Set(p.Width);
  WaterHeightField.Set(p.Height);
  WaterFramesField.Set(p.Frames);
  WaterWavesField.Set(p.Waves);
  WaterWaveSizeMinField.Set(p.WaveSizeMin);
  WaterWaveSizeMaxField.Set(p.WaveSizeMax);
  WaterWaveSpeedMinField.Set(p.WaveSpeedMin);
  WaterWaveSpeedMaxField.Set(p.WaveSpeedMax);
  WaterWaveDirectionMinField.Set(p.WaveDirectionMin);
  WaterWaveDirectionMaxField.Set(p.WaveDirectionMax);
}

void TSettingsWater::HandleEvent() {
  WaterWidthField.Update();
  WaterHeightField.Update();
  WaterFramesField.Update();
  WaterWavesField.Update();
  WaterWaveSizeMinField.Update();
  WaterWaveSizeMaxField.Update();
  WaterWaveSpeedMinField.Update();
  WaterWaveSpeedMaxField.Update();
  WaterWaveDirectionMinField.Update();
  WaterWaveDirectionMaxField.Update();
}

}  // namespace vundral::ui
