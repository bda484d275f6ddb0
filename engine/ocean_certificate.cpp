/*
 * Settles exact heights for the ocean's height certificates. OceanExactHeights sums a frame's
 * texels directly over the kept modes, and OceanFilteredExactHeights sums them after a disc
 * filter, applied per mode as one product with the disc's transfer. OceanExactAcrossFrames merges
 * the texels of many frames into one summation when the sources share their modes, then hands each
 * frame its slice back. OceanFilteredSources turns a texture's raw certificates into filtered
 * sources with widened bounds, and OceanCertificates builds the raw ones, one per frame, from
 * OceanRawHeights' result.
 */
#include "engine/ocean_certificate.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <new>

#include "engine/fft_correlation.h"
#include "engine/parallel.h"

namespace vundral {

void OceanExactHeights::Exact(const std::size_t* texels, std::size_t count, double* heights) const {
  // On the calling thread: the callers run on the frames' or rows' threads.
  ExecutionContext one;
  one.Threads = 1;
  ExactOn(texels, count, heights, one);
}

// Texels arrive as flat indices y * W + x of this source's frame; with W 256, index 513 is x 1, y
// 2. The sum runs on the given context with its progress reporting dropped. Both counters use
// relaxed atomics, so concurrent callers can bump them without a lock.
void OceanExactHeights::ExactOn(const std::size_t* texels, std::size_t count, double* heights,
                                const ExecutionContext& context) const {
  if (count == 0) return;
  const std::size_t w = std::size_t(modes_->Width());
  std::vector<OceanTexel> at(count);
  for (std::size_t k = 0; k < count; ++k) at[k] = OceanTexel{int(texels[k] % w), int(texels[k] / w), frame_};
  const std::vector<double> ht = OceanDirectHeights(*modes_, at, context.WithProgress({}));
  // As OceanRawHeights stores a settled texel: ht - Hmin.
  for (std::size_t k = 0; k < count; ++k) heights[k] = ht[k] - hmin_;
  summed_.fetch_add(std::int64_t(count), std::memory_order_relaxed);
  calls_.fetch_add(1, std::memory_order_relaxed);
}

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The unit roundoff of a double, which every error bound below is scaled by.
constexpr double kUnit = 1.0 / 9007199254740992.0;  // 2^-53

// The disc's transfer at every (n, m) of the grid, conj of the forward
// transform of its weights (FFTW's forward sign is e^-), divided by the
// weight sum; n in 0..W/2 (the other half is the conjugate, the weights
// being real).
class Transfer {
 public:
  // The kernel holds each tap's weight at its wrapped offset (dy, dx), with coinciding taps added.
  // Its real-to-complex transform gives W/2 + 1 columns per row. Storing the conjugate over
  // WeightSum turns a mode's coefficient A into the filtered one by a single product. A lone tap
  // of weight 1 at offset 0 gives 1 at every (n, m), leaving each mode unchanged.
  Transfer(const DiscSums& sums) : w_(sums.Width()), h_(sums.Height()), cw_(std::size_t(w_ / 2 + 1)) {
    const std::size_t texels = std::size_t(w_) * std::size_t(h_);
    double* kernel = static_cast<double*>(fftw_malloc(texels * sizeof(double)));
    fftw_complex* spectrum = static_cast<fftw_complex*>(fftw_malloc(std::size_t(h_) * cw_ * sizeof(fftw_complex)));
    if (kernel == nullptr || spectrum == nullptr) {
      fftw_free(kernel);
      fftw_free(spectrum);
      throw std::bad_alloc();
    }
    fftw_plan plan = nullptr;
    {
      // FFTW's planner is not thread safe, so planning and destroying take the shared planner
      // mutex; executing the plan runs outside it.
      std::lock_guard<std::mutex> lock(FftwPlannerMutex());
      plan = fftw_plan_dft_r2c_2d(h_, w_, kernel, spectrum, FFTW_ESTIMATE);
    }
    // The kernel is filled after planning, so the weights are in place whatever planning does to
    // the arrays.
    std::fill_n(kernel, texels, 0.0);
    for (const DiscSums::TapRow& row : sums.Rows())
      for (const DiscSums::Tap& tap : row.Taps)
        kernel[std::size_t(row.WrappedDy) * std::size_t(w_) + std::size_t(tap.WrappedDx)] += tap.Weight;
    if (plan != nullptr) fftw_execute(plan);
    {
      std::lock_guard<std::mutex> lock(FftwPlannerMutex());
      if (plan != nullptr) fftw_destroy_plan(plan);
    }
    const double sum = double(sums.WeightSum());
    try {
      values_.resize(std::size_t(h_) * cw_);
    } catch (...) {
      fftw_free(kernel);
      fftw_free(spectrum);
      throw;
    }
    for (std::size_t i = 0; i < values_.size(); ++i)
      values_[i] = std::complex<double>(spectrum[i][0], -spectrum[i][1]) / sum;
    fftw_free(kernel);
    fftw_free(spectrum);
    // A plan FFTW could not make is reported as out of memory, and only after both buffers are
    // freed.
    if (plan == nullptr) throw std::bad_alloc();
  }
  // Only columns n >= 0 are stored; a negative n takes the conjugate at (-n, -m), which holds
  // because the kernel is real. FilteredSums passes |n| <= NMax() = (W - 1) / 2, within the stored
  // columns. m wraps into 0..H-1; with H 8, m -3 reads row 5.
  std::complex<double> At(int n, int m) const {
    if (n < 0) return std::conj(At(-n, -m));
    const int row = ((m % h_) + h_) % h_;
    return values_[std::size_t(row) * cw_ + std::size_t(n)];
  }

