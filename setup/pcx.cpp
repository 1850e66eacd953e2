#include "setup/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "palmtop/bytes.h"
#include "palmtop/screen.h"

namespace qel {
namespace {

// Closes the file on every path out of the decoder.
class FileGuard {
 public:
  FileGuard(Dos& dos, int handle) : dos_(dos), handle_(handle) {}
  ~FileGuard() {
    if (handle_ >= 0) dos_.Close(handle_);
  }
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;

 private:
  Dos& dos_;
  int handle_;
};

// Reads the file a buffer at a time; after the end (or a read error) it
// yields nothing more.
class ByteReader {
 public:
  ByteReader(Dos& dos, int handle) : dos_(dos), handle_(handle) {}

  std::optional<uint8_t> Next() {
    if (position_ == filled_) {
      if (ended_) return std::nullopt;
      const int count = dos_.Read(handle_, buffer_);
      if (count <= 0) {
        ended_ = true;
        return std::nullopt;
      }
      filled_ = static_cast<size_t>(count);
      position_ = 0;
    }
    return buffer_[position_++];
  }

 private:
  Dos& dos_;
  int handle_;
  std::array<uint8_t, 512> buffer_{};
  size_t filled_ = 0;
  size_t position_ = 0;
  bool ended_ = false;
};

// The run-length decoding, whose run state carries from one row into the
// next. A run with a count of 0 consumes its data byte and yields nothing.
class RunDecoder {
 public:
  explicit RunDecoder(ByteReader& reader) : reader_(reader) {}

  // The next `count` bytes into `out`, or past them when `out` is null; false
  // when the file ends first (the bytes decoded till then are in `out`).
  bool Take(uint8_t* out, int count) {
    while (count > 0) {
      if (run_left_ == 0) {
        const std::optional<uint8_t> byte = reader_.Next();
        if (!byte) return false;
        if ((*byte & pcx::kRunMark) != pcx::kRunMark) {
          if (out) *out++ = *byte;
          --count;
          continue;
        }
        const std::optional<uint8_t> value = reader_.Next();
        if (!value) return false;
        run_left_ = *byte & pcx::kRunCountMask;
        run_value_ = *value;
        continue;
      }
      // A run is laid down whole, not byte by byte.
      const int length = std::min(run_left_, count);
      if (out) {
        std::memset(out, run_value_, static_cast<size_t>(length));
        out += length;
      }
      run_left_ -= length;
      count -= length;
    }
    return true;
  }

 private:
  ByteReader& reader_;
  int run_left_ = 0;
  uint8_t run_value_ = 0;
};

// What the header says about the rows, already cut to the screen.
struct PcxLayout {
  int file_row_bytes = 0;   // (Xmax - Xmin + 8) div 8
  int bytes_per_line = 0;   // decoded per row in the file
  int width_px = 0;         // kept
  int rows = 0;             // kept
  int image_row_bytes = 0;  // kept of each row
};

std::optional<PcxLayout> LayoutOf(std::span<const uint8_t> header) {
  if (header[pcx::kBitsPerPixelOffset] != 1 || header[pcx::kPlanesOffset] != 1) return std::nullopt;
  const int xmin = GetU16(header, pcx::kXminOffset);
  const int xmax = GetU16(header, pcx::kXmaxOffset);
  const int ymax = GetU16(header, pcx::kYmaxOffset);
  if (xmax < xmin) return std::nullopt;
  PcxLayout layout;
  layout.file_row_bytes = (xmax - xmin + 8) / 8;
  layout.bytes_per_line = GetU16(header, pcx::kBytesPerLineOffset);
  // Fewer bytes a line than a row needs: the header contradicts itself.
  if (layout.bytes_per_line < layout.file_row_bytes) return std::nullopt;
  layout.width_px = std::min(xmax - xmin + 1, Framebuffer::kWidth);
  layout.rows = std::min(ymax + 1, Framebuffer::kHeight);
  layout.image_row_bytes = (layout.width_px + 7) / 8;
  return layout;
}

void DecodeRows(RunDecoder& decoder, const PcxLayout& layout, std::span<uint8_t> rows) {
  for (int row = 0; row < layout.rows; ++row) {
    uint8_t* out = rows.data() + static_cast<size_t>(row) * layout.image_row_bytes;
    // At the file's end the rest stays as the zero-filled block has it: white.
    if (!decoder.Take(out, layout.image_row_bytes) ||
        !decoder.Take(nullptr, layout.bytes_per_line - layout.image_row_bytes)) {
      return;
    }
  }
}

void AppendRun(std::vector<uint8_t>& out, uint8_t value, int count) {
  if (count > 1 || (value & pcx::kRunMark) == pcx::kRunMark) {
    out.push_back(static_cast<uint8_t>(pcx::kRunMark | count));
  }
  out.push_back(value);
}

void EncodeRow(std::vector<uint8_t>& out, std::span<const uint8_t> row) {
  size_t i = 0;
  while (i < row.size()) {
    int count = 1;
    while (i + count < row.size() && row[i + count] == row[i] && count < pcx::kRunCountMask) {
      ++count;
    }
    AppendRun(out, row[i], count);
    i += count;
  }
}

}  // namespace

std::optional<HeapBlock> DecodePcx(Dos& dos, Memory& memory, std::string_view path) {
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle < 0) return std::nullopt;
  FileGuard guard(dos, handle);

