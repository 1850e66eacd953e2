/*
 * Reads list files into a ToolList and turns a list into the JSON that the import reads back.
 * ReadToolList checks the header and the count, copies each record into a newly allocated
 * AppRecord, and converts release 2.2 records on the way. ListToJson writes the header extras and
 * one object per application from RecordToJson. RecordToJson adds a raw key only when the bytes
 * differ from what the import would make without it.
 */
#include "tools/qeltools/list_json.h"

#include <algorithm>
#include <optional>

#include "applist/list_file.h"
#include "converter/convert_record.h"
#include "converter/legacy_list.h"
#include "palmtop/bytes.h"
#include "tools/qeltools/charset.h"
#include "tools/qeltools/icon_convert.h"
#include "tools/qeltools/list_fields.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

// Gives "on" or "off" for the field's two bytes and the plain number otherwise. For help and
// serial_port, 0 reads as "off".
Json OptionValue(uint8_t byte, const OptionField& field) {
  if (byte == field.on) return "on";
  if (byte == field.off) return "off";
  return byte;
}

Json RecordToJson(const AppRecord& app) {
  Json out = Json::object();
  Json raw = Json::object();
  for (const TextField& field : kTextFields) {
    const auto bytes = app.bytes().subspan(field.offset, field.size);
    const std::string_view text = GetText(bytes);
    out[field.key] = PalmtopToUtf8(text);
    // A text that fills its field has no zero byte, so it is flagged unterminated. Otherwise the
    // bytes past the zero, with trailing zeros dropped, are kept as hex, and all-zero leftovers
    // give no key.
    if (text.size() == field.size) {
      raw[std::string(field.key) + "_unterminated"] = true;
    } else if (const auto after = WithoutTrailingZeros(bytes.subspan(text.size() + 1));
               !after.empty()) {
      raw[std::string(field.key) + "_after"] = Hex(after);
    }
  }
  Json options = Json::object();
  // help is written first and zoom second, ahead of the other options, and the ordered JSON keeps
  // this order in the output.
  options[kOptionFields[0].key] =
      OptionValue(app.option(kOptionFields[0].offset), kOptionFields[0]);
  options[kZoomKey] = ZoomValue(app.option(record::kZoom));
  for (const OptionField& field : std::span(kOptionFields).subspan(1)) {
    options[field.key] = OptionValue(app.option(field.offset), field);
  }
  out["options"] = options;

  IconImage icon;
  std::copy(app.icon().begin(), app.icon().end(), icon.begin());
  const uint8_t has_icon = app.option(record::kHasIcon);
  // An icon is exported when the has-icon byte is set or any icon byte is nonzero, so stale bytes
  // under a cleared flag still come back.
  const bool shown =
      has_icon != 0 || std::any_of(icon.begin(), icon.end(), [](uint8_t b) { return b != 0; });
  if (shown) {
    const IconArt art = ArtOfIcon(icon);
    out["icon"] = art;
    const IconImage standard = EmptyIcon();
    if (!std::equal(icon.begin(), icon.begin() + kIconHeaderSize, standard.begin())) {
      raw["icon_header"] = Hex(std::span(icon).first(kIconHeaderSize));
    }
    std::string padding;
    for (size_t row = 0; row < icon_image::kHeight_px; ++row) {
      // One hex digit for each row, from RowPadding. The key is written only if some row's padding
      // is nonzero.
      padding += "0123456789abcdef"[RowPadding(icon, row)];
    }
    if (padding.find_first_not_of('0') != std::string::npos) raw["icon_padding"] = padding;
  }
  // The import assumes 1 when an icon is given and 0 otherwise, so only a different byte is
  // written.
  if (has_icon != (shown ? 1 : 0)) raw["has_icon"] = has_icon;
  if (!raw.empty()) out["raw"] = raw;
  return out;
}

}  // namespace

void ReadToolList(std::span<const uint8_t> bytes, const std::string& name, ToolList& out) {
  if (!InitAppList(out.memory, out.list)) throw ToolError(name + ": no memory for the list");
  if (bytes.size() < list_header::kSize) {
    throw ToolError(name + ": not a list file (shorter than a list header)");
  }
  const auto header = bytes.first(list_header::kSize);
  const bool legacy = HasLegacyMagic(header);
  if (!legacy && !HasListMagic(header)) {
    throw ToolError(name + ": not a list file (its magic is neither QEL240 nor QEL.DATA)");
  }
  out.format = legacy ? ListFormat::kRelease22 : ListFormat::kCurrent;
  // Read as signed, so a negative count is refused as well as one over the maximum.
  const int count = GetI16(header, list_header::kCountOffset);
  if (count < 0 || count > list_header::kMaxCount) {
    throw ToolError(name + ": the list says it holds " + std::to_string(count) +
                    " applications; a list holds 0 to 120");
  }
  const size_t record_size = legacy ? legacy_record::kSize : record::kSize;
  const size_t needed = list_header::kSize + record_size * static_cast<size_t>(count);
  if (bytes.size() < needed) {
    // The number given is the count of whole records present plus one. With 2.5 records' worth of
    // bytes after the header, the file ends inside application 3.
    throw ToolError(name + ": the file ends inside application " +
                    std::to_string((bytes.size() - list_header::kSize) / record_size + 1) + " of " +
                    std::to_string(count));
  }
  out.bytes_after_records = bytes.size() - needed;
  // A 2.2 header carries another magic and is not copied. Either way, the count is written into
  // the header at the end.
  if (!legacy) std::copy(header.begin(), header.end(), out.list.header.bytes().begin());
  for (int i = 0; i < count; ++i) {
    const auto source =
        bytes.subspan(list_header::kSize + record_size * static_cast<size_t>(i), record_size);
    std::optional<HeapBlock> block = out.memory.Allocate(record::kSize);
    if (!block) throw ToolError(name + ": no memory for the list");
    AppRecord& app = out.list.slots[static_cast<size_t>(i)].emplace(std::move(*block));
    if (legacy) {
      // The 2.2 record is copied into its own block and converted into the current-format record.
      std::optional<HeapBlock> old_block = out.memory.Allocate(legacy_record::kSize);
      if (!old_block) throw ToolError(name + ": no memory for the list");
      std::copy(source.begin(), source.end(), old_block->bytes().begin());
      ConvertRecord(LegacyAppRecord(std::move(*old_block)), app);
    } else {
      std::copy(source.begin(), source.end(), app.bytes().begin());
    }
  }
  out.list.count = count;
  PutU16(out.list.header.bytes(), list_header::kCountOffset, static_cast<uint16_t>(count));
}

Json ListToJson(const AppList& list) {
  Json out = Json::object();
  const auto header = list.header.bytes();
  const std::vector<uint8_t> standard = StandardHeader();
  Json extras = Json::object();
  const auto magic = header.subspan(list_header::kMagicOffset, list_header::kMagicSize);
  // The header key is left out when the magic matches the standard one and the slot bytes are all
  // zero.
  if (!std::equal(magic.begin(), magic.end(), standard.begin())) extras["magic"] = Hex(magic);
  const auto slots = WithoutTrailingZeros(header.subspan(list_header::kSlotsOffset));
  if (!slots.empty()) extras["slots"] = Hex(slots);
  if (!extras.empty()) out["header"] = extras;
  out["applications"] = Json::array();
  for (int i = 0; i < list.count; ++i) out["applications"].push_back(RecordToJson(list.at(i)));
  return out;
}

}  // namespace qel::tools
