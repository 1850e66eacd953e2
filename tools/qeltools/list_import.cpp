/*
 * Turns the JSON that ListToJson writes back into list-file bytes. ListFileFromJson parses the
 * text with line numbers, then drives one Importer through the top object. Header fills a copy of
 * the standard header, and Record fills each application's AppRecord through Text, Options and
 * Icon. A failed check adds a line to the Importer's error list instead of stopping, so one run
 * reports every error. Only after the whole document is walked does a non-empty list throw
 * ImportErrors, and only then are the file bytes built.
 */
#include "tools/qeltools/list_json.h"

#include <algorithm>
#include <optional>
#include <set>

#include "applist/list_file.h"
#include "palmtop/bytes.h"
#include "tools/qeltools/charset.h"
#include "tools/qeltools/json_lines.h"
#include "tools/qeltools/list_fields.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

// One import error: "NAME:LINE: FIELD: what". Field names come from the
// JSON's keys: no control character of theirs reaches the terminal.
std::string ErrorLine(const std::string& name, int line, const std::string& field,
                      const std::string& what) {
  // An empty field names the top-level value. Control characters become '?', so a key holding an
  // escape cannot drive the terminal.
  std::string shown = field.empty() ? std::string("the file") : field;
  for (char& c : shown) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return name + ":" + std::to_string(line) + ": " + shown + ": " + what;
}

// Holds references to the parsed document and to the file name, so it may live only while both do,
// as it does inside ListFileFromJson. Its error lines keep the order in which the checks ran.
class Importer {
 public:
  Importer(const JsonWithLines& doc, const std::string& name) : doc_(doc), name_(name) {}

  void Error(const std::string& field, const std::string& what) {
    // The line comes from where the document recorded each field path, so the message points at
    // the key in the user's file.
    errors_.push_back(ErrorLine(name_, doc_.LineOf(field), field, what));
  }
  const std::vector<std::string>& errors() const { return errors_; }

  // Complains about every key of `object` that is not in `known`.
  void OnlyKnownKeys(const Json& object, const std::string& field,
                     const std::set<std::string>& known) {
    for (const auto& [key, value] : object.items()) {
      if (!known.contains(key)) Error(FieldName(field, key), "not a field of this place");
    }
  }

  // Gives the bytes of a hex string no longer than max_bytes, or nothing after recording the
  // error. A shorter result is accepted here, so callers that need an exact length check the size
  // themselves, as Header and IconExtras do.
  std::optional<std::vector<uint8_t>> HexField(const Json& value, const std::string& field,
                                               size_t max_bytes) {
    if (!value.is_string()) {
      Error(field, "must be a text of hex digits");
      return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = FromHex(value.get<std::string>());
    if (!bytes) {
      Error(field, "must be pairs of hex digits");
    } else if (bytes->size() > max_bytes) {
      Error(field, std::to_string(bytes->size()) + " bytes; at most " + std::to_string(max_bytes) +
                       " fit");
      bytes.reset();
    }
    return bytes;
  }

  std::optional<uint8_t> ByteNumber(const Json& value, const std::string& field,
                                    const std::string& words) {
    // Only a JSON integer from 0 to 255 passes. A float, a string or a negative number is reported
    // with its JSON text and the accepted words, e.g. "-1 is not a number or a byte 0 to 255".
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 255) {
      return static_cast<uint8_t>(value.get<int64_t>());
    }
    Error(field, value.dump() + " is not " + words + " or a byte 0 to 255");
    return std::nullopt;
  }

  // Writes only what the JSON gives into `bytes`, which starts as StandardHeader(), so a missing
  // key keeps the standard value.
  void Header(const Json& header, std::vector<uint8_t>& bytes) {
    const std::string field = "header";
    if (!header.is_object()) return Error(field, "must be an object");
    OnlyKnownKeys(header, field, {"magic", "slots"});
    if (header.contains("magic")) {
      const std::string magic_field = FieldName(field, "magic");
      const auto magic = HexField(header["magic"], magic_field, list_header::kMagicSize);
      // HexField already refused more bytes than the magic's size, so this catches a shorter
      // magic.
      if (magic && magic->size() != list_header::kMagicSize) {
        Error(magic_field, "must be exactly 10 bytes");
      } else if (magic) {
        std::copy(magic->begin(), magic->end(), bytes.begin() + list_header::kMagicOffset);
        // HasListMagic is asked about the whole header with the new magic already in place.
        if (!HasListMagic(bytes))
          Error(magic_field, "holds no \"QEL240\", so QEL would not load it");
      }
    }
    if (header.contains("slots")) {
      // The slots run from their offset to the end of the header. Fewer bytes leave the rest as
      // the standard header has them.
      const size_t room = list_header::kSize - list_header::kSlotsOffset;
      if (const auto slots = HexField(header["slots"], FieldName(field, "slots"), room)) {
        std::copy(slots->begin(), slots->end(), bytes.begin() + list_header::kSlotsOffset);
      }
    }
  }

