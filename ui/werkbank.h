// The Werkbank: one panel docked beside the preview with every value of the
// three dialogs, a seed that can be held, and a recomputation in the
// background that starts about 200 ms after the last change. The preview
// keeps the last complete texture until the new one is ready. Each settled
// change is one step of the undo history, which holds whole sets of values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "model/texture_settings.h"
#include "ui/document.h"
#include "ui/live_recompute.h"
#include "ui/program.h"

namespace vundral::ui {

class TWerkbank {
 public:
  // A change takes effect this long after the last one.
  static constexpr std::int32_t cSettleMs = 200;
  static constexpr int cWidth = 236;
  static constexpr int cHeight = 956;

  // Builds the panel, hidden; shows it when it was shown at the last exit.
  explicit TWerkbank(Program& program);
  ~TWerkbank();

  bool Shown() const { return shown_; }
  // The menu item: shows or hides the panel.
  void Toggle();
  void Open();
  void Close();
  // A settings file was loaded: its values become the panel's at once, as
  // one undo step, shown or hidden. In sight they are recomputed at once;
  // hidden, when the panel opens. Until the Werkbank itself changes a value,
  // the program's random source is left at the file's seed, so that the
  // dialogs' next Weiter still draws the file's waves.
  void TakeSettings(const TextureSettings& read);
  void Undo();
  void Redo();
  bool CanUndo() const { return program_.Doc.History().CanUndo() || pending_; }
  bool CanRedo() const { return program_.Doc.History().CanRedo(); }
  // A change is still settling: it becomes an undo step when settled.
  bool Settling() const { return pending_; }
  // The settled steps that can be undone.
  std::size_t UndoSteps() const { return program_.Doc.History().Steps(); }
  // A job is waiting, running, or a change is still settling.
  bool Working() const;
  // The values the panel shows.
  const LiveValues& Values() const { return current_; }
  // For tests and the benchmark: the job runner, how many results became
  // the program's texture, and the first stage the last of them ran.
  LiveRecompute& Recompute() { return *recompute_; }
  int Published() const { return published_; }
  LiveStage LastStage() const { return lastStage_; }
  // The texture on screen holds its image alone: the job making its new
  // heights released the old ones as it started, so that the old and the
  // new are never held together. Whatever reads the heights (the filter and
  // draw dialogs, the export, the motion blending's vectors) waits until a
  // result is handed over; a failed job has the old heights made again.
  bool HeightsGone() const { return program_.Doc.HeightsGone(); }

  gui::Gadget Dock = gui::kNoGadget;
  gui::Gadget WidthField = gui::kNoGadget;
  gui::Gadget HeightField = gui::kNoGadget;
  gui::Gadget FramesField = gui::kNoGadget;
  gui::Gadget WavesField = gui::kNoGadget;
  gui::Gadget SizeMinField = gui::kNoGadget;
  gui::Gadget SizeMaxField = gui::kNoGadget;
  gui::Gadget SpeedMinField = gui::kNoGadget;
  gui::Gadget SpeedMaxField = gui::kNoGadget;
  gui::Gadget DirectionMinField = gui::kNoGadget;
  gui::Gadget DirectionMaxField = gui::kNoGadget;
  // The water model: the circular waves' fields above, or the ocean's below
  // in their place; width, height and frames and the seed are shared.
  gui::Gadget WavesPanel = gui::kNoGadget;
  gui::Gadget OceanPanel = gui::kNoGadget;
  gui::Gadget WavesRadio = gui::kNoGadget;
  gui::Gadget OceanRadio = gui::kNoGadget;
  gui::Gadget OceanPatchField = gui::kNoGadget;
  gui::Gadget OceanWindField = gui::kNoGadget;
  gui::Gadget OceanWindDirectionField = gui::kNoGadget;
  gui::Gadget OceanAlignmentField = gui::kNoGadget;
  gui::Gadget OceanHeightField = gui::kNoGadget;
  gui::Gadget OceanPeriodField = gui::kNoGadget;
  gui::Gadget OceanCutoffField = gui::kNoGadget;
  gui::Gadget SeedField = gui::kNoGadget;
  gui::Gadget HoldSeedBox = gui::kNoGadget;
  gui::Gadget RerollButton = gui::kNoGadget;
  gui::Gadget BlurNoneRadio = gui::kNoGadget;
  gui::Gadget BlurAverageRadio = gui::kNoGadget;
  gui::Gadget BlurGaussRadio = gui::kNoGadget;
  gui::Gadget RadiusField = gui::kNoGadget;
  gui::Gadget HeightmapRadio = gui::kNoGadget;
  gui::Gadget NormalMapRadio = gui::kNoGadget;
  gui::Gadget TextureRadio = gui::kNoGadget;
  gui::Gadget ReferenceRadio = gui::kNoGadget;
  gui::Gadget CausticsRadio = gui::kNoGadget;
  gui::Gadget StrengthField = gui::kNoGadget;
  gui::Gadget LightXField = gui::kNoGadget;
  gui::Gadget LightYField = gui::kNoGadget;
  gui::Gadget IntensityField = gui::kNoGadget;
  gui::Gadget AmbientSwatch = gui::kNoGadget;
  gui::Gadget LightSwatch = gui::kNoGadget;
  gui::Gadget LoadPictureButton = gui::kNoGadget;
  gui::Gadget CausticDepthField = gui::kNoGadget;
  gui::Gadget CausticHeightField = gui::kNoGadget;
  gui::Gadget CausticClipField = gui::kNoGadget;
  gui::Gadget CausticPhotonsField = gui::kNoGadget;
  gui::Gadget Progress = gui::kNoGadget;
  gui::Gadget StatusLabel = gui::kNoGadget;

