// Build-time tool: turns Debian's console fonts into the toolkit's two fonts
// in the palmtop's character set (code page 850 order) and writes them as a
// C++ source of glyph rows. Nothing of the glyphs is typed by hand: every row
// comes from the console fonts named on the command line.
//
//   font_gen OUT.cpp CP850.SFM.GZ SMALL.PSF.GZ TALL.PSF.GZ
//
// SMALL is an 8 x 8 font; TALL an 8-pixel-wide font of 8 to 11 rows. A font
// with a Unicode table is read through the code page 850 map (SFM): each
// position takes the glyph of the first of its Unicode values that the font
// has. A font without one is taken to be in code page 850 order already.
//
// The 8 x 8 font is the small font's glyphs as they are. The 10 x 11 font
// puts each tall glyph at column 1 and row (11 - rows + 1) / 2, so an 8-wide,
// 10-row glyph has one blank column left and right and one blank row on top;
// a position the tall font lacks takes the small glyph placed the same way.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 256;
constexpr int kTallWidth = 10;
constexpr int kTallHeight = 11;

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[8192];
  int count = 0;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  gzclose(file);
  if (count < 0) throw std::runtime_error("cannot read " + path);
  return bytes;
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8;
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// A console font: glyph bitmaps (8 pixels wide, one byte a row) and, when
// the file has one, the glyph of each Unicode value.
struct ConsoleFont {
  int height = 0;
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<uint32_t, int> glyph_of;  // empty: no Unicode table
};

void AddUnicode(ConsoleFont& font, uint32_t code, int glyph) {
  font.glyph_of.emplace(code, glyph);  // the first glyph named wins
}

ConsoleFont ParsePsf1(const std::vector<uint8_t>& b) {
  ConsoleFont font;
  const int mode = b.at(2);
  font.height = b.at(3);
  const int count = (mode & 1) ? 512 : 256;
  size_t at = 4;
  for (int g = 0; g < count; ++g, at += font.height) {
    font.glyphs.emplace_back(b.begin() + at, b.begin() + at + font.height);
  }
  if ((mode & 2) == 0) return font;
  bool in_sequence = false;  // after 0xFFFE: a sequence, not a single code point
  for (int g = 0; g < count && at + 1 < b.size();) {
    const uint32_t value = U16(b, at);
    at += 2;
    if (value == 0xFFFF) {
      ++g;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      AddUnicode(font, value, g);
    }
  }
  return font;
}

// One UTF-8 sequence from the table; sequences of several characters start
// with 0xFE and are skipped by the caller.
uint32_t DecodeUtf8(const std::vector<uint8_t>& b, size_t& at) {
  const uint8_t lead = b.at(at++);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  while (extra-- > 0) value = value << 6 | (b.at(at++) & 0x3F);
  return value;
}

ConsoleFont ParsePsf2(const std::vector<uint8_t>& b) {
  ConsoleFont font;
  const uint32_t header = U32(b, 8), flags = U32(b, 12), count = U32(b, 16);
  const uint32_t glyph_bytes = U32(b, 20);
  font.height = static_cast<int>(U32(b, 24));
  if (U32(b, 28) != 8) throw std::runtime_error("only 8-pixel-wide fonts are used");
  size_t at = header;
  for (uint32_t g = 0; g < count; ++g, at += glyph_bytes) {
    font.glyphs.emplace_back(b.begin() + at, b.begin() + at + font.height);
  }
  if ((flags & 1) == 0) return font;
  for (uint32_t g = 0; g < count && at < b.size();) {
    if (b[at] == 0xFF) {
      ++g, ++at;
    } else if (b[at] == 0xFE) {
      while (at < b.size() && b[at] != 0xFF) ++at;  // a sequence: not a single code point
    } else {
      AddUnicode(font, DecodeUtf8(b, at), static_cast<int>(g));
    }
  }
  return font;
}

ConsoleFont ReadConsoleFont(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadGzip(path);
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) return ParsePsf1(bytes);
  if (bytes.size() >= 32 && U32(bytes, 0) == 0x864AB572) return ParsePsf2(bytes);
  throw std::runtime_error(path + " is not a PSF font");
}

