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
  // The enablement at once; the timer, which runs while the texture has
  // frames to play, with the states that are not the document's.
  program.StateChanged();
  if ((changes & Change::kTexture) != 0) program.Gui.RequestRedraw(program.MainWindow);
}

}  // namespace

TMain::TMain(Program& program) : program_(program) {
  gui::Toolkit& gui = program.Gui;
  namespace ws = gui::WindowStyle;

  Timer = gui.CreateTimer(kTicksPerSecond);
  // Every tick redraws the preview first, then moves the jobs' bars.
  program.Routes.Listen(gui::EventId::kTimerTick,
                        [&program](const gui::Event&) { program.Gui.RequestRedraw(program.PreviewCanvas); });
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
  // The shell's own events: the main window's close box and the preview's
  // paint.
  EventRoutes& routes = program.Routes;
  routes.Route(program.MainWindow, gui::EventId::kWindowClose, [&gui](const gui::Event&) { gui.Exit(0); });
  routes.Route(program.PreviewCanvas, gui::EventId::kPaint, [this](const gui::Event&) { DrawPreview(); });
  program.ViewMenu->RouteCanvas(program.PreviewCanvas);
  // After the Werkbank's listener, which may take the dialogs' texture.
  program.States.Listen([this] {
    program_.UpdateCommands();
    UpdateTimer();
  });
  program.UpdateCommands();
  UpdateTimer();
}

bool TMain::TimerWanted() const {
  const TWaterTexture* texture = program_.CurrentTexture.get();
  const bool playing = texture != nullptr && texture->Image != nullptr && texture->Image->Frames() > 1 &&
                       !(program_.ViewMenu && program_.ViewMenu->View.Paused);
  const bool working = program_.JobRunning() || (program_.Werkbank && program_.Werkbank->Working());
  return playing || working;
}

void TMain::UpdateTimer() {
  const bool running = TimerWanted();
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
  // The event goes to the owner of its source (ui/event_routes.h); nobody
  // else looks at it. What its handling changes is told: the document's
  // commands to the document's observers, the rest through StateChanged,
  // whose listeners run once the owner has returned.
  StateNotifier::Hold hold(program_.States);
  program_.Routes.Dispatch(gui.CurrentEvent());
  hold.Release();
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
