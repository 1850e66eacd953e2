#pragma once
// The list file of release 2.2, which only the converter reads: the same
// 492-byte header as today's list with the magic "QEL.DATA", followed by
// 308-byte records that have no help text and no help flag.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "palmtop/console.h"
#include "palmtop/dos.h"
#include "palmtop/memory.h"

namespace qel {

namespace legacy_header {
inline constexpr size_t kSize = 492;
inline constexpr size_t kMagicOffset = 0;
inline constexpr size_t kMagicSize = 10;
inline constexpr size_t kCountOffset = 10;
inline constexpr size_t kSlotsOffset = 12;  // 120 four-byte values, meaningless in the file
inline constexpr int kMaxCount = 120;
}  // namespace legacy_header

namespace legacy_record {
inline constexpr size_t kSize = 308;
inline constexpr size_t kNameOffset = 0;
inline constexpr size_t kNameSize = 20;
inline constexpr size_t kPathOffset = 20;
inline constexpr size_t kPathSize = 40;
inline constexpr size_t kTailOffset = 60;
inline constexpr size_t kTailSize = 40;
// The launch options, one byte each, in the same encoding as today's record.
inline constexpr size_t kZoom = 100;
inline constexpr size_t kMono = 101;
inline constexpr size_t kDither = 102;
inline constexpr size_t kInvert = 103;
inline constexpr size_t kPause = 104;
inline constexpr size_t kAskArguments = 105;
inline constexpr size_t kSerialPort = 106;
inline constexpr size_t kHasIcon = 107;
inline constexpr size_t kIconOffset = 108;
inline constexpr size_t kIconSize = 200;
}  // namespace legacy_record

inline constexpr std::string_view kLegacyMagic = "QEL.DATA";

// One 2.2 record in its own heap block, exactly as it stands in the file.
class LegacyAppRecord {
 public:
  // `block` must hold legacy_record::kSize bytes.
  explicit LegacyAppRecord(HeapBlock block) : block_(std::move(block)) {}
  std::span<uint8_t> bytes() { return block_.bytes(); }
  std::span<const uint8_t> bytes() const { return block_.bytes(); }

 private:
  HeapBlock block_;
};

// The 2.2 list in memory: the header block and one block per record read.
struct LegacyAppList {
  HeapBlock header;  // legacy_header::kSize bytes
  int count = 0;     // records held in `records`
  std::vector<LegacyAppRecord> records;
};

// What LoadLegacyList found. The numbers are the operation's results.
enum class LegacyLoad {
  kLoaded = 0,
  kCannotOpen = -1,
  kWrongMagic = 1,  // not a 2.2 list, for example one already converted
  // A 2.2 list whose count lies outside 0 to 120 or whose file ends before
  // its last record. Converting it would lose applications without a word,
  // so it is refused like a wrong file.
  kBadCount = 2,
  kTooShort = 3,
  kHeaderCut = 4,  // the file ends inside its 492-byte header
};

// The magic text of a header, searched only up to its terminator or the end
// of its field, contains "QEL.DATA".
bool HasLegacyMagic(std::span<const uint8_t> header);

// The count the header states, whatever its value.
int LegacyHeaderCount(std::span<const uint8_t> header);

// Reads the 2.2 list at `path` into `list`, whose header block is allocated.
// A record block that does not fit in the heap stops the program with
// "\a\nLoadDAT: Out of memory.\n". Never reads more than 120 records.
LegacyLoad LoadLegacyList(Dos& dos, Memory& memory, Console& console, std::string_view path,
                          LegacyAppList& list);

}  // namespace qel