 private:
  int w_, h_;
  std::size_t cw_;
  std::vector<std::complex<double>> values_;
};

// The filtered heights of the texels (each of its own frame), less hmin.
void FilteredSums(const OceanModes& modes, const DiscSums& sums, const std::vector<OceanTexel>& texels, double hmin,
                  double* heights, const ExecutionContext& context) {
  const std::size_t count = texels.size();
  if (count == 0) return;
  const std::int64_t w = modes.Width(), h = modes.Height(), f = modes.Frames();
  // Phases are counted in units of 1 / (F W H) of a turn, so period is one whole turn and every
  // phase stays an exact integer.
  const std::int64_t period = f * w * h;
  const ExecutionContext quiet = context.WithProgress({});
  // A radius below 1 filters nothing: the transfer is 1.
  std::unique_ptr<const Transfer> transfer;
  // With WeightSum 0 or below, transfer stays null and each mode's coefficient is used unchanged.
  if (sums.WeightSum() > 0) transfer = std::make_unique<const Transfer>(sums);
  // Rows of modes in blocks: a block's filtered coefficients are made in
  // parallel, then every texel adds the block's terms in order (the texels
  // in parallel), so the sums are the same on any thread count.
  struct Filtered {
    // A kept mode's indices and turns, with its coefficient already multiplied by the transfer.
    int N, M;
    std::int64_t Turns;
    std::complex<double> A;
  };
  const int columns = 2 * modes.NMax() + 1;
  // A block takes whole rows, about 2^16 modes: with W 512, NMax is 255, a row has 511 columns and
  // a block 128 rows.
  const int rowsPerBlock = std::max(1, (1 << 16) / columns);
  std::vector<std::vector<Filtered>> rows;
  std::vector<Filtered> block;
  std::vector<double> sum(count, 0.0), terms;
  // With fewer than twice as many texels as threads, one texel per task would leave threads idle,
  // so the terms are spread over chunks of 1024 modes instead.
  const bool few = count < 2 * std::size_t(context.ThreadCount());
  constexpr std::size_t kModesPerChunk = 1024;
  for (int firstRow = -modes.MMax(); firstRow <= modes.MMax(); firstRow += rowsPerBlock) {
    ThrowIfCancelled(context);
    const int n = std::min(rowsPerBlock, modes.MMax() - firstRow + 1);
    // Each parallel task writes only its own row's vector. The rows are then joined in m's order,
    // with n ascending within each row.
    rows.assign(std::size_t(n), {});
    ParallelFor(n, [&](std::int64_t r) {
      const int m = firstRow + int(r);
      for (int nn = -modes.NMax(); nn <= modes.NMax(); ++nn) {
        const OceanMode mode = modes.Mode(nn, m);
        if (!mode.Kept) continue;
        const std::complex<double> a(mode.Ar, mode.Ai);
        rows[std::size_t(r)].push_back(Filtered{nn, m, mode.Turns, transfer ? a * transfer->At(nn, m) : a});
      }
    }, quiet);
    block.clear();
    for (const auto& row : rows) block.insert(block.end(), row.begin(), row.end());
    const auto term = [&](const Filtered& mode, const OceanTexel& t) {
      // p is M times the texel's frame, mod F, and q is n x F H + m y F W - p W H, mod F W H. With
      // W = H = 4, F = 3, mode n 1, m 0, M 1 and texel x 1, y 0, frame 2: p = 2 and q = 12 - 32 =
      // -20, brought to 28, so the angle is 2 pi 28 / 48. The returned term is twice the real part
      // of A e^(i angle).
      const std::int64_t p = (mode.Turns * std::int64_t(t.F)) % f;
      std::int64_t q =
          (std::int64_t(mode.N) * std::int64_t(t.X) * f * h + std::int64_t(mode.M) * std::int64_t(t.Y) * f * w -
           p * w * h) %
          period;
      // C++'s % keeps the dividend's sign, so a negative remainder is lifted into 0..period-1.
      if (q < 0) q += period;
      const double angle = kTwoPi * double(q) / double(period);
      return 2 * (mode.A.real() * std::cos(angle) - mode.A.imag() * std::sin(angle));
    };
    if (few) {
      // Fewer texels than threads: the terms in parallel over the modes,
      // then each texel's sum in order.
      terms.resize(block.size() * count);
      const std::int64_t chunks = std::int64_t((block.size() + kModesPerChunk - 1) / kModesPerChunk);
      ParallelFor(chunks, [&](std::int64_t chunk) {
        const std::size_t from = std::size_t(chunk) * kModesPerChunk;
        const std::size_t to = std::min(block.size(), from + kModesPerChunk);
        for (std::size_t k = 0; k < count; ++k)
          for (std::size_t j = from; j < to; ++j) terms[k * block.size() + j] = term(block[j], texels[k]);
      }, quiet);
    }
    // Each texel carries its running total over from earlier blocks and adds this block's terms in
    // block order. Both branches evaluate the same term function, so reading the table or
    // computing the term here gives the same bits.
    ParallelFor(std::int64_t(count), [&](std::int64_t k) {
      double total = sum[std::size_t(k)];
      if (few) {
        const double* t = terms.data() + std::size_t(k) * block.size();
        for (std::size_t j = 0; j < block.size(); ++j) total = total + t[j];
      } else {
        for (const Filtered& mode : block) total = total + term(mode, texels[std::size_t(k)]);
      }
      sum[std::size_t(k)] = total;
    }, quiet);
  }
  // The sum becomes texels as the direct heights do, (sum * W) / Lx(), and Hmin is subtracted as
  // OceanRawHeights stores raw heights.
  for (std::size_t k = 0; k < count; ++k) heights[k] = (sum[k] * double(w)) / modes.Lx() - hmin;
}

}  // namespace

