// Plateaus of a filtered field made exact again. Where a disc covers a whole
// wave, or a lone raised texel lies on the same ring of weights, neighbouring
// means are exactly equal, and the direct method gives them the very same
// bits. The FFT method leaves them a few units of rounding apart, which a
// truncation step between them (a slope of 0 becoming -1e-17, a highest
// point of 1 becoming 0.99999...) turns into differing pixels.
#pragma once

#include <vector>

namespace vundral {

// Joins every pair of neighbouring texels (4-neighbours, wrapping) whose
// positive values differ by at most 2^-40 of the larger, far more than the
// transforms' rounding and far less than any difference of neighbouring
// means that are not equal, and gives each connected group the value of its
// first texel (row by row). Deterministic. Throws std::bad_alloc when memory
// does not suffice (4 bytes per texel). field holds width x height values.
void JoinPlateaus(double* field, int width, int height);

// The same for any contiguous container of doubles (std::vector, HeightField).
template <class Field>
void JoinPlateaus(Field& field, int width, int height) {
  JoinPlateaus(field.data(), width, height);
}

}  // namespace vundral
