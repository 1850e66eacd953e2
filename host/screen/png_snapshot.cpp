#include "host/screen/png_snapshot.h"

#include <dlfcn.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <memory>

namespace qel {
namespace {

// libpng is opened the first time a snapshot is taken, not when a program
// starts: most runs never take one, and loading it with its own dependencies
// on every start of QEL costs more than the rest of the start together.
#define QEL_PNG_TEXT(number) #number
#define QEL_PNG_SONAME(sonum) "libpng" QEL_PNG_TEXT(sonum) ".so." QEL_PNG_TEXT(sonum)
constexpr const char* kLibraryName = QEL_PNG_SONAME(PNG_LIBPNG_VER_SONUM);

struct PngLibrary {
  decltype(&png_create_write_struct) create_write_struct = nullptr;
  decltype(&png_create_info_struct) create_info_struct = nullptr;
  decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
  decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
  decltype(&png_init_io) init_io = nullptr;
  decltype(&png_set_IHDR) set_IHDR = nullptr;
  decltype(&png_write_info) write_info = nullptr;
  decltype(&png_write_row) write_row = nullptr;
  decltype(&png_write_end) write_end = nullptr;
  bool loaded = false;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The library's functions, or loaded == false when it cannot be opened; the
// handle stays open for the rest of the process.
const PngLibrary& Png() {
  static const PngLibrary library = [] {
    PngLibrary png;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return png;
    png.loaded = Find(handle, "png_create_write_struct", png.create_write_struct) &&
                 Find(handle, "png_create_info_struct", png.create_info_struct) &&
                 Find(handle, "png_set_longjmp_fn", png.set_longjmp_fn) &&
                 Find(handle, "png_destroy_write_struct", png.destroy_write_struct) &&
                 Find(handle, "png_init_io", png.init_io) &&
                 Find(handle, "png_set_IHDR", png.set_IHDR) &&
                 Find(handle, "png_write_info", png.write_info) &&
                 Find(handle, "png_write_row", png.write_row) &&
                 Find(handle, "png_write_end", png.write_end);
    return png;
  }();
  return library;
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A one-bit grey PNG stores 1 as white; the framebuffer stores 1 as black.
std::array<uint8_t, Framebuffer::kStrideBytes> PaperRow(const Framebuffer& frame, int y) {
  std::array<uint8_t, Framebuffer::kStrideBytes> row;
  for (int i = 0; i < Framebuffer::kStrideBytes; ++i) {
    row[static_cast<size_t>(i)] =
        static_cast<uint8_t>(~frame.bits[static_cast<size_t>(y * Framebuffer::kStrideBytes + i)]);
  }
  return row;
}

bool Encode(const PngLibrary& lib, const Framebuffer& frame, std::FILE* file) {
  png_structp png = lib.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = lib.create_info_struct(png);
  // What png_jmpbuf does, through the loaded library.
  if (info == nullptr || setjmp(*lib.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    lib.destroy_write_struct(&png, &info);
    return false;
  }
  lib.init_io(png, file);
  lib.set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.write_info(png, info);
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    std::array<uint8_t, Framebuffer::kStrideBytes> row = PaperRow(frame, y);
    lib.write_row(png, row.data());
  }
  lib.write_end(png, nullptr);
  lib.destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngSnapshot(const Framebuffer& frame, const std::string& path) {
  const PngLibrary& lib = Png();
  if (!lib.loaded) return false;
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const bool encoded = Encode(lib, frame, file.get());
  const bool written = std::fclose(file.release()) == 0 && encoded;
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace qel
