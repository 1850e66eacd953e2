// Build tool: writes QEL's icon as the PNG that the desktop entry shows.
//
//   make_icon_png PNG-FILE

#include <png.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "host/desktop/qel_icon.h"

namespace {

// Writes a kSquareIconSide-square, 8-bit RGBA, non-interlaced PNG from argb, one row at a time.
// argb must hold at least side*side pixels. The caller opens and closes the file. Returns false on
// any libpng failure.
bool WritePng(const std::vector<uint32_t>& argb, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // From here on, libpng longjmps back to this setjmp when a later png_ call fails, which lands in
  // the destroy-and-return-false branch.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const int side = qel::kSquareIconSide;
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(side) * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const uint32_t pixel = argb[static_cast<size_t>(y * side + x)];
      png_byte* rgba = &row[static_cast<size_t>(x) * 4];
      // Reorders ARGB into PNG's RGBA byte order. For example, 0x80FF0000 becomes the bytes FF 00
      // 00 80.
      rgba[0] = static_cast<png_byte>(pixel >> 16);
      rgba[1] = static_cast<png_byte>(pixel >> 8);
      rgba[2] = static_cast<png_byte>(pixel);
      rgba[3] = static_cast<png_byte>(pixel >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon_png PNG-FILE\n";
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written = file != nullptr && WritePng(qel::SquareIconPixels(qel::QelIcon()), file) &&
                       std::fclose(file) == 0;
  if (!written) {
    std::cerr << "make_icon_png: cannot write " << argv[1] << "\n";
    // Deletes whatever fopen created, so a failed build leaves no truncated PNG behind.
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
