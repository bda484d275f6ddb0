#include "ui/shell.h"

#include "ui/menu.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"

namespace vundral::ui {

using gui::Tr;
namespace {

constexpr int kTicksPerSecond = 60;
constexpr std::int32_t kFramePeriodMs = 100;

// The millisecond clock wraps around; adding to it must wrap the same way.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}

}  // namespace

TMain::TMain(Program& program) : program_(program) {
  gui::Toolkit& gui = program.Gui;
  namespace ws = gui::WindowStyle;

  Timer = gui.CreateTimer(kTicksPerSecond);
  // The nominal position 100, 100 is superseded by the centring.
  program.MainWindow =
      gui.CreateWindow("Vundral v1.0", 100, 100, cWidth, cHeight, gui::kNoGadget,
                       ws::kTitleBar | ws::kResizable | ws::kMenuBar | ws::kStatusBar |
                           ws::kClientSize | ws::kCentered);
  program.MainMenu = std::make_unique<TMenu>(program);
  program.WaterDialog = std::make_unique<TSettingsWater>(program);
  program.BlurDialog = std::make_unique<TSettingsBlur>(program);
  program.DrawDialog = std::make_unique<TSettingsDraw>(program);
  program.ExportDialog = std::make_unique<TSettingsExport>(program);
  const gui::Size client = gui.ClientSize(program.MainWindow);
  program.PreviewCanvas =
      gui.CreateCanvas(0, 0, client.Width, client.Height, program.MainWindow, 0);
  // The canvas keeps filling the client area when the window is resized.
  gui.SetLayout(program.PreviewCanvas, true, true, true, true);
  gui.SetMinimumClientSize(program.MainWindow, cMinWidth, cMinHeight);
  program.Werkbank = std::make_unique<TWerkbank>(program);
  program.UpdateCommands();
}

void TMain::Run() {
  for (;;) RunOnce();
}

void TMain::RunOnce() {
  gui::Toolkit& gui = program_.Gui;
  gui.WaitEvent();
  switch (gui.EventKind()) {
    case gui::EventId::kTimerTick:
      gui.RequestRedraw(program_.PreviewCanvas);
      break;
    case gui::EventId::kPaint:
      DrawPreview();  // the preview canvas is the only canvas
      break;
    case gui::EventId::kWindowClose:
      // The dialogs' close boxes are left alone: they are left by their buttons.
      if (gui.EventSource() == program_.MainWindow) gui.Exit(0);
      break;
    default:
      break;
  }
  program_.MainMenu->Update();
  program_.WaterDialog->Update();
  program_.BlurDialog->Update();
  program_.DrawDialog->Update();
  program_.ExportDialog->Update();
  program_.Werkbank->Update();
  program_.UpdateCommands();
}

void TMain::DrawPreview() {
  gui::Toolkit& gui = program_.Gui;
  const gui::Gadget canvas = program_.PreviewCanvas;
  gui.ActivateCanvas(canvas);
  const gui::Size size = gui.GadgetSize(canvas);
  gui.SetViewport(0, 0, size.Width, size.Height);
  gui.ClearCanvas();

  const TWaterTexture* texture = program_.CurrentTexture.get();
  if (texture == nullptr || texture->Image == nullptr) {
    gui.DrawText(Tr("TMain", "Noch keine Textur erzeugt"), 0, 0);
    gui.Present();
    return;
  }

  const std::int32_t now = gui.Millisecs();
  if (now > FrameTime) {
    FrameTime = WrappingAdd(now, kFramePeriodMs);
    Frame = (Frame + 1) % texture->Frames;
  }
  // Frame is not reduced when a texture with fewer frames replaces another,
  // so the index drawn is kept within this image's frames.
  const TImage* drawn = texture->Image.get();
  int shown = Frame % drawn->Frames();
  program_.PreviewFrame = shown;
  // A reshade's first frame stands still in place of the old frames.
  if (const TImage* interim = program_.InterimFrame.get();
      interim != nullptr && interim->Width() == drawn->Width() && interim->Height() == drawn->Height()) {
    drawn = interim;
    shown = 0;
  }
  const TImage& image = *drawn;

  // One more row and column than fit whole; the viewport clips them.
  const int cols = size.Width / texture->Width;
  const int rows = size.Height / texture->Height;
  for (int row = 0; row <= rows; ++row) {
    for (int col = 0; col <= cols; ++col) {
      gui.DrawFrame(image, col * texture->Width, row * texture->Height, shown);
    }
  }
  gui.Present();
}

}  // namespace vundral::ui
