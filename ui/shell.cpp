#include "ui/shell.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "ui/jobs.h"
#include "ui/menu.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"
#include "ui/view_menu.h"

namespace vundral::ui {

namespace {

constexpr int kTicksPerSecond = 60;

// The millisecond clock wraps around; adding to it must wrap the same way.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}

// The views that follow every command of the document: the dialogs' fields,
// the commands' enablement and the preview.
void FollowDocument(Program& program, Changes changes) {
  if (changes == Change::kRandom) return;  // nothing shown reads the random source
  if ((changes & Change::kLive) != 0) {
    // The dialogs open with what the preview shows: the Werkbank's result.
    const PipelineSettings& made = program.Made.Pipeline;
    program.WaterDialog->SetValues(made.Water);
    program.BlurDialog->SetChoice(made.Blur, made.Radius);
    if (made.Draw.Mode != DrawMode::kReference || program.ReferenceImage) program.DrawDialog->SetChoice(made.Draw);
  }
  program.UpdateCommands();
  if ((changes & Change::kTexture) != 0) program.Gui.RequestRedraw(program.MainWindow);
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
  program.Job = std::make_unique<JobManager>(program);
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
  // After the Werkbank's observer, whose state the enablement reads.
  program.Doc.Observe([&program](Changes changes) { FollowDocument(program, changes); });
  // The playback keys go to the preview unless a field was chosen.
  gui.SetKeyboardHome(program.MainWindow, program.PreviewCanvas);
  program.UpdateCommands();
  UpdateTimer();
}

void TMain::UpdateTimer() {
  const TWaterTexture* texture = program_.CurrentTexture.get();
  const bool playing = texture != nullptr && texture->Image != nullptr && texture->Image->Frames() > 1 &&
                       !(program_.ViewMenu && program_.ViewMenu->View.Paused);
  const bool working = program_.JobRunning() || (program_.Werkbank && program_.Werkbank->Working());
  const bool running = playing || working;
  if (running == timerRunning_) return;
  timerRunning_ = running;
  program_.Gui.SetTimerRunning(Timer, running);
}

void TMain::Run() {
  for (;;) RunOnce();
}

void TMain::RunOnce() {
  // Steps report their failures as values; what still escapes one (memory
  // running out in a small allocation, an exception from a library) ends
  // that command, not the program. gui::ExitRequest is how the program ends.
  try {
    HandleEvent();
  } catch (const gui::ExitRequest&) {
    throw;
  } catch (const std::bad_alloc&) {
    ReportEscaped(program_.Words.Tr("TMain", "Für den letzten Befehl reicht der Speicher nicht; er wurde abgebrochen."),
                  {});
  } catch (const std::exception& e) {
    ReportEscaped(program_.Words.Tr("TMain", "Der letzte Befehl ist an einem unerwarteten Fehler gescheitert."),
                  e.what());
  } catch (...) {
    ReportEscaped(program_.Words.Tr("TMain", "Der letzte Befehl ist an einem unerwarteten Fehler gescheitert."), {});
  }
}

void TMain::ReportEscaped(const std::string& sentence, const std::string& detail) {
  try {
    std::string text = sentence;
    if (!detail.empty()) text += "\n\n" + gui::Arg(program_.Words.Tr("TMain", "Technische Meldung: %1"), {detail});
    program_.Gui.ShowMessage(program_.MainWindow, program_.Words.Tr("TMain", "Fehler"), text);
  } catch (...) {
    // Not even the message could be made: the terminal, if there is one.
    std::fputs("vundral: the last command failed\n", stderr);
  }
}

void TMain::HandleEvent() {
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
  // Every part looks at every event: each reads its own gadgets' events
  // from the toolkit's one current event. What the document's commands
  // change reaches the views through their observers, not through these.
  program_.MainMenu->Update();
  program_.WaterDialog->Update();
  program_.BlurDialog->Update();
  program_.DrawDialog->Update();
  program_.ExportDialog->Update();
  program_.ViewMenu->Update();
  // Before the Werkbank: the jobs' news and ends reach it through their
  // callbacks (a finished save hands over what it held back).
  program_.Job->Update();
  program_.Werkbank->Update();
  // Still after every event, for the states that are not the document's and
  // tell nobody when they change: a dialog's window shown or hidden, the job
  // in the background starting and ending, the preview's pause, a Werkbank
  // change settling; and the timer, which runs while any of them moves.
  program_.UpdateCommands();
  UpdateTimer();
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
    gui.DrawText(program_.Words.Tr("TMain", "Noch keine Textur erzeugt"), 0, 0);
    gui.Present();
    return;
  }

  PreviewView& view = program_.ViewMenu->View;
  const std::int32_t now = gui.Millisecs();
  double blend = 0.0;
  if (view.Paused) {
    // Single frames step from the one shown; the clock stands still.
    const int frames = texture->Frames;
    Frame = ((Frame + view.PendingSteps) % frames + frames) % frames;
    view.PendingSteps = 0;
  } else if (view.Blending != BlendMode::kNone) {
    // Blending, the flipbook runs on the display's clock: every tick shows
    // the position it has reached, frame k plus the blend b.
    const double position = program_.ViewMenu->ClockPosition(now, texture->Frames, Frame);
    Frame = std::int32_t(position);
    blend = position - double(Frame);
  } else if (now > FrameTime) {
    FrameTime = WrappingAdd(now, view.FramePeriodMs());
    Frame = (Frame + 1) % texture->Frames;
  }
  // Frame is not reduced when a texture with fewer frames replaces another,
  // so the index drawn is kept within this image's frames.
  const int shown = Frame % texture->Image->Frames();
  program_.PreviewFrame = shown;
  // A reshade's first frame stands still in place of the old frames.
  const TImage* drawn = texture->Image.get();
  int drawnFrame = shown;
  if (const TImage* interim = program_.InterimFrame.get();
      interim != nullptr && interim->Width() == drawn->Width() && interim->Height() == drawn->Height()) {
    drawn = interim;
    drawnFrame = 0;
  }
  const TImage* image = &program_.ViewMenu->ShownImage(*drawn, drawnFrame);
  if (drawn == texture->Image.get()) {
    if (const TImage* between = program_.ViewMenu->InBetween(*drawn, drawnFrame, blend); between != nullptr) {
      image = between;
      drawnFrame = 0;
    }
  }

  const double zoom = ShownZoom(view, size, texture->Width, texture->Height);
  const TileGrid grid = LayTiles(size, texture->Width, texture->Height, zoom, view.Tiles);
  const bool actualSize = grid.TileWidth == texture->Width && grid.TileHeight == texture->Height;
  for (int row = 0; row < grid.Rows; ++row) {
    for (int col = 0; col < grid.Columns; ++col) {
      const int x = grid.OriginX + col * grid.TileWidth;
      const int y = grid.OriginY + row * grid.TileHeight;
      if (actualSize) {
        gui.DrawFrame(*image, x, y, drawnFrame);
      } else {
        gui.DrawFrameScaled(*image, x, y, grid.TileWidth, grid.TileHeight, drawnFrame);
      }
    }
  }
  program_.ViewMenu->ShowInfo(shown, texture->Image->Frames(), texture->Width, texture->Height, zoom, blend);
  gui.Present();
}

}  // namespace vundral::ui
