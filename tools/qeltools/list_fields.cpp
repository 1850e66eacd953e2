/*
 * Small helpers for a list's fields: hex text both ways, trimming trailing zero bytes, a blank
 * icon and a row's padding nibble, the list header's magic, and zoom bytes shown as their word.
 */
#include "tools/qeltools/list_fields.h"

#include "palmtop/bytes.h"

namespace qel::tools {

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits per byte, in either case: "0aFF" gives 0a ff. An odd length or any other character
// gives no value, while empty text gives no bytes.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

// Input that is all zeros, or empty, gives an empty span.
std::span<const uint8_t> WithoutTrailingZeros(std::span<const uint8_t> bytes) {
  size_t size = bytes.size();
  while (size > 0 && bytes[size - 1] == 0) --size;
  return bytes.first(size);
}

// Every byte is zero except the two format fields, set to 1, and the width and height.
IconImage EmptyIcon() {
  IconImage icon{};
  PutU16(icon, icon_image::kFormat1Offset, 1);
  PutU16(icon, icon_image::kFormat2Offset, 1);
  PutU16(icon, icon_image::kWidthOffset, icon_image::kWidth_px);
  PutU16(icon, icon_image::kHeightOffset, icon_image::kHeight_px);
  return icon;
}

// The low four bits of the last byte of that row.
uint8_t RowPadding(std::span<const uint8_t> icon, size_t row) {
  return icon[icon_image::kRowsOffset + row * icon_image::kRowBytes + icon_image::kRowBytes - 1] &
         0x0F;
}

// The magic may stand anywhere in its field, since it is searched for rather than compared.
bool HasListMagic(std::span<const uint8_t> header) {
  return GetText(header.subspan(list_header::kMagicOffset, list_header::kMagicSize))
             .find(kListMagic) != std::string_view::npos;
}

std::vector<uint8_t> StandardHeader() {
  std::vector<uint8_t> header(list_header::kSize, 0);
  PutText(std::span(header).subspan(list_header::kMagicOffset, list_header::kMagicSize),
          kListMagic);
  return header;
}

// A byte with no word in kZoomWords comes back as its number.
Json ZoomValue(uint8_t byte) {
  for (const ZoomWord& zoom : kZoomWords) {
    if (byte == zoom.value) return zoom.word;
  }
  return byte;
}

}  // namespace qel::tools
