#include "ui/view_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/blend_report.h"
#include "platform/translation.h"
#include "ui/settings_export.h"

namespace vundral::ui {

using gui::Tr;

gui::Gadget EnsureViewMenu(Program& program) {
  if (program.MenuView == gui::kNoGadget) {
    program.MenuView = program.Gui.CreateMenuItem(Tr("TMenu", "&Ansicht"), 0, program.MainWindow);
  }
  return program.MenuView;
}

TViewMenu::TViewMenu(Program& program) : program_(program) {
  gui::Toolkit& gui = program.Gui;
  menu_ = EnsureViewMenu(program);
  gui.CreateMenuItem("", 0, menu_);
  Item(Tr("TViewMenu", "Ver&größern"), cViewZoomIn, "Ctrl++");
  Item(Tr("TViewMenu", "Ver&kleinern"), cViewZoomOut, "Ctrl+-");
  Item(Tr("TViewMenu", "&Einpassen"), cViewFit, "Ctrl+0");
  Item(Tr("TViewMenu", "&Originalgröße (1:1)"), cViewActualSize, "Ctrl+1");
  gui.CreateMenuItem("", 0, menu_);
  ItemTilesOne = Item(Tr("TViewMenu", "Kacheln &1 × 1"), cViewTilesOne, nullptr, true);
  ItemTilesTwo = Item(Tr("TViewMenu", "Kacheln &2 × 2"), cViewTilesTwo, nullptr, true);
  ItemTilesThree = Item(Tr("TViewMenu", "Kacheln &3 × 3"), cViewTilesThree, nullptr, true);
  ItemTilesFill = Item(Tr("TViewMenu", "Kacheln &füllen das Fenster"), cViewTilesFill, nullptr, true);
  gui.CreateMenuItem("", 0, menu_);
  ItemPause = Item(Tr("TViewMenu", "&Pause"), cViewPause, "Space", true);
  ItemPreviousFrame = Item(Tr("TViewMenu", "&Voriges Bild"), cViewPreviousFrame, "Left");
  ItemNextFrame = Item(Tr("TViewMenu", "&Nächstes Bild"), cViewNextFrame, "Right");
  Item(Tr("TViewMenu", "&Schneller abspielen"), cViewFaster, "Up");
  Item(Tr("TViewMenu", "&Langsamer abspielen"), cViewSlower, "Down");
  gui.CreateMenuItem("", 0, menu_);
  ItemLit = Item(Tr("TViewMenu", "&Beleuchtet (Normalmap)"), cViewLit, "L", true);
  Item(Tr("TViewMenu", "Grun&dfarbe der Beleuchtung..."), cViewLitColor);
  gui.CreateMenuItem("", 0, menu_);
  // How an engine plays the flipbook between its frames; the playback
  // speed above is the flipbook's rate.
  ItemBlendNone = Item(Tr("TViewMenu", "&Zwischenbilder: ohne"), cViewBlendNone, nullptr, true);
  ItemBlendCrossfade = Item(Tr("TViewMenu", "Zwischenbilder: &überblendet"), cViewBlendCrossfade, nullptr, true);
  ItemBlendMotion =
      Item(Tr("TViewMenu", "Zwischenbilder: &mit Bewegungsvektoren"), cViewBlendMotion, nullptr, true);
  SetTiles(Tiling::kFill);
  SetPaused(false);
  SetBlending(BlendMode::kNone);
}

void TViewMenu::SetBlending(BlendMode mode) {
  gui::Toolkit& gui = program_.Gui;
  View.Blending = mode;
  clockRunning_ = false;
  // The three act as one choice.
  gui.SetButtonState(ItemBlendNone, mode == BlendMode::kNone ? 1 : 0);
  gui.SetButtonState(ItemBlendCrossfade, mode == BlendMode::kCrossfade ? 1 : 0);
  gui.SetButtonState(ItemBlendMotion, mode == BlendMode::kMotion ? 1 : 0);
  Redraw();
}

double TViewMenu::ClockPosition(std::int32_t now, int frames, int frame) {
  if (frames <= 0) return 0.0;
  // Started (after a pause, a new blending) from the frame shown; a new rate
  // goes on from where it was.
  if (!clockRunning_) clockLast_ = double(frame % frames);
  if (!clockRunning_ || clockRate_ != View.FramesPerSecond) {
    clockFrom_ = std::fmod(clockLast_, double(frames));
    clockStart_ = now;
    clockRate_ = View.FramesPerSecond;
    clockRunning_ = true;
  }
  const double elapsed = double(std::int32_t(std::uint32_t(now) - std::uint32_t(clockStart_))) / 1000.0;
  clockLast_ = std::fmod(clockFrom_ + elapsed * double(clockRate_), double(frames));
  if (clockLast_ < 0) clockLast_ = 0;
  return clockLast_;
}

const std::vector<MotionField>& TViewMenu::Vectors() {
  const TWaterTexture* texture = program_.CurrentTexture.get();
  ExportSettings form;
  form.MotionVectors = true;
  if (program_.ExportDialog) {
    const ExportSettings chosen = program_.ExportDialog->Wanted().Export;
    form.MotionYAxis = chosen.MotionYAxis;
    form.MotionDepth = chosen.MotionDepth;
    form.Format = chosen.Format;
    form.MotionVectorKind = chosen.MotionVectorKind;
  }
  const void* of = texture != nullptr && !texture->Frame.empty() ? texture->Frame[0].Heightmap.get() : nullptr;
  if (of == vectorsOf_ && form == vectorsForm_) return vectors_;
  vectorsOf_ = of;
  vectorsForm_ = form;
  vectors_.clear();
  if (of == nullptr) return vectors_;
  auto made = MotionVectorFrames(*texture, form);
  if (!made) return vectors_;  // the heights are gone: cross-fading instead
  for (int k = 0; k < made.Value().Frames; ++k) vectors_.push_back(DecodedMotion(made.Value(), k, form.MotionYAxis));
  return vectors_;
}

const TImage* TViewMenu::InBetween(const TImage& image, int k, double b) {
  if (View.Blending == BlendMode::kNone || b <= 0.0 || image.Frames() < 2) return nullptr;
  const MotionField* v0 = nullptr;
  const MotionField* v1 = nullptr;
  if (View.Blending == BlendMode::kMotion) {
    const std::vector<MotionField>& vectors = Vectors();
    if (int(vectors.size()) == image.Frames()) {
      v0 = &vectors[std::size_t(k)];
      v1 = &vectors[std::size_t((k + 1) % image.Frames())];
    }
  }
  if (Lighting())
    return &blend_.BlendLit(image, k, b, View.Blending, v0, v1, program_.Made.Pipeline.Draw.Normals, View.Light);
  return &blend_.Blend(image, k, b, View.Blending, v0, v1);
}

void TViewMenu::ShowInfo(int frame, int frames, int width, int height, double zoom, double blend) {
  if (View.Blending == BlendMode::kNone || View.Paused) {
    ShowInfo(frame, frames, width, height, zoom);
    return;
  }
  // b with two decimals, the decimal sign as the zoom writes it.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.2f", blend);
  const std::string shown = gui::DecimalText(digits);
  std::string info = gui::Arg(Tr("TViewMenu", "Frame %1 / %2   b = %3   %4 × %5   %6"),
                              {std::to_string(frame + 1), std::to_string(frames), shown, std::to_string(width),
                               std::to_string(height), ZoomText(zoom)});
  info += "   " + gui::Arg(Tr("TViewMenu", "%1 Bilder/s"), {std::to_string(View.FramesPerSecond)});
  if (info == info_) return;
  info_ = info;
  program_.Gui.SetStatusInfo(program_.MainWindow, info);
}

gui::Gadget TViewMenu::Item(const std::string& text, int tag, const char* keys, bool checkable) {
  gui::Toolkit& gui = program_.Gui;
  const gui::Gadget item = gui.CreateMenuItem(text, tag, menu_);
  if (checkable) gui.SetMenuCheckable(item);
  if (keys != nullptr) gui.SetMenuShortcut(item, keys);
  return item;
}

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
  View.Fit = false;
  View.Zoom = zoom;
  Redraw();
}

