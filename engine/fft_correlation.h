// Circular correlation of real fields with one fixed real kernel, through
// FFTW's 2-D real transforms of exactly the field's size:
//   out[x, y] = sum over (i, j) of kernel[i, j] * in[(x + i) mod W, (y + j) mod H]
// The periodic wrap of the fields is exactly the periodicity of the discrete
// Fourier transform, so this holds for any kernel, however wide it is.
//
// The plans and the kernel's spectrum are made once; Correlate may then run
// on any number of threads at once. Each running call borrows a scratch pair
// of W x H reals and H x (W/2 + 1) complex values, which is kept for the next
// call, so a whole texture needs no more scratch than threads run at once.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace vundral {

class FftCircularCorrelation {
 public:
  // kernel holds width x height values, row by row (element i + j * width).
  // Throws std::bad_alloc when memory does not suffice.
  FftCircularCorrelation(int width, int height, const std::vector<double>& kernel);
  ~FftCircularCorrelation();
  FftCircularCorrelation(const FftCircularCorrelation&) = delete;
  FftCircularCorrelation& operator=(const FftCircularCorrelation&) = delete;

  // out[i] = correlation[i] / divisor for every texel; in and out may be the
  // same array. Safe to call from several threads at once. Throws
  // std::bad_alloc when no scratch can be had.
  void Correlate(const double* in, double* out, double divisor) const;

 private:
  struct Scratch;
  struct ScratchDeleter {
    void operator()(Scratch* s) const;
  };
  using ScratchPtr = std::unique_ptr<Scratch, ScratchDeleter>;

  void DestroyPlans();
  ScratchPtr NewScratch() const;
  ScratchPtr Borrow() const;
  void GiveBack(ScratchPtr scratch) const;

  int width_;
  int height_;
  std::size_t texels_;
  std::size_t spectrumSize_;
  void* forward_ = nullptr;   // fftw_plan, real to complex
  void* backward_ = nullptr;  // fftw_plan, complex to real
  // The kernel's conjugate spectrum, already divided by width x height (FFTW's
  // round trip multiplies by that).
  std::vector<std::complex<double>> spectrum_;
  mutable std::mutex scratchMutex_;
  mutable std::vector<ScratchPtr> idle_;
};

}  // namespace vundral
