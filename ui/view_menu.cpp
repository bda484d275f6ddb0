/*
 * Builds the preview's view menu and keeps the PreviewView state it edits: zoom and fitting,
 * tiling, pause and single-frame steps, playback speed, lighting and blending between frames. The
 * constructor adds each command through Item into the program's command table. The setters change
 * View, keep each group's check marks acting as one choice and ask for a canvas redraw. While the
 * preview is drawn it calls ClockPosition for the blended flipbook position, ShownImage and
 * InBetween for the lit or blended frame, and ShowInfo for the status line. RouteCanvas hands the
 * canvas's wheel and mouse events to zoom and light dragging.
 */
#include "ui/view_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/blend_report.h"
#include "messages/translation.h"
#include "ui/settings_export.h"

namespace vundral::ui {

// The first caller creates the Ansicht menu and stores it in program.MenuView; every later caller
// gets that same gadget.
gui::Gadget EnsureViewMenu(Program& program) {
  if (program.MenuView == gui::kNoGadget) {
    program.MenuView = program.Gui.CreateMenuItem(program.Words.Tr("TMenu", "&Ansicht"), 0, program.MainWindow);
  }
  return program.MenuView;
}

TViewMenu::TViewMenu(Program& program) : program_(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  CommandTable& commands = program.Commands;
  menu_ = EnsureViewMenu(program);
  // The zoom steps from what is shown, fitted or not.
  auto shownZoom = [this] {
    const TWaterTexture* texture = program_.CurrentTexture.get();
    // With no texture nothing is fitted, so the stored zoom is the base of the step.
    return texture != nullptr
               ? ShownZoom(View, program_.Gui.GadgetSize(program_.PreviewCanvas), texture->Width, texture->Height)
               : View.Zoom;
  };
  commands.AddSeparator(gui, menu_);
  Item(words.Tr("TViewMenu", "Ver&größern"), cViewZoomIn, "Ctrl++", false,
       [this, shownZoom] { SetZoom(ZoomStep(shownZoom(), 1)); });
  Item(words.Tr("TViewMenu", "Ver&kleinern"), cViewZoomOut, "Ctrl+-", false,
       [this, shownZoom] { SetZoom(ZoomStep(shownZoom(), -1)); });
  Item(words.Tr("TViewMenu", "&Einpassen"), cViewFit, "Ctrl+0", false, [this] {
    View.Fit = true;
    Redraw();
  });
  Item(words.Tr("TViewMenu", "&Originalgröße (1:1)"), cViewActualSize, "Ctrl+1", false, [this] { SetZoom(1.0); });
  commands.AddSeparator(gui, menu_);
  // The four tiling items are checkable, and SetTiles sets exactly one of them.
  ItemTilesOne =
      Item(words.Tr("TViewMenu", "Kacheln &1 × 1"), cViewTilesOne, nullptr, true, [this] { SetTiles(Tiling::kOne); });
  ItemTilesTwo =
      Item(words.Tr("TViewMenu", "Kacheln &2 × 2"), cViewTilesTwo, nullptr, true, [this] { SetTiles(Tiling::kTwo); });
  ItemTilesThree = Item(words.Tr("TViewMenu", "Kacheln &3 × 3"), cViewTilesThree, nullptr, true,
                        [this] { SetTiles(Tiling::kThree); });
  ItemTilesFill = Item(words.Tr("TViewMenu", "Kacheln &füllen das Fenster"), cViewTilesFill, nullptr, true,
                       [this] { SetTiles(Tiling::kFill); });
  commands.AddSeparator(gui, menu_);
  ItemPause = Item(words.Tr("TViewMenu", "&Pause"), cViewPause, "Space", true, [this] { SetPaused(!View.Paused); });
  // Single frames only while paused: playing, the keys would be lost anyway.
  const EnabledRule paused = [](const CommandState& s) { return s.Paused; };
  ItemPreviousFrame = Item(
      words.Tr("TViewMenu", "&Voriges Bild"), cViewPreviousFrame, "Left", false, [this] { StepFrame(-1); }, paused);
  ItemNextFrame = Item(
      words.Tr("TViewMenu", "&Nächstes Bild"), cViewNextFrame, "Right", false, [this] { StepFrame(1); }, paused);
  // Only the rate changes here. ClockPosition sees the new rate on its next call and carries on
  // from its last position.
  Item(words.Tr("TViewMenu", "&Schneller abspielen"), cViewFaster, "Up", false,
       [this] { View.FramesPerSecond = SpeedStep(View.FramesPerSecond, 1); });
  Item(words.Tr("TViewMenu", "&Langsamer abspielen"), cViewSlower, "Down", false,
       [this] { View.FramesPerSecond = SpeedStep(View.FramesPerSecond, -1); });
  commands.AddSeparator(gui, menu_);
  ItemLit = Item(words.Tr("TViewMenu", "&Beleuchtet (Normalmap)"), cViewLit, "L", true, [this] {
    // View.Lit follows the item's check mark as read when the command runs.
    View.Lit = program_.Gui.ButtonState(ItemLit) != 0;
    Redraw();
  });
  Item(words.Tr("TViewMenu", "Grun&dfarbe der Beleuchtung..."), cViewLitColor, nullptr, false,
       [this] { ChooseLitColor(); });
  commands.AddSeparator(gui, menu_);
  // How an engine plays the flipbook between its frames; the playback
  // speed above is the flipbook's rate.
  ItemBlendNone = Item(words.Tr("TViewMenu", "&Zwischenbilder: ohne"), cViewBlendNone, nullptr, true,
                       [this] { SetBlending(BlendMode::kNone); });
  ItemBlendCrossfade = Item(words.Tr("TViewMenu", "Zwischenbilder: &überblendet"), cViewBlendCrossfade, nullptr, true,
                            [this] { SetBlending(BlendMode::kCrossfade); });
  ItemBlendMotion = Item(words.Tr("TViewMenu", "Zwischenbilder: &mit Bewegungsvektoren"), cViewBlendMotion, nullptr,
                         true, [this] { SetBlending(BlendMode::kMotion); });
  // These run after all items exist, because each setter writes its items' check states. SetPaused
  // also calls StateChanged, so enablement and the timer start out right.
  SetTiles(Tiling::kFill);
  SetPaused(false);
  SetBlending(BlendMode::kNone);
}

void TViewMenu::ChooseLitColor() {
  const Argb base = View.Light.Base;
  const auto chosen = program_.Gui.RequestColor(gui::Rgb{int(RedOf(base)), int(GreenOf(base)), int(BlueOf(base))});
  // An empty result, meaning no colour was chosen, leaves the light unchanged.
  if (!chosen) return;
  View.Light.Base = MakeArgb(255, unsigned(chosen->Red), unsigned(chosen->Green), unsigned(chosen->Blue));
  // LightVersion goes to litFrames_.Frame together with the light, so it is bumped on every change
  // of View.Light.
  ++View.LightVersion;
  Redraw();
}

void TViewMenu::SetBlending(BlendMode mode) {
  gui::Toolkit& gui = program_.Gui;
  View.Blending = mode;
  // With the clock stopped, the next ClockPosition call starts again from the frame that is shown.
  clockRunning_ = false;
  // The three act as one choice.
  gui.SetButtonState(ItemBlendNone, mode == BlendMode::kNone ? 1 : 0);
  gui.SetButtonState(ItemBlendCrossfade, mode == BlendMode::kCrossfade ? 1 : 0);
  gui.SetButtonState(ItemBlendMotion, mode == BlendMode::kMotion ? 1 : 0);
  Redraw();
}

double TViewMenu::ClockPosition(std::int32_t now, int frames, int frame) {
  // With no frames the position is 0, which also keeps the modulo and fmod below away from zero.
  if (frames <= 0) return 0.0;
  // Started (after a pause, a new blending) from the frame shown; a new rate
  // goes on from where it was.
  if (!clockRunning_) clockLast_ = double(frame % frames);
  // The clock restarts after a stop or a rate change. Example: at clockLast_ 3.4 the rate goes
  // from 10 to 20 at now 5000; 100 ms later the position is 3.4 + 0.1 × 20 = 5.4, reduced modulo
  // the frame count.
  if (!clockRunning_ || clockRate_ != View.FramesPerSecond) {
    clockFrom_ = std::fmod(clockLast_, double(frames));
    clockStart_ = now;
    clockRate_ = View.FramesPerSecond;
    clockRunning_ = true;
  }
  // Subtracting as unsigned and reading the result as signed keeps the elapsed time right across
  // the wrap of the millisecond clock.
  const double elapsed = double(std::int32_t(std::uint32_t(now) - std::uint32_t(clockStart_))) / 1000.0;
  clockLast_ = std::fmod(clockFrom_ + elapsed * double(clockRate_), double(frames));
  // fmod keeps the sign of a negative sum, for example when now lies before clockStart_, so the
  // position is held at 0.
  if (clockLast_ < 0) clockLast_ = 0;
  return clockLast_;
}

const std::vector<MotionField>& TViewMenu::Vectors() {
  const TWaterTexture* texture = program_.CurrentTexture.get();
  // The vectors are always asked for, together with the export dialog's axis, depth, format and
  // kind when that dialog exists.
  ExportSettings form;
  form.MotionVectors = true;
  if (program_.ExportDialog) {
    const ExportSettings chosen = program_.ExportDialog->Wanted().Export;
    form.MotionYAxis = chosen.MotionYAxis;
    form.MotionDepth = chosen.MotionDepth;
    form.Format = chosen.Format;
    form.MotionVectorKind = chosen.MotionVectorKind;
  }
  // Made in the background; until they are ready (or where the heights are
  // gone) the preview cross-fades.
  return vectors_.For(texture, form);
}

const TImage* TViewMenu::InBetween(const TImage& image, int k, double b) {
  // No in-between is made without blending, at b of 0 (frame k itself), or for fewer than two
  // frames.
  if (View.Blending == BlendMode::kNone || b <= 0.0 || image.Frames() < 2) return nullptr;
  const MotionField* v0 = nullptr;
  const MotionField* v1 = nullptr;
  if (View.Blending == BlendMode::kMotion) {
    const std::vector<MotionField>& vectors = Vectors();
    // Vectors are used only with exactly one per frame, or else v0 and v1 stay null. v1 wraps
    // around: with 8 frames, k = 7 pairs with vectors[0].
    if (int(vectors.size()) == image.Frames()) {
      v0 = &vectors[std::size_t(k)];
      v1 = &vectors[std::size_t((k + 1) % image.Frames())];
    }
  }
  // With lighting on, the blended frame is lit using the drawing's normals and the view's light.
  if (Lighting())
    return &blend_.BlendLit(image, k, b, View.Blending, v0, v1, program_.Made.Pipeline.Draw.Normals, View.Light);
  return &blend_.Blend(image, k, b, View.Blending, v0, v1);
}

void TViewMenu::ShowInfo(int frame, int frames, int width, int height, double zoom, double blend) {
  const gui::Translation& words = program_.Words;
  // Without blending, or while paused, there is no b to show, so the shorter line is used.
  if (View.Blending == BlendMode::kNone || View.Paused) {
    ShowInfo(frame, frames, width, height, zoom);
    return;
  }
  // b with two decimals, the decimal sign as the zoom writes it.
  char digits[16];
  // A blend of 0.374 gives "0.37", and words.Decimal then puts in the translation's decimal sign.
  std::snprintf(digits, sizeof digits, "%.2f", blend);
  const std::string shown = words.Decimal(digits);
  std::string info = gui::Arg(words.Tr("TViewMenu", "Frame %1 / %2   b = %3   %4 × %5   %6"),
                              {std::to_string(frame + 1), std::to_string(frames), shown, std::to_string(width),
                               std::to_string(height), ZoomText(words, zoom)});
  // While blending, the rate is always shown, even at 10 frames a second.
  info += "   " + gui::Arg(words.Tr("TViewMenu", "%1 Bilder/s"), {std::to_string(View.FramesPerSecond)});
  // The status bar is written only when the text changed, since this runs on each preview draw.
  if (info == info_) return;
  info_ = info;
  program_.Gui.SetStatusInfo(program_.MainWindow, info);
}

gui::Gadget TViewMenu::Item(const std::string& text, int tag, const char* keys, bool checkable,
                            std::function<void()> run, EnabledRule enabled) {
  // A null keys means no shortcut, and every shortcut acts within the window. The returned gadget
  // is what the setters use to set check states.
  Command command(tag, text, std::move(run));
  if (keys != nullptr) command.Shortcut = keys;
  command.ShortcutKeys = Command::KeyScope::kWindow;
  if (checkable) command.CheckMark = Command::Mark::kToggle;
  command.Enabled = std::move(enabled);
  return program_.Commands.Add(program_.Gui, menu_, std::move(command));
}

// This only asks for a redraw, and the paint comes later. Before the canvas exists it does
// nothing.
void TViewMenu::Redraw() {
  // The canvas comes after the menus.
  if (program_.PreviewCanvas != gui::kNoGadget) program_.Gui.RequestRedraw(program_.PreviewCanvas);
}

void TViewMenu::SetTiles(Tiling tiles) {
  gui::Toolkit& gui = program_.Gui;
  View.Tiles = tiles;
  // The four act as one choice.
  gui.SetButtonState(ItemTilesOne, tiles == Tiling::kOne ? 1 : 0);
  gui.SetButtonState(ItemTilesTwo, tiles == Tiling::kTwo ? 1 : 0);
  gui.SetButtonState(ItemTilesThree, tiles == Tiling::kThree ? 1 : 0);
  gui.SetButtonState(ItemTilesFill, tiles == Tiling::kFill ? 1 : 0);
  Redraw();
}

void TViewMenu::SetZoom(double zoom) {
  // An explicit zoom ends fitting, so the chosen factor is the one shown.
  View.Fit = false;
  View.Zoom = zoom;
  Redraw();
}

void TViewMenu::SetPaused(bool paused) {
  gui::Toolkit& gui = program_.Gui;
  View.Paused = paused;
  // A pause or a resume drops steps not yet shown. Stopping the clock makes blended playback start
  // again from the frame shown.
  View.PendingSteps = 0;
  clockRunning_ = false;
  gui.SetButtonState(ItemPause, paused ? 1 : 0);
  // The single-frame items follow from the command table's rule, and the
  // timer stops or starts.
  program_.StateChanged();
  Redraw();
}

void TViewMenu::StepFrame(int step) {
  if (!View.Paused) return;
  // Steps add up until the next draw, which applies them modulo the frame count: two Left presses
  // give -2.
  View.PendingSteps += step;
  Redraw();
}

bool TViewMenu::Lighting() const {
  const TWaterTexture* texture = program_.CurrentTexture.get();
  // The normals come from the drawing, so lighting needs a normal-map drawing as well as View.Lit
  // and a drawn image.
  return View.Lit && texture != nullptr && texture->Image != nullptr &&
         program_.Made.Pipeline.Draw.Mode == DrawMode::kNormalMap;
}

void TViewMenu::DragLight(int x, int y) {
  if (!Lighting()) return;
  const gui::Size canvas = program_.Gui.GadgetSize(program_.PreviewCanvas);
  // The canvas's centre lights straight on, its nearer edges from the rim.
  const double radius = std::max(1, std::min(canvas.Width, canvas.Height) / 2);
  View.Light = LitLight::Towards((x - canvas.Width / 2.0) / radius, (y - canvas.Height / 2.0) / radius, View.Light);
  ++View.LightVersion;
  Redraw();
}

const TImage& TViewMenu::ShownImage(const TImage& image, int frame) {
  // Unlit, the image itself is returned; lit, the frame comes from litFrames_ for the current
  // light and version.
  if (!Lighting()) return image;
  return litFrames_.Frame(image, frame, program_.Made.Pipeline.Draw.Normals, View.Light, View.LightVersion);
}

void TViewMenu::ShowInfo(int frame, int frames, int width, int height, double zoom) {
  const gui::Translation& words = program_.Words;
  std::string info = gui::Arg(words.Tr("TViewMenu", "Frame %1 / %2   %3 × %4   %5"),
                              {std::to_string(frame + 1), std::to_string(frames), std::to_string(width),
                               std::to_string(height), ZoomText(words, zoom)});
  if (View.Paused) info += "   " + words.Tr("TViewMenu", "angehalten");
  // A rate of 10 frames a second is left out; any other rate is shown, unless paused.
  if (View.FramesPerSecond != 10 && !View.Paused) {
    info += "   " + gui::Arg(words.Tr("TViewMenu", "%1 Bilder/s"), {std::to_string(View.FramesPerSecond)});
  }
  if (info == info_) return;
  info_ = info;
  program_.Gui.SetStatusInfo(program_.MainWindow, info);
}

void TViewMenu::RouteCanvas(gui::Gadget canvas) {
  EventRoutes& routes = program_.Routes;
  routes.Route(canvas, gui::EventId::kMouseWheel, [this](const gui::Event& event) {
    gui::Toolkit& gui = program_.Gui;
    const TWaterTexture* texture = program_.CurrentTexture.get();
    const double zoom = texture != nullptr
                            ? ShownZoom(View, gui.GadgetSize(program_.PreviewCanvas), texture->Width, texture->Height)
                            : View.Zoom;
    // The wheel's Data goes to ZoomStep as the step, counted from the zoom that is shown.
    SetZoom(ZoomStep(zoom, event.Data));
  });
  const auto drag = [this](const gui::Event& event) { DragLight(event.X, event.Y); };
  // Pressing and dragging both move the light; DragLight ignores them when the preview is not lit.
  routes.Route(canvas, gui::EventId::kMouseDown, drag);
  routes.Route(canvas, gui::EventId::kMouseDrag, drag);
}

}  // namespace vundral::ui
