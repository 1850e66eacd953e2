/*
 * Reads a small picture into grey levels and writes grey levels out as PNG. ReadPicture picks the
 * reader by the file's first bytes. PNG goes through libpng's simplified API and is flattened onto
 * white, and PBM is parsed by PbmReader in either its text or its packed form. Both readers check
 * the size against the caller's limits before filling a GreyPicture row by row, with 0 as black
 * and 255 as white.
 */
#include "tools/qeltools/picture.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Refuses an empty picture and one larger than max_width by max_height, naming both sizes in the
// message.
void CheckSize(int width, int height, const std::string& name, int max_width, int max_height) {
  if (width <= 0 || height <= 0) throw ToolError(name + ": the picture has no pixels");
  if (width > max_width || height > max_height) {
    throw ToolError(name + ": the picture is " + SizeText(width, height) +
                    " pixels; an icon holds at most " + SizeText(max_width, max_height));
  }
}

GreyPicture ReadPng(std::span<const uint8_t> bytes, const std::string& name, int max_width,
                    int max_height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw ToolError(name + ": not a readable PNG (" + image.message + ")");
  }
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  // An oversized picture's libpng state is released here, because CheckSize will throw next.
  if (width > max_width || height > max_height) png_image_free(&image);
  CheckSize(width, height, name, max_width, max_height);
  // Asking for grey plus alpha lets libpng bring colour and palette pictures to that one layout.
  image.format = PNG_FORMAT_GA;
  std::vector<uint8_t> grey_alpha(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey_alpha.data(), 0, nullptr)) {
    throw ToolError(name + ": not a readable PNG (" + image.message + ")");
  }
  GreyPicture picture{width, height, {}};
  picture.levels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < picture.levels.size(); ++i) {
    const int grey = grey_alpha[2 * i];
    const int alpha = grey_alpha[2 * i + 1];
    // Over white paper: what is transparent shows the paper.
    picture.levels[i] = static_cast<uint8_t>((grey * alpha + 255 * (255 - alpha) + 127) / 255);
  }
  return picture;
}

// The netpbm bitmap: "P1" with the pixels as "0" and "1" characters, or "P4"
// with 8 pixels to a byte and each row filled to whole bytes; 1 is black.
class PbmReader {
 public:
  PbmReader(std::span<const uint8_t> bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  GreyPicture Read(int max_width, int max_height) {
    // ReadPicture has already matched "P1" or "P4", so byte 1 exists and the size starts at byte
    // 2.
    const bool raw = bytes_[1] == '4';
    at_ = 2;
    const int width = Number();
    const int height = Number();
    CheckSize(width, height, name_, max_width, max_height);
    GreyPicture picture{width, height, {}};
    picture.levels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (raw) {
      ++at_;  // the one white-space character after the height
      // Each row is filled to whole bytes, so a width of 44 takes 6 bytes.
      const size_t row_bytes = (static_cast<size_t>(width) + 7) / 8;
      // The whole packed body is checked once, before any of its bytes is read.
      if (bytes_.size() < at_ + row_bytes * static_cast<size_t>(height)) Bad("ends early");
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint8_t byte =
              bytes_[at_ + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x / 8)];
          Put(picture, x, y, (byte & (0x80 >> (x % 8))) != 0);
        }
      }
    } else {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) Put(picture, x, y, Bit());
      }
    }
    return picture;
  }

 private:
  [[noreturn]] void Bad(const std::string& what) const {
    throw ToolError(name_ + ": not a readable PBM (" + what + ")");
  }
  static void Put(GreyPicture& picture, int x, int y, bool black) {
    picture.levels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                   static_cast<size_t>(x)] = black ? 0 : 255;
  }
  void SkipSpace() {
    while (at_ < bytes_.size()) {
      // A '#' starts a comment that runs to the end of the line.
      if (bytes_[at_] == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
      } else if (std::isspace(bytes_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }
  int Number() {
    SkipSpace();
    int value = 0;
    size_t digits = 0;
    // At most six digits are read, so the value stays well inside int. "1234567" reads 123456, and
    // the seventh digit then makes it a bad size.
    while (at_ < bytes_.size() && std::isdigit(bytes_[at_]) && digits < 6) {
      value = value * 10 + (bytes_[at_++] - '0');
      ++digits;
    }
    if (digits == 0 || (at_ < bytes_.size() && std::isdigit(bytes_[at_]))) Bad("bad size");
    return value;
  }
  bool Bit() {
    // Whitespace is skipped before each pixel, so "0101" and "0 1 0 1" read the same.
    SkipSpace();
    if (at_ >= bytes_.size()) Bad("ends early");
    const uint8_t c = bytes_[at_++];
    if (c != '0' && c != '1') Bad("a pixel other than 0 or 1");
    return c == '1';
  }

  std::span<const uint8_t> bytes_;
  const std::string& name_;
  size_t at_ = 0;
};

bool StartsWith(std::span<const uint8_t> bytes, std::string_view start) {
  return bytes.size() >= start.size() &&
         std::equal(start.begin(), start.end(), bytes.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

}  // namespace

GreyPicture ReadPicture(std::span<const uint8_t> bytes, const std::string& name, int max_width,
                        int max_height) {
  // The first four bytes of the PNG signature pick libpng. Anything other than PNG, P1 or P4 is
  // refused.
  if (StartsWith(bytes, "\x89PNG")) return ReadPng(bytes, name, max_width, max_height);
  if (StartsWith(bytes, "P1") || StartsWith(bytes, "P4")) {
    return PbmReader(bytes, name).Read(max_width, max_height);
  }
  throw ToolError(name + ": not a PNG or PBM picture");
}

std::vector<uint8_t> EncodePng(const GreyPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only measures the size. The second writes into a buffer of
  // that size, which is then trimmed to the length actually written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.levels.data(), 0, nullptr)) {
    throw ToolError(std::string("cannot make a PNG (") + image.message + ")");
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.levels.data(), 0,
                                 nullptr)) {
    throw ToolError(std::string("cannot make a PNG (") + image.message + ")");
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace qel::tools
