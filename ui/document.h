// The document: the project's state in one place. It owns the current
// texture (the stage values on screen), the settings that made it, the
// filter of its heights, the program's random source and the Werkbank's
// value history. It changes only through the commands below; each command
// changes the state and then tells every observer once what changed. The
// views (the menus' enablement, the Werkbank's fields, the preview) react
// in their observers instead of comparing copies after every event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "model/texture_settings.h"
#include "ui/live_recompute.h"
#include "ui/value_history.h"

namespace vundral::ui {

// What one command changed, as bits of Changes.
namespace Change {
enum : unsigned {
  kTexture = 1u << 0,      // the texture: replaced, or its heights filtered, released or restored
  kMade = 1u << 1,         // the settings that made the texture's pictures
  kFilter = 1u << 2,       // the filter of the heights that the next drawing records
  kRandom = 1u << 3,       // the random source's state
  kHistory = 1u << 4,      // the value history (a step, its present)
  kValuesMoved = 1u << 5,  // undo or redo: the history's present is another set of values
  kLoaded = 1u << 6,       // a settings file's values (Loaded)
  kLive = 1u << 7,         // the Werkbank's recompute made the texture (LiveResult)
  kPicture = 1u << 8,      // the reference picture
};
}  // namespace Change
using Changes = unsigned;

class Document {
 public:
  using Observer = std::function<void(Changes)>;

  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Called after every command, in the order observed, with what changed.
  // Observers may give commands themselves; those notify in turn. The
  // number ends the observation (Unobserve).
  int Observe(Observer observer);
  void Unobserve(int observer);

  // --- the state, read-only ---
  // The current texture, which the document alone owns and changes; null
  // until the first creation.
  const TWaterTexture* Texture() const { return texture_.get(); }
  // What made the current texture's pictures, recorded as each step
  // succeeds: the random state just before the texture was created (Seed),
  // the water parameters, the filter last applied, the last drawing and, in
  // the reference mode, its picture's path. The export writes it into the
  // settings file, so that the command-line tool makes the same pictures.
  // Its Export part is unused.
  const TextureSettings& Made() const { return made_; }
  // The filter last applied to the current heights; it goes into Made with
  // the next drawing, as the image shown was made before it.
  BlurKind HeightsBlur() const { return heightsBlur_; }
  int HeightsRadius() const { return heightsRadius_; }
  // The program's random source: state 4660 at start, advanced by every
  // creation of waves, set by a loaded settings file's seed.
  const RandomSource& Random() const { return random_; }
  // The Werkbank's undo history and its present: the last settled values.
  const ValueHistory& History() const { return history_; }
  const LiveValues& Present() const { return present_; }
  // The texture holds its image alone: its heights were released for a
  // recompute (HeightsReleased) and are not back yet.
  bool HeightsGone() const { return heightsGone_; }
  // The last settings file's values (SettingsLoaded).
  const TextureSettings& Loaded() const { return loaded_; }
  // The reference mode's picture, which the drawing, the Werkbank and the
  // export read, and where it was loaded from; null until one is loaded.
  const TImage* Picture() const { return picture_.get(); }
  const std::string& PicturePath() const { return picturePath_; }

  // --- the commands ---
  // The water dialog made new waves, drawn from seed; random is where its
  // draws left the random source. The texture has heights, no picture.
  void WaterMade(std::unique_ptr<TWaterTexture> texture, std::int32_t seed, const RandomSource& random);
  // The water dialog drew from the random source but made no texture.
  void RandomDrawn(const RandomSource& random);
  // The heights were filtered: filtered replaces the texture; without it
  // the raw heights of the texture itself become its filtered ones (no
  // filter), which can fail, and then nothing changes.
  Status HeightsFiltered(BlurKind kind, int radius, std::unique_ptr<TWaterTexture> filtered = nullptr);
  // The draw dialog drew the picture: texture replaces the current one, and
  // Made records the heights' filter and the drawing (referencePath in the
  // reference mode).
  void Drawn(std::unique_ptr<TWaterTexture> texture, const DrawSettings& settings, const std::string& referencePath);
  // A settings file was read: the random source goes to its seed, so that
  // the next waves are the file's; nothing is computed.
  void SettingsLoaded(const TextureSettings& read);
  // A reference picture was loaded from path (the draw dialog, the
  // Werkbank, a settings file of the reference mode): it replaces the last.
  void PictureLoaded(std::unique_ptr<TImage> picture, const std::string& path);
  // The random source is set (the Werkbank draws its waves from a seed) or
  // advanced one step (a new seed); StepRandom gives the new state.
  void RandomSet(std::int32_t state);
  std::int32_t StepRandom();
  // The Werkbank's recompute finished: texture, made from values, becomes
  // the current one, and Made and the heights' filter are the values'.
  void LiveResult(const LiveValues& values, std::unique_ptr<TWaterTexture> texture);
  // A recompute starts: the texture's filtered heights (and with rawToo its
  // raw ones) are released, so that the old and new are never held together.
  void HeightsReleased(bool rawToo);
  // The released heights were made again: made's go back into the texture.
  // Ignored unless the heights are gone and made has as many frames.
  void HeightsRestored(const TWaterTexture& made);
  // Values settled in the Werkbank: the present becomes an undo step unless
  // equal to them, and they are the present. Equal values tell nobody.
  void Settled(const LiveValues& values);
  // The history goes on from values without a step (the Werkbank opened);
  // equal values tell nobody.
  void Rebased(const LiveValues& values);
  // The present goes one step back or forth; false (and no notice) when
  // there is none.
  bool Undo();
  bool Redo();

 private:
  void Notify(Changes changes);
  // Whether next records other pictures than made_ (its Export part aside).
  bool MadeDiffers(const TextureSettings& next) const;
  void Replace(std::unique_ptr<TWaterTexture> texture);

  std::unique_ptr<TWaterTexture> texture_;
  TextureSettings made_;
  BlurKind heightsBlur_ = BlurKind::kNone;
  int heightsRadius_ = 4;
  RandomSource random_;
  ValueHistory history_;
  LiveValues present_;
  bool heightsGone_ = false;
  TextureSettings loaded_;
  std::unique_ptr<TImage> picture_;
  std::string picturePath_;
  std::vector<Observer> observers_;  // by number - 1; empty once unobserved
};

// Something the document owns (the texture, the picture) as those who only
// read it see it: like a pointer to const that always shows the document's
// current one.
template <typename T>
class DocumentView {
 public:
  using Read = const T* (Document::*)() const;
  DocumentView(const Document& document, Read read) : document_(document), read_(read) {}
  const T* get() const { return (document_.*read_)(); }
  const T* operator->() const { return get(); }
  const T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const DocumentView& view, std::nullptr_t) { return view.get() == nullptr; }

 private:
  const Document& document_;
  Read read_;
};

}  // namespace vundral::ui
