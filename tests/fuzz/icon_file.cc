// The icon file reader: whatever the file holds, it gives a whole 200-byte
// image or nothing, and the image draws anywhere on the screen, cut to it,
// without touching memory outside the frame.

#include <cstdint>
#include <vector>

#include "applist/icon_image.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_machine.h"
#include "toolkit/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  testing::FakeDos dos;
  dos.SetFile("a:\\system\\icons\\fuzz.icn", std::vector<uint8_t>(data, data + size));
  IconImage image{};
  const bool read = ReadIconFile(dos, "a:\\system\\icons\\fuzz.icn", image);
  FUZZ_CHECK(read == (size >= icon_image::kSize));
  if (!read) return 0;
  Framebuffer frame;
  Graphics gfx(frame);
  // A grid cell, the bottom-right corner and above the top-left corner.
  gfx.PutImage(27, 13, image);
  gfx.PutImage(620, 190, image);
  gfx.PutImage(-30, -20, image);
  return 0;
}
