#include "setup/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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

// The file after its header, a buffer at a time; after the end (or a read
// error) nothing more.
class FileBytes {
 public:
  FileBytes(Dos& dos, int handle) : dos_(dos), handle_(handle) {}

  std::span<const uint8_t> More() {
    const int count = ended_ ? 0 : dos_.Read(handle_, buffer_);
    ended_ = count <= 0;
    return std::span(buffer_).first(ended_ ? 0 : static_cast<size_t>(count));
  }

 private:
  Dos& dos_;
  int handle_;
  std::array<uint8_t, 512> buffer_{};
  bool ended_ = false;
};

// The run-length data kept in memory, all of it at once.
class KeptBytes {
 public:
  explicit KeptBytes(std::span<const uint8_t> data) : data_(data) {}

  std::span<const uint8_t> More() { return std::exchange(data_, {}); }

 private:
  std::span<const uint8_t> data_;
};

// The run-length decoding, whose run state carries from one row into the
// next. A run with a count of 0 consumes its data byte and yields nothing.
// The data comes from `source` a piece at a time (More(), empty at its end).
template <typename Source>
class RunDecoder {
 public:
  explicit RunDecoder(Source& source) : source_(source) {}

  // The next `count` bytes into `out`, which moves past them, or past them
  // in the data only when `out` is null; false when the data ends first
  // (the bytes decoded till then are before `out`).
  bool Take(uint8_t*& out, int count) {
    // The state in locals while bytes are written: a write through `out`
    // could otherwise be taken to change it.
    uint8_t* to = out;
    Piece in = in_;
    const auto put = [&](uint8_t value, int length) {
      if (to) to = Fill(to, value, length, count);
      count -= length;
    };
    if (run_left_ > 0) {  // a run goes on from the last call
      const int length = std::min(run_left_, count);
      put(run_value_, length);
      run_left_ -= length;
    }
    if (to && count > 0) {
      // The bulk of the data: while a run's two bytes are at hand and the
      // run ends within what is wanted, no other case needs a look.
      if (in.next == in.end) {
        const std::span<const uint8_t> more = source_.More();
        in = {more.data(), more.data() + more.size()};
      }
      const uint8_t* next = in.next;
      const uint8_t* const last = in.next == in.end ? in.end : in.end - 1;
      while (count > 0 && next < last) {  // a run's two bytes at hand
        const uint8_t byte = *next;
        if (byte < pcx::kRunMark) {
          *to++ = byte;
          ++next, --count;
          continue;
        }
        const int run = byte & pcx::kRunCountMask;
        if (run > count) break;
        to = Fill(to, next[1], run, count);
        next += 2, count -= run;
      }
      in.next = next;
    }
    bool whole = true;
    while (count > 0) {
      uint8_t byte = 0, value = 0;
      if (!NextByte(in, byte)) {
        whole = false;
        break;
      }
      if (byte < pcx::kRunMark) {  // both top bits set marks a run
        if (to) *to++ = byte;
        --count;
        continue;
      }
      if (!NextByte(in, value)) {
        whole = false;
        break;
      }
      const int run = byte & pcx::kRunCountMask, length = std::min(run, count);
      put(value, length);  // a run is laid down whole, not byte by byte
      if (run > length) run_left_ = run - length, run_value_ = value;
    }
    out = to;
    in_ = in;
    return whole;
  }

 private:
  struct Piece {
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
  };

  bool NextByte(Piece& in, uint8_t& byte) {
    if (in.next == in.end) {
      const std::span<const uint8_t> more = source_.More();
      if (more.empty()) return false;
      in = {more.data(), more.data() + more.size()};
    }
    byte = *in.next++;
    return true;
  }

  // A run sixteen bytes at a time: the caller wants `room` bytes from
  // `out`, so a store that reaches past the run's end lands where later
  // bytes go (or the white after data that ends early). Only near the end of
  // what the caller wants do bytes go one by one.
  static uint8_t* Fill(uint8_t* out, uint8_t value, int length, int room) {
    if (((length + 15) & ~15) <= room) {
      std::array<uint8_t, 16> words;
      words.fill(value);
      int i = 0;
      for (; i + 16 < length; i += 32) {  // two stores a turn: most runs are long
        std::memcpy(out + i, words.data(), words.size());
        std::memcpy(out + i + 16, words.data(), words.size());
      }
      if (i < length) std::memcpy(out + i, words.data(), words.size());
      return out + length;
    }
    while (length-- > 0) *out++ = value;
    return out;
  }

