#include "converter/convert_record.h"

#include <algorithm>
#include <array>

namespace qel {
namespace {

static_assert(legacy_record::kNameSize == record::kNameSize);
static_assert(legacy_record::kPathSize == record::kPathSize);
static_assert(legacy_record::kTailSize == record::kTailSize);
static_assert(legacy_record::kIconSize == record::kIconSize);

struct MovedByte {
  size_t old_offset;
  size_t new_offset;
};

// The option bytes are copied as they are: 2.2 used today's encoding.
constexpr std::array<MovedByte, 8> kMovedOptions{{
    {legacy_record::kZoom, record::kZoom},
    {legacy_record::kMono, record::kMono},
    {legacy_record::kDither, record::kDither},
    {legacy_record::kInvert, record::kInvert},
    {legacy_record::kPause, record::kPause},
    {legacy_record::kAskArguments, record::kAskArguments},
    {legacy_record::kSerialPort, record::kSerialPort},
    {legacy_record::kHasIcon, record::kHasIcon},
}};

// The fields have the same widths in both formats, and QEL reads a text
// that fills its whole field, so such a text is copied whole rather than cut
// by one byte to make room for a terminator (a path cut short names another
// program).
void CopyTextField(const LegacyAppRecord& old_record, size_t old_offset, AppRecord& converted,
                   size_t new_offset, size_t size) {
  const std::string_view text = GetText(old_record.bytes().subspan(old_offset, size));
  const std::span<uint8_t> field = converted.bytes().subspan(new_offset, size);
  std::copy(text.begin(), text.end(), field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(text.size()), field.end(), uint8_t{0});
}

}  // namespace

void ConvertRecord(const LegacyAppRecord& old_record, AppRecord& converted) {
  CopyTextField(old_record, legacy_record::kNameOffset, converted, record::kNameOffset,
                record::kNameSize);
  CopyTextField(old_record, legacy_record::kPathOffset, converted, record::kPathOffset,
                record::kPathSize);
  CopyTextField(old_record, legacy_record::kTailOffset, converted, record::kTailOffset,
                record::kTailSize);
  converted.set_help_text("");
  converted.set_option(record::kHelpEnabled, 0);
  for (const MovedByte& moved : kMovedOptions) {
    converted.set_option(moved.new_offset, old_record.bytes()[moved.old_offset]);
  }
  const auto old_icon =
      old_record.bytes().subspan(legacy_record::kIconOffset, legacy_record::kIconSize);
  std::copy(old_icon.begin(), old_icon.end(), converted.icon().begin());
}

}  // namespace qel