  // Checks and fills one application. `field` is the application's path, used to name its keys in
  // error lines.
  void Record(const Json& app, const std::string& field, AppRecord& record) {
    if (!app.is_object()) return Error(field, "must be an object");
    OnlyKnownKeys(app, field, {"name", "path", "arguments", "help_text", "options", "icon", "raw"});
    // A missing "raw" behaves as an empty one.
    const Json no_raw = Json::object();
    const Json& raw = app.contains("raw") ? app["raw"] : no_raw;
    const std::string raw_field = FieldName(field, "raw");
    if (!raw.is_object()) {
      Error(raw_field, "must be an object");
    } else {
      // Besides the three icon keys, each text field allows NAME_after and NAME_unterminated, e.g.
      // name_after and path_unterminated.
      std::set<std::string> known = {"has_icon", "icon_header", "icon_padding"};
      for (const TextField& text : kTextFields) {
        known.insert(std::string(text.key) + "_after");
        known.insert(std::string(text.key) + "_unterminated");
      }
      OnlyKnownKeys(raw, raw_field, known);
    }
    // When raw is no object, its error is already recorded. The helpers then read an empty object,
    // so no second error follows from it.
    const Json& extras = raw.is_object() ? raw : no_raw;
    // Each part reports its own errors and fills its own bytes, so one bad part does not stop the
    // others from being checked.
    for (const TextField& text : kTextFields) Text(app, extras, field, text, record);
    Options(app, field, record);
    Icon(app, extras, field, record);
  }

 private:
  void Text(const Json& app, const Json& raw, const std::string& field, const TextField& text,
            AppRecord& record) {
    const std::string key = text.key;
    const std::string text_field = FieldName(field, key);
    // Only name and path must be given. A missing arguments or help_text is no error and writes
    // nothing.
    const bool required = key == "name" || key == "path";
    if (!app.contains(key)) {
      if (required) Error(text_field, "missing");
      return;
    }
    if (!app[key].is_string()) return Error(text_field, "must be a text");
    const std::optional<std::string> bytes = Utf8ToPalmtop(app[key].get<std::string>());
    if (!bytes) return Error(text_field, "holds a character the palmtop cannot show");
    // Checked on the converted bytes, since the file stores a text up to its zero byte.
    if (bytes->find('\0') != std::string::npos) {
      return Error(text_field, "holds a zero character, which would end the text");
    }
    const std::string unterminated_key = key + "_unterminated";
    const std::string after_key = key + "_after";
    bool unterminated = false;
    // A flag that is not a boolean is reported, and the text is then handled as terminated.
    if (raw.contains(unterminated_key)) {
      if (!raw[unterminated_key].is_boolean()) {
        Error(FieldName(FieldName(field, "raw"), unterminated_key), "must be true or false");
      } else {
        unterminated = raw[unterminated_key].get<bool>();
      }
    }
    // A terminated text needs one byte for its zero. If text.size were 16, 15 characters would
    // fit, or all 16 when the text is marked unterminated.
    const size_t room = unterminated ? text.size : text.size - 1;
    if (bytes->size() > room) {
      return Error(text_field, std::to_string(bytes->size()) + " characters; at most " +
                                   std::to_string(room) + " fit");
    }
    // Only the text's own bytes are copied here. The after-bytes below start one past its end.
    auto out = record.bytes().subspan(text.offset, text.size);
    std::copy(bytes->begin(), bytes->end(), out.begin());
    if (!raw.contains(after_key)) return;
    const std::string after_field = FieldName(FieldName(field, "raw"), after_key);
    if (unterminated) return Error(after_field, "a text without a terminator has nothing after it");
    // The bytes after the terminator carry no meaning: a text made longer
    // keeps as many of them as still fit.
    if (const auto after = HexField(raw[after_key], after_field, text.size - 1)) {
      // The after-bytes start one past the terminator. With text.size 16, a 10-character text and
      // 8 after-bytes, start is 11 and only min(8, 16 - 11) = 5 bytes are copied.
      const size_t start = bytes->size() + 1;
      const size_t fit = std::min(after->size(), text.size - start);
      std::copy_n(after->begin(), fit, out.begin() + static_cast<std::ptrdiff_t>(start));
    }
  }

