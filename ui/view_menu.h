// The preview's view controls in the Ansicht menu, after the Werkbank item:
// zoom, fit and 1:1, the tiling, pause and single frames, the playback speed
// and the lit view of normal maps, then the blending between frames; also Ctrl with the mouse wheel and, in the
// lit view, dragging the light. The status bar's quiet text tells the frame,
// the texture's size and the zoom.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/motion_vectors.h"
#include "platform/gui.h"
#include "ui/blend_preview.h"
#include "ui/commands.h"
#include "ui/lit_view.h"
#include "ui/preview_view.h"
#include "ui/program.h"

namespace vundral::ui {

// The Ansicht menu of the main window's bar, made by whoever needs it first.
gui::Gadget EnsureViewMenu(Program& program);

class TViewMenu {
 public:
  static constexpr int cViewZoomIn = 1100;
  static constexpr int cViewZoomOut = 1101;
  static constexpr int cViewFit = 1102;
  static constexpr int cViewActualSize = 1103;
  static constexpr int cViewTilesOne = 1104;
  static constexpr int cViewTilesTwo = 1105;
  static constexpr int cViewTilesThree = 1106;
  static constexpr int cViewTilesFill = 1107;
  static constexpr int cViewPause = 1108;
  static constexpr int cViewPreviousFrame = 1109;
  static constexpr int cViewNextFrame = 1110;
  static constexpr int cViewFaster = 1111;
  static constexpr int cViewSlower = 1112;
  static constexpr int cViewLit = 1113;
  static constexpr int cViewLitColor = 1114;
  // How the flipbook is blended between its frames, as an engine plays it
  // (at the playback speed as its rate).
  static constexpr int cViewBlendNone = 1150;
  static constexpr int cViewBlendCrossfade = 1151;
  static constexpr int cViewBlendMotion = 1152;

  // Adds the view commands to the command table, their items to the Ansicht
  // menu (making it if need be).
  explicit TViewMenu(Program& program);

  // Takes Ctrl+wheel and the light dragged on the preview canvas, once the
  // shell has made it (the menu commands run from the command table).
  void RouteCanvas(gui::Gadget canvas);

  // The image to draw the frame from: the lit frames in the lit view of a
  // normal map, else the texture's own.
  const TImage& ShownImage(const TImage& image, int frame);
  // The quiet status text for what is drawn.
  void ShowInfo(int frame, int frames, int width, int height, double zoom);
  // Whether the lit view applies to the current texture.
  bool Lighting() const;
  // While a blending plays: the flipbook's position on the display's clock,
  // frame k plus the blend b, in [0, frames); it starts from frame.
  double ClockPosition(std::int32_t now, int frames, int frame);
  // The image to draw between frame k and k + 1 at b (one frame), or null
  // where frame k is drawn as it is (no blending, b = 0).
  const TImage* InBetween(const TImage& image, int k, double b);
  // ShowInfo with the blend b shown beside the frame while blending.
  void ShowInfo(int frame, int frames, int width, int height, double zoom, double blend);

  // Blocks until the motion blending's vectors asked for are made (tests).
  void WaitForVectors() { vectors_.WaitIdle(); }

  PreviewView View;
  gui::Gadget ItemPause = gui::kNoGadget;
  gui::Gadget ItemPreviousFrame = gui::kNoGadget;
  gui::Gadget ItemNextFrame = gui::kNoGadget;
  gui::Gadget ItemLit = gui::kNoGadget;
  gui::Gadget ItemTilesOne = gui::kNoGadget;
  gui::Gadget ItemTilesTwo = gui::kNoGadget;
  gui::Gadget ItemTilesThree = gui::kNoGadget;
  gui::Gadget ItemTilesFill = gui::kNoGadget;
  gui::Gadget ItemBlendNone = gui::kNoGadget;
  gui::Gadget ItemBlendCrossfade = gui::kNoGadget;
  gui::Gadget ItemBlendMotion = gui::kNoGadget;

 private:
  void SetBlending(BlendMode mode);
  // The decoded vectors of every frame of the current texture as the export
  // dialog's choice writes them; empty where there are none.
  const std::vector<MotionField>& Vectors();
  // Adds the view command's row to the command table, which makes its item.
  gui::Gadget Item(const std::string& text, int tag, const char* keys, bool checkable, std::function<void()> run,
                   EnabledRule enabled = {});
  void ChooseLitColor();
  void SetTiles(Tiling tiles);
  void SetZoom(double zoom);
  void StepFrame(int step);
  void SetPaused(bool paused);
  void DragLight(int x, int y);
  void Redraw();

  Program& program_;
  gui::Gadget menu_ = gui::kNoGadget;
  LitFrames litFrames_;
  std::string info_;
  BlendPreview blend_;
  // The clock's start: the time and the position then, at the rate then.
  std::int32_t clockStart_ = 0;
  double clockFrom_ = 0.0;
  int clockRate_ = 0;
  bool clockRunning_ = false;
  double clockLast_ = 0.0;
  // The vectors made for one texture's heights in one form.
  PreviewVectors vectors_;
};

}  // namespace vundral::ui