void OceanFilteredExactHeights::Exact(const std::size_t* texels, std::size_t count, double* heights) const {
  ExecutionContext one;
  one.Threads = 1;
  ExactOn(texels, count, heights, one);
}

void OceanFilteredExactHeights::ExactOn(const std::size_t* texels, std::size_t count, double* heights,
                                        const ExecutionContext& context) const {
  if (count == 0) return;
  const std::size_t w = std::size_t(modes_->Width());
  std::vector<OceanTexel> at(count);
  for (std::size_t k = 0; k < count; ++k) at[k] = OceanTexel{int(texels[k] % w), int(texels[k] / w), frame_};
  // The same flat indices as OceanExactHeights::ExactOn, summed through this source's disc sums
  // and Hmin; Count tallies the texels.
  FilteredSums(*modes_, *sums_, at, hmin_, heights, context);
  Count(count);
}

namespace {

// OceanExactAcrossFrames for the filtered heights' sources.
bool FilteredAcrossFrames(const std::vector<const HeightCertificate*>& certificates,
                          const std::vector<std::vector<std::size_t>>& texels,
                          std::vector<std::vector<double>>& heights, const ExecutionContext& context) {
  // Frames without texels are skipped. Every frame with texels needs a filtered source, and all
  // must share the same modes, disc sums and Hmin; otherwise the function returns false and the
  // caller tries the unfiltered path.
  std::vector<const OceanFilteredExactHeights*> sources(certificates.size(), nullptr);
  const OceanFilteredExactHeights* first = nullptr;
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    if (texels[i].empty()) continue;
    const auto* o =
        certificates[i] ? dynamic_cast<const OceanFilteredExactHeights*>(&certificates[i]->Source()) : nullptr;
    if (o == nullptr) return false;
    if (first == nullptr) first = o;
    if (o->Modes() != first->Modes() || o->Sums() != first->Sums() || o->Hmin() != first->Hmin()) return false;
    sources[i] = o;
  }
  // With no texels at all this also returns false, so OceanExactAcrossFrames' unfiltered path
  // answers.
  if (first == nullptr) return false;
  const std::size_t w = std::size_t(first->Modes()->Width());
  std::vector<OceanTexel> at;
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i] != nullptr)
      for (std::size_t t : texels[i]) at.push_back(OceanTexel{int(t % w), int(t / w), sources[i]->Frame()});
  std::vector<double> all(at.size());
  // A single FilteredSums call covers every frame, each texel carrying its own frame. The results
  // come back in the order they were appended and are sliced back out frame by frame in that same
  // order.
  FilteredSums(*first->Modes(), *first->Sums(), at, first->Hmin(), all.data(), context);
  heights.assign(certificates.size(), {});
  std::size_t next = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] == nullptr) continue;
    heights[i].assign(all.begin() + std::ptrdiff_t(next), all.begin() + std::ptrdiff_t(next + texels[i].size()));
    next += texels[i].size();
    sources[i]->Count(texels[i].size());
  }
  return true;
}

}  // namespace