  void Options(const Json& app, const std::string& field, AppRecord& record) {
    // Each option first gets its off byte, and zoom gets the value the editor gives a new
    // application, so keys left out of the JSON take those defaults.
    for (const OptionField& option : kOptionFields) record.set_option(option.offset, option.off);
    record.set_option(record::kZoom, kNewAppZoom);
    if (!app.contains("options")) return;
    const Json& options = app["options"];
    const std::string options_field = FieldName(field, "options");
    if (!options.is_object()) return Error(options_field, "must be an object");
    std::set<std::string> known = {kZoomKey};
    for (const OptionField& option : kOptionFields) known.insert(option.key);
    OnlyKnownKeys(options, options_field, known);
    for (const OptionField& option : kOptionFields) {
      if (!options.contains(option.key)) continue;
      const Json& value = options[option.key];
      const std::string option_field = FieldName(options_field, option.key);
      // "on" and "off" are compared as JSON strings. Anything else must be a byte number, which
      // keeps the odd values a converted list may hold.
      if (value == "on") {
        record.set_option(option.offset, option.on);
      } else if (value == "off") {
        record.set_option(option.offset, option.off);
      } else if (const auto byte = ByteNumber(value, option_field, "\"on\", \"off\"")) {
        record.set_option(option.offset, *byte);
      }
    }
    if (!options.contains(kZoomKey)) return;
    const Json& zoom = options[kZoomKey];
    // A zoom word is matched first, and a match ends the method.
    for (const ZoomWord& word : kZoomWords) {
      if (zoom == word.word) return record.set_option(record::kZoom, word.value);
    }
    if (const auto byte = ByteNumber(zoom, FieldName(options_field, kZoomKey),
                                     "\"40x16\", \"64x18\", \"80x25\"")) {
      record.set_option(record::kZoom, *byte);
    }
  }

  // An icon given under "icon" is built from its rows and then adjusted by the raw extras. Without
  // one, the icon bytes are not touched and the raw icon keys are errors.
  void Icon(const Json& app, const Json& raw, const std::string& field, AppRecord& record) {
    const std::string raw_field = FieldName(field, "raw");
    const bool shown = app.contains("icon");
    if (!shown) {
      for (const char* key : {"icon_header", "icon_padding"}) {
        if (raw.contains(key)) Error(FieldName(raw_field, key), "needs an icon");
      }
    } else {
      // IconRows rewrites the whole icon first, so IconExtras must run after it to put back a
      // header and padding.
      IconRows(app["icon"], FieldName(field, "icon"), record.icon());
      IconExtras(raw, raw_field, record.icon());
    }
    // has_icon is 1 or 0 by whether an icon was given, unless raw.has_icon sets another byte. A
    // bad raw value is reported and the default is kept. This matches the export, which writes
    // raw.has_icon only when it differs from that default.
    uint8_t has_icon = shown ? 1 : 0;
    if (raw.contains("has_icon")) {
      has_icon = ByteNumber(raw["has_icon"], FieldName(raw_field, "has_icon"), "a number")
                     .value_or(has_icon);
    }
    record.set_option(record::kHasIcon, has_icon);
  }

  void IconRows(const Json& rows, const std::string& field, std::span<uint8_t> icon) {
    // The icon starts from the standard empty icon, so after a bad rows value it still holds the
    // standard header and no pixels.
    const IconImage empty = EmptyIcon();
    std::copy(empty.begin(), empty.end(), icon.begin());
    // A wrong row count stops here. A bad row further down is reported and skipped, so the
    // remaining rows are still checked.
    if (!rows.is_array() || rows.size() != icon_image::kHeight_px) {
      return Error(field, "must be 32 rows of 44 characters, \"#\" black and \".\" white");
    }
    for (size_t y = 0; y < rows.size(); ++y) {
      const std::string row_field = FieldName(field, y);
      if (!rows[y].is_string()) {
        Error(row_field, "must be a text");
        continue;
      }
      const std::string row = rows[y].get<std::string>();
      if (row.size() != icon_image::kWidth_px) {
        Error(row_field, std::to_string(row.size()) + " characters; a row has 44");
        continue;
      }
      const size_t odd = row.find_first_not_of("#.");
      if (odd != std::string::npos) {
        Error(row_field, "holds \"" + row.substr(odd, 1) + "\" at column " +
                             std::to_string(odd + 1) + "; rows hold only \"#\" and \".\"");
        continue;
      }
      // Pixels go most significant bit first: x = 9 sets mask 0x40 in byte 1 of the row.
      for (size_t x = 0; x < row.size(); ++x) {
        if (row[x] == '#') {
          icon[icon_image::kRowsOffset + y * icon_image::kRowBytes + x / 8] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }

  void IconExtras(const Json& raw, const std::string& raw_field, std::span<uint8_t> icon) {
    // The header replaces the icon's first kIconHeaderSize bytes only when exactly that many are
    // given. A shorter hex text is reported.
    if (raw.contains("icon_header")) {
      const std::string header_field = FieldName(raw_field, "icon_header");
      const auto header = HexField(raw["icon_header"], header_field, kIconHeaderSize);
      if (header && header->size() != kIconHeaderSize) {
        Error(header_field, "must be exactly 8 bytes");
      } else if (header) {
        std::copy(header->begin(), header->end(), icon.begin());
      }
    }
    if (!raw.contains("icon_padding")) return;
    const std::string padding_field = FieldName(raw_field, "icon_padding");
    const Json& padding = raw["icon_padding"];
    // A value that is not a string gives an empty text, and so the same error as a wrong length.
    const std::string digits = padding.is_string() ? padding.get<std::string>() : "";
    if (digits.size() != icon_image::kHeight_px ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; })) {
      return Error(padding_field, "must be 32 hex digits, one a row");
    }
    // Each hex digit is ORed into the last byte of its row, next to whatever pixel bits IconRows
    // set there. A '0' leaves the row as it was.
    for (size_t row = 0; row < digits.size(); ++row) {
      icon[icon_image::kRowsOffset + row * icon_image::kRowBytes + icon_image::kRowBytes - 1] |=
          static_cast<uint8_t>(HexDigit(digits[row]));
    }
  }

  const JsonWithLines& doc_;
  const std::string& name_;
  std::vector<std::string> errors_;
};

}  // namespace