 private:
  struct NumberBinding {
    gui::Gadget Field;
    const char* Key;  // in the parameter table
  };
  gui::Gadget AddNumber(gui::Gadget parent, int y, const std::string& label, const char* key,
                        const std::string& unit, int decimals, double step, const std::string& hint = "");
  void ShowValues();
  // The model's radio and its fields in sight.
  void ShowModel();
  // Reads one changed gadget into current_; true when it changed a value.
  bool ReadGadget(gui::Gadget source);
  // What the document's commands changed: a loaded file's values, undo and
  // redo, the original dialogs' texture.
  void Observed(Changes changes);
  // The original dialogs are left after changing what made the texture:
  // the panel shows their values, as one undo step.
  void TakeDialogsTexture();
  // A change starts the settle clock.
  void Changed();
  // The settled values become an undo step and are recomputed.
  void Settle();
  // Draws the waves of current_ and starts the job that computes it.
  void StartJob();
  void TakeResult();
  // A job for next starts: the heights of the texture on screen that its
  // result replaces are released (all of them for new waves, the filtered
  // ones for a new filter; a reshade releases nothing). Deferred while a
  // save or export reads them.
  void DropShownHeights(const LiveValues& next);
  // A job failed, or its result cannot be shown, after the heights on
  // screen were released: they are made again from the values the texture
  // on screen was made with, and put back into it.
  void RestoreShown();
  void LoadPicture();
  void ChooseColor(gui::Gadget swatch, Argb& color);
  void UpdateProgress();
  // The panel's gadgets: a value changed, a colour or a picture chosen.
  void HandleEvent(const gui::Event& event);
  // The last change settles once it is cSettleMs old and no dialog is
  // open; checked on the ticks, on the panel's events and when told.
  void SettleWhenDue();
  // Told that a state not the document's changed (a dialog left): the
  // original dialogs' texture is taken once the last of them is left.
  void FollowProgram();
  // The values the program's texture was made with, when there is one.
  LiveValues ValuesOfProgram() const;
  // A change of the Werkbank's own, or a texture of the dialogs: the random
  // source no longer waits at a loaded file's seed.
  void LeaveLoadedSeed();

  Program& program_;
  std::unique_ptr<LiveRecompute> recompute_;
  std::vector<NumberBinding> numbers_;
  gui::Gadget modelPanel_ = gui::kNoGadget;
  gui::Gadget blurPanel_ = gui::kNoGadget;
  gui::Gadget modePanel_ = gui::kNoGadget;
  bool shown_ = false;
  LiveValues current_;   // what the panel shows
  bool pending_ = false; // current_ differs from the document's present, settling
  // Values loaded while the panel was hidden: not made yet, made when it opens.
  bool unmade_ = false;
  // A loaded file's seed the dialogs' next Weiter draws from; and where the
  // Werkbank's own drawing from it left the random source, if it drew.
  bool keepLoadedSeed_ = false;
  std::optional<std::int32_t> drawnTo_;
  std::int32_t changedAt_ = 0;
  // The original dialogs changed the document's Made since the panel last
  // took it (observed).
  bool madeElsewhere_ = false;
  int observing_ = 0;  // the document's observer
  std::shared_ptr<const TImage> reference_;
  std::string referenceLoadedFrom_;
  int published_ = 0;
  LiveStage lastStage_ = LiveStage::kWater;
  // The texture this panel last handed to the program: any other on screen
  // was made by the dialogs, and the worker goes on from its heights.
  const TWaterTexture* handedOver_ = nullptr;
  // A save or export ran as a job started: its heights are released once it
  // has finished, if that job still runs.
  bool dropWaiting_ = false;
  LiveValues jobValues_;
  // The job that makes the released heights again (0: none).
  int restoreJob_ = 0;
};

}  // namespace vundral::ui