void TViewMenu::SetPaused(bool paused) {
  gui::Toolkit& gui = program_.Gui;
  View.Paused = paused;
  View.PendingSteps = 0;
  clockRunning_ = false;
  gui.SetButtonState(ItemPause, paused ? 1 : 0);
  // Single frames only while paused: playing, the keys would be lost anyway.
  for (const gui::Gadget item : {ItemPreviousFrame, ItemNextFrame}) {
    if (paused) {
      gui.Enable(item);
    } else {
      gui.Disable(item);
    }
  }
  Redraw();
}

void TViewMenu::StepFrame(int step) {
  if (!View.Paused) return;
  View.PendingSteps += step;
  Redraw();
}

bool TViewMenu::Lighting() const {
  const TWaterTexture* texture = program_.CurrentTexture.get();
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
  if (!Lighting()) return image;
  return litFrames_.Frame(image, frame, program_.Made.Pipeline.Draw.Normals, View.Light, View.LightVersion);
}

void TViewMenu::ShowInfo(int frame, int frames, int width, int height, double zoom) {
  std::string info = gui::Arg(Tr("TViewMenu", "Frame %1 / %2   %3 × %4   %5"),
                              {std::to_string(frame + 1), std::to_string(frames), std::to_string(width),
                               std::to_string(height), ZoomText(zoom)});
  if (View.Paused) info += "   " + Tr("TViewMenu", "angehalten");
  if (View.FramesPerSecond != 10 && !View.Paused) {
    info += "   " + gui::Arg(Tr("TViewMenu", "%1 Bilder/s"), {std::to_string(View.FramesPerSecond)});
  }
  if (info == info_) return;
  info_ = info;
  program_.Gui.SetStatusInfo(program_.MainWindow, info);
}

