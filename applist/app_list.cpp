#include <algorithm>
#include <cctype>
#include <functional>

#include "applist/list_file.h"
#include "toolkit/progress.h"
#include "toolkit/window.h"

namespace qel {
namespace {

std::span<uint8_t> MagicField(AppList& list) {
  return list.header.bytes().subspan(list_header::kMagicOffset, list_header::kMagicSize);
}

// Reads until `buffer` is full or the file ends; the number of bytes read.
size_t ReadFully(Dos& dos, int handle, std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const int read = dos.Read(handle, buffer.subspan(done));
    if (read <= 0) break;
    done += static_cast<size_t>(read);
  }
  return done;
}

bool WriteFully(Dos& dos, int handle, std::span<const uint8_t> data) {
  return dos.Write(handle, data) == static_cast<int>(data.size());
}

void SetCount(AppList& list, int count) {
  list.count = count;
  PutU16(list.header.bytes(), list_header::kCountOffset, static_cast<uint16_t>(count));
}

// The magic only has to contain "QEL240"; the search stops at the field's
// end when the text has no terminator.
bool MagicIsValid(const AppList& list) {
  const std::string_view magic =
      GetText(list.header.bytes().subspan(list_header::kMagicOffset, list_header::kMagicSize));
  return magic.find(kListMagic) != std::string_view::npos;
}

// Reads the records that follow the header. A file that ends early keeps the
// records it holds whole: cutting loses less than throwing the list away,
// which the next save would make final.
void ReadRecords(Toolkit& toolkit, int handle, int count, AppList& list) {
  Machine& machine = toolkit.machine();
  int loaded = 0;
  for (; loaded < count; ++loaded) {
    // Read whole, or given back at once when the file ends first.
    std::optional<HeapBlock> block = machine.memory.AllocateForOverwrite(record::kSize);
    if (!block) {
      machine.dos.Close(handle);
      FatalExit(toolkit, kLoadOutOfMemory, kQuitCode);
    }
    std::optional<AppRecord>& slot = list.slots[static_cast<size_t>(loaded)];
    if (ReadFully(machine.dos, handle, slot.emplace(std::move(*block)).bytes()) != record::kSize) {
      slot.reset();
      break;
    }
  }
  SetCount(list, loaded);
}

// The header as it goes into the file: the magic held in memory, the count,
// and zeros where memory holds record references.
void PutListHeader(std::span<uint8_t> out, const AppList& list, int count) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  const auto magic =
      list.header.bytes().subspan(list_header::kMagicOffset, list_header::kMagicSize);
  std::copy(magic.begin(), magic.end(), out.begin() + list_header::kMagicOffset);
  PutU16(out, list_header::kCountOffset, static_cast<uint16_t>(count));
}

bool SkipIsValid(const AppList& list, int skip) {
  return skip >= 0 && skip < list.count;
}

// Where the file's bytes go, piece by piece; false when a piece is lost.
using ByteSink = std::function<bool(std::span<const uint8_t>)>;

// The header, then every record but `skip`, telling `progress` each index in
// turn. The one writer of the format, for the palmtop and for build tools.
bool WriteListFile(const ByteSink& sink, const AppList& list, int skip,
                   const std::function<void(int)>& progress) {
  std::array<uint8_t, list_header::kSize> header{};
  PutListHeader(header, list, SkipIsValid(list, skip) ? list.count - 1 : list.count);
  if (!sink(header)) return false;
  for (int i = 0; i < list.count; ++i) {
    if (i != skip && !sink(list.at(i).bytes())) return false;
    progress(i);
  }
  return true;
}

}  // namespace

bool InitAppList(Memory& memory, AppList& list) {
  std::optional<HeapBlock> header = memory.Allocate(list_header::kSize);
  if (!header) return false;
  FreeAppRecords(list);
  list.header = std::move(*header);
  SetListMagic(list);
  SetCount(list, 0);
  return true;
}

void SetListMagic(AppList& list) {
  PutText(MagicField(list), kListMagic);
}

