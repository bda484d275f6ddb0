// The export dialog: how the drawn texture leaves the program for a game
// engine. The arrangement of the pictures (strip, grid with its columns,
// single frames), the normal-map convention, 16-bit heightmaps, an animated
// preview and the settings file. "Exportieren" asks for a name and writes
// the files through the same export as the command-line tool; the preview
// on screen stays as it is. The choices are kept while the program runs.
#pragma once

#include <string>

#include "engine/pipeline.h"
#include "platform/gui.h"
#include "model/texture_settings.h"
#include "ui/modal_dialog.h"
#include "ui/numeric_fields.h"
#include "ui/program.h"

namespace vundral::ui {

// PopUp shows the dialog; the normal conventions are offered only after a
// normal map, 16 bits only after a heightmap.
class TSettingsExport : public ModalDialog {
 public:
  explicit TSettingsExport(Program& program);

  // Asks for the name and exports; a cancelled requester leaves the dialog open.
  void Export();

  // What the choices say for the current texture: the settings that made it,
  // with the normal convention and the export's form; a choice that is
  // greyed out gives its default.
  TextureSettings Wanted() const;
  // Takes a settings file's layout, columns, depth, format, motion vectors
  // and normal convention.
  void SetChoice(const ExportSettings& settings, NormalConvention normals);

  gui::Gadget ExportWindow = gui::kNoGadget;
  gui::Gadget ExportLayoutPanel = gui::kNoGadget;
  gui::Gadget ExportStripRadio = gui::kNoGadget;
  gui::Gadget ExportGridRadio = gui::kNoGadget;
  gui::Gadget ExportFramesRadio = gui::kNoGadget;
  TIntTextField ExportColumnsField;
  gui::Gadget ExportNormalsPanel = gui::kNoGadget;
  gui::Gadget ExportClassicRadio = gui::kNoGadget;
  gui::Gadget ExportOpenGlRadio = gui::kNoGadget;
  gui::Gadget ExportDirectXRadio = gui::kNoGadget;
  gui::Gadget ExportPreviewPanel = gui::kNoGadget;
  gui::Gadget ExportNoPreviewRadio = gui::kNoGadget;
  gui::Gadget ExportWebpRadio = gui::kNoGadget;
  gui::Gadget ExportGifRadio = gui::kNoGadget;
  gui::Gadget ExportFilesPanel = gui::kNoGadget;
  gui::Gadget ExportDepth16Check = gui::kNoGadget;
  gui::Gadget ExportSettingsFileCheck = gui::kNoGadget;
  gui::Gadget ExportCancelButton = gui::kNoGadget;
  gui::Gadget ExportButton = gui::kNoGadget;

  // Help beside the original choices: "automatisch" for 0 columns, and the
  // Ergebnis box with the picture's size and the warning past 16384 pixels.
  static constexpr int cResultHeight = 70;
  static constexpr long long cLargestSide = 16384;
  gui::Gadget ExportColumnsAutoLabel = gui::kNoGadget;
  gui::Gadget ExportResultPanel = gui::kNoGadget;
  gui::Gadget ExportSizeLabel = gui::kNoGadget;
  gui::Gadget ExportSizeWarningLabel = gui::kNoGadget;

  // After the help, the buttons moved down once more: the picture format
  // (OpenEXR after a heightmap or caustics only) and the motion vectors,
  // their y sense and depth offered only when they are checked (the depth
  // for PNG only).
  static constexpr int cMotionHeight = 160;
  gui::Gadget ExportFormatPanel = gui::kNoGadget;
  gui::Gadget ExportPngRadio = gui::kNoGadget;
  gui::Gadget ExportExrRadio = gui::kNoGadget;
  gui::Gadget ExportMotionPanel = gui::kNoGadget;
  gui::Gadget ExportMotionCheck = gui::kNoGadget;
  gui::Gadget ExportMotionYPanel = gui::kNoGadget;
  gui::Gadget ExportMotionUpRadio = gui::kNoGadget;
  gui::Gadget ExportMotionDownRadio = gui::kNoGadget;
  gui::Gadget ExportMotionDepthPanel = gui::kNoGadget;
  gui::Gadget ExportMotion16Radio = gui::kNoGadget;
  gui::Gadget ExportMotion8Radio = gui::kNoGadget;
  // The last row of the Bewegung box, made after everything else
  // (ui/settings_export_kind.cpp): the vectors' kind, fitted or the circular
  // waves' whole steps; a kind the model cannot have is greyed out.
  gui::Gadget ExportMotionKindPanel = gui::kNoGadget;
  gui::Gadget ExportMotionFitRadio = gui::kNoGadget;
  gui::Gadget ExportMotionStepsRadio = gui::kNoGadget;

