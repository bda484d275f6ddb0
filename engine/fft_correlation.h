// Circular correlation of real fields with one fixed real kernel, through
// FFTW's 2-D real transforms of exactly the field's size:
//   out[x, y] = sum over (i, j) of kernel[i, j] * in[(x + i) mod W, (y + j) mod H]
// The periodic wrap of the fields is exactly the periodicity of the discrete
// Fourier transform, so this holds for any kernel, however wide it is.
//
// The 2-D transforms run as 1-D transforms over batches of rows and of
// columns, so that one big field can report how far it is between batches.
// The batches are fixed by the size alone, so the results are too.
//
// The plans and the kernel's spectrum are made once; Correlate may then run
// on any number of threads at once. Each running call borrows a scratch pair
// of W x H reals and H x (W/2 + 1) complex values, which is kept for the next
// call, so a whole texture needs no more scratch than threads run at once.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vundral {

// FFTW's planner and plan destruction are not thread-safe; executing a plan
// is. Every planner call of the program goes through this lock.
std::mutex& FftwPlannerMutex();

class FftCircularCorrelation {
 public:
  // Writes row j of the kernel, kernel[i, j] for i = 0..width-1, to values.
  using KernelRow = std::function<void(int row, double* values)>;
  // Receives `count` finished rows of the correlation from row `first` on:
  // values[x + (y - first) * width]. Rows come in order, each once.
  using ResultRows = std::function<void(const double* values, int first, int count)>;
  using Progress = std::function<void(double fraction)>;

  // The kernel's transform reports to progress, if given, like Correlate's.
  // Throws std::bad_alloc when memory does not suffice.
  FftCircularCorrelation(int width, int height, const KernelRow& kernel,
                         const Progress& progress = {});
  ~FftCircularCorrelation();
  FftCircularCorrelation(const FftCircularCorrelation&) = delete;
  FftCircularCorrelation& operator=(const FftCircularCorrelation&) = delete;

  // The correlation of the W x H field `in`, handed over row batch by row
  // batch (a big field is thus read, transformed and written a part at a
  // time, and its memory is first touched as progress goes). progress, if
  // given, gets the done fraction (0 to 1) after every batch. Safe to call
  // from several threads at once. Throws std::bad_alloc when no scratch can
  // be had.
  void Correlate(const double* in, const ResultRows& result, const Progress& progress = {}) const;

 private:
  // One pass of 1-D transforms over `count` rows or columns, `batch` at a
  // time: the plan for a whole batch and the one for the shorter last batch.
  struct Pass {
    int Count = 0;
    int Batch = 0;
    void* Whole = nullptr;  // fftw_plan
    void* Last = nullptr;   // fftw_plan, null when batches fit exactly
  };

  struct Scratch;
  struct ScratchDeleter {
    void operator()(Scratch* s) const;
  };
  using ScratchPtr = std::unique_ptr<Scratch, ScratchDeleter>;

  void DestroyPlans();
  // rows(first, count) runs before each batch of forward row transforms (to
  // fill those rows) or after each batch of backward ones (to take them).
  void Transform(Scratch& s, int direction, const std::function<void(int, int)>& rows,
                 const Progress& progress) const;
  ScratchPtr NewScratch() const;
  ScratchPtr Borrow() const;
  void GiveBack(ScratchPtr scratch) const;

  int width_;
  int height_;
  std::size_t texels_;
  std::size_t spectrumWidth_;  // W / 2 + 1 complex values per row
  std::size_t spectrumSize_;
  Pass rowsForward_;   // real to complex along every row
  Pass colsForward_;   // complex, along every column, in place
  Pass colsBackward_;  // the inverse of colsForward_
  Pass rowsBackward_;  // complex to real along every row
  // The kernel's conjugate spectrum, already divided by width x height (FFTW's
  // round trip multiplies by that); an fftw_malloc array.
  std::complex<double>* spectrum_ = nullptr;
  mutable std::mutex scratchMutex_;
  mutable std::vector<ScratchPtr> idle_;
};

}  // namespace vundral
