#include "palmtop/keyboard.h"

#include <cctype>
#include <string_view>

namespace qel::key {
namespace {

// Scan codes of the letter keys of a PC/XT keyboard, A to Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan codes of the other printable keys, by the characters they carry.
struct CharScan {
  std::string_view chars;
  uint8_t scan;
};
constexpr CharScan kOtherScan[] = {
    {"1!", 0x02}, {"2@", 0x03}, {"3#", 0x04}, {"4$", 0x05},  {"5%", 0x06}, {"6^", 0x07},
    {"7&", 0x08}, {"8*", 0x09}, {"9(", 0x0A}, {"0)", 0x0B},  {"-_", 0x0C}, {"=+", 0x0D},
    {"[{", 0x1A}, {"]}", 0x1B}, {";:", 0x27}, {"'\"", 0x28}, {"`~", 0x29}, {"\\|", 0x2B},
    {",<", 0x33}, {".>", 0x34}, {"/?", 0x35}, {" ", 0x39}};

}  // namespace

KeyCode AltLetter(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return 0;
  return static_cast<KeyCode>(kLetterScan[upper - 'A'] << 8);
}

KeyCode CtrlLetter(char letter) {
  const KeyCode alt = AltLetter(letter);
  if (alt == 0) return 0;
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  return static_cast<KeyCode>(alt | (upper - 'A' + 1));
}

char LetterOfAlt(KeyCode code) {
  if ((code & 0xFF) != 0) return 0;
  for (int i = 0; i < 26; ++i) {
    if ((code >> 8) == kLetterScan[i]) return static_cast<char>('A' + i);
  }
  return 0;
}

KeyCode OfChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const int upper = std::toupper(byte);
  if (upper >= 'A' && upper <= 'Z')
    return static_cast<KeyCode>(kLetterScan[upper - 'A'] << 8 | byte);
  for (const CharScan& entry : kOtherScan) {
    if (entry.chars.find(c) != std::string_view::npos) {
      return static_cast<KeyCode>(entry.scan << 8 | byte);
    }
  }
  return byte;  // characters without a key of their own, as typed with Alt+keypad
}

}  // namespace qel::key
