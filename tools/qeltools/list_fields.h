#pragma once
// What the list tools share (list_json.cpp, list_import.cpp, list_table.cpp):
// a record's fields under the names the JSON gives them, and the byte
// helpers of an export and its import.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "applist/app_list.h"
#include "applist/icon_image.h"

namespace qel::tools {

using Json = nlohmann::ordered_json;

struct TextField {
  const char* key;
  size_t offset;
  size_t size;
};
inline constexpr TextField kTextFields[] = {
    {"name", record::kNameOffset, record::kNameSize},
    {"path", record::kPathOffset, record::kPathSize},
    {"arguments", record::kTailOffset, record::kTailSize},
    {"help_text", record::kHelpTextOffset, record::kHelpTextSize},
};

// An option is "on" or "off" by the bytes the editor writes; any other byte
// (a converted 2.2 list may hold one) is kept as its number.
struct OptionField {
  const char* key;
  size_t offset;
  uint8_t on;
  uint8_t off;
};
inline constexpr OptionField kOptionFields[] = {
    {"help", record::kHelpEnabled, option_on::kHelpEnabled, 0},
    {"mono", record::kMono, option_on::kMono, option_off::kMono},
    {"dither", record::kDither, option_on::kDither, option_off::kDither},
    {"invert", record::kInvert, option_on::kInvert, option_off::kInvert},
    {"pause", record::kPause, option_on::kPause, option_off::kPause},
    {"ask_arguments", record::kAskArguments, option_on::kAskArguments, option_off::kAskArguments},
    {"serial_port", record::kSerialPort, option_on::kSerialPort, 0},
};

struct ZoomWord {
  const char* word;
  uint8_t value;
};
inline constexpr ZoomWord kZoomWords[] = {{"40x16", 'L'}, {"64x18", 'M'}, {"80x25", 'S'}};
inline constexpr const char* kZoomKey = "zoom";
inline constexpr uint8_t kNewAppZoom = 'S';  // as the editor starts a new application

inline constexpr size_t kIconHeaderSize = icon_image::kRowsOffset;
inline constexpr size_t kMaxApplications = list_header::kMaxCount;

// Bytes as lower-case hex digits, and back; nothing for an odd count or a
// character that is no hex digit.
std::string Hex(std::span<const uint8_t> bytes);
int HexDigit(char c);  // -1 for no hex digit
std::optional<std::vector<uint8_t>> FromHex(std::string_view text);

std::span<const uint8_t> WithoutTrailingZeros(std::span<const uint8_t> bytes);

// An icon of no pixels with the header QEL writes.
IconImage EmptyIcon();
// The 4 bits of a pixel row beyond the 44 pixels.
uint8_t RowPadding(std::span<const uint8_t> icon, size_t row);

bool HasListMagic(std::span<const uint8_t> header);
// The header QEL writes: its magic, zeros after it and zero slot values.
std::vector<uint8_t> StandardHeader();

// A zoom byte as its word ("80x25"), or its number when it has none.
Json ZoomValue(uint8_t byte);

}  // namespace qel::tools
