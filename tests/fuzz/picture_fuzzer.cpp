// Fuzzes the picture decoders through LoadImageFromMemory. One program per
// format (VUNDRAL_FUZZ_FORMAT names it): the format's magic bytes are put
// over the start of every input, so that every mutation is spent inside that
// decoder. Whatever the bytes, the result is a well-formed picture or an
// error with a reason; the sanitizers report any read outside the input or
// the picture.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "app/cli/error_text.h"
#include "core/available_memory.h"
#include "io/image_io.h"

namespace {

#define VUNDRAL_FUZZ_PNG 1
#define VUNDRAL_FUZZ_JPEG 2
#define VUNDRAL_FUZZ_BMP 3

#if VUNDRAL_FUZZ_FORMAT == VUNDRAL_FUZZ_PNG
constexpr std::uint8_t kMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
#elif VUNDRAL_FUZZ_FORMAT == VUNDRAL_FUZZ_JPEG
constexpr std::uint8_t kMagic[] = {0xFF, 0xD8, 0xFF};
#elif VUNDRAL_FUZZ_FORMAT == VUNDRAL_FUZZ_BMP
constexpr std::uint8_t kMagic[] = {'B', 'M'};
#else
#error "VUNDRAL_FUZZ_FORMAT must name the format"
#endif

#if VUNDRAL_FUZZ_FORMAT == VUNDRAL_FUZZ_PNG
// libpng refuses a critical chunk with a wrong checksum before it looks at
// the chunk, and libpng is not instrumented, so the fuzzer cannot learn to
// fix them: the checksums are fixed here and mutations reach the chunks.
void FixChunkChecksums(std::vector<std::uint8_t>& png) {
  auto be32 = [&png](std::size_t at) {
    return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  std::size_t at = sizeof kMagic;
  while (at + 12 <= png.size()) {
    const std::uint64_t length = be32(at);
    if (length > png.size() - at - 12) break;
    const std::uint32_t crc = std::uint32_t(crc32(0, png.data() + at + 4, uInt(length + 4)));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}
#endif

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A machine of 64 MiB: headers that claim more are refused at once
  // instead of each costing a big allocation, and the refusal itself is
  // fuzzed as well. scripts/fuzz.sh fails any single allocation above
  // 128 MiB, which only a decoder that skipped the check would make.
  vundral::SetAvailableMemoryForTesting(std::uint64_t(64) << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  std::memcpy(bytes.data(), kMagic, std::min(size, sizeof kMagic));
#if VUNDRAL_FUZZ_FORMAT == VUNDRAL_FUZZ_PNG
  FixChunkChecksums(bytes);
#endif
  // An exact-size copy: ASan reports a read one byte past the input.
  auto loaded = vundral::LoadImageFromMemory(bytes.data(), bytes.size());
  if (!loaded) {
    Require(!EnglishText(loaded).empty(), "a refusal gives a reason");
    return 0;
  }
  const vundral::TImage& image = *loaded.Value();
  Require(image.Frames() == 1, "one frame");
  Require(image.Width() > 0 && image.Height() > 0, "a positive size");
  Require(std::uint64_t(image.Width()) * std::uint64_t(image.Height()) <= vundral::kMaxPicturePixels,
          "within the pixel limit");
  const vundral::TPixmap& pixels = image.Frame(0);
  Require(pixels.ByteSize() == std::size_t(image.Width()) * std::size_t(image.Height()) * 4, "four bytes a pixel");
  // Every pixel is read, so that memory the decoder left unwritten would show
  // under MemorySanitizer and a wrong size under ASan.
  std::uint32_t sum = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) sum += pixels.ReadPixel(x, y);
  volatile std::uint32_t sink = sum;
  (void)sink;
  return 0;
}
