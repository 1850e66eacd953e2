/*
 * Tests the conversion of QEL list files to JSON and back, along with the plain-text table view.
 * Helpers build list files byte by byte: `EditorRecord` makes a record as the editor would,
 * `WithIcon` adds an icon, and `ListFile` adds the header. The tests then check four things: that
 * `Export` (`ReadToolList` then `ListToJson`) and `ListFileFromJson` return the exact same bytes,
 * that the JSON uses words rather than codes, that bad files and bad JSON are refused with one
 * message per fault naming its line and field, and that old-format lists read the way the
 * converter converts them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "applist/app_record.h"
#include "converter/convert_record.h"
#include "converter/legacy_list.h"
#include "palmtop/bytes.h"
#include "tools/qeltools/list_json.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, record::kSize>;

// Copies the text with no terminator. The zero-initialised record, or whatever bytes are already
// there, must supply the end of the text.
void Put(std::span<uint8_t> bytes, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A record as the editor leaves it: texts, every option off, zoom 80 x 25.
Record EditorRecord(std::string_view name, std::string_view path) {
  // Starting from all zeros means every text ends at its first free byte and every unset field
  // stays zero, as in a new editor record.
  Record record{};
  Put(record, record::kNameOffset, name);
  Put(record, record::kPathOffset, path);
  // These letters are the "off" settings, with zoom 'S' meaning 80 x 25. The odd records below use
  // 'L' and 'M' for the other zooms, and 'B', 'D', 'N', 'W' and 'D' for "on".
  record[record::kZoom] = 'S';
  record[record::kMono] = 'C';
  record[record::kDither] = 'F';
  record[record::kInvert] = 'P';
  record[record::kPause] = 'R';
  record[record::kAskArguments] = 'E';
  return record;
}

// Each of the 32 pixel rows takes 6 bytes, but a row is 44 pixels wide. That is five full bytes
// plus the high nibble of byte 5, so `fill & 0xF0` keeps the four padding bits clear. The other
// bytes vary by row, so a row mix-up would show.
Record WithIcon(Record record, uint8_t fill) {
  record[record::kHasIcon] = 1;
  // Fixed header bytes copied as they are in front of the pixel rows. The "odd header" case later
  // changes one of them to check that they come back unchanged.
  const uint8_t header[] = {1, 0, 1, 0, 44, 0, 32, 0};
  std::copy(std::begin(header), std::end(header), record.begin() + record::kIconOffset);
  for (size_t row = 0; row < 32; ++row) {
    for (size_t b = 0; b < 6; ++b) {
      record[record::kIconOffset + 8 + row * 6 + b] =
          b == 5 ? static_cast<uint8_t>(fill & 0xF0) : static_cast<uint8_t>(fill ^ row);
    }
  }
  return record;
}

// The header is all zeros apart from the magic and the count, and the records follow it back to
// back. This matches the layout `ReadToolList` expects, where the file length is the header plus
// count times the record size.
Bytes ListFile(const std::vector<Record>& records) {
  Bytes file(list_header::kSize, 0);
  Put(file, 0, "QEL240");
  PutU16(file, list_header::kCountOffset, static_cast<uint16_t>(records.size()));
  for (const Record& record : records) file.insert(file.end(), record.begin(), record.end());
  return file;
}

// Reads the file under the name "list", which is the prefix the refusal messages below carry. It
// dumps the JSON indented by two spaces, the form a user would edit.
std::string Export(const Bytes& file) {
  ToolList list;
  ReadToolList(file, "list", list);
  return ListToJson(list.list).dump(2);
}

// Returns the lines of the `ImportErrors` exception, or an empty vector if the import succeeds.
// Any other exception passes through and fails the test.
std::vector<std::string> ImportErrorsOf(const std::string& json) {
  try {
    ListFileFromJson(json, "in.json");
  } catch (const ImportErrors& errors) {
    return errors.lines;
  }
  return {};
}

// Records with everything a list that QEL (or QELCNV) writes may hold.
struct OddRecord {
  const char* what;
  std::function<void(Record&)> change;
};

// Each change is applied to a fresh `&Memo` record. Together they cover option bytes outside the
// known letters, bytes after text terminators, texts that fill their whole field, and icon bytes
// with and without the icon flag.
const OddRecord kOddRecords[] = {
    {"as the editor writes it", [](Record&) {}},
    {"every option on, zoom 40 x 16",
     [](Record& r) {
       r[record::kHelpEnabled] = 1;
       r[record::kZoom] = 'L';
       r[record::kMono] = 'B';
       r[record::kDither] = 'D';
       r[record::kInvert] = 'N';
       r[record::kPause] = 'W';
       r[record::kAskArguments] = 'D';
       r[record::kSerialPort] = 1;
     }},
    {"zoom 64 x 18", [](Record& r) { r[record::kZoom] = 'M'; }},
    {"option bytes no editor writes",
     [](Record& r) {
       // Puts 0x7F plus the offset into every byte from the help flag to the serial-port flag,
       // which gives values no editor writes. Zoom and mono are then zeroed, since zero is not one
       // of their letters either.
       for (size_t offset = record::kHelpEnabled; offset <= record::kSerialPort; ++offset) {
         r[offset] = static_cast<uint8_t>(0x7F + offset);
       }
       r[record::kZoom] = 0;
       r[record::kMono] = 0;
     }},
    {"bytes after the terminators",
     [](Record& r) {
       // Each of these bytes lies past the zero that ends its text ("&Memo" ends at byte 5). The
       // export must carry them in its raw part for the round trip to match.
       r[record::kNameOffset + 19] = 0xA5;
       r[record::kPathOffset + 30] = 'x';
       r[record::kTailOffset + 1] = 0xFF;
       r[record::kHelpTextOffset + 50] = 7;
     }},
    {"texts without a terminator",
     [](Record& r) {
       // A name of `kNameSize` 'N's has no zero inside its field, so the reader has to stop at the
       // field's end.
       std::fill_n(r.begin() + record::kNameOffset, record::kNameSize, 'N');
       std::fill_n(r.begin() + record::kHelpTextOffset, record::kHelpTextSize, 0xE9);
     }},
    {"every palmtop character in the help text",
     [](Record& r) {
       // Help-text bytes 1 to 99, argument bytes 0x80 and up, and name bytes 0xD8 and up. Together
       // they push high palmtop codes through the UTF-8 conversion in both directions.
       for (size_t i = 0; i < 99; ++i) r[record::kHelpTextOffset + i] = static_cast<uint8_t>(i + 1);
       for (size_t i = 0; i < 39; ++i) r[record::kTailOffset + i] = static_cast<uint8_t>(0x80 + i);
       for (size_t i = 0; i < 19; ++i) r[record::kNameOffset + i] = static_cast<uint8_t>(0xD8 + i);
     }},
    {"an icon", [](Record& r) { r = WithIcon(r, 0x5A); }},
    {"an icon with padding bits and an odd header",
     [](Record& r) {
       r = WithIcon(r, 0x3C);
       // Sets the four padding bits of row 0 and one padding bit of row 31. Then it changes header
       // byte 4 from 44 to 40, so the header no longer matches the rows.
       r[record::kIconOffset + 8 + 5] |= 0x0F;
       r[record::kIconOffset + 8 + 31 * 6 + 5] |= 0x01;
       r[record::kIconOffset + 4] = 40;
     }},
    {"stale icon bytes without the icon flag",
     [](Record& r) {
       r = WithIcon(r, 0x81);
       // The pixel bytes stay behind while the flag says there is no icon. The JSON must still
       // keep them so the bytes come back.
       r[record::kHasIcon] = 0;
     }},
    {"an icon flag of 2 over zero bytes", [](Record& r) { r[record::kHasIcon] = 2; }},
    {"an icon flag over a blank icon", [](Record& r) { r[record::kHasIcon] = 1; }},
};

// The odd record is always second, behind a plain Te&rm record, so a fault in record offsets or
// the count would break the comparison.
TEST(ListJsonTest, ExportThenImportGivesTheSameFileByteForByte) {
  for (const OddRecord& odd : kOddRecords) {
    Record record = EditorRecord("&Memo", "c:\\apps\\memo.exe");
    odd.change(record);
    const Bytes file = ListFile({EditorRecord("Te&rm", "d:\\bin\\term.com"), record});
    EXPECT_EQ(ListFileFromJson(Export(file), "list.json"), file) << odd.what;
  }
}

// The magic, a byte in the slots area and the header's last byte are not fields `EditorRecord`
// sets. The export must keep them anyway.
TEST(ListJsonTest, HeaderBytesOtherWritersLeaveComeBack) {
  for (const bool odd_magic : {false, true}) {
    Bytes file = ListFile({EditorRecord("A", "c:\\a.exe")});
    if (odd_magic) {
      // Shifts "QEL240" one byte to the right. The 10-byte magic still contains it, so the import
      // accepts it, and byte 9 changes one more byte inside the magic.
      Put(file, 0, "xQEL240");
      file[9] = 0x42;
    }
    file[list_header::kSlotsOffset + 5] = 0x12;
    file[list_header::kSize - 1] = 0x34;
    EXPECT_EQ(ListFileFromJson(Export(file), "list.json"), file) << odd_magic;
  }
}

TEST(ListJsonTest, EmptyAndFullListsComeBack) {
  const Bytes empty = ListFile({});
  EXPECT_EQ(ListFileFromJson(Export(empty), "list.json"), empty);
  std::vector<Record> records;
  // 120 is the most a list may hold, since 121 is refused below. Every record gets its own icon
  // fill.
  for (int i = 0; i < 120; ++i) {
    records.push_back(
        WithIcon(EditorRecord("App " + std::to_string(i), "c:\\x.exe"), static_cast<uint8_t>(i)));
  }
  const Bytes full = ListFile(records);
  // Pins the file length at the header plus 120 whole records.
  ASSERT_EQ(full.size(), 49572u);
  EXPECT_EQ(ListFileFromJson(Export(full), "list.json"), full);
}

TEST(ListJsonTest, ExportSpeaksInWords) {
  Record record = EditorRecord("&Memo", "c:\\apps\\memo.exe");
  Put(record, record::kTailOffset, "/n");
  Put(record, record::kHelpTextOffset, "Caf\x82");  // e acute in the palmtop's set
  record[record::kZoom] = 'M';
  record[record::kMono] = 'B';
  record[record::kSerialPort] = 1;
  record[record::kInvert] = 0x41;
  const auto json = nlohmann::json::parse(Export(ListFile({record})));
  const auto& app = json["applications"][0];
  EXPECT_EQ(app["name"], "&Memo");
  EXPECT_EQ(app["arguments"], "/n");
  EXPECT_EQ(app["help_text"], "Caf\xC3\xA9");
  EXPECT_EQ(app["options"]["zoom"], "64x18");
  EXPECT_EQ(app["options"]["mono"], "on");
  EXPECT_EQ(app["options"]["dither"], "off");
  EXPECT_EQ(app["options"]["serial_port"], "on");
  EXPECT_EQ(app["options"]["invert"], 0x41);
  EXPECT_FALSE(app.contains("icon"));
  EXPECT_FALSE(app.contains("raw"));
  EXPECT_FALSE(json.contains("header"));
}

TEST(ListJsonTest, IconIsTextArt) {
  Record record = WithIcon(EditorRecord("A", "c:\\a.exe"), 0);
  // Clears the 192 pixel bytes (32 rows of 6). Two single pixels are then set, in the first and
  // last rows.
  std::fill_n(record.begin() + record::kIconOffset + 8, 192, 0);
  record[record::kIconOffset + 8] = 0x80;               // top-left pixel
  // In byte 5 of the last row, 0x10 is bit 3 from the top, so it is pixel 40 + 3 = 43. That is the
  // last visible column, since byte 5's low nibble is padding.
  record[record::kIconOffset + 8 + 31 * 6 + 5] = 0x10;  // pixel 43 of the last row
  const auto json = nlohmann::json::parse(Export(ListFile({record})));
  const auto& icon = json["applications"][0]["icon"];
  ASSERT_EQ(icon.size(), 32u);
  EXPECT_EQ(icon[0], "#" + std::string(43, '.'));
  EXPECT_EQ(icon[31], std::string(43, '.') + "#");
}

TEST(ListJsonTest, OmittedFieldsTakeWhatTheEditorGivesANewApplication) {
  const Bytes file = ListFileFromJson(
      R"({"applications": [{"name": "&Memo", "path": "c:\\apps\\memo.exe"}]})", "in.json");
  EXPECT_EQ(file, ListFile({EditorRecord("&Memo", "c:\\apps\\memo.exe")}));
}

TEST(ListJsonTest, AnEditedNameKeepsTheMeaninglessBytesThatStillFit) {
  // "Longer name" has 11 characters, so byte 11 is its terminator. The raw `name_after` bytes fill
  // from index 12 to the end of the name field, keeping as many as fit.
  const std::string json = R"({"applications": [{"name": "Longer name", "path": "p",
      "raw": {"name_after": "a5a5a5a5a5a5a5a5a5"}}]})";
  const Bytes file = ListFileFromJson(json, "in.json");
  const auto name = std::span(file).subspan(list_header::kSize, record::kNameSize);
  EXPECT_EQ(GetText(name), "Longer name");
  EXPECT_EQ(name[11], 0);
  EXPECT_TRUE(std::all_of(name.begin() + 12, name.end(), [](uint8_t b) { return b == 0xA5; }));
}

TEST(ListJsonTest, ReleaseTwoTwoListsReadAsTheConverterConvertsThem) {
  Bytes file(legacy_header::kSize, 0);
  Put(file, 0, "QEL.DATA");
  PutU16(file, legacy_header::kCountOffset, 1);
  // A legacy record of 0x33 bytes with byte 5 zeroed. The count is 1, so the file is one header
  // plus one record.
  std::array<uint8_t, legacy_record::kSize> old{};
  std::fill(old.begin(), old.end(), 0x33);
  old[5] = 0;
  file.insert(file.end(), old.begin(), old.end());
  ToolList list;
  ReadToolList(file, "old", list);
  ASSERT_EQ(list.format, ListFormat::kRelease22);
  // Converts the same legacy bytes directly with `ConvertRecord` in a 4096-byte `Memory`. This
  // checks that `ReadToolList` gives byte-for-byte the record the converter produces.
  Memory memory(4096);
  LegacyAppRecord legacy(*memory.Allocate(legacy_record::kSize));
  std::copy(old.begin(), old.end(), legacy.bytes().begin());
  AppRecord converted(*memory.Allocate(record::kSize));
  ConvertRecord(legacy, converted);
  ASSERT_EQ(list.list.count, 1);
  EXPECT_TRUE(std::ranges::equal(list.list.at(0).bytes(), converted.bytes()));
  // Importing the JSON of a legacy list writes a list in the current format, whose magic reads
  // "QEL240".
  const Bytes imported = ListFileFromJson(ListToJson(list.list).dump(), "in.json");
  EXPECT_EQ(GetText(std::span(imported).first(10)), "QEL240");
}

TEST(ListJsonTest, FilesThatAreNoListAreRefused) {
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  // Each file breaks one rule: a changed magic byte, a count one over 120, or a two-record file
  // one byte short, which ends inside application 2.
  Bytes wrong_magic = ListFile({});
  wrong_magic[3] = 'x';
  Bytes bad_count = ListFile({});
  PutU16(bad_count, list_header::kCountOffset, 121);
  Bytes short_file = ListFile({EditorRecord("A", "a"), EditorRecord("B", "b")});
  short_file.resize(short_file.size() - 1);
  const Case cases[] = {
      {"shorter than a header", Bytes(491, 0),
       "list: not a list file (shorter than a list header)"},
      {"wrong magic", wrong_magic,
       "list: not a list file (its magic is neither QEL240 nor QEL.DATA)"},
      {"count 121", bad_count,
       "list: the list says it holds 121 applications; a list holds 0 to 120"},
      {"cut short", short_file, "list: the file ends inside application 2 of 2"},
  };
  for (const Case& c : cases) {
    ToolList list;
    try {
      ReadToolList(c.file, "list", list);
      // Reaching this line means a bad file was read without an error, so the case fails.
      ADD_FAILURE() << c.what << " was read";
    } catch (const ToolError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.what;
    }
  }
}

TEST(ListJsonTest, EachImportErrorIsReportedOnceWithItsLineAndField) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each case holds one fault and expects exactly one message, naming the file, the 1-based line
  // where the fault sits and a dotted field path. The "?[2J" case shows a control character in a
  // key printed as "?".
  const Case cases[] = {
      {"[]", "in.json:1: the file: must be a JSON object with \"applications\""},
      {"{}", "in.json:1: applications: missing"},
      {"{\"applications\": {}}", "in.json:1: applications: must be an array"},
      {"{\"applications\": [],\n \"colour\": 1}", "in.json:2: colour: not a field of this place"},
      {"{\"applications\": [], \"\\u001b[2J\": 1}", "in.json:1: ?[2J: not a field of this place"},
      {"{\"applications\": [\n 5]}", "in.json:2: applications[0]: must be an object"},
      {"{\"applications\": [{\"path\": \"p\"}]}", "in.json:1: applications[0].name: missing"},
      {"{\"applications\": [{\"name\": \"a\",\n\"path\": 3}]}",
       "in.json:2: applications[0].path: must be a text"},
      {"{\"applications\": [{\"path\": \"p\",\n\"name\": \"12345678901234567890\"}]}",
       "in.json:2: applications[0].name: 20 characters; at most 19 fit"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"\\u20ac\"}]}",
       "in.json:1: applications[0].name: holds a character the palmtop cannot show"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\\u0000b\"}]}",
       "in.json:1: applications[0].name: holds a zero character, which would end the text"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\",\n \"name\": \"b\"}]}",
       "in.json:2: applications[0].name: given twice"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\", \"options\": {\n\"mono\": "
       "\"yes\"}}]}",
       "in.json:2: applications[0].options.mono: \"yes\" is not \"on\", \"off\" or a byte 0 to "
       "255"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\", \"options\": {\"zoom\": 256}}]}",
       "in.json:1: applications[0].options.zoom: 256 is not \"40x16\", \"64x18\", \"80x25\" or "
       "a byte 0 to 255"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\", \"options\": {\"colour\": "
       "\"on\"}}]}",
       "in.json:1: applications[0].options.colour: not a field of this place"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\", \"icon\": [\"#\"]}]}",
       "in.json:1: applications[0].icon: must be 32 rows of 44 characters, \"#\" black and \".\" "
       "white"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\", \"raw\": {\"name_after\": "
       "\"zz\"}}]}",
       "in.json:1: applications[0].raw.name_after: must be pairs of hex digits"},
      {"{\"applications\": [{\"path\": \"p\", \"name\": \"a\", \"raw\": {\"icon_padding\": "
       "\"1\"}}]}",
       "in.json:1: applications[0].raw.icon_padding: needs an icon"},
      {"{\"header\": {\"magic\": \"51454c3234\"}, \"applications\": []}",
       "in.json:1: header.magic: must be exactly 10 bytes"},
      {"{\"header\": {\"magic\": \"00000000000000000000\"}, \"applications\": []}",
       "in.json:1: header.magic: holds no \"QEL240\", so QEL would not load it"},
      {"{\"applications\": [\n",
       "in.json: parse error at line 2, column 1: syntax error while parsing value - unexpected "
       "end of input; expected '[', '{', or a literal"},
      // A number the reader cannot hold, wherever it stands, is named with
      // its line and field like every other error.
      {"{\"applications\": [{\"name\": \"a\", \"path\": \"p\",\n \"options\": {\"zoom\": 1e999}}]}",
       "in.json:2: applications[0].options.zoom: 1e999 is a number too large to be read"},
      {"{\"applications\": [{\"name\": \"a\", \"path\": \"p\",\n \"icon\": [1, -1e400]}]}",
       "in.json:2: applications[0].icon[1]: -1e400 is a number too large to be read"},
      {"[\n1e999]", "in.json:2: [0]: 1e999 is a number too large to be read"},
      // Nesting deeper than the format's four levels, even by one.
      {"{\"applications\": [{\"name\": \"a\", \"path\": \"p\",\n \"options\": {\"zoom\": [1]}}]}",
       "in.json:2: applications[0].options.zoom: nested deeper than the 4 levels of arrays and "
       "objects a list's JSON has"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> errors = ImportErrorsOf(c.json);
    // An assert, so that a wrong number of errors stops the test before `errors[0]` is read.
    ASSERT_EQ(errors.size(), 1u) << c.json << (errors.empty() ? "" : "\n" + errors[0]);
    EXPECT_EQ(errors[0], c.error) << c.json;
  }
}

// Each level once kept the whole field path: 40 KB of brackets took more
// than a gigabyte, and a deep value in a byte field overflowed the stack.
// Deep input is refused at the first level too many, in one line.
TEST(ListJsonTest, DeepNestingIsRefusedInOneLine) {
  struct Case {
    std::string json;
    std::string error;
  };
  // 200000 open brackets. The expected path stops at the fourth level, so reading goes no further
  // than the first level too deep.
  const std::string deep(200000, '[');
  const std::string too_deep =
      ": nested deeper than the 4 levels of arrays and objects a list's JSON has";
  const Case cases[] = {
      {deep, "in.json:1: [0][0][0][0]" + too_deep},
      {"{\"applications\": [{\"name\": \"a\", \"path\": \"p\", \"raw\": {\"has_icon\": " + deep,
       "in.json:1: applications[0].raw.has_icon" + too_deep},
      {[] {
         std::string keys;
         // 100000 nested objects, each with the key "a". The path again stops after four levels.
         for (int i = 0; i < 100000; ++i) keys += "{\"a\":";
         return keys;
       }(),
       "in.json:1: a.a.a.a" + too_deep},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> errors = ImportErrorsOf(c.json);
    ASSERT_EQ(errors.size(), 1u) << c.json.substr(0, 80);
    EXPECT_EQ(errors[0], c.error) << c.json.substr(0, 80);
  }
}

TEST(ListJsonTest, IconRowErrorsNameTheRow) {
  std::string rows;
  for (int y = 0; y < 32; ++y) {
    std::string row(44, '.');
    if (y == 3) row = std::string(43, '.');
    if (y == 7) row[10] = 'x';
    rows += (y ? ",\n\"" : "\"") + row + "\"";
  }
  const std::vector<std::string> errors = ImportErrorsOf(
      "{\"applications\": [{\"name\": \"a\", \"path\": \"p\", \"icon\": [\n" + rows + "]}]}");
  const std::vector<std::string> expected = {
      "in.json:5: applications[0].icon[3]: 43 characters; a row has 44",
      "in.json:9: applications[0].icon[7]: holds \"x\" at column 11; rows hold only \"#\" and "
      "\".\"",
  };
  EXPECT_EQ(errors, expected);
}

TEST(ListJsonTest, MoreThan120ApplicationsAreRefusedAndAllOfThemChecked) {
  std::string apps;
  // 3000 valid applications plus a 3001st with no path. Both the count error and that last
  // record's missing path are expected, which shows the records beyond 120 are still checked.
  for (int i = 0; i < 3000; ++i)
    apps += std::string(i ? "," : "") + R"({"name": "a", "path": "p"})";
  apps += R"(, {"name": "a"})";
  const std::vector<std::string> errors = ImportErrorsOf("{\"applications\": [" + apps + "]}");
  const std::vector<std::string> expected = {
      "in.json:1: applications: 3001 applications; a list holds at most 120",
      "in.json:1: applications[3000].path: missing"};
  EXPECT_EQ(errors, expected);
}

TEST(ListJsonTest, TableShowsOneApplicationALine) {
  Record memo = EditorRecord("&Memo", "c:\\apps\\memo.exe");
  Put(memo, record::kTailOffset, "/n");
  Put(memo, record::kHelpTextOffset, "Notes");
  memo[record::kZoom] = 'M';
  memo[record::kMono] = 'B';
  memo[record::kPause] = 'W';
  Record term = WithIcon(EditorRecord("Te&rm", "d:\\term.com"), 1);
  // ESC becomes "^[" and DEL becomes "^?" in the table, so no control byte reaches the terminal.
  Put(term, record::kHelpTextOffset, "\x1b[2J\x7f");  // no terminal control gets through
  // 0x41 is not one of dither's letters, so the table shows it as "dither=0x41" rather than as a
  // name.
  term[record::kDither] = 0x41;
  ToolList list;
  ReadToolList(ListFile({memo, term}), "list", list);
  // Options list only the settings that are on, by name. Icon reads "own" when the record has one
  // and "default" otherwise, and a help line follows each record that has help text.
  EXPECT_EQ(ListTable(list.list),
            "#  Name   Path              Arguments  Zoom   Options      Icon\n"
            "1  &Memo  c:\\apps\\memo.exe  /n         64x18  mono pause   default\n"
            "   help: Notes\n"
            "2  Te&rm  d:\\term.com                  80x25  dither=0x41  own\n"
            "   help: ^[[2J^?\n");
}

}  // namespace
}  // namespace qel::tools
