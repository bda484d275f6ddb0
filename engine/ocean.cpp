#include "engine/ocean.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>

#include "engine/fft_correlation.h"
#include "engine/parallel.h"

namespace vundral {
namespace {

constexpr double kG = 9.81;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = 0.017453292519943295;
constexpr double kTwoPow53 = 9007199254740992.0;
constexpr double kUnit = 1.0 / kTwoPow53;  // 2^-53, the unit roundoff

// As the waves' directions.
double CosDeg(double degrees) { return std::cos(degrees * kDegree); }
double SinDeg(double degrees) { return std::sin(degrees * kDegree); }

}  // namespace

std::uint64_t OceanMix(std::uint64_t z) {
  z = z + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

OceanModes::OceanModes(const OceanParameters& p, int width, int height, int frames, std::int32_t seed,
                       const ExecutionContext& context, const std::vector<double*>* table)
    : width_(width),
      height_(height),
      frames_(frames),
      seedMix_(OceanMix(std::uint64_t(seed))),
      lx_(p.Patch),
      ly_(p.Patch * double(height) / double(width)),
      cosWind_(CosDeg(p.WindDirection)),
      sinWind_(SinDeg(p.WindDirection)),
      lw_(p.Wind * p.Wind / kG),
      alignment_(p.Alignment),
      cutoff_(p.Cutoff),
      hs_(p.Height),
      period_(p.Period) {
  // Sigma in the definition's order: blocks of rows have their spectra
  // computed in parallel, then added in order. The bound's sum of 2 rho
  // (|cos phi| + |sin phi|) sqrt(Q) over the draws is taken along, per row,
  // the rows added in order (any order will do for a bound; this one gives
  // the same bits on any thread count). With a table the block is the whole
  // table: its rows are written by the threads that compute them, so its
  // pages are first touched in parallel too.
  const int nMax = NMax(), mMax = MMax();
  const int columns = 2 * nMax + 1;
  const int rowsPerBlock = table ? 2 * mMax + 1 : std::max(1, (1 << 18) / columns);
  std::vector<double> q;
  std::vector<double> roots;
  double sigma = 0.0, rootSum = 0.0;
  const ExecutionContext quiet = context.WithProgress({});
  for (int firstRow = -mMax; firstRow <= mMax; firstRow += rowsPerBlock) {
    const int rows = std::min(rowsPerBlock, mMax - firstRow + 1);
    if (!table) q.assign(std::size_t(rows) * std::size_t(columns), -1.0);
    roots.assign(std::size_t(rows), 0.0);
    ParallelFor(rows, [&](std::int64_t r) {
      std::int64_t turns = 0;
      double* row = table ? nullptr : q.data() + std::size_t(r) * std::size_t(columns);
      double* entries = table ? (*table)[std::size_t(r)] : nullptr;
      double root = 0.0;
      for (int n = -nMax; n <= nMax; ++n) {
        double value = 0.0;
        const bool kept = Spectrum(n, firstRow + int(r), turns, value);
        if (entries) {
          double* e = entries + std::size_t(n + nMax) * kTableValues;
          e[0] = kept ? value : -1.0;
          e[1] = 0.0;
          e[2] = kept ? double(turns) : 0.0;
        }
        if (kept) {
          if (row) row[n + nMax] = value;
          double rho = 0.0, phi = 0.0;
          RhoPhi(n, firstRow + int(r), rho, phi);
          root += 2.0 * rho * (std::fabs(std::cos(phi)) + std::fabs(std::sin(phi))) * std::sqrt(value);
        }
      }
      roots[std::size_t(r)] = root;
    }, quiet);
    if (table) {
      for (const double* row : *table)
        for (int i = 0; i < columns; ++i) {
          const double* e = row + std::size_t(i) * kTableValues;
          if (e[2] > 0.0 && e[0] >= 0.0) {
            sigma = sigma + e[0];
            ++kept_;
          }
        }
    } else {
      for (double value : q)
        if (value >= 0.0) {
          sigma = sigma + value;
          ++kept_;
        }
    }
    for (double root : roots) rootSum += root;
  }
  sigma_ = kept_ > 0 && sigma > 0.0 ? sigma : 0.0;
  if (sigma_ == 0.0) return;
  // 2 (|ar| + |ai|) = 2 rho (|cos phi| + |sin phi|) amp, amp = (Hs / 8)
  // sqrt(Q / Sigma), each side within a few roundings of the other; the
  // margin covers those and the sum's own (1.01 K u of it, K below 2^30).
  absoluteSum_ = (hs_ / 8.0) * (rootSum / std::sqrt(sigma_)) * (1.0 + 1e-6);
}

double OceanModes::FillTable(const std::vector<double*>& table, const ExecutionContext& context) const {
  const int nMax = NMax(), mMax = MMax();
  std::vector<double> rowSums(std::size_t(2 * mMax + 1), 0.0);
  ParallelFor(2 * mMax + 1, [&](std::int64_t r) {
    double* row = table[std::size_t(r)];
    double sum = 0.0;
    for (int n = -nMax; n <= nMax; ++n) {
      double* e = row + std::size_t(n + nMax) * kTableValues;
      if (sigma_ == 0.0 || !(e[2] > 0.0)) {
        e[0] = e[1] = e[2] = 0.0;
        continue;
      }
      Draw(n, int(r) - mMax, e[0], e[0], e[1]);
      sum = sum + 2 * (std::fabs(e[0]) + std::fabs(e[1]));
    }
    rowSums[std::size_t(r)] = sum;
  }, context);
  double sum = 0.0;
  for (double rowSum : rowSums) sum = sum + rowSum;
  return sum;
}

bool OceanModes::Spectrum(int n, int m, std::int64_t& turns, double& q) const {
  if (n == 0 && m == 0) return false;
  const double kx = (kTwoPi * double(n)) / lx_;
  const double ky = (kTwoPi * double(m)) / ly_;
  const double k = std::sqrt(kx * kx + ky * ky);
  const double omega = std::sqrt(kG * k);
  const double r = omega * period_ / kTwoPi;
  // A mode of half a turn per frame or more is dropped; so is one whose
  // turns do not fit an integer (its M would be far beyond F anyway).
  if (!(r < double(frames_))) return false;
  turns = std::max<std::int64_t>(1, std::llround(r));
  if (!(2 * turns < std::int64_t(frames_))) return false;
  const double kL = k * lw_;
  const double c = (kx * cosWind_ + ky * sinWind_) / k;
  const double d = std::pow(std::max(0.0, (1 + c) / 2), alignment_);
  const double kl = k * cutoff_;
  q = std::exp(-1 / (kL * kL)) / (k * k * k * k) * d * std::exp(-(kl * kl));
  return true;
}

OceanMode OceanModes::Mode(int n, int m) const {
  OceanMode mode;
  double q = 0.0;
  if (sigma_ == 0.0 || !Spectrum(n, m, mode.Turns, q)) return mode;
  mode.Kept = true;
  Draw(n, m, q, mode.Ar, mode.Ai);
  return mode;
}

void OceanModes::Draw(int n, int m, double q, double& ar, double& ai) const {
  const double amp = (hs_ / 8) * std::sqrt(q / sigma_);
  double rho = 0.0, phi = 0.0;
  RhoPhi(n, m, rho, phi);
  ar = rho * std::cos(phi) * amp;
  ai = rho * std::sin(phi) * amp;
}

void OceanModes::RhoPhi(int n, int m, double& rho, double& phi) const {
  const std::uint64_t key = (std::uint64_t(std::uint32_t(n)) << 32) | std::uint64_t(std::uint32_t(m));
  const std::uint64_t base = seedMix_ ^ key;
  const std::uint64_t r1 = OceanMix(base);
  const std::uint64_t r2 = OceanMix(r1);
  const double u1 = double((r1 >> 11) + 1) * kUnit;
  const double u2 = double(r2 >> 11) * kUnit;
  rho = std::sqrt(-2 * std::log(u1));
  phi = kTwoPi * u2;
}

namespace {

// A kept mode with its grid indices, as the direct sums read it.
struct KeptMode {
  std::int64_t N, M, Turns;
  double Ar, Ai;
};

// Modes are taken in blocks of about this many, computed in parallel once
// per block and then summed into every texel in order.
constexpr int kModesPerBlock = 1 << 16;
// Texels per item of the direct sums' loops over many texels.
constexpr std::size_t kTexelsPerItem = 16;
// Modes per item where few texels are summed: their terms are computed in
// parallel and then added in order.
constexpr std::size_t kModesPerItem = 1024;
// Texels settled by SettledHeights at most (its terms of a row of modes
// for every texel are held at once).
constexpr std::size_t kFewSettled = 1024;

// A mode as the table gives it.
struct TableEntry {
  double Ar, Ai;
  std::int32_t Turns;
  bool Kept;
};

// Every mode's M, ar and ai, computed once, for the sums that would
// otherwise compute each mode again per group of frames and for the
// settled texels: the same values as OceanModes::Mode. OceanModes'
// constructor fills it along with Sigma, Finish draws the modes; its memory
// is first touched by the threads that fill its rows. It has memory of its
// own where that fits beside the spectra (GroupingOf), else it is held in
// the arrays of the frames written last, until their turn comes.
class ModeTable {
 public:
  // Throws std::bad_alloc.
  ModeTable(int width, int height) : ModeTable(width, height, {}) {}
  // In the given arrays of width x height doubles each, HostFrames of them.
  ModeTable(int width, int height, const std::vector<double*>& hosts)
      : nMax_((width - 1) / 2), mMax_((height - 1) / 2), columns_(2 * nMax_ + 1) {
    const std::size_t rowValues = std::size_t(columns_) * OceanModes::kTableValues;
    const int rows = 2 * mMax_ + 1;
    rows_.reserve(std::size_t(rows));
    if (hosts.empty()) {
      own_ = std::make_unique_for_overwrite<double[]>(std::size_t(rows) * rowValues);
      for (int r = 0; r < rows; ++r) rows_.push_back(own_.get() + std::size_t(r) * rowValues);
      return;
    }
    perHost_ = RowsPerHost(width, height);
    for (int r = 0; r < rows; ++r)
      rows_.push_back(hosts[std::size_t(r / perHost_)] + std::size_t(r % perHost_) * rowValues);
    lost_.assign(hosts.size(), 0);
  }
  // How many frames' arrays hold the table (0: it does not fit one).
  static int HostFrames(int width, int height) {
    const int perHost = RowsPerHost(width, height);
    return perHost > 0 ? (2 * ((height - 1) / 2) + perHost) / perHost : 0;
  }
  // For OceanModes' constructor.
  const std::vector<double*>& Rows() const { return rows_; }
  // Throws JobCancelled.
  void Finish(const OceanModes& modes, const ExecutionContext& context) {
    modes_ = &modes;
    modes.FillTable(rows_, context);
  }
  // Host frame i (0 the first) is about to be written: its rows' modes are
  // computed again from now on, by Mode.
  void Lose(int host) { lost_[std::size_t(host)] = 1; }
  TableEntry Entry(int n, int m) const {
    const double* e = rows_[std::size_t(m + mMax_)] + std::size_t(n + nMax_) * OceanModes::kTableValues;
    return TableEntry{e[0], e[1], std::int32_t(e[2]), e[2] > 0.0};
  }
  // Of a row whose host frame is still unwritten (Entry: of any row before
  // a Lose).
  OceanMode Mode(int n, int m) const {
    if (!lost_.empty() && lost_[std::size_t((m + mMax_) / perHost_)]) return modes_->Mode(n, m);
    const TableEntry e = Entry(n, m);
    return OceanMode{e.Kept, std::int64_t(e.Turns), e.Ar, e.Ai};
  }
  // Its bytes for a texture's modes, in memory of its own.
  static std::size_t Bytes(int width, int height) {
    return std::size_t(2 * ((width - 1) / 2) + 1) * std::size_t(2 * ((height - 1) / 2) + 1) *
           OceanModes::kTableValues * sizeof(double);
  }

 private:
  static int RowsPerHost(int width, int height) {
    const std::size_t rowValues = std::size_t(2 * ((width - 1) / 2) + 1) * OceanModes::kTableValues;
    return int(std::min<std::size_t>(std::size_t(height), std::size_t(width) * std::size_t(height) / rowValues));
  }
  int nMax_, mMax_, columns_;
  std::unique_ptr<double[]> own_;
  std::vector<double*> rows_;
  int perHost_ = 1;
  std::vector<char> lost_;  // per host frame
  const OceanModes* modes_ = nullptr;
};

// Mode (n, m) from the table when there is one.
OceanMode ModeOf(const OceanModes& modes, const ModeTable* table, int n, int m) {
  return table ? table->Mode(n, m) : modes.Mode(n, m);
}

// The term of mode k at texel t: 2 (ar cos(angle) - ai sin(angle)).
double Term(const KeptMode& k, const OceanTexel& t, std::int64_t w, std::int64_t h, std::int64_t f) {
  const std::int64_t period = f * w * h;
  const std::int64_t p = (k.Turns * std::int64_t(t.F)) % f;
  std::int64_t q = (k.N * std::int64_t(t.X) * f * h + k.M * std::int64_t(t.Y) * f * w - p * w * h) % period;
  if (q < 0) q += period;
  const double angle = kTwoPi * double(q) / double(period);
  return 2 * (k.Ar * std::cos(angle) - k.Ai * std::sin(angle));
}

// The same term at the real frame index t (texel t.F unused): the phase
// term p * W * H becomes the real fmod(M * t, F) * (W * H); at a whole t the
// very angle of frame t mod F.
double TermAt(const KeptMode& k, const OceanTexel& t, double time, std::int64_t w, std::int64_t h,
              std::int64_t f) {
  const std::int64_t period = f * w * h;
  std::int64_t q0 = (k.N * std::int64_t(t.X) * f * h + k.M * std::int64_t(t.Y) * f * w) % period;
  if (q0 < 0) q0 += period;
  const double pt = std::fmod(double(k.Turns) * time, double(f));
  double qt = double(q0) - pt * double(w * h);
  if (qt < 0) qt = qt + double(period);
  const double angle = kTwoPi * qt / double(period);
  return 2 * (k.Ar * std::cos(angle) - k.Ai * std::sin(angle));
}

// The direct sums of the texels, term(mode, texel) summed over the kept
// modes in order.
template <class TermOf>
std::vector<double> DirectSums(const OceanModes& modes, const std::vector<OceanTexel>& texels,
                               const ExecutionContext& context, const TermOf& termOf) {
  std::vector<double> h(texels.size(), 0.0);
  if (modes.AnyKept() && !texels.empty()) {
    const int nMax = modes.NMax(), mMax = modes.MMax();
    const int columns = 2 * nMax + 1;
    const int rowsPerBlock = std::max(1, kModesPerBlock / columns);
    // Few texels: the terms in parallel; many: the texels in parallel.
    const bool fewTexels = texels.size() <= 4 * kTexelsPerItem * std::size_t(context.ThreadCount());
    std::vector<KeptMode> kept;
    std::vector<OceanMode> row;
    std::vector<double> terms;
    const ExecutionContext quiet = context.WithProgress({});
    const std::int64_t items = std::int64_t((texels.size() + kTexelsPerItem - 1) / kTexelsPerItem);
    for (int firstRow = -mMax; firstRow <= mMax; firstRow += rowsPerBlock) {
      ThrowIfCancelled(context);
      const int rows = std::min(rowsPerBlock, mMax - firstRow + 1);
      row.assign(std::size_t(rows) * std::size_t(columns), OceanMode{});
      ParallelFor(rows, [&](std::int64_t r) {
        const int m = firstRow + int(r);
        for (int n = -nMax; n <= nMax; ++n)
          row[std::size_t(r) * std::size_t(columns) + std::size_t(n + nMax)] = modes.Mode(n, m);
      }, quiet);
      kept.clear();
      for (int r = 0; r < rows; ++r)
        for (int n = -nMax; n <= nMax; ++n) {
          const OceanMode& mode = row[std::size_t(r) * std::size_t(columns) + std::size_t(n + nMax)];
          if (mode.Kept) kept.push_back(KeptMode{n, firstRow + r, mode.Turns, mode.Ar, mode.Ai});
        }
      if (kept.empty()) continue;
      if (fewTexels) {
        terms.resize(kept.size() * texels.size());
        const std::int64_t chunks = std::int64_t((kept.size() + kModesPerItem - 1) / kModesPerItem);
        ParallelFor(chunks, [&](std::int64_t chunk) {
          const std::size_t first = std::size_t(chunk) * kModesPerItem;
          const std::size_t last = std::min(kept.size(), first + kModesPerItem);
          for (std::size_t t = 0; t < texels.size(); ++t)
            for (std::size_t k = first; k < last; ++k)
              terms[t * kept.size() + k] = termOf(kept[k], texels[t]);
        }, quiet);
        // Each texel's sum in the modes' order, the texels in parallel.
        ParallelFor(std::int64_t(texels.size()), [&](std::int64_t i) {
          const std::size_t t = std::size_t(i);
          double sum = h[t];
          const double* term = terms.data() + t * kept.size();
          for (std::size_t k = 0; k < kept.size(); ++k) sum = sum + term[k];
          h[t] = sum;
        }, quiet);
        continue;
      }
      ParallelFor(items, [&](std::int64_t item) {
        const std::size_t first = std::size_t(item) * kTexelsPerItem;
        const std::size_t last = std::min(texels.size(), first + kTexelsPerItem);
        for (std::size_t t = first; t < last; ++t) {
          double sum = h[t];
          for (const KeptMode& k : kept) sum = sum + termOf(k, texels[t]);
          h[t] = sum;
        }
      }, quiet);
    }
  }
  for (double& v : h) v = (v * double(modes.Width())) / modes.Lx();
  return h;
}

// Term(mode, texel) of the modes (n, m), n = -NMax..NMax, of row m for
// every texel t into out[t * stride + n + NMax], 0 for a mode that is not
// kept; each mode is taken once. Along a row the phase n X F H mod (F W H)
// grows by X F H, so q is taken in 0..F*W*H-1 from three parts without a
// division: the very integer of Term, and then Term's very angle and value.
template <class ModeSource>
void RowTerms(const ModeSource& source, int nMax, int m, const std::vector<OceanTexel>& texels, std::int64_t w,
              std::int64_t h, std::int64_t f, const std::vector<std::int64_t>& phaseOfTurns, std::size_t stride,
              double* out) {
  const std::int64_t period = f * w * h;
  const std::size_t count = texels.size(), turnsRange = std::size_t(f / 2 + 1);
  std::vector<std::int64_t> step(count), a(count), b(count);
  for (std::size_t t = 0; t < count; ++t) {
    step[t] = std::int64_t(texels[t].X) * f * h;  // below the period: X < W
    b[t] = (std::int64_t(m) * std::int64_t(texels[t].Y) * f * w) % period;
    if (b[t] < 0) b[t] += period;
    a[t] = (-std::int64_t(nMax) * step[t]) % period;
    if (a[t] < 0) a[t] += period;
  }
  for (int n = -nMax; n <= nMax; ++n) {
    const auto e = source(n, m);
    for (std::size_t t = 0; t < count; ++t) {
      double term = 0.0;
      if (e.Kept) {
        std::int64_t q = a[t] + b[t] - phaseOfTurns[t * turnsRange + std::size_t(e.Turns)];
        if (q >= period) q -= period;
        if (q < 0) q += period;
        const double angle = kTwoPi * double(q) / double(period);
        term = 2 * (e.Ar * std::cos(angle) - e.Ai * std::sin(angle));
      }
      out[t * stride + std::size_t(n + nMax)] = term;
      a[t] = a[t] + step[t] >= period ? a[t] + step[t] - period : a[t] + step[t];
    }
  }
}

// The direct sums of a few texels of whole frames, each mode from
// source(n, m), the values of DirectSums with Term: the terms of a block of
// rows in parallel, a row per item, then each texel's sum over the block in
// order. A mode that is not kept adds +0, which leaves every
// sum as it is (a sum begun at +0 is never -0). Throws std::bad_alloc and
// JobCancelled.
template <class ModeSource>
std::vector<double> SettledHeights(const OceanModes& modes, const ModeSource& source,
                                   const std::vector<OceanTexel>& texels, const ExecutionContext& context) {
  const std::size_t count = texels.size();
  std::vector<double> h(count, 0.0);
  const int nMax = modes.NMax(), mMax = modes.MMax();
  const std::int64_t w = modes.Width(), hh = modes.Height(), f = modes.Frames();
  const std::size_t columns = std::size_t(2 * nMax + 1);
  // p W H of every M a kept mode can have (2 M < F), per texel.
  const std::size_t turnsRange = std::size_t(f / 2 + 1);
  std::vector<std::int64_t> phase(count * turnsRange);
  for (std::size_t t = 0; t < count; ++t)
    for (std::size_t turns = 0; turns < turnsRange; ++turns)
      phase[t * turnsRange + turns] = ((std::int64_t(turns) * std::int64_t(texels[t].F)) % f) * w * hh;
  if (count == 0 || !modes.AnyKept()) return h;
  const int blockRows = int(std::max<std::size_t>(
      1, std::min<std::size_t>(std::size_t(2 * mMax + 1), (std::size_t(1) << 20) / (count * columns))));
  std::vector<double> terms;
  const ExecutionContext quiet = context.WithProgress({});
  for (int firstRow = -mMax; firstRow <= mMax; firstRow += blockRows) {
    ThrowIfCancelled(context);
    const int rows = std::min(blockRows, mMax - firstRow + 1);
    const std::size_t blockModes = std::size_t(rows) * columns;
    terms.resize(blockModes * count);
    ParallelFor(rows, [&](std::int64_t r) {
      RowTerms(source, nMax, firstRow + int(r), texels, w, hh, f, phase, blockModes,
               terms.data() + std::size_t(r) * columns);
    }, quiet);
    ParallelFor(std::int64_t(count), [&](std::int64_t t) {
      double sum = h[std::size_t(t)];
      const double* term = terms.data() + std::size_t(t) * blockModes;
      for (std::size_t k = 0; k < blockModes; ++k) sum = sum + term[k];
      h[std::size_t(t)] = sum;
    }, quiet);
  }
  for (double& v : h) v = (v * double(modes.Width())) / modes.Lx();
  return h;
}

}  // namespace

std::vector<double> OceanDirectHeights(const OceanModes& modes, const std::vector<OceanTexel>& texels,
                                       const ExecutionContext& context) {
  const std::int64_t w = modes.Width(), h = modes.Height(), f = modes.Frames();
  return DirectSums(modes, texels, context,
                    [&](const KeptMode& k, const OceanTexel& t) { return Term(k, t, w, h, f); });
}

std::vector<double> OceanDirectHeightsAt(const OceanModes& modes, const std::vector<OceanTexel>& texels, double t,
                                         const ExecutionContext& context) {
  const std::int64_t w = modes.Width(), h = modes.Height(), f = modes.Frames();
  return DirectSums(modes, texels, context,
                    [&](const KeptMode& k, const OceanTexel& texel) { return TermAt(k, texel, t, w, h, f); });
}

namespace {

// A half spectrum of H x (W / 2 + 1) complex values, FFTW's layout for the
// real inverse transform of a W x H field.
struct Spectrum {
  fftw_complex* Data = nullptr;
  std::size_t Size = 0;
  explicit Spectrum(std::size_t size) : Size(size) {
    Data = static_cast<fftw_complex*>(fftw_malloc(std::max<std::size_t>(size, 1) * sizeof(fftw_complex)));
    if (Data == nullptr) throw std::bad_alloc();
  }
  ~Spectrum() { fftw_free(Data); }
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;
};

// The inverse real 2-D transform of one size, planned once without
// measuring (the same size always gets the same plan, and the same bits),
// and executed on the frames' arrays.
class InversePlan {
 public:
  // The frames' arrays are all aligned alike (big buffers): then the plan
  // need not buffer its output, which costs memory per running transform.
  InversePlan(int width, int height, Spectrum& in, const std::vector<double*>& frames) {
    bool alike = true;
    for (double* f : frames) alike = alike && fftw_alignment_of(f) == fftw_alignment_of(frames[0]);
    std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    plan_ = fftw_plan_dft_c2r_2d(height, width, in.Data, frames[0],
                                 FFTW_ESTIMATE | FFTW_DESTROY_INPUT | (alike ? 0u : FFTW_UNALIGNED));
    if (plan_ == nullptr) throw std::bad_alloc();
  }
  ~InversePlan() {
    std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    fftw_destroy_plan(plan_);
  }
  InversePlan(const InversePlan&) = delete;
  InversePlan& operator=(const InversePlan&) = delete;
  void Run(Spectrum& in, double* out) const { fftw_execute_dft_c2r(plan_, in.Data, out); }

 private:
  fftw_plan plan_ = nullptr;
};

// The phase factor e^(-2 pi i pt / F) of a mode at one frame index: at a
// whole index pt = (M * f) mod F from the table, else pt = fmod(M * t, F)
// and its cosine and sine (the same values the table holds where pt is
// whole).
struct FrameTime {
  double T = 0.0;
  bool Whole = true;
  std::int64_t Index = 0;  // t, when whole (0..F)
  // When whole: (M * t) mod F for every M a kept mode can have (2 M < F),
  // made once per group of frames (an integer division per mode and frame
  // costs more than the rest of the phase rotation).
  const std::uint32_t* PhaseOfTurns = nullptr;
};

struct PhaseTable {
  std::vector<double> Cos, Sin;
  std::int64_t F = 0;
  void Of(std::int64_t turns, const FrameTime& t, double& c, double& s) const {
    if (t.Whole) {
      const std::size_t p = t.PhaseOfTurns[turns];
      c = Cos[p];
      s = Sin[p];
      return;
    }
    const double pt = std::fmod(double(turns) * t.T, double(F));
    const double angle = kTwoPi * pt / double(F);
    c = std::cos(angle);
    s = std::sin(angle);
  }
};

// Spectrum entry n of a row: mode (n, m)'s a e^(-2 pi i pt / F) plus the
// conjugate of mode (-n, -m)'s, one of them kept.
template <class Mode>
inline void PairValue(const Mode& plus, const Mode& minus, const FrameTime& time, const PhaseTable& phase,
                      fftw_complex& out) {
  double re = 0.0, im = 0.0, c = 0.0, sn = 0.0;
  if (plus.Kept) {
    phase.Of(plus.Turns, time, c, sn);
    re += plus.Ar * c + plus.Ai * sn;
    im += plus.Ai * c - plus.Ar * sn;
  }
  if (minus.Kept) {
    phase.Of(minus.Turns, time, c, sn);
    re += minus.Ar * c + minus.Ai * sn;
    im -= minus.Ai * c - minus.Ar * sn;
  }
  out[0] = re;
  out[1] = im;
}

// Row r of the spectra of the frame indices times[0..count) (one spectrum
// each): entry (n, r) holds mode (n, m)'s a e^(-2 pi i pt / F) plus the
// conjugate of mode (-n, -m)'s, m the row's index in -H/2..H/2, so that the
// real transform sums 2 (ar cos(angle) - ai sin(angle)) over the modes.
// Each mode is computed once for all the indices.
void FillRow(const OceanModes& modes, const ModeTable* table, int r, const FrameTime* times,
             const std::vector<std::unique_ptr<Spectrum>>& spectra, int count, const PhaseTable& phase) {
  const int w = modes.Width(), h = modes.Height();
  const std::size_t cw = std::size_t(w / 2 + 1);
  const int nMax = modes.NMax(), mMax = modes.MMax();
  for (int i = 0; i < count; ++i) std::fill_n(&spectra[std::size_t(i)]->Data[std::size_t(r) * cw][0], 2 * cw, 0.0);
  int m = 0;
  if (r <= mMax)
    m = r;
  else if (r >= h - mMax)
    m = r - h;
  else
    return;
  // The row's modes first, then the frames one after the other: each
  // spectrum's row is written in order.
  struct Pair {
    int N;
    OceanMode Plus, Minus;
  };
  std::vector<Pair> pairs;
  pairs.reserve(std::size_t(nMax + 1));
  for (int n = 0; n <= nMax; ++n) {
    Pair pair{n, ModeOf(modes, table, n, m), ModeOf(modes, table, -n, -m)};
    if (pair.Plus.Kept || pair.Minus.Kept) pairs.push_back(pair);
  }
  for (int i = 0; i < count; ++i) {
    fftw_complex* row = spectra[std::size_t(i)]->Data + std::size_t(r) * cw;
    for (const Pair& pair : pairs) PairValue(pair.Plus, pair.Minus, times[i], phase, row[pair.N]);
  }
}

// The whole spectrum of one whole frame index from the table, row by row,
// the values of FillRow.
void FillFrame(const ModeTable& table, int w, int h, int nMax, int mMax, const FrameTime& time,
               const PhaseTable& phase, Spectrum& spectrum) {
  const std::size_t cw = std::size_t(w / 2 + 1);
  for (int r = 0; r < h; ++r) {
    fftw_complex* row = spectrum.Data + std::size_t(r) * cw;
    std::fill_n(&row[0][0], 2 * cw, 0.0);
    int m = 0;
    if (r <= mMax)
      m = r;
    else if (r >= h - mMax)
      m = r - h;
    else
      continue;
    for (int n = 0; n <= nMax; ++n) {
      const TableEntry plus = table.Entry(n, m);
      const TableEntry minus = table.Entry(-n, -m);
      if (plus.Kept || minus.Kept) PairValue(plus, minus, time, phase, row[n]);
    }
  }
}

// How many frame indices are transformed at once, and whether the modes
// are held in a table, so that the memory beyond the frames stays below one
// spectrum per thread. Without a table every mode is computed again for
// each group, so a group holds as many spectra as threads run; a table
// takes the place of as many spectra as it fills and one more (the
// transforms' and the table's own small allocations), and then the groups
// only rotate the phases. Either way the heights are the same bits.
struct Grouping {
  int Group = 1;
  bool Table = false;
  // When the table has no memory of its own: how many of the last frames
  // hold it (their arrays are not written before their turn).
  int Hosts = 0;
};

Grouping GroupingOf(int width, int height, int count, int threads, bool canHost) {
  const std::size_t spectrumBytes = std::size_t(height) * std::size_t(width / 2 + 1) * sizeof(fftw_complex);
  const std::size_t tableBytes = ModeTable::Bytes(width, height);
  const std::int64_t tableSpectra = std::int64_t((tableBytes + spectrumBytes - 1) / spectrumBytes);
  Grouping g;
  const std::int64_t withTable = std::min<std::int64_t>(count, std::int64_t(threads) - tableSpectra - 1);
  // Measured at 1024 x 1024 x 32: the table pays while a group keeps at
  // least half the threads transforming (8 threads: 0.30 s against 0.40 s),
  // and costs where it leaves them one frame at a time (5 threads: 0.6 s
  // against 0.4 s).
  g.Table = withTable >= 1 && 2 * withTable >= std::min<std::int64_t>(count, threads);
  const int most = g.Table ? int(withTable) : std::max(1, std::min(count, threads));
  const int groups = (count + most - 1) / most;
  g.Group = (count + groups - 1) / groups;
  if (g.Table || !canHost) return g;
  // Else the table may live in the frames written last, beside as many
  // spectra as without it: one pass over the modes, and less than one more
  // for the frames that hold it unless every one has a spectrum of its own
  // (a group of them computes again the rows of the hosts written before
  // it), pays where that makes fewer passes than one per group.
  const int hosts = ModeTable::HostFrames(width, height);
  if (hosts <= 0 || hosts >= count) return g;
  const int hostPasses = hosts <= g.Group ? 0 : 1;
  if (1 + hostPasses < (count + g.Group - 1) / g.Group) {
    g.Table = true;
    g.Hosts = hosts;
  }
  return g;
}

// The heights at every frame index of times into out, as the transform
// gives them; after(i) runs on the thread that made out[i] and scales them
// to texels, (h * W) / Lx. With a table every
// frame index is a task of its own on at most group threads, each taking a
// free spectrum: filled, transformed, scaled and handed to after on one
// thread, while other frames are at other steps (no round waits for its
// slowest transform). The last hosts indices, whose arrays hold the table,
// come last: filled all before any is written where each has a spectrum,
// else as without a table. Without a table, group indices at once, each in
// a spectrum of its own, every mode computed once per group. Throws
// std::bad_alloc and JobCancelled.
template <class After>
void TransformedHeights(const OceanModes& modes, ModeTable* table, int hosts, int group,
                        const std::vector<FrameTime>& times, const std::vector<double*>& out,
                        const ExecutionContext& context, ProgressThrottle* throttle, double share,
                        const After& after) {
  const int width = modes.Width(), height = modes.Height();
  const std::int64_t frames = modes.Frames();
  PhaseTable phase;
  phase.F = frames;
  phase.Cos.resize(std::size_t(frames));
  phase.Sin.resize(std::size_t(frames));
  for (std::int64_t i = 0; i < frames; ++i) {
    const double angle = kTwoPi * double(i) / double(frames);
    phase.Cos[std::size_t(i)] = std::cos(angle);
    phase.Sin[std::size_t(i)] = std::sin(angle);
  }
  const int count = int(times.size());
  const std::size_t spectrumSize = std::size_t(height) * std::size_t(width / 2 + 1);
  std::vector<std::unique_ptr<Spectrum>> spectra;
  for (int i = 0; i < group; ++i) spectra.push_back(std::make_unique<Spectrum>(spectrumSize));
  const InversePlan plan(width, height, *spectra[0], out);
  const ExecutionContext quiet = context.WithProgress({});
  const std::size_t turnsRange = std::size_t(frames / 2 + 1);
  const auto report = [&](double done) {
    if (throttle) throttle->Report(share * done / double(count));
  };
  // (M * t) mod F of every M a kept mode can have (2 M < F), of a whole t.
  const auto phasesOf = [&](FrameTime& t, std::uint32_t* row) {
    if (!t.Whole) return;
    for (std::size_t turns = 0; turns < turnsRange; ++turns)
      row[turns] = std::uint32_t((std::int64_t(turns) * t.Index) % frames);
    t.PhaseOfTurns = row;
  };
  const auto transform = [&](Spectrum& spectrum, std::size_t i) {
    plan.Run(spectrum, out[i]);
    after(i);
  };
  std::vector<std::uint32_t> phaseOfTurns(std::size_t(group) * turnsRange);
  std::vector<FrameTime> groupTimes(static_cast<std::size_t>(group));
  // Indices first..last - 1, group at once, every mode computed per group
  // (or taken from a table); a host's rows are lost once its frame is
  // written.
  const auto rounds = [&](int firstIndex, int lastIndex, ModeTable* source) {
    for (int first = firstIndex; first < lastIndex; first += group) {
      const int n = std::min(group, lastIndex - first);
      for (int i = 0; i < n; ++i) {
        groupTimes[std::size_t(i)] = times[std::size_t(first + i)];
        phasesOf(groupTimes[std::size_t(i)], phaseOfTurns.data() + std::size_t(i) * turnsRange);
      }
      ParallelFor(height,
                  [&](std::int64_t r) { FillRow(modes, source, int(r), groupTimes.data(), spectra, n, phase); },
                  quiet);
      if (source)
        for (int i = 0; i < n; ++i) source->Lose(first + i - (count - hosts));
      ParallelFor(n, [&](std::int64_t i) { transform(*spectra[std::size_t(i)], std::size_t(first + i)); }, quiet);
      report(double(first + n));
    }
  };
  if (!table) {
    rounds(0, count, nullptr);
    return;
  }
  const int tasks = count - hosts;
  std::vector<Spectrum*> free;
  for (const auto& spectrum : spectra) free.push_back(spectrum.get());
  std::mutex freeMutex;
  ExecutionContext onGroup = context.WithThreads(group);
  onGroup.OnProgress = {};
  if (throttle) onGroup.OnProgress = [&](double fraction) { report(fraction * double(tasks)); };
  ParallelFor(tasks, [&](std::int64_t i) {
    Spectrum* spectrum = nullptr;
    {
      const std::lock_guard<std::mutex> lock(freeMutex);
      spectrum = free.back();
      free.pop_back();
    }
    const std::unique_ptr<Spectrum, std::function<void(Spectrum*)>> held(spectrum, [&](Spectrum* s) {
      const std::lock_guard<std::mutex> lock(freeMutex);
      free.push_back(s);
    });
    FrameTime t = times[std::size_t(i)];
    std::vector<std::uint32_t> row(turnsRange);
    phasesOf(t, row.data());
    FillFrame(*table, width, height, modes.NMax(), modes.MMax(), t, phase, *spectrum);
    transform(*spectrum, std::size_t(i));
  }, onGroup);
  if (hosts == 0) return;
  if (hosts > group) {
    rounds(tasks, count, table);
    return;
  }
  ParallelFor(hosts, [&](std::int64_t i) {
    FrameTime t = times[std::size_t(tasks + i)];
    phasesOf(t, phaseOfTurns.data() + std::size_t(i) * turnsRange);
    FillFrame(*table, width, height, modes.NMax(), modes.MMax(), t, phase, *spectra[std::size_t(i)]);
  }, quiet.WithThreads(group));
  ParallelFor(hosts, [&](std::int64_t i) { transform(*spectra[std::size_t(i)], std::size_t(tasks + i)); },
              quiet.WithThreads(group));
  report(double(count));
}

// A frame's lowest and highest height and steepest slope (toward the right
// and the lower neighbour, wrapping).
struct Extremes {
  double Lowest = 0.0, Highest = 0.0, Steepest = 0.0;
};

// Scales a transformed frame to texels, (h * W) / Lx, and measures its
// extremes in the same pass: each row is scaled just before it is first
// read.
Extremes ScaledExtremesOf(double* d, int w, int h, double width, double lx) {
  const auto scale = [&](int y) {
    double* row = d + std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x) row[x] = (row[x] * width) / lx;
  };
  scale(0);
  Extremes e{d[0], d[0], 0.0};
  for (int y = 0; y < h; ++y) {
    if (y + 1 < h) scale(y + 1);
    const double* row = d + std::size_t(y) * std::size_t(w);
    const double* below = d + std::size_t((y + 1) % h) * std::size_t(w);
    for (int x = 0; x < w; ++x) {
      e.Lowest = std::min(e.Lowest, row[x]);
      e.Highest = std::max(e.Highest, row[x]);
      e.Steepest = std::max(e.Steepest, std::fabs(row[x] - below[x]));
      e.Steepest = std::max(e.Steepest, std::fabs(row[x] - row[x + 1 < w ? x + 1 : 0]));
    }
  }
  return e;
}

// The texels of frame f that could be the lowest or the highest, or one of
// a pair whose slope could be the steepest.
void CandidatesOf(const double* d, int w, int h, int f, double lowUpTo, double highFrom, double steepFrom,
                  std::vector<OceanTexel>& out) {
  for (int y = 0; y < h; ++y) {
    const double* row = d + std::size_t(y) * std::size_t(w);
    const int yBelow = (y + 1) % h;
    const double* below = d + std::size_t(yBelow) * std::size_t(w);
    for (int x = 0; x < w; ++x) {
      const int right = x + 1 < w ? x + 1 : 0;
      const double v = row[x];
      if (v <= lowUpTo || v >= highFrom) out.push_back(OceanTexel{x, y, f});
      if (std::fabs(v - row[right]) >= steepFrom) {
        out.push_back(OceanTexel{x, y, f});
        out.push_back(OceanTexel{right, y, f});
      }
      if (std::fabs(v - below[x]) >= steepFrom) {
        out.push_back(OceanTexel{x, y, f});
        out.push_back(OceanTexel{x, yBelow, f});
      }
    }
  }
}

}  // namespace

Expected<OceanResult> OceanRawHeights(const OceanParameters& p, int width, int height, int frames,
                                      std::int32_t seed, const std::vector<double*>& frameData,
                                      const ExecutionContext& context, OceanMethod method) {
  const std::size_t texels = std::size_t(width) * std::size_t(height);
  try {
    // Whether the modes are held in a table is known from the size alone;
    // then the pass that sums Sigma fills it too.
    const Grouping grouping = method == OceanMethod::kFft && frames >= 3
                                  ? GroupingOf(width, height, frames, context.ThreadCount(), true)
                                  : Grouping{};
    std::unique_ptr<ModeTable> table;
    if (grouping.Table)
      table = grouping.Hosts > 0
                  ? std::make_unique<ModeTable>(
                        width, height, std::vector<double*>(frameData.end() - grouping.Hosts, frameData.end()))
                  : std::make_unique<ModeTable>(width, height);
    const OceanModes modes(p, width, height, frames, seed, context, table ? &table->Rows() : nullptr);
    OceanResult result;
    if (!modes.AnyKept()) {
      for (double* d : frameData) std::fill_n(d, texels, 0.0);
      return result;
    }
    if (method == OceanMethod::kDirect) {
      std::vector<OceanTexel> all;
      all.reserve(texels * std::size_t(frames));
      for (int f = 0; f < frames; ++f)
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) all.push_back(OceanTexel{x, y, f});
      const std::vector<double> ht = OceanDirectHeights(modes, all, context);
      const double lowest = *std::min_element(ht.begin(), ht.end());
      for (int f = 0; f < frames; ++f)
        for (std::size_t i = 0; i < texels; ++i)
          frameData[std::size_t(f)][i] = ht[std::size_t(f) * texels + i] - lowest;
      result.Hmin = lowest;
      return result;
    }

    const std::size_t frameCount = std::size_t(frames);
    std::vector<FrameTime> times(frameCount);
    for (int f = 0; f < frames; ++f) times[std::size_t(f)] = FrameTime{double(f), true, f};
    const double w = double(width);
    std::vector<Extremes> extremes(frameCount);
    ProgressThrottle throttle(context.OnProgress);
    throttle.Report(0.0);
    const ExecutionContext quiet = context.WithProgress({});
    if (table) table->Finish(modes, quiet);
    TransformedHeights(modes, table.get(), grouping.Hosts, grouping.Group, times, frameData, context, &throttle, 0.9,
                       [&](std::size_t f) {
                         extremes[f] = ScaledExtremesOf(frameData[f], width, height, w, modes.Lx());
                       });

    // Both sums are compared with X, the exact (real-number) sum of the
    // definition's terms 2 (ar cos(angle) - ai sin(angle)), the angle the
    // real 2 pi q / (F W H), which every correct summation order rounds
    // toward. Every error below scales with the terms' absolute sum, which
    // the actual draws' sum over kept modes of 2 (|ar| + |ai|) bounds
    // (every term is at most that mode's share). The transform's distance
    // from X: the spectrum's entries are each mode's a times a tabled phase
    // factor (TWO_PI's own error, the angle's two roundings, cosine and
    // sine, two products and a sum: a few u of the mode's share, 48 u
    // allowed for these and the scaling (h * W) / Lx); the inverse transform
    // then rounds about log2(W H) butterflies deep with accurate twiddles,
    // and at every depth the magnitudes it combines for one output add up to
    // at most the spectrum's absolute sum, so each level adds a few u of it
    // (16 u allowed per level, 4 levels more for the real transform's pre-
    // and post-processing). That is realBound. The definition's sum rounds
    // each of its K additions too (at most 1.01 K u of the absolute sum)
    // and its terms by the same few u; it lies within realBound + 1.01 K u
    // of the transform (bound). The definition excuses exactly that
    // difference between two correct summation orders, so the outputs are
    // certified against X (realBound); Hmin and the ranges, which the
    // definition gives to the bit, are settled against the direct sum
    // itself (bound).
    const double scale = w / modes.Lx();
    const double absolute = modes.AbsoluteSum() * scale;
    const double depth = std::log2(double(width)) + std::log2(double(height)) + 4.0;
    const double realBound = absolute * kUnit * (48.0 + 16.0 * depth);
    const double bound = realBound + absolute * kUnit * 1.01 * double(modes.KeptCount());
    // The raw heights (ht - Hmin) round once more; every stored raw height
    // then lies within rawBound of the definition's, and within RealBound
    // of X less Hmin.
    const double rawBound = bound * (1.0 + 4.0 * kUnit) + 8.0 * kUnit * absolute;
    result.Bound = rawBound;
    result.RealBound = realBound * (1.0 + 4.0 * kUnit) + 8.0 * kUnit * absolute;

    // The texels that settle the ranges are summed directly: the
    // definition's lowest height lies within twice the bound of the stored
    // lowest (its own stored height within the bound of it, and the stored
    // lowest within the bound of the definition's lowest), so does the
    // highest; a slope lies within twice the raw bound plus the rounding of
    // the difference of the stored one, the steepest within four times
    // that of the stored steepest. Hmin then is the smallest direct sum,
    // and the ranges the shadings take from unfiltered heights are the
    // definition's.
    Extremes all = extremes[0];
    for (const Extremes& e : extremes) {
      all.Lowest = std::min(all.Lowest, e.Lowest);
      all.Highest = std::max(all.Highest, e.Highest);
      all.Steepest = std::max(all.Steepest, e.Steepest);
    }
    const double magnitude = std::max(std::fabs(all.Lowest), std::fabs(all.Highest)) + (all.Highest - all.Lowest);
    const double spread = 2.0 * rawBound * (1.0 + 4.0 * kUnit) + 8.0 * kUnit * magnitude;
    const double lowUpTo = all.Lowest + 2.0 * bound;
    const double highFrom = all.Highest - 3.0 * rawBound;
    const double steepFrom = all.Steepest - 4.0 * spread;
    std::vector<std::vector<OceanTexel>> perFrame(frameCount);
    ParallelFor(frames, [&](std::int64_t f) {
      const Extremes& e = extremes[std::size_t(f)];
      if (e.Lowest > lowUpTo && e.Highest < highFrom && e.Steepest < steepFrom) return;
      CandidatesOf(frameData[std::size_t(f)], width, height, int(f), lowUpTo, highFrom, steepFrom,
                   perFrame[std::size_t(f)]);
    }, quiet);
    std::vector<OceanTexel> settle;
    for (std::vector<OceanTexel>& c : perFrame) {
      const auto order = [](const OceanTexel& a, const OceanTexel& b) { return std::tie(a.Y, a.X) < std::tie(b.Y, b.X); };
      const auto same = [](const OceanTexel& a, const OceanTexel& b) { return a.Y == b.Y && a.X == b.X; };
      std::sort(c.begin(), c.end(), order);
      c.erase(std::unique(c.begin(), c.end(), same), c.end());
      settle.insert(settle.end(), c.begin(), c.end());
    }
    // Where the last frames held the table it is gone: the modes are
    // computed once more.
    if (grouping.Hosts > 0) table.reset();
    const std::int64_t w64 = width, h64 = height, f64 = frames;
    std::vector<double> exact;
    if (settle.size() > kFewSettled)
      exact = DirectSums(modes, settle, quiet,
                         [&](const KeptMode& k, const OceanTexel& t) { return Term(k, t, w64, h64, f64); });
    else if (table)
      exact = SettledHeights(modes, [&](int n, int m) { return table->Entry(n, m); }, settle, quiet);
    else
      exact = SettledHeights(modes, [&](int n, int m) { return modes.Mode(n, m); }, settle, quiet);
    table.reset();
    double hmin = std::numeric_limits<double>::infinity();
    const auto stored = [&](const OceanTexel& t) -> double& {
      return frameData[std::size_t(t.F)][std::size_t(t.Y) * std::size_t(width) + std::size_t(t.X)];
    };
    for (std::size_t c = 0; c < settle.size(); ++c)
      if (stored(settle[c]) <= lowUpTo) hmin = std::min(hmin, exact[c]);
    ParallelFor(frames, [&](std::int64_t f) {
      double* d = frameData[std::size_t(f)];
      for (std::size_t i = 0; i < texels; ++i) d[i] = d[i] - hmin;
    }, quiet);
    for (std::size_t c = 0; c < settle.size(); ++c) stored(settle[c]) = exact[c] - hmin;
    result.Hmin = hmin;
    result.Settled = std::move(settle);
    result.Modes = std::make_shared<const OceanModes>(modes);
    throttle.Finish();
    return result;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

void OceanRawHeightsAt(const OceanSource& source, int width, int height, int frames,
                       const std::vector<double>& times, const std::vector<double*>& out,
                       const ExecutionContext& context, OceanMethod method) {
  const std::size_t texels = std::size_t(width) * std::size_t(height);
  if (times.empty()) return;
  const Grouping grouping = method == OceanMethod::kFft && frames >= 3
                                ? GroupingOf(width, height, int(times.size()), context.ThreadCount(), false)
                                : Grouping{};
  std::unique_ptr<ModeTable> table;
  if (grouping.Table) table = std::make_unique<ModeTable>(width, height);
  const OceanModes modes(source.Parameters, width, height, frames, source.Seed, context,
                         table ? &table->Rows() : nullptr);
  if (!modes.AnyKept()) {
    for (double* d : out) std::fill_n(d, texels, 0.0);
    return;
  }
  if (method == OceanMethod::kDirect) {
    std::vector<OceanTexel> all;
    all.reserve(texels);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) all.push_back(OceanTexel{x, y, 0});
    for (std::size_t i = 0; i < times.size(); ++i) {
      const std::vector<double> ht = OceanDirectHeightsAt(modes, all, times[i], context);
      for (std::size_t k = 0; k < texels; ++k) out[i][k] = ht[k] - source.Hmin;
    }
    return;
  }
  std::vector<FrameTime> at(times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double t = times[i];
    const bool whole = t == std::floor(t) && t >= 0.0 && t <= double(frames);
    at[i] = FrameTime{t, whole, whole ? std::int64_t(t) : 0};
  }
  if (table) table->Finish(modes, context.WithProgress({}));
  const double w = double(width), lx = modes.Lx();
  TransformedHeights(modes, table.get(), 0, grouping.Group, at, out, context, nullptr, 1.0, [&](std::size_t i) {
    double* d = out[i];
    for (std::size_t k = 0; k < texels; ++k) d[k] = (d[k] * w) / lx - source.Hmin;
  });
}

}  // namespace vundral
