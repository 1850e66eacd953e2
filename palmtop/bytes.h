#pragma once
// Little-endian numbers and zero-terminated texts in fixed byte fields: the
// building blocks of every binary file QEL reads and writes.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace qel {

inline uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline int16_t GetI16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int16_t>(GetU16(bytes, offset));
}
inline uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset) {
  return GetU16(bytes, offset) | static_cast<uint32_t>(GetU16(bytes, offset + 2)) << 16;
}
inline void PutU16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The text of a field: up to its terminator, or the whole field when it has
// none, so a reader never runs past the field.
inline std::string_view GetText(std::span<const uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return {reinterpret_cast<const char*>(field.data()), static_cast<size_t>(end - field.begin())};
}

// Writes a text cut to fit its terminator inside the field; the bytes after
// the terminator are zeroed.
inline void PutText(std::span<uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  const size_t length = std::min(text.size(), field.size() - 1);
  std::copy_n(text.begin(), length, field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), uint8_t{0});
}

}  // namespace qel