// A parse error stops at once with one line. A JsonValueError names its line and field, and any
// other ToolError names only the file. After parsing, all checks run before anything is thrown.
std::vector<uint8_t> ListFileFromJson(std::string_view text, const std::string& name) {
  JsonWithLines doc;
  try {
    doc = ParseJsonWithLines(text);
  } catch (const JsonValueError& error) {
    throw ImportErrors{{ErrorLine(name, error.line, error.field, error.what())}};
  } catch (const ToolError& error) {
    throw ImportErrors{{name + ": " + error.what()}};
  }
  Importer importer(doc, name);
  // Each duplicate key found while parsing is reported as an error under its own field path.
  for (const std::string& field : doc.duplicates) importer.Error(field, "given twice");
  const Json& top = doc.value;
  ToolList made;
  InitAppList(made.memory, made.list);
  // Starts from the standard header. Header overwrites only the parts the JSON gives.
  std::vector<uint8_t> header = StandardHeader();
  if (!top.is_object()) {
    importer.Error("", "must be a JSON object with \"applications\"");
  } else {
    importer.OnlyKnownKeys(top, "", {"header", "applications"});
    if (top.contains("header")) importer.Header(top["header"], header);
    if (!top.contains("applications")) {
      importer.Error("applications", "missing");
    } else if (!top["applications"].is_array()) {
      importer.Error("applications", "must be an array");
    } else {
      const Json& apps = top["applications"];
      // Too many applications is reported, but the loop below still checks every one of them.
      if (apps.size() > kMaxApplications) {
        importer.Error("applications",
                       std::to_string(apps.size()) + " applications; a list holds at most 120");
      }
      // Applications past the last slot are still checked, in one spare
      // record, so that every error shows in one run.
      std::optional<HeapBlock> spare_block = made.memory.Allocate(record::kSize);
      if (!spare_block) throw ToolError(name + ": no memory for the list");
      AppRecord spare(std::move(*spare_block));
      for (size_t i = 0; i < apps.size(); ++i) {
        if (i >= kMaxApplications) {
          // The spare record is zeroed for each extra application, so none sees bytes left by the
          // one before.
          std::fill(spare.bytes().begin(), spare.bytes().end(), uint8_t{0});
          importer.Record(apps[i], FieldName("applications", i), spare);
          continue;
        }
        std::optional<HeapBlock> block = made.memory.Allocate(record::kSize);
        if (!block) throw ToolError(name + ": no memory for the list");
        // Each application within kMaxApplications gets its own record in slot i of the list.
        made.list.slots[i].emplace(std::move(*block));
        importer.Record(apps[i], FieldName("applications", i), *made.list.slots[i]);
      }
      // The count is capped: 125 applications give 120, and for that case an error is already
      // recorded.
      made.list.count = static_cast<int>(std::min(apps.size(), kMaxApplications));
    }
  }
  // Any error throws here, so a document with errors never produces bytes.
  if (!importer.errors().empty()) throw ImportErrors{importer.errors()};
  // Only the magic goes into the list's header. The slot bytes are applied to the finished file
  // below.
  const auto magic = std::span(header).subspan(list_header::kMagicOffset, list_header::kMagicSize);
  std::copy(magic.begin(), magic.end(), made.list.header.bytes().begin());
  std::vector<uint8_t> file = ListFileBytes(made.list);
  // QEL writes zeros where memory holds its record references; values some
  // other writer left there are put back as they came.
  std::copy(header.begin() + list_header::kSlotsOffset, header.end(),
            file.begin() + list_header::kSlotsOffset);
  return file;
}

}  // namespace qel::tools
