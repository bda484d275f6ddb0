#include "io/exr_writer.h"

#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfCompression.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "io/export_transaction.h"
#include "io/replacing_file.h"

namespace vundral {
namespace {

// The library's output stream on a replacing file. Small writes (the
// header's attributes) are gathered; the line offset table, which the
// library fills in last by going back, is written in place. The first
// system error is kept: the library's destructor swallows the failures of
// its last writes, so they are asked for here afterwards.
class ReplacingStream : public Imf::OStream {
 public:
  ReplacingStream(ReplacingFile* file, const std::string& path) : Imf::OStream(path.c_str()), file_(file) {}

  void write(const char c[], int n) override {
    if (n <= 0) return;
    if (pending_.empty()) pendingAt_ = position_;
    pending_.insert(pending_.end(), c, c + n);
    position_ += std::uint64_t(n);
    if (pending_.size() >= kGather) Flush();
  }
  std::uint64_t tellp() override { return position_; }
  void seekp(std::uint64_t pos) override {
    Flush();
    position_ = pos;
  }

  // Writes what is gathered; throws the library's I/O exception on failure.
  void Flush() {
    if (pending_.empty()) return;
    const int e = error_ != 0 ? error_ : file_->WriteAt(pending_.data(), pending_.size(), pendingAt_);
    pending_.clear();
    if (e != 0) {
      if (error_ == 0) error_ = e;
      throw Iex::IoExc("cannot write");
    }
  }
  int Error() const { return error_; }

 private:
  static constexpr std::size_t kGather = std::size_t(1) << 16;
  ReplacingFile* file_;
  std::vector<char> pending_;
  std::uint64_t pendingAt_ = 0;
  std::uint64_t position_ = 0;
  int error_ = 0;
};

Status Encode(int width, int height, const std::vector<std::string>& channels, const FloatRowSource& rows,
              const std::string& path, ExportTransaction& transaction) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  const auto systemFailure = [&path](int error) { return WithSystemError(ErrorCode::kCannotWrite, path, error); };
  if (width <= 0 || height <= 0 || channels.empty()) return failure(Fail(ErrorCode::kEmptyPicture));

  auto staged = transaction.Stage(path);
  if (!staged) return staged.AsStatus();
  ReplacingFile& file = *staged.Value();
  ReplacingStream stream(&file, path);
  std::optional<std::string> libraryText;
  try {
    Imf::Header header(width, height);
    header.compression() = Imf::ZIP_COMPRESSION;
    for (const std::string& channel : channels) header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
    // One row of every channel, filled anew for each scanline: a y stride of
    // 0 makes every scanline read the same row.
    std::vector<float> row(std::size_t(width) * channels.size());
    Imf::FrameBuffer buffer;
    for (std::size_t c = 0; c < channels.size(); ++c)
      buffer.insert(channels[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(row.data() + c * std::size_t(width)),
                                            sizeof(float), 0));
    {
      Imf::OutputFile out(stream, header, 0);
      out.setFrameBuffer(buffer);
      for (int y = 0; y < height; ++y) {
        rows(y, row.data());
        out.writePixels(1);
      }
    }
    stream.Flush();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    libraryText = e.what();
  }
  if (stream.Error() != 0) return systemFailure(stream.Error());
  if (libraryText) return failure(EncoderFailed(*libraryText));
  if (int error = file.Finish(); error != 0) return systemFailure(error);
  return Status::Success();
}

}  // namespace

Status SaveFloatRowsAsExr(int width, int height, const std::vector<std::string>& channels,
                          const FloatRowSource& rows, const std::string& path, ExportTransaction* transaction) {
  // The temporary file is gone again by the time an exception arrives here
  // (the transaction removes what it staged).
  try {
    return WriteThrough(transaction,
                        [&](ExportTransaction& t) { return Encode(width, height, channels, rows, path, t); });
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
