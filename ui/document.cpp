/*
 * Keeps the project state behind commands: each command updates the texture, the settings that
 * made it, the heights' filter, the random source or the value history, and then calls Notify once
 * with the bits of what changed. Commands that touch the recorded settings build a candidate copy
 * of made_ and compare it with MadeDiffers before storing it, so kMade is sent only when the
 * pictures would differ. The texture is swapped through Replace, which also marks its heights as
 * present again. Settled, Rebased, Undo and Redo move present_ through history_.
 */
#include "ui/document.h"

#include <utility>

namespace vundral::ui {
namespace {

// What a comparison of two records looks at: the values a texture is made
// from (LiveValues' equality), the seed's presence as well.
LiveValues PicturesOf(const TextureSettings& s) {
  LiveValues v;
  v.Pipeline = s.Pipeline;
  v.Seed = s.Seed.value_or(0);
  v.ReferencePath = s.ReferencePath;
  return v;
}

}  // namespace

// The number returned is the observer's position plus one, so the first observer gets 1; numbers
// stay valid because Unobserve only empties a slot and never erases it.
int Document::Observe(Observer observer) {
  observers_.push_back(std::move(observer));
  return int(observers_.size());
}

void Document::Unobserve(int observer) {
  // Out-of-range numbers, including 0 and negative ones, are ignored; the slot becomes an empty
  // function, which Notify skips.
  if (observer >= 1 && std::size_t(observer) <= observers_.size()) observers_[std::size_t(observer) - 1] = nullptr;
}

void Document::Notify(Changes changes) {
  // By index, and each observer called through a copy: an observer's own
  // command notifies from inside this loop.
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    // Slots emptied by Unobserve are skipped; because the size is reread on each pass, an observer
    // added during this notice is also called in this round.
    if (!observers_[i]) continue;
    const Observer observer = observers_[i];
    observer(changes);
  }
}

bool Document::MadeDiffers(const TextureSettings& next) const {
  // Example: made_ with no seed and next with seed 0 give equal PicturesOf results, but the seed
  // check finds that an absent seed differs from 0, so this returns true.
  return !(PicturesOf(next) == PicturesOf(made_) && next.Seed == made_.Seed);
}

void Document::Replace(std::unique_ptr<TWaterTexture> texture) {
  // The previous texture goes with its last owner only now.
  texture_ = std::move(texture);
  heightsGone_ = false;
}

void Document::WaterMade(std::unique_ptr<TWaterTexture> texture, std::int32_t seed, const RandomSource& random) {
  random_ = random;
  TextureSettings next = made_;
  next.Seed = seed;
  // texture must not be null: its parameters are read before it is stored.
  next.Pipeline.Water = texture->Parameters();
  // The dialog makes circular waves, whatever the Werkbank made before.
  next.Pipeline.Model = WaterModel::kWaves;
  // Compared before made_ is overwritten; once next has been moved in, the comparison would find
  // nothing new.
  const Changes made = MadeDiffers(next) ? Change::kMade : 0u;
  made_ = std::move(next);
  Replace(std::move(texture));
  Notify(Change::kTexture | Change::kRandom | made);
}

void Document::RandomDrawn(const RandomSource& random) {
  random_ = random;
  Notify(Change::kRandom);
}

Status Document::HeightsFiltered(BlurKind kind, int radius, std::unique_ptr<TWaterTexture> filtered) {
  if (filtered) {
    Replace(std::move(filtered));
  } else if (Status kept = texture_->BlurNone(); !kept) {
    return kept;
  }
  // Only the heights' filter is kept here; made_ takes it with the next Drawn or LiveResult.
  heightsBlur_ = kind;
  heightsRadius_ = radius;
  Notify(Change::kTexture | Change::kFilter);
  return Status();
}

