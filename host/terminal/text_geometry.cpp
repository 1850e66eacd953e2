#include "host/terminal/text_geometry.h"

#include "host/bios/palmtop_state.h"

namespace qel {
namespace {

constexpr TextGeometry k80x25{80, 25, 8, 8, TextFont::k8x8, false};
constexpr TextGeometry k40x25{40, 25, 16, 8, TextFont::k16x8, false};
constexpr TextGeometry k64x18{64, 18, 10, 11, TextFont::k10x11, false};
constexpr TextGeometry k40x16{40, 16, 16, 12, TextFont::k16x12, false};

constexpr TextGeometry BlackAndWhite(TextGeometry geometry) {
  geometry.black_and_white = true;
  return geometry;
}

struct ZoomGeometry {
  uint8_t zoom;
  TextGeometry geometry;
};

// The BIOS's sixteen modes. In 00h-07h and 80h-85h an even number is the
// black-and-white twin of the odd one after it, as the PC's text modes pair
// up; 07h is the monochrome adapter's mode, 20h and 21h the palmtop's own
// 80 x 25 modes.
constexpr ZoomGeometry kZoomGeometries[] = {
    {0x00, BlackAndWhite(k40x25)}, {0x01, k40x25},
    {0x02, BlackAndWhite(k80x25)}, {0x03, k80x25},
    {0x04, BlackAndWhite(k40x25)}, {0x05, k40x25},
    {0x06, BlackAndWhite(k80x25)}, {0x07, BlackAndWhite(k80x25)},
    {0x20, BlackAndWhite(k80x25)}, {0x21, k80x25},
    {0x80, BlackAndWhite(k64x18)}, {0x81, k64x18},
    {0x82, BlackAndWhite(k80x25)}, {0x83, k80x25},
    {0x84, BlackAndWhite(k40x16)}, {0x85, k40x16},
};

}  // namespace

TextGeometry GeometryOfZoom(uint8_t zoom) {
  for (const ZoomGeometry& entry : kZoomGeometries) {
    if (entry.zoom == zoom) return entry.geometry;
  }
  // A number the BIOS does not have reads back as 64 x 18 (see HostPalmtop).
  return k64x18;
}

TextGeometry GeometryOfZoom(uint8_t zoom, uint8_t text_mode) {
  TextGeometry geometry = GeometryOfZoom(zoom);
  if (text_mode == kMonoTextMode) geometry.black_and_white = true;
  return geometry;
}

}  // namespace qel
