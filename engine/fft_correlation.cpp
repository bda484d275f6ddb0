#include "engine/fft_correlation.h"

#include <fftw3.h>

#include <algorithm>
#include <new>

namespace vundral {
namespace {

// FFTW's planner and plan destruction are not thread-safe; executing a plan
// is. Every planner call of the program goes through this lock.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

template <class T>
T* FftwArray(std::size_t count) {
  // fftw_malloc aligns for FFTW's SIMD code; every array a plan runs on has
  // the same alignment as the arrays it was made with, as FFTW requires.
  void* p = fftw_malloc(count * sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

fftw_complex* AsFftw(std::complex<double>* p) { return reinterpret_cast<fftw_complex*>(p); }

}  // namespace

struct FftCircularCorrelation::Scratch {
  double* Real = nullptr;
  std::complex<double>* Spectrum = nullptr;
};

void FftCircularCorrelation::ScratchDeleter::operator()(Scratch* s) const {
  fftw_free(s->Real);
  fftw_free(s->Spectrum);
  delete s;
}

FftCircularCorrelation::ScratchPtr FftCircularCorrelation::NewScratch() const {
  ScratchPtr s(new Scratch);
  s->Real = FftwArray<double>(texels_);
  s->Spectrum = FftwArray<std::complex<double>>(spectrumSize_);
  return s;
}

FftCircularCorrelation::FftCircularCorrelation(int width, int height,
                                               const std::vector<double>& kernel)
    : width_(width),
      height_(height),
      texels_(std::size_t(width) * std::size_t(height)),
      spectrumSize_(std::size_t(height) * (std::size_t(width) / 2 + 1)) {
  ScratchPtr scratch = NewScratch();
  spectrum_.resize(spectrumSize_);
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    // Rows are the slow dimension: texel [x, y] is element x + y * width.
    // FFTW_ESTIMATE plans without measuring, so the same sizes always get
    // the same plan and the same bits.
    forward_ = fftw_plan_dft_r2c_2d(height, width, scratch->Real, AsFftw(scratch->Spectrum),
                                    FFTW_ESTIMATE);
    backward_ = fftw_plan_dft_c2r_2d(height, width, AsFftw(scratch->Spectrum), scratch->Real,
                                     FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  }
  if (forward_ == nullptr || backward_ == nullptr) {
    DestroyPlans();
    throw std::bad_alloc();
  }

  std::copy(kernel.begin(), kernel.begin() + std::ptrdiff_t(texels_), scratch->Real);
  fftw_execute_dft_r2c(static_cast<fftw_plan>(forward_), scratch->Real, AsFftw(scratch->Spectrum));
  // Correlation multiplies by the kernel's conjugate spectrum.
  const double roundTrip = double(texels_);
  for (std::size_t i = 0; i < spectrumSize_; ++i)
    spectrum_[i] = std::conj(scratch->Spectrum[i]) / roundTrip;
  idle_.push_back(std::move(scratch));
}

FftCircularCorrelation::~FftCircularCorrelation() { DestroyPlans(); }

void FftCircularCorrelation::DestroyPlans() {
  std::lock_guard<std::mutex> lock(PlannerMutex());
  if (forward_ != nullptr) fftw_destroy_plan(static_cast<fftw_plan>(forward_));
  if (backward_ != nullptr) fftw_destroy_plan(static_cast<fftw_plan>(backward_));
  forward_ = backward_ = nullptr;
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

void FftCircularCorrelation::Correlate(const double* in, double* out, double divisor) const {
  ScratchPtr s = Borrow();
  std::copy(in, in + texels_, s->Real);
  fftw_execute_dft_r2c(static_cast<fftw_plan>(forward_), s->Real, AsFftw(s->Spectrum));
  // Written out: the library's complex product checks for infinities on
  // every element, which costs more than the product itself.
  double* z = reinterpret_cast<double*>(s->Spectrum);
  const double* k = reinterpret_cast<const double*>(spectrum_.data());
  for (std::size_t i = 0; i < 2 * spectrumSize_; i += 2) {
    const double re = z[i] * k[i] - z[i + 1] * k[i + 1];
    const double im = z[i] * k[i + 1] + z[i + 1] * k[i];
    z[i] = re;
    z[i + 1] = im;
  }
  fftw_execute_dft_c2r(static_cast<fftw_plan>(backward_), AsFftw(s->Spectrum), s->Real);
  for (std::size_t i = 0; i < texels_; ++i) out[i] = s->Real[i] / divisor;
  GiveBack(std::move(s));
}

}  // namespace vundral
