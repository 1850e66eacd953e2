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

std::string_view OldText(const LegacyAppRecord& old_record, size_t offset, size_t size) {
  return GetText(old_record.bytes().subspan(offset, size));
}

}  // namespace

void ConvertRecord(const LegacyAppRecord& old_record, AppRecord& converted) {
  converted.set_name(OldText(old_record, legacy_record::kNameOffset, legacy_record::kNameSize));
  converted.set_path(OldText(old_record, legacy_record::kPathOffset, legacy_record::kPathSize));
  converted.set_tail(OldText(old_record, legacy_record::kTailOffset, legacy_record::kTailSize));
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