bool OceanExactAcrossFrames(const std::vector<const HeightCertificate*>& certificates,
                            const std::vector<std::vector<std::size_t>>& texels,
                            std::vector<std::vector<double>>& heights, const ExecutionContext& context) {
  // Filtered sources are tried first. Failing that, every frame with texels must have an
  // OceanExactHeights source over one set of modes.
  if (FilteredAcrossFrames(certificates, texels, heights, context)) return true;
  std::vector<const OceanExactHeights*> sources;
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    if (texels[i].empty()) {
      sources.push_back(nullptr);
      continue;
    }
    const auto* o = certificates[i] ? dynamic_cast<const OceanExactHeights*>(&certificates[i]->Source()) : nullptr;
    // This compares only with the first entry, and only when that entry has texels; the loop below
    // rechecks each source against the first non-null one.
    if (o == nullptr || (!sources.empty() && sources.front() && o->Modes() != sources.front()->Modes()))
      return false;
    sources.push_back(o);
  }
  const OceanExactHeights* first = nullptr;
  for (const auto* o : sources) first = first ? first : o;
  heights.assign(certificates.size(), {});
  // With no texel in any frame, every frame gets an empty list and the call still succeeds.
  if (first == nullptr) return true;
  const OceanModes& modes = *first->Modes();
  const std::size_t w = std::size_t(modes.Width());
  std::vector<OceanTexel> at;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] == nullptr) continue;
    if (sources[i]->Modes() != first->Modes()) return false;
    for (std::size_t t : texels[i]) at.push_back(OceanTexel{int(t % w), int(t / w), sources[i]->Frame()});
  }
  const std::vector<double> ht = OceanDirectHeights(modes, at, context.WithProgress({}));
  std::size_t next = 0;
  // Unlike the filtered path, each source subtracts its own Hmin, so the sources need not share
  // it.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] == nullptr) continue;
    heights[i].resize(texels[i].size());
    // As OceanRawHeights stores a settled texel: ht - Hmin.
    for (double& h : heights[i]) h = ht[next++] - sources[i]->Hmin();
    sources[i]->Count(texels[i].size());
  }
  return true;
}