  std::array<uint8_t, pcx::kHeaderSize> header{};
  if (dos.Read(handle, header) != static_cast<int>(header.size())) return std::nullopt;
  const std::optional<PcxLayout> layout = LayoutOf(header);
  if (!layout) return std::nullopt;

  const size_t rows_size = static_cast<size_t>(layout->rows) * layout->image_row_bytes;
  std::optional<HeapBlock> block = memory.Allocate(image::kHeaderSize + rows_size);
  if (!block) return std::nullopt;

  ByteReader reader(dos, handle);
  RunDecoder decoder(reader);
  DecodeRows(decoder, *layout, block->bytes().subspan(image::kHeaderSize));

  const std::span<uint8_t> bytes = block->bytes();
  PutU16(bytes, 0, 1);
  PutU16(bytes, 2, 1);
  PutU16(bytes, image::kWidthOffset, static_cast<uint16_t>(layout->width_px));
  PutU16(bytes, image::kHeightOffset, static_cast<uint16_t>(layout->rows));
  return block;
}

std::vector<uint8_t> EncodePcx(std::span<const uint8_t> image) {
  const int width_px = GetU16(image, image::kWidthOffset);
  const int height_px = GetU16(image, image::kHeightOffset);
  const size_t row_bytes = (width_px + 7) / 8;
  const size_t bytes_per_line = row_bytes + row_bytes % 2;  // PCX lines are of even length

  std::vector<uint8_t> out(pcx::kHeaderSize, 0);
  out[pcx::kManufacturerOffset] = 0x0A;
  out[pcx::kVersionOffset] = 5;
  out[pcx::kEncodingOffset] = 1;
  out[pcx::kBitsPerPixelOffset] = 1;
  PutU16(out, pcx::kXmaxOffset, static_cast<uint16_t>(width_px - 1));
  PutU16(out, pcx::kYmaxOffset, static_cast<uint16_t>(height_px - 1));
  PutU16(out, pcx::kHorizontalDpiOffset, 96);
  PutU16(out, pcx::kVerticalDpiOffset, 96);
  // Colour 0 white, colour 1 black: the palmtop's paper and ink.
  std::fill_n(out.begin() + pcx::kPaletteOffset, 3, uint8_t{0xFF});
  out[pcx::kPlanesOffset] = 1;
  PutU16(out, pcx::kBytesPerLineOffset, static_cast<uint16_t>(bytes_per_line));
  PutU16(out, pcx::kPaletteInfoOffset, 1);

  // Rows missing from a short image are written white.
  for (int row = 0; row < height_px; ++row) {
    std::vector<uint8_t> line(bytes_per_line, 0);
    const size_t start = image::kHeaderSize + row * row_bytes;
    for (size_t i = 0; i < row_bytes && start + i < image.size(); ++i) line[i] = image[start + i];
    EncodeRow(out, line);
  }
  return out;
}

}  // namespace qel
