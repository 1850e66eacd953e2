#pragma once
// One application of the list: a 409-byte record with named offsets, kept in
// its own heap block exactly as it stands in the list file.

#include <cstdint>
#include <span>
#include <string_view>

#include "palmtop/bytes.h"
#include "palmtop/memory.h"

namespace qel {

namespace record {
inline constexpr size_t kSize = 409;
inline constexpr size_t kNameOffset = 0;
inline constexpr size_t kNameSize = 20;
inline constexpr size_t kPathOffset = 20;
inline constexpr size_t kPathSize = 40;
inline constexpr size_t kTailOffset = 60;
inline constexpr size_t kTailSize = 40;
inline constexpr size_t kHelpTextOffset = 100;
inline constexpr size_t kHelpTextSize = 100;
// The launch options, one byte each.
inline constexpr size_t kHelpEnabled = 200;
inline constexpr size_t kZoom = 201;
inline constexpr size_t kMono = 202;
inline constexpr size_t kDither = 203;
inline constexpr size_t kInvert = 204;
inline constexpr size_t kPause = 205;
inline constexpr size_t kAskArguments = 206;
inline constexpr size_t kSerialPort = 207;
inline constexpr size_t kHasIcon = 208;
inline constexpr size_t kIconOffset = 209;
inline constexpr size_t kIconSize = 200;
}  // namespace record

// The "on" values of the launch options; any other byte means off.
namespace option_on {
inline constexpr uint8_t kHelpEnabled = 1;
inline constexpr uint8_t kMono = 'B';
inline constexpr uint8_t kDither = 'D';
inline constexpr uint8_t kInvert = 'N';
inline constexpr uint8_t kPause = 'W';
inline constexpr uint8_t kAskArguments = 'D';
inline constexpr uint8_t kSerialPort = 1;
}  // namespace option_on
// The "off" values the editor writes.
namespace option_off {
inline constexpr uint8_t kMono = 'C';
inline constexpr uint8_t kDither = 'F';
inline constexpr uint8_t kInvert = 'P';
inline constexpr uint8_t kPause = 'R';
inline constexpr uint8_t kAskArguments = 'E';
}  // namespace option_off

class AppRecord {
 public:
  // `block` must hold record::kSize bytes.
  explicit AppRecord(HeapBlock block) : block_(std::move(block)) {}

  std::span<uint8_t> bytes() { return block_.bytes(); }
  std::span<const uint8_t> bytes() const { return block_.bytes(); }

  std::string_view name() const { return GetText(Field(record::kNameOffset, record::kNameSize)); }
  std::string_view path() const { return GetText(Field(record::kPathOffset, record::kPathSize)); }
  std::string_view tail() const { return GetText(Field(record::kTailOffset, record::kTailSize)); }
  std::string_view help_text() const {
    return GetText(Field(record::kHelpTextOffset, record::kHelpTextSize));
  }
  void set_name(std::string_view text) {
    PutText(Field(record::kNameOffset, record::kNameSize), text);
  }
  void set_path(std::string_view text) {
    PutText(Field(record::kPathOffset, record::kPathSize), text);
  }
  void set_tail(std::string_view text) {
    PutText(Field(record::kTailOffset, record::kTailSize), text);
  }
  void set_help_text(std::string_view text) {
    PutText(Field(record::kHelpTextOffset, record::kHelpTextSize), text);
  }

  // Option bytes by their offsets (record::kHelpEnabled .. record::kHasIcon).
  uint8_t option(size_t offset) const { return bytes()[offset]; }
  void set_option(size_t offset, uint8_t value) { bytes()[offset] = value; }
  bool option_is(size_t offset, uint8_t on_value) const { return option(offset) == on_value; }

  bool has_icon() const { return option(record::kHasIcon) != 0; }
  std::span<uint8_t> icon() { return Field(record::kIconOffset, record::kIconSize); }
  std::span<const uint8_t> icon() const { return Field(record::kIconOffset, record::kIconSize); }

 private:
  std::span<uint8_t> Field(size_t offset, size_t size) { return bytes().subspan(offset, size); }
  std::span<const uint8_t> Field(size_t offset, size_t size) const {
    return bytes().subspan(offset, size);
  }

  HeapBlock block_;
};

}  // namespace qel