void FreeAppRecords(AppList& list) {
  for (auto& slot : list.slots) slot.reset();
  list.count = 0;
  if (list.header) SetCount(list, 0);
}

ListResult LoadAppList(Toolkit& toolkit, std::string_view path, AppList& list) {
  Dos& dos = toolkit.machine().dos;
  if (list.header.size() != list_header::kSize)
    return ListResult::kCannotOpen;  // InitAppList first
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle < 0) return ListResult::kCannotOpen;
  FreeAppRecords(list);
  const size_t header_read = ReadFully(dos, handle, list.header.bytes());
  const int count = header_read == list_header::kSize
                        ? GetI16(list.header.bytes(), list_header::kCountOffset)
                        : -1;
  if (count < 0 || count > list_header::kMaxCount) {
    dos.Close(handle);
    SetCount(list, 0);
    return ListResult::kWrongKind;
  }
  ReadRecords(toolkit, handle, count, list);
  dos.Close(handle);
  if (MagicIsValid(list)) return ListResult::kDone;
  FreeAppRecords(list);
  return ListResult::kWrongKind;
}

std::string ListTempPath(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  const std::string folder(cut == std::string_view::npos ? "" : path.substr(0, cut + 1));
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::string temp_name = "QELSAVE.$$$";
  auto same = [&](std::string_view a) {
    return std::equal(a.begin(), a.end(), name.begin(), name.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) ==
             std::toupper(static_cast<unsigned char>(y));
    });
  };
  if (same(temp_name)) temp_name = "QELSAVE2.$$$";
  return folder + temp_name;
}

ListResult SaveAppList(Toolkit& toolkit, std::string_view path, AppList& list, int skip) {
  Dos& dos = toolkit.machine().dos;
  const std::string temp = ListTempPath(path);
  const int handle = dos.Create(temp);
  if (handle < 0) return ListResult::kCannotOpen;
  bool written = false;
  {
    Window window(toolkit, 140, 50, 470, 120, "Please wait...",
                  WindowStyle{.shadow = true, .double_frame = true});
    ProgressBar bar(toolkit, ProgressStyle::kPercentage, 145, 80, 300, 0, list.count - 1,
                    "Saving application list:");
    written =
        WriteListFile([&](std::span<const uint8_t> data) { return WriteFully(dos, handle, data); },
                      list, skip, [&](int index) { bar.Set(index); });
    written = dos.Close(handle) && written;
  }  // the bar and the window close here, the screen beneath comes back
  if (!written || !dos.ReplaceFile(temp, path)) {
    dos.Delete(temp);
    return ListResult::kCannotOpen;
  }
  if (SkipIsValid(list, skip)) SetCount(list, list.count - 1);
  return ListResult::kDone;
}

std::vector<uint8_t> ListFileBytes(const AppList& list, int skip) {
  std::vector<uint8_t> bytes;
  WriteListFile(
      [&](std::span<const uint8_t> data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return true;
      },
      list, skip, [](int) {});
  return bytes;
}

int RebuildLetterTable(const AppList& list, LetterTable& letters) {
  letters.fill(-1);
  for (int i = 0; i < list.count; ++i) {
    // The name's bytes looked at only as far as its "&": most names start
    // with it, and the text up to the terminator need not be measured first.
    const std::span<const uint8_t> name =
        list.at(i).bytes().subspan(record::kNameOffset, record::kNameSize);
    size_t amp = 0;
    while (amp < name.size() && name[amp] != 0 && name[amp] != '&') ++amp;
    if (amp + 1 >= name.size() || name[amp] != '&' || name[amp + 1] == 0) continue;
    int ch = static_cast<int8_t>(name[amp + 1]);
    if (ch > 'Z') ch -= 32;
    if (ch >= 'A' && ch <= 'Z') letters[static_cast<size_t>(ch - 'A')] = static_cast<int16_t>(i);
  }
  return list.count;
}
}  // namespace qel
