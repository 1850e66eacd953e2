/*
 * Turns a card-art source into a 640 x 200 image. DrawCardArt strips any trailing carriage return
 * and feeds each line to a CardArtReader, which draws onto a framebuffer. Reading stops at the
 * first line that cannot be read, and the finished frame is wrapped in the image header. The
 * reader's only state is the open art block, which sends every line to ArtLine until "end" and
 * must be closed before the source ends.
 */
#include "setup/card_art.h"

#include <sstream>

#include "palmtop/bytes.h"
#include "palmtop/screen.h"
#include "setup/pcx.h"
#include "toolkit/graphics.h"

namespace qel {
namespace {

struct ArtBlock {
  int x = 0, y = 0, scale = 1;
  int row = 0;
};

// Reads the drawing commands one line at a time onto the screen.
class CardArtReader {
 public:
  explicit CardArtReader(Framebuffer& frame) : gfx_(frame) {}

  // False for a line that cannot be read.
  bool Line(const std::string& line) {
    // Inside an art block, even blank and comment lines are art rows.
    if (art_) return ArtLine(line);
    std::istringstream in(line);
    std::string command;
    // A blank line has no command, and a first word starting with ';' marks a comment.
    if (!(in >> command) || command[0] == ';') return true;
    if (command == "box" || command == "fill") return Rectangle(in, command == "fill");
    if (command == "text") return Text(in);
    if (command == "art") return StartArt(in);
    return false;
  }
  bool InArt() const { return art_.has_value(); }

 private:
  // Any colour word other than "white", including a misspelling, draws in ink.
  void SetInk(const std::string& colour) { gfx_.SetColor(colour == "white" ? 0 : 1); }

  bool Rectangle(std::istringstream& in, bool filled) {
    int x0, y0, x1, y1;
    if (!(in >> x0 >> y0 >> x1 >> y1)) return false;
    std::string colour = "black";
    in >> colour;
    SetInk(colour);
    if (filled) {
      gfx_.FillRectangle(x0, y0, x1, y1);
    } else {
      gfx_.Rectangle(x0, y0, x1, y1);
    }
    return true;
  }

  bool Text(std::istringstream& in) {
    int x, y;
    std::string font, colour;
    if (!(in >> x >> y >> font >> colour)) return false;
    if (font != "8x8" && font != "10x11") return false;
    std::string text;
    // The text is the rest of the line with its leading blanks dropped.
    std::getline(in >> std::ws, text);
    gfx_.SetFont(font == "8x8" ? kFont8x8 : kFont10x11);
    SetInk(colour);
    gfx_.SetRule(Rule::kGlyph);
    gfx_.Text(x, y, text);
    gfx_.SetRule(Rule::kReplace);
    return true;
  }

  bool StartArt(std::istringstream& in) {
    ArtBlock block;
    if (!(in >> block.x >> block.y >> block.scale) || block.scale < 1) return false;
    art_ = block;
    return true;
  }

  bool ArtLine(const std::string& line) {
    if (line == "end") {
      art_.reset();
      return true;
    }
    ArtBlock& a = *art_;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ' ') continue;
      if (line[i] != '#' && line[i] != '.') return false;
      gfx_.SetColor(line[i] == '#' ? 1 : 0);
      // For "art 10 20 3", column 1 of row 0 fills x 13 to 15 and y 20 to 22.
      const int x = a.x + static_cast<int>(i) * a.scale, y = a.y + a.row * a.scale;
      gfx_.FillRectangle(x, y, x + a.scale - 1, y + a.scale - 1);
    }
    // An empty line still moves the block down one row.
    ++a.row;
    return true;
  }

  Graphics gfx_;
  std::optional<ArtBlock> art_;
};

std::vector<uint8_t> ImageOf(const Framebuffer& frame) {
  std::vector<uint8_t> image(image::kHeaderSize);
  PutU16(image, 0, 1);
  PutU16(image, 2, 1);
  PutU16(image, image::kWidthOffset, Framebuffer::kWidth);
  PutU16(image, image::kHeightOffset, Framebuffer::kHeight);
  image.insert(image.end(), frame.bits.begin(), frame.bits.end());
  return image;
}

}  // namespace

std::optional<std::vector<uint8_t>> DrawCardArt(std::string_view source, std::string& error) {
  Framebuffer frame;
  CardArtReader reader(frame);
  std::istringstream in{std::string(source)};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!reader.Line(line)) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return std::nullopt;
    }
  }
  // A source that ends inside an art block fails, even though that block's rows were drawn.
  if (reader.InArt()) {
    error = "an art block has no \"end\"";
    return std::nullopt;
  }
  return ImageOf(frame);
}

}  // namespace qel