void Document::Drawn(std::unique_ptr<TWaterTexture> texture, const DrawSettings& settings,
                     const std::string& referencePath) {
  Replace(std::move(texture));
  TextureSettings next = made_;
  next.Pipeline.Blur = heightsBlur_;
  next.Pipeline.Radius = heightsRadius_;
  next.Pipeline.Draw = settings;
  // Outside the reference mode the path is cleared, so a leftover path never makes MadeDiffers
  // report new pictures.
  next.ReferencePath = settings.Mode == DrawMode::kReference ? referencePath : std::string();
  const Changes made = MadeDiffers(next) ? Change::kMade : 0u;
  made_ = std::move(next);
  Notify(Change::kTexture | made);
}

void Document::SettingsLoaded(const TextureSettings& read) {
  loaded_ = read;
  // The next "Weiter" of the water dialog draws its waves from here.
  if (read.Seed) random_.SetState(*read.Seed);
  Notify(Change::kLoaded | Change::kRandom);
}

void Document::PictureLoaded(std::unique_ptr<TImage> picture, const std::string& path) {
  picture_ = std::move(picture);
  picturePath_ = path;
  Notify(Change::kPicture);
}

void Document::RandomSet(std::int32_t state) {
  random_.SetState(state);
  Notify(Change::kRandom);
}

std::int32_t Document::StepRandom() {
  const std::int32_t state = random_.Step();
  Notify(Change::kRandom);
  return state;
}

void Document::LiveResult(const LiveValues& values, std::unique_ptr<TWaterTexture> texture) {
  Replace(std::move(texture));
  TextureSettings next = made_;
  // The whole pipeline and the seed come from the values, unlike Drawn, which keeps made_'s seed
  // and water parameters.
  next.Pipeline = values.Pipeline;
  next.Seed = values.Seed;
  next.ReferencePath = values.Pipeline.Draw.Mode == DrawMode::kReference ? values.ReferencePath : std::string();
  const Changes made = MadeDiffers(next) ? Change::kMade : 0u;
  made_ = std::move(next);
  heightsBlur_ = values.Pipeline.Blur;
  heightsRadius_ = values.Pipeline.Radius;
  Notify(Change::kTexture | Change::kFilter | Change::kLive | made);
}

void Document::HeightsReleased(bool rawToo) {
  // The texture must exist; Heightmap and Certificate are dropped for every frame, RawData only
  // with rawToo.
  for (TFrame& f : texture_->Frame) {
    f.Heightmap.reset();
    f.Certificate.reset();
    if (rawToo) f.RawData.reset();
  }
  heightsGone_ = true;
  Notify(Change::kTexture);
}

void Document::HeightsRestored(const TWaterTexture& made) {
  // Nothing happens, not even a notice, unless the heights were released and the frame counts
  // match.
  if (!heightsGone_ || texture_->Frame.size() != made.Frame.size()) return;
  for (std::size_t i = 0; i < texture_->Frame.size(); ++i) {
    const TFrame& from = made.Frame[i];
    texture_->Frame[i].RawData = from.RawData;
    texture_->Frame[i].Heightmap = from.Heightmap;
    texture_->Frame[i].Certificate = from.Certificate;
  }
  heightsGone_ = false;
  Notify(Change::kTexture);
}

void Document::Settled(const LiveValues& values) {
  // Equal values push nothing and send nothing; otherwise the old present becomes the undo step
  // before it is overwritten.
  const bool step = !(values == present_);
  if (step) history_.Push(present_);
  present_ = values;
  if (step) Notify(Change::kHistory);
}

void Document::Rebased(const LiveValues& values) {
  const bool moved = !(values == present_);
  present_ = values;
  // Unlike Settled, no step is pushed even when the values differ.
  if (moved) Notify(Change::kHistory);
}

bool Document::Undo() {
  if (!history_.CanUndo()) return false;
  // The history is given the current present and returns the one to restore.
  present_ = history_.Undo(present_);
  Notify(Change::kHistory | Change::kValuesMoved);
  return true;
}

bool Document::Redo() {
  if (!history_.CanRedo()) return false;
  present_ = history_.Redo(present_);
  Notify(Change::kHistory | Change::kValuesMoved);
  return true;
}

}  // namespace vundral::ui