  // In the second column below the list of files, how well the flipbook's
  // blends show the true in-between frames for the current texture,
  // measured on "Messen" (as vundral-cli --blend-report): none, cross-faded,
  // along the vectors of the motion choice. (ui/settings_export_blend.cpp)
  static constexpr int cBlendTop = 470;
  static constexpr int cBlendHeight = 85;
  gui::Gadget ExportBlendPanel = gui::kNoGadget;
  gui::Gadget ExportBlendMeasureButton = gui::kNoGadget;
  gui::Gadget ExportBlendNoneLabel = gui::kNoGadget;
  gui::Gadget ExportBlendCrossfadeLabel = gui::kNoGadget;
  gui::Gadget ExportBlendMotionLabel = gui::kNoGadget;
  // The figures for the choice they were measured with; cleared when it or
  // the texture changes.
  void MeasureBlends();

  // A second column beside the original one (ui/settings_export_more.cpp):
  // the grid's rows, the gutter and the power-of-two grid for mipmapped
  // sheets; what the preview shows, its light and base colour, tiles and
  // frame rate; and the list of every file the export writes with its
  // pixel size, kept up to date as values are typed.
  static constexpr int cSecondColumn = 245;
  static constexpr int cSecondWidth = 320;
  gui::Gadget ExportSheetPanel = gui::kNoGadget;
  TIntTextField ExportRowsField;
  gui::Gadget ExportRowsAutoLabel = gui::kNoGadget;
  TIntTextField ExportGutterField;
  gui::Gadget ExportPowerOfTwoCheck = gui::kNoGadget;
  gui::Gadget ExportLookPanel = gui::kNoGadget;
  gui::Gadget ExportLookViewPanel = gui::kNoGadget;
  gui::Gadget ExportOutputRadio = gui::kNoGadget;
  gui::Gadget ExportLitRadio = gui::kNoGadget;
  TDoubleTextField ExportLitXField;
  TDoubleTextField ExportLitYField;
  gui::Gadget ExportLitColorSwatch = gui::kNoGadget;
  TIntTextField ExportTilesField;
  TIntTextField ExportFpsField;
  gui::Gadget ExportListPanel = gui::kNoGadget;
  static constexpr int cListLines = 8;
  gui::Gadget ExportListLabels[cListLines] = {};
  Argb LitColor = ExportSettings{}.LitColor;

 private:
  void AddBlendFigures();
  void ClearBlendFigures();
  void AddSheetAndLook();
  void UpdateSheetAndLookEnabled();
  void UpdateList();
  // Whether the event is one of the second column's; acts on it.
  bool UpdateSheetAndLook();
  // The second column's choices into wanted.
  void WantedSheetAndLook(TextureSettings& wanted) const;
  void SetSheetAndLook(const ExportSettings& settings);

  // Greys out what does not apply: the columns outside the grid, the
  // conventions after anything but a normal map, 16 bits after anything but
  // a heightmap.
  void UpdateEnabled();
  bool Checked(gui::Gadget button) const;
  void AddHelp();
  void UpdateHelp();
  void AddFormatAndMotion();
  // Whether the texture's model can have motion vectors of some kind, or of
  // this kind; a kind it cannot have is greyed out and not exported.
  bool MotionOffered() const;
  bool MotionOffered(MotionKind kind) const;
  MotionKind ChosenMotionKind() const;
  void AddMotionKind();
  void UpdateMotionKindEnabled(bool motion);
  void SetMotionKind(MotionKind kind);
  gui::Gadget Window() const override { return ExportWindow; }
  gui::Gadget CancelButton() const override { return ExportCancelButton; }
  gui::Gadget OkButton() const override { return ExportButton; }
  void Accept() override { Export(); }
  void HandleEvent() override;
  void BeforeShow() override;
};

}  // namespace vundral::ui
