#pragma once
// Builds 2.2 list files byte by byte, with the offsets written out here
// rather than taken from the converter, so a wrong constant there shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::testing {

struct LegacyEntry {
  std::string name;
  std::string path;
  std::string tail;
  // zoom, mono, dither, invert, pause, ask_arguments, serial_port, has_icon
  std::array<uint8_t, 8> options{'S', 'C', 'F', 'P', 'R', 'E', 0, 1};
  uint8_t icon_seed = 0;  // icon byte k is (seed + k * 7) & 0xFF
};

inline std::vector<uint8_t> LegacyIcon(uint8_t seed) {
  std::vector<uint8_t> icon(200);
  for (size_t k = 0; k < icon.size(); ++k) icon[k] = static_cast<uint8_t>(seed + k * 7);
  return icon;
}

inline void PutField(std::vector<uint8_t>& bytes, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

inline std::vector<uint8_t> LegacyRecordBytes(const LegacyEntry& entry) {
  std::vector<uint8_t> bytes(308, 0);
  PutField(bytes, 0, entry.name);
  PutField(bytes, 20, entry.path);
  PutField(bytes, 60, entry.tail);
  std::copy(entry.options.begin(), entry.options.end(), bytes.begin() + 100);
  const std::vector<uint8_t> icon = LegacyIcon(entry.icon_seed);
  std::copy(icon.begin(), icon.end(), bytes.begin() + 108);
  return bytes;
}

// A header with `magic` (written as given, up to 10 bytes) and `count`, the
// slot values filled with noise that must not matter, then the records.
inline std::vector<uint8_t> LegacyFile(const std::vector<LegacyEntry>& entries,
                                       std::string_view magic = "QEL.DATA",
                                       std::optional<int> count = std::nullopt) {
  std::vector<uint8_t> bytes(492, 0);
  PutField(bytes, 0, magic.substr(0, 10));
  const int stated = count.value_or(static_cast<int>(entries.size()));
  bytes[10] = static_cast<uint8_t>(stated & 0xFF);
  bytes[11] = static_cast<uint8_t>((stated >> 8) & 0xFF);
  for (size_t k = 12; k < 492; ++k) bytes[k] = static_cast<uint8_t>(k * 13);
  for (const LegacyEntry& entry : entries) {
    const std::vector<uint8_t> record = LegacyRecordBytes(entry);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

inline std::vector<LegacyEntry> ThreeEntries() {
  return {
      {"&Memo", "c:\\apps\\memo.exe", "/n", {'M', 'C', 'D', 'P', 'W', 'E', 1, 1}, 3},
      {"Lotus &123", "c:\\123\\123.exe", "", {'S', 'B', 'F', 'N', 'R', 'D', 0, 1}, 40},
      {"Te&rm", "d:\\bin\\term.com", "com1 9600", {'L', 'C', 'F', 'P', 'R', 'E', 1, 0}, 0},
  };
}

}  // namespace qel::testing
