/*
 * Writes a framebuffer to a file as a one-bit greyscale PNG through libpng, inverting each row so
 * that black pixels come out black; a file that fails to encode or to close is removed.
 */
#include "host/png_snapshot.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>

namespace qel {
namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A one-bit grey PNG stores 1 as white; the framebuffer stores 1 as black.
std::array<uint8_t, Framebuffer::kStrideBytes> PaperRow(const Framebuffer& frame, int y) {
  std::array<uint8_t, Framebuffer::kStrideBytes> row;
  // Bitwise not flips all eight pixels of each byte; row y starts y times kStrideBytes into bits.
  for (int i = 0; i < Framebuffer::kStrideBytes; ++i) {
    row[static_cast<size_t>(i)] =
        static_cast<uint8_t>(~frame.bits[static_cast<size_t>(y * Framebuffer::kStrideBytes + i)]);
  }
  return row;
}

bool Encode(const Framebuffer& frame, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by a longjmp back to this setjmp, which frees both structures and fails.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    std::array<uint8_t, Framebuffer::kStrideBytes> row = PaperRow(frame, y);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngSnapshot(const Framebuffer& frame, const std::string& path) {
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const bool encoded = Encode(frame, file.get());
  // release hands the file to fclose here so that its result is checked, since the deleter would
  // discard it, and a failed close can mean buffered data never reached the file.
  const bool written = std::fclose(file.release()) == 0 && encoded;
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace qel