// The code page 850 map: for each position, its Unicode values in order.
std::vector<std::vector<uint32_t>> ReadCodePageMap(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadGzip(path);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::vector<std::vector<uint32_t>> map(kCharacters);
  std::string line;
  while (std::getline(text, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string position, value;
    if (!(words >> position) || position.find('-') != std::string::npos) continue;
    const unsigned long index = std::stoul(position, nullptr, 0);
    if (index >= kCharacters) continue;
    while (words >> value) {
      if (value.rfind("U+", 0) == 0) map[index].push_back(std::stoul(value.substr(2), nullptr, 16));
    }
  }
  return map;
}

// The font's glyph for a code page 850 position, or nullptr.
const std::vector<uint8_t>* GlyphAt(const ConsoleFont& font,
                                    const std::vector<std::vector<uint32_t>>& map, int position) {
  if (font.glyph_of.empty()) return &font.glyphs.at(position);
  for (uint32_t code : map[position]) {
    const auto found = font.glyph_of.find(code);
    if (found != font.glyph_of.end()) return &font.glyphs.at(found->second);
  }
  return nullptr;
}

// Rows of 16 bits, bit 15 the leftmost pixel of the cell.
std::vector<uint16_t> PlaceInCell(const std::vector<uint8_t>& glyph, int cell_height, int left) {
  std::vector<uint16_t> rows(cell_height, 0);
  const int top = (cell_height - static_cast<int>(glyph.size()) + 1) / 2;
  for (size_t r = 0; r < glyph.size(); ++r) {
    rows[top + r] = static_cast<uint16_t>(glyph[r] << (8 - left));
  }
  return rows;
}

void WriteTable(std::ostream& out, const char* name, int height,
                const std::vector<std::vector<uint16_t>>& cells) {
  out << "const uint16_t " << name << "[256][" << height << "] = {\n";
  for (const auto& cell : cells) {
    out << "    {";
    for (uint16_t row : cell) {
      char text[16];
      std::snprintf(text, sizeof text, "0x%04X,", row);
      out << text;
    }
    out << "},\n";
  }
  out << "};\n";
}

void Generate(const std::string& out_path, const std::string& map_path,
              const std::string& small_path, const std::string& tall_path) {
  const auto map = ReadCodePageMap(map_path);
  const ConsoleFont small = ReadConsoleFont(small_path);
  const ConsoleFont tall = ReadConsoleFont(tall_path);
  if (small.height != 8) throw std::runtime_error(small_path + " is not 8 rows high");
  if (tall.height < 8 || tall.height > kTallHeight) {
    throw std::runtime_error(tall_path + " does not fit 11 rows");
  }
  std::vector<std::vector<uint16_t>> cells8, cells11;
  for (int c = 0; c < kCharacters; ++c) {
    const std::vector<uint8_t>* small_glyph = GlyphAt(small, map, c);
    const std::vector<uint8_t> blank8(8, 0);
    if (small_glyph == nullptr) small_glyph = &blank8;
    cells8.push_back(PlaceInCell(*small_glyph, 8, 0));
    const std::vector<uint8_t>* tall_glyph = GlyphAt(tall, map, c);
    cells11.push_back(
        PlaceInCell(tall_glyph ? *tall_glyph : *small_glyph, kTallHeight, (kTallWidth - 8) / 2));
  }
  std::ofstream out(out_path);
  out << "// Generated by font_gen from " << small_path << " and " << tall_path
      << ". Do not edit.\n#include \"toolkit/fonts/font_data.h\"\n\nnamespace qel {\n";
  WriteTable(out, "kGlyphs8x8", 8, cells8);
  WriteTable(out, "kGlyphs10x11", kTallHeight, cells11);
  // The host's text screen shows what terminal programs write in Unicode.
  out << "const uint16_t kCodePage850Unicode[256] = {\n";
  for (int c = 0; c < kCharacters; ++c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X,", map[c].empty() ? 0u : map[c].front());
    out << (c % 8 == 0 ? "    " : "") << text << (c % 8 == 7 ? "\n" : "");
  }
  out << "};\n";
  out << "}  // namespace qel\n";
  if (!out) throw std::runtime_error("cannot write " + out_path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: font_gen OUT.cpp CP850.SFM.GZ SMALL.PSF.GZ TALL.PSF.GZ\n";
    return 2;
  }
  try {
    Generate(argv[1], argv[2], argv[3], argv[4]);
  } catch (const std::exception& error) {
    std::cerr << "font_gen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
