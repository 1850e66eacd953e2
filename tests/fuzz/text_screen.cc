// The loader's text screen: whatever a program writes, in whatever pieces
// and between whatever changes of zoom, the screen keeps its size, its
// cursor on it and its answers bounded, draws, and afterwards still shows
// what is written next. The guard in front of libvterm is also checked on
// its own: what it hands on stays within what libvterm takes.
//
// Input: byte 0 says how the output comes (bits 0-5: pieces of that many
// bytes, 0 for one piece; bits 6-7: the first zoom), byte 1 how often the
// zoom changes (bits 0-3: after every that many pieces, at most eight
// times, 0 never) and whether the screen is drawn at the end (bits 4-7 all
// set and an input length that is a multiple of eight: with the coverage
// counters a drawing costs as much as fifty runs, so one run in 128 draws),
// the rest is the program's output.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/bios/palmtop_state.h"
#include "host/terminal/text_geometry.h"
#include "host/terminal/text_screen.h"
#include "host/terminal/vterm_guard.h"
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/fonts/font_data.h"

namespace {

using namespace qel;

const TextFontTables kFonts{kGlyphs8x8, kGlyphs10x11, kCodePage850Unicode};
constexpr uint8_t kZooms[] = {0x03, 0x81, 0x85, 0x01};

// Reads what the guard passes in one call as libvterm's parser does: each
// string whole and within bounds, each control sequence whole with at most
// 16 parameters of at most five digits, no repeat, no ESC left at the end.
void CheckPassed(std::string_view passed) {
  size_t at = 0;
  auto byte = [&](size_t index) { return static_cast<unsigned char>(passed[index]); };
  while (at < passed.size()) {
    if (byte(at) != 0x1B) {
      ++at;
      continue;
    }
    ++at;
    if (at == passed.size()) {
      FUZZ_CHECK(!"an ESC at the end of what the guard passed");
    }
    if (passed[at] == ']' || passed[at] == 'P') {
      // A string, whole: to BEL or ESC \, with nothing that ends it on the
      // way; a status request only one that libvterm knows.
      const size_t start = at + 1;
      for (++at; at < passed.size() && byte(at) != 0x07 && byte(at) != 0x1B; ++at) {
        FUZZ_CHECK(byte(at) >= 0x20);
      }
      FUZZ_CHECK(at < passed.size());
      if (byte(at) == 0x1B) FUZZ_CHECK(at + 1 < passed.size() && passed[at + 1] == '\\');
      const std::string_view content = passed.substr(start, at - start);
      FUZZ_CHECK(content.size() <= VtermGuard::kLongestString);
      if (passed[start - 1] == 'P' && content.substr(0, 2) == "$q") {
        const std::string_view request = content.substr(2);
        FUZZ_CHECK(request == "m" || request == "r" || request == "s" || request == " q" ||
                   request == "\"q");
      }
      continue;
    }
    if (passed[at] != '[') continue;
    int separators = 0, digits = 0;
    bool plain = true;
    for (++at; at < passed.size(); ++at) {
      const unsigned char c = byte(at);
      if (c >= '0' && c <= '9') {
        FUZZ_CHECK(++digits <= 5);
        continue;
      }
      digits = 0;
      if (c == ';' || c == ':') {
        FUZZ_CHECK(++separators < VtermGuard::kMostParameters);
      } else if (c >= 0x40 && c <= 0x7E) {
        FUZZ_CHECK(!(plain && c == 'b'));
        break;
      } else if ((c >= 0x3C && c <= 0x3F) || (c >= 0x20 && c <= 0x2F)) {
        plain = false;
      } else {
        FUZZ_CHECK(!"a control sequence that is not whole");
      }
    }
    FUZZ_CHECK(at < passed.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t piece = data[0] & 0x3F;
  size_t zoom = data[0] >> 6;
  const size_t resize_every = data[1] & 0x0F;
  const bool draw = (data[1] & 0xF0) == 0xF0 && size % 8 == 0;
  const std::string_view output(reinterpret_cast<const char*>(data + 2), size - 2);

  TextGeometry geometry = GeometryOfZoom(kZooms[zoom], false);
  TextScreen screen(geometry.columns, geometry.rows, kFonts);
  VtermGuard guard;
  size_t pieces = 0;
  for (size_t at = 0; at < output.size(); at += piece == 0 ? output.size() : piece) {
    const std::string_view bytes = output.substr(at, piece == 0 ? output.size() : piece);
    screen.Feed(bytes);
    std::string passed;
    guard.Pass(bytes, passed);
    CheckPassed(passed);
    if (resize_every != 0 && ++pieces % resize_every == 0 && pieces / resize_every <= 8) {
      zoom = (zoom + 1) % std::size(kZooms);
      geometry = GeometryOfZoom(kZooms[zoom], false);
      screen.Resize(geometry.columns, geometry.rows);
    }
  }

  FUZZ_CHECK(screen.columns() == geometry.columns && screen.rows() == geometry.rows);
  const TextCursor cursor = screen.Cursor();
  FUZZ_CHECK(cursor.row >= 0 && cursor.row < geometry.rows);
  FUZZ_CHECK(cursor.column >= 0 && cursor.column < geometry.columns);
  for (int row = 0; row < geometry.rows; ++row) {
    FUZZ_CHECK(screen.RowText(row).size() <= static_cast<size_t>(geometry.columns));
  }
  if (draw) {
    Framebuffer frame;
    screen.Draw(geometry, TextLook{0x03, true}, frame);
  }
  FUZZ_CHECK(screen.TakeInput().size() <= TextScreen::kMostWaitingAnswers + 64);

  // Whatever came before, a cancel and a reset leave a terminal that shows
  // the next text at the top-left corner and sends the next key.
  screen.Feed("\x18\x1b" "cOK");
  FUZZ_CHECK(screen.RowText(0) == "OK");
  FUZZ_CHECK(screen.Cursor().row == 0 && screen.Cursor().column == 2);
  screen.PressKey(key::OfChar('x'));
  FUZZ_CHECK(screen.TakeInput() == "x");
  return 0;
}