void TViewMenu::Update() {
  gui::Toolkit& gui = program_.Gui;
  switch (gui.EventKind()) {
    case gui::EventId::kMouseWheel:
      if (gui.EventSource() == program_.PreviewCanvas) {
        const TWaterTexture* texture = program_.CurrentTexture.get();
        const double zoom = texture != nullptr
                                ? ShownZoom(View, gui.GadgetSize(program_.PreviewCanvas), texture->Width, texture->Height)
                                : View.Zoom;
        SetZoom(ZoomStep(zoom, gui.EventData()));
      }
      return;
    case gui::EventId::kMouseDown:
    case gui::EventId::kMouseDrag:
      if (gui.EventSource() == program_.PreviewCanvas) DragLight(gui.CurrentEvent().X, gui.CurrentEvent().Y);
      return;
    case gui::EventId::kMenuAction:
      break;
    default:
      return;
  }
  const TWaterTexture* texture = program_.CurrentTexture.get();
  auto shownZoom = [&] {
    return texture != nullptr
               ? ShownZoom(View, gui.GadgetSize(program_.PreviewCanvas), texture->Width, texture->Height)
               : View.Zoom;
  };
  switch (gui.EventData()) {
    case cViewZoomIn:
      SetZoom(ZoomStep(shownZoom(), 1));
      break;
    case cViewZoomOut:
      SetZoom(ZoomStep(shownZoom(), -1));
      break;
    case cViewFit:
      View.Fit = true;
      Redraw();
      break;
    case cViewActualSize:
      SetZoom(1.0);
      break;
    case cViewTilesOne:
      SetTiles(Tiling::kOne);
      break;
    case cViewTilesTwo:
      SetTiles(Tiling::kTwo);
      break;
    case cViewTilesThree:
      SetTiles(Tiling::kThree);
      break;
    case cViewTilesFill:
      SetTiles(Tiling::kFill);
      break;
    case cViewPause:
      SetPaused(!View.Paused);
      break;
    case cViewPreviousFrame:
      StepFrame(-1);
      break;
    case cViewNextFrame:
      StepFrame(1);
      break;
    case cViewFaster:
      View.FramesPerSecond = SpeedStep(View.FramesPerSecond, 1);
      break;
    case cViewSlower:
      View.FramesPerSecond = SpeedStep(View.FramesPerSecond, -1);
      break;
    case cViewBlendNone:
      SetBlending(BlendMode::kNone);
      break;
    case cViewBlendCrossfade:
      SetBlending(BlendMode::kCrossfade);
      break;
    case cViewBlendMotion:
      SetBlending(BlendMode::kMotion);
      break;
    case cViewLit:
      View.Lit = gui.ButtonState(ItemLit) != 0;
      Redraw();
      break;
    case cViewLitColor: {
      const Argb base = View.Light.Base;
      const auto chosen =
          gui.RequestColor(gui::Rgb{int(RedOf(base)), int(GreenOf(base)), int(BlueOf(base))});
      if (chosen) {
        View.Light.Base = MakeArgb(255, unsigned(chosen->Red), unsigned(chosen->Green), unsigned(chosen->Blue));
        ++View.LightVersion;
        Redraw();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace vundral::ui