std::vector<OceanFiltered> OceanFilteredSources(const TWaterTexture& texture,
                                                const std::shared_ptr<const DiscSums>& sums,
                                                std::vector<BoundedField>& fields) {
  std::vector<OceanFiltered> out;
  // Fields stay untouched and nothing is returned unless the texture has an ocean and a filter
  // with positive weight, there is one certificate and one field per frame, and each certificate
  // covers its frame's current RawData.
  if (!texture.Ocean || !sums || sums->WeightSum() <= 0) return out;
  const auto& raw = texture.Ocean->Certificates;
  if (raw.size() != texture.Frame.size() || fields.size() != raw.size()) return out;
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (!raw[i]->Covers(texture.Frame[i].RawData.get())) return out;
  const std::size_t w = std::size_t(sums->Width()), h = std::size_t(sums->Height());
  double heaviest = 0.0;
  for (const DiscSums::TapRow& row : sums->Rows())
    for (const DiscSums::Tap& tap : row.Taps) heaviest = std::max(heaviest, tap.Weight);
  // The largest fraction of a filtered sum that any one tap contributes; weights 1, 2, 1 give a
  // sum of 4 and a share of 0.5.
  const double share = heaviest / double(sums->WeightSum());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto* ocean = dynamic_cast<const OceanExactHeights*>(&raw[i]->Source());
    if (ocean == nullptr) return {};
    double largest = 0.0;
    for (double v : *texture.Frame[i].RawData) largest = std::max(largest, std::fabs(v));
    // The direct method adds T products from 0.0 and divides once: within
    // (1.01 T + 2) u of the weighted sum of |raw| over the weight sum, which
    // the largest raw height bounds.
    const double direct = (1.01 * double(sums->TapCount()) + 2.0) * kUnit * largest;
    OceanFiltered f;
    // The field's own bound, or the direct method's rounding if larger, is added to the raw
    // certificate's bound. A weighted mean with weights summing to one moves a raw error by no
    // more than that bound. The factor 1 + 4u covers the rounding of this bound itself.
    f.Bound = (std::max(fields[i].Bound, direct) + raw[i]->Bound()) * (1.0 + 4.0 * kUnit);
    const std::vector<std::size_t>& settled = ocean->Settled();
    if (!settled.empty()) {
      // A settled raw height reaches a filtered height with at most the
      // largest weight's share; the texels whose disc covers one are those
      // at minus the taps' offsets from it.
      f.WideBound =
          f.Bound + double(settled.size()) * share * ocean->SettledBound() * (1.0 + 4.0 * kUnit);
      // A bitmap of W H bits, 64 per word, rounded up to whole words.
      f.Wide.assign((w * h + 63) / 64, 0);
      for (std::size_t t : settled) {
        const std::size_t x0 = t % w, y0 = t / w;
        for (const DiscSums::TapRow& row : sums->Rows())
          for (const DiscSums::Tap& tap : row.Taps) {
            // A tap at offset (dx, dy) makes the texel at (x0 - dx, y0 - dy), wrapped, read the
            // settled one. With W 8, x0 1 and dx 3, x is (1 + 8 - 3) % 8 = 6.
            const std::size_t x = (x0 + w - std::size_t(tap.WrappedDx) % w) % w;
            const std::size_t y = (y0 + h - std::size_t(row.WrappedDy) % h) % h;
            const std::size_t k = y * w + x;
            f.Wide[k / 64] |= std::uint64_t(1) << (k % 64);
          }
      }
    }
    // The field takes the wider of the two bounds, so it also holds at the texels Wide marks.
    fields[i].Bound = std::max(f.Bound, f.WideBound);
    // The filter's settled texels were its sums of the transformed
    // heights; the ranges are settled again from the ocean's.
    fields[i].Exact.clear();
    // The new source sums the raw source's modes, frame and Hmin through these disc sums.
    f.Source = std::make_shared<const OceanFilteredExactHeights>(ocean->Modes(), ocean->Frame(), ocean->Hmin(), sums);
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<std::shared_ptr<const HeightCertificate>> OceanCertificates(
    const OceanResult& made, const std::vector<std::shared_ptr<const HeightField>>& frames,
    double leastBound) {
  std::vector<std::shared_ptr<const HeightCertificate>> certificates;
  // Certificates check against RealBound, raised to leastBound where that is larger; made.Bound
  // goes to each source as its last argument.
  const double bound = std::max(made.RealBound, leastBound);
  // A bound that is not positive (the direct method's 0, or NaN) gives no certificates; so do
  // missing modes and an empty frame list.
  if (!(made.Bound > 0.0) || !made.Modes || frames.empty()) return certificates;
  const std::size_t w = std::size_t(made.Modes->Width());
  const std::size_t texels = w * std::size_t(made.Modes->Height());
  // The settled texels hold the direct sum's raw heights; a frame without
  // any keeps no bits.
  std::vector<std::vector<std::uint64_t>> known(frames.size());
  std::vector<std::vector<std::size_t>> settled(frames.size());
  for (const OceanTexel& t : made.Settled) {
    settled[std::size_t(t.F)].push_back(std::size_t(t.Y) * w + std::size_t(t.X));
    std::vector<std::uint64_t>& bits = known[std::size_t(t.F)];
    // A frame's bitmap is allocated at its first settled texel, W H bits rounded up to whole
    // 64-bit words.
    if (bits.empty()) bits.assign((texels + 63) / 64, 0);
    const std::size_t i = std::size_t(t.Y) * w + std::size_t(t.X);
    bits[i / 64] |= std::uint64_t(1) << (i % 64);
  }
  certificates.reserve(frames.size());
  // Each frame's settled list and bitmap are moved into its certificate and are not read again
  // afterwards.
  for (std::size_t f = 0; f < frames.size(); ++f)
    certificates.push_back(std::make_shared<const HeightCertificate>(
        std::make_shared<const OceanExactHeights>(made.Modes, int(f), made.Hmin, std::move(settled[f]), made.Bound),
        frames[f],
        bound,
        std::move(known[f])));
  return certificates;
}

}  // namespace vundral
