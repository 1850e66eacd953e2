#include "converter/legacy_list.h"

#include "converter/fatal_stop.h"
#include "palmtop/bytes.h"

namespace qel {
namespace {

constexpr std::string_view kLoadOutOfMemory = "\a\nLoadDAT: Out of memory.\n";

// Reads until `buffer` is full or the file ends; true when it is full.
bool ReadFully(Dos& dos, int handle, std::span<uint8_t> buffer) {
  size_t filled = 0;
  while (filled < buffer.size()) {
    const int got = dos.Read(handle, buffer.subspan(filled));
    if (got <= 0) return false;
    filled += static_cast<size_t>(got);
  }
  return true;
}

// Reads `count` records in order; false when the file ends before the last.
bool ReadRecords(Dos& dos, Memory& memory, Console& console, int handle, int count,
                 LegacyAppList& list) {
  list.records.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    HeapBlock block = AllocateOrStop(memory, console, legacy_record::kSize, kLoadOutOfMemory);
    const bool complete = ReadFully(dos, handle, block.bytes());
    list.records.emplace_back(std::move(block));
    list.count = i + 1;
    if (!complete) return false;
  }
  return true;
}

}  // namespace

bool HasLegacyMagic(std::span<const uint8_t> header) {
  const std::string_view magic =
      GetText(header.subspan(legacy_header::kMagicOffset, legacy_header::kMagicSize));
  return magic.find(kLegacyMagic) != std::string_view::npos;
}

int LegacyHeaderCount(std::span<const uint8_t> header) {
  return GetI16(header, legacy_header::kCountOffset);
}

LegacyLoad LoadLegacyList(Dos& dos, Memory& memory, Console& console, std::string_view path,
                          LegacyAppList& list) {
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle < 0) return LegacyLoad::kCannotOpen;
  const bool header_complete = ReadFully(dos, handle, list.header.bytes());
  const int count = LegacyHeaderCount(list.header.bytes());
  bool records_complete = false;
  const bool count_valid = count >= 0 && count <= legacy_header::kMaxCount;
  // A count out of range is never used to read, so at most 120 slots fill.
  if (header_complete && count_valid) {
    records_complete = ReadRecords(dos, memory, console, handle, count, list);
  }
  dos.Close(handle);
  // As the 2.2 program did, the magic is judged only after the records were
  // read, so a list already converted is read as far as its count and refused.
  if (!HasLegacyMagic(list.header.bytes())) return LegacyLoad::kWrongMagic;
  if (!header_complete) return LegacyLoad::kHeaderCut;
  if (!count_valid) return LegacyLoad::kBadCount;
  if (!records_complete) return LegacyLoad::kTooShort;
  return LegacyLoad::kLoaded;
}

}  // namespace qel
