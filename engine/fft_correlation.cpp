#include "engine/fft_correlation.h"

#include <fftw3.h>

#include <algorithm>
#include <new>

#include "core/big_buffer.h"

namespace vundral {

std::mutex& FftwPlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {

std::mutex& PlannerMutex() { return FftwPlannerMutex(); }

// About this many texels go through one batch of 1-D transforms: small
// enough to report progress several times a second on the largest fields,
// large enough that the calls cost nothing next to the transforms.
constexpr std::size_t kTexelsPerBatch = std::size_t(1) << 16;

// Arrays of 64 KiB and more are big buffers (page-aligned, on pages the
// process already has: the C library would hand freed ones back to the
// system and every filter would fault them in again); smaller ones come from
// fftw_malloc. Both are aligned for FFTW's SIMD code, and an array of a
// given size is always made the same way, so the arrays a plan runs on are
// aligned like those it was made with.
template <class T>
T* FftwArray(std::size_t count) {
  const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
  if (bytes >= big_buffer::kSharedBytes) return static_cast<T*>(big_buffer::Allocate(bytes));
  void* p = fftw_malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <class T>
void FreeFftwArray(T* p, std::size_t count) {
  const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
  if (bytes >= big_buffer::kSharedBytes)
    big_buffer::Free(p, bytes);
  else
    fftw_free(p);
}

fftw_complex* AsFftw(std::complex<double>* p) { return reinterpret_cast<fftw_complex*>(p); }
fftw_plan AsPlan(void* p) { return static_cast<fftw_plan>(p); }

// How many lines of `length` texels go in one batch. An even count keeps
// every batch of real rows on the alignment the plans were made for (FFTW
// may run a plan only on arrays aligned like the ones it was planned with).
int BatchOf(int count, int length) {
  int batch = int(std::max<std::size_t>(1, kTexelsPerBatch / std::size_t(length)));
  batch += batch % 2;
  return std::min(batch, count);
}

}  // namespace

struct FftCircularCorrelation::Scratch {
  double* Real = nullptr;
  std::complex<double>* Spectrum = nullptr;
  std::size_t Texels = 0, SpectrumSize = 0;
};

void FftCircularCorrelation::ScratchDeleter::operator()(Scratch* s) const {
  if (s->Real) FreeFftwArray(s->Real, s->Texels);
  if (s->Spectrum) FreeFftwArray(s->Spectrum, s->SpectrumSize);
  delete s;
}

FftCircularCorrelation::ScratchPtr FftCircularCorrelation::NewScratch() const {
  ScratchPtr s(new Scratch);
  s->Texels = texels_;
  s->SpectrumSize = spectrumSize_;
  s->Real = FftwArray<double>(texels_);
  s->Spectrum = FftwArray<std::complex<double>>(spectrumSize_);
  return s;
}

FftCircularCorrelation::FftCircularCorrelation(int width, int height, const KernelRow& kernel,
                                               const Progress& progress)
    : width_(width),
      height_(height),
      texels_(std::size_t(width) * std::size_t(height)),
      spectrumWidth_(std::size_t(width) / 2 + 1),
      spectrumSize_(std::size_t(height) * spectrumWidth_) {
  ScratchPtr scratch = NewScratch();
  double* real = scratch->Real;
  fftw_complex* complex = AsFftw(scratch->Spectrum);
  const int n = width;
  const int m = height;
  const int cw = int(spectrumWidth_);
  // FFTW_ESTIMATE plans without measuring, so the same sizes always get the
  // same plans and the same bits.
  const unsigned flags = FFTW_ESTIMATE;
  // Rows: `howmany` rows of W reals <-> W / 2 + 1 complex values each.
  auto rowsForward = [&](int howmany) {
    return fftw_plan_many_dft_r2c(1, &n, howmany, real, nullptr, 1, width, complex, nullptr, 1, cw,
                                  flags);
  };
  auto rowsBackward = [&](int howmany) {
    return fftw_plan_many_dft_c2r(1, &n, howmany, complex, nullptr, 1, cw, real, nullptr, 1, width,
                                  flags | FFTW_DESTROY_INPUT);
  };
  // Columns: `howmany` neighbouring columns of H complex values, in place.
  auto columns = [&](int sign) {
    return [&, sign](int howmany) {
      return fftw_plan_many_dft(1, &m, howmany, complex, nullptr, cw, 1, complex, nullptr, cw, 1,
                                sign, flags);
    };
  };
  auto makePass = [&](Pass& pass, int count, int length, auto plan) {
    pass.Count = count;
    pass.Batch = BatchOf(count, length);
    pass.Whole = plan(pass.Batch);
    if (pass.Whole == nullptr) return false;
    if (count % pass.Batch != 0) {
      pass.Last = plan(count % pass.Batch);
      if (pass.Last == nullptr) return false;
    }
    return true;
  };
  bool planned;
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    planned = makePass(rowsForward_, height, width, rowsForward) &&
              makePass(colsForward_, cw, height, columns(FFTW_FORWARD)) &&
              makePass(colsBackward_, cw, height, columns(FFTW_BACKWARD)) &&
              makePass(rowsBackward_, height, width, rowsBackward);
  }
  if (!planned) {
    DestroyPlans();
    throw std::bad_alloc();
  }

  // A constructor that throws runs no destructor: the plans go here then.
  try {
    Transform(
        *scratch, FFTW_FORWARD,
        [&](int first, int count) {
          for (int row = first; row < first + count; ++row)
            kernel(row, real + std::size_t(row) * std::size_t(width));
        },
        progress);
  } catch (...) {
    DestroyPlans();
    throw;
  }
  // Correlation multiplies by the kernel's conjugate spectrum, scaled by the
  // round trip's factor. It moves into spectrum_; the scratch that computed
  // it is dropped here, and every Correlate works in a scratch of its own.
  const double roundTrip = double(texels_);
  for (std::size_t i = 0; i < spectrumSize_; ++i)
    scratch->Spectrum[i] = std::conj(scratch->Spectrum[i]) / roundTrip;
  std::swap(spectrum_, scratch->Spectrum);
}

FftCircularCorrelation::~FftCircularCorrelation() {
  DestroyPlans();
  if (spectrum_) FreeFftwArray(spectrum_, spectrumSize_);
}

void FftCircularCorrelation::DestroyPlans() {
  std::lock_guard<std::mutex> lock(PlannerMutex());
  for (Pass* pass : {&rowsForward_, &colsForward_, &colsBackward_, &rowsBackward_}) {
    if (pass->Whole != nullptr) fftw_destroy_plan(AsPlan(pass->Whole));
    if (pass->Last != nullptr) fftw_destroy_plan(AsPlan(pass->Last));
    pass->Whole = pass->Last = nullptr;
  }
}

FftCircularCorrelation::ScratchPtr FftCircularCorrelation::Borrow() const {
  {
    std::lock_guard<std::mutex> lock(scratchMutex_);
    if (!idle_.empty()) {
      ScratchPtr s = std::move(idle_.back());
      idle_.pop_back();
      return s;
    }
  }
  return NewScratch();
}

void FftCircularCorrelation::GiveBack(ScratchPtr scratch) const {
  std::lock_guard<std::mutex> lock(scratchMutex_);
  idle_.push_back(std::move(scratch));
}

// The 2-D transform of the scratch, forward (real rows to spectrum) or
// backward (spectrum to real rows). Reports after every batch the fraction
// done of this half of the round trip.
void FftCircularCorrelation::Transform(Scratch& s, int direction,
                                       const std::function<void(int, int)>& rows,
                                       const Progress& progress) const {
  const Pass& first = direction == FFTW_FORWARD ? rowsForward_ : colsBackward_;
  const Pass& second = direction == FFTW_FORWARD ? colsForward_ : rowsBackward_;
  const double batches = double((first.Count + first.Batch - 1) / first.Batch +
                                (second.Count + second.Batch - 1) / second.Batch);
  double done = 0.0;
  auto run = [&](const Pass& pass, auto execute) {
    for (int start = 0; start < pass.Count; start += pass.Batch) {
      execute(start + pass.Batch <= pass.Count ? AsPlan(pass.Whole) : AsPlan(pass.Last), start);
      if (progress) progress(++done / batches);
    }
  };
  double* real = s.Real;
  std::complex<double>* spectrum = s.Spectrum;
  const std::size_t w = std::size_t(width_);
  const std::size_t cw = spectrumWidth_;
  auto rowsR2c = [&](fftw_plan plan, int row) {
    rows(row, std::min(rowsForward_.Batch, height_ - row));
    fftw_execute_dft_r2c(plan, real + std::size_t(row) * w, AsFftw(spectrum + std::size_t(row) * cw));
  };
  auto rowsC2r = [&](fftw_plan plan, int row) {
    fftw_execute_dft_c2r(plan, AsFftw(spectrum + std::size_t(row) * cw), real + std::size_t(row) * w);
    rows(row, std::min(rowsBackward_.Batch, height_ - row));
  };
  auto cols = [&](fftw_plan plan, int column) {
    fftw_complex* at = AsFftw(spectrum + std::size_t(column));
    fftw_execute_dft(plan, at, at);
  };
  if (direction == FFTW_FORWARD) {
    run(first, rowsR2c);
    run(second, cols);
  } else {
    run(first, cols);
    run(second, rowsC2r);
  }
}

void FftCircularCorrelation::Correlate(const double* in, const ResultRows& result,
                                       const Progress& progress) const {
  ScratchPtr s = Borrow();
  const std::size_t w = std::size_t(width_);
  double* real = s->Real;
  Progress half;
  if (progress) half = [&](double f) { progress(0.5 * f); };
  Transform(
      *s, FFTW_FORWARD,
      [&](int first, int count) {
        std::copy(in + std::size_t(first) * w, in + std::size_t(first + count) * w, real + std::size_t(first) * w);
      },
      half);
  // Written out: the library's complex product checks for infinities on
  // every element, which costs more than the product itself.
  double* z = reinterpret_cast<double*>(s->Spectrum);
  const double* k = reinterpret_cast<const double*>(spectrum_);
  for (std::size_t i = 0; i < 2 * spectrumSize_; i += 2) {
    const double re = z[i] * k[i] - z[i + 1] * k[i + 1];
    const double im = z[i] * k[i + 1] + z[i + 1] * k[i];
    z[i] = re;
    z[i + 1] = im;
  }
  if (progress) half = [&](double f) { progress(0.5 + 0.5 * f); };
  Transform(
      *s, FFTW_BACKWARD,
      [&](int first, int count) { result(real + std::size_t(first) * w, first, count); }, half);
  GiveBack(std::move(s));
}

}  // namespace vundral