  Source& source_;
  Piece in_;
  int run_left_ = 0;
  uint8_t run_value_ = 0;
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

template <typename Source>
void DecodeRows(RunDecoder<Source>& decoder, const PcxLayout& layout, std::span<uint8_t> rows) {
  uint8_t* out = rows.data();
  if (layout.bytes_per_line == layout.image_row_bytes) {
    // Nothing dropped at the rows' ends: the rows are one stretch of bytes.
    if (!decoder.Take(out, static_cast<int>(rows.size()))) {
      std::fill(out, rows.data() + rows.size(), uint8_t{0});  // at the data's end: white
    }
    return;
  }
  for (int row = 0; row < layout.rows; ++row) {
    uint8_t* skipped = nullptr;
    if (!decoder.Take(out, layout.image_row_bytes) ||
        !decoder.Take(skipped, layout.bytes_per_line - layout.image_row_bytes)) {
      std::fill(out, rows.data() + rows.size(), uint8_t{0});  // at the data's end: white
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

void PutImageHeader(std::span<uint8_t> bytes, int width_px, int rows) {
  PutU16(bytes, 0, 1);
  PutU16(bytes, 2, 1);
  PutU16(bytes, image::kWidthOffset, static_cast<uint16_t>(width_px));
  PutU16(bytes, image::kHeightOffset, static_cast<uint16_t>(rows));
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

  FileBytes data(dos, handle);
  RunDecoder decoder(data);
  DecodeRows(decoder, *layout, block->bytes().subspan(image::kHeaderSize));
  PutImageHeader(block->bytes(), layout->width_px, layout->rows);
  return block;
}

PcxPicture::PcxPicture(HeapBlock image) : block_(std::move(image)) {}

PcxPicture::PcxPicture(HeapBlock data, const PcxLayout& layout)
    : block_(std::move(data)), packed_(layout) {}

int PcxPicture::width_px() const {
  return packed_ ? packed_->width_px : GetU16(block_.bytes(), image::kWidthOffset);
}

int PcxPicture::height_px() const {
  return packed_ ? packed_->rows : GetU16(block_.bytes(), image::kHeightOffset);
}

void PcxPicture::Draw(Graphics& gfx, int x, int y) const {
  if (!packed_) {
    gfx.PutImage(x, y, block_.bytes());
    return;
  }
  const size_t rows_size = static_cast<size_t>(packed_->rows) * packed_->image_row_bytes;
  // A picture as wide as the screen that replaces whole rows of it, as the
  // TopCard does, is decoded into them: putting it would copy every byte
  // once more and change none.
  if (x == 0 && y >= 0 && gfx.rule() == Rule::kReplace &&
      packed_->width_px == Framebuffer::kWidth && packed_->rows <= Framebuffer::kHeight - y) {
    KeptBytes data(block_.bytes());
    RunDecoder decoder(data);
    DecodeRows(decoder, *packed_,
               std::span(gfx.frame().bits).subspan(static_cast<size_t>(y) * Framebuffer::kStrideBytes,
                                                   rows_size));
    return;
  }
  // Decoded into an image beside the heap, as the screen is, for the
  // moment it is put.
  std::array<uint8_t, image::kHeaderSize + Framebuffer::kStrideBytes * Framebuffer::kHeight> image;
  PutImageHeader(image, packed_->width_px, packed_->rows);
  KeptBytes data(block_.bytes());
  RunDecoder decoder(data);
  DecodeRows(decoder, *packed_, std::span(image).subspan(image::kHeaderSize, rows_size));
  gfx.PutImage(x, y, std::span(image).first(image::kHeaderSize + rows_size));
}

std::optional<PcxPicture> ReadPcxPicture(Dos& dos, Memory& memory, std::string_view path) {
  std::optional<PcxLayout> layout;
  {
    const int handle = dos.Open(path, OpenMode::kRead);
    if (handle < 0) return std::nullopt;
    FileGuard guard(dos, handle);
    std::array<uint8_t, pcx::kHeaderSize> header{};
    if (dos.Read(handle, header) != static_cast<int>(header.size())) return std::nullopt;
    layout = LayoutOf(header);
    if (!layout) return std::nullopt;
    const size_t rows_size = static_cast<size_t>(layout->rows) * layout->image_row_bytes;
    // The picture is taken only when the heap could hold it decoded.
    if (!memory.CanAllocate(image::kHeaderSize + rows_size)) return std::nullopt;

    // The data after the header, as far as one byte more than the rows
    // decoded would take: whether it all fits shows at its end.
    std::array<uint8_t, Framebuffer::kStrideBytes * Framebuffer::kHeight + 1> data;
    const size_t room = rows_size + 1;
    size_t filled = 0;
    for (int count; filled < room &&
                    (count = dos.Read(handle, std::span(data).subspan(filled, room - filled))) > 0;) {
      filled += static_cast<size_t>(count);
    }
    if (filled < room) {
      std::optional<HeapBlock> kept = memory.Allocate(filled);
      if (!kept) return std::nullopt;
      std::copy_n(data.begin(), filled, kept->bytes().begin());
      return PcxPicture(std::move(*kept), *layout);
    }
  }
  // Data that does not pack smaller than the rows: decoded as they stand.
  std::optional<HeapBlock> image = DecodePcx(dos, memory, path);
  if (!image) return std::nullopt;
  return PcxPicture(std::move(*image));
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
