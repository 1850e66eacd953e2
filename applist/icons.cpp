#include "applist/icons.h"

#include <algorithm>

#include "applist/icon_image.h"
#include "palmtop/bytes.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace qel {
namespace {

constexpr std::string_view kOutOfMemory = "\a\nBROWSER: Out of memory.\n";
constexpr std::string_view kBrowserTitle = "Select icon \x18 \x19";
constexpr int kExtractNameChars = 8;

// The browser window and what stands in it, in screen positions.
constexpr int kWindowX0 = 200;
constexpr int kWindowY0 = 40;
constexpr int kWindowX1 = 400;
constexpr int kWindowY1 = 150;
constexpr int kImageX = 275;
constexpr int kImageY = 65;

// A path in a heap block of its own, with its terminator. Nothing when the
// heap is full: the browser then offers the files it could hold.
std::optional<HeapBlock> StorePath(Memory& memory, std::string_view path) {
  std::optional<HeapBlock> block = memory.Allocate(path.size() + 1);
  if (block) PutText(block->bytes(), path);
  return block;
}

std::string_view PathOf(const HeapBlock& block) {
  return GetText(block.bytes());
}

// The program's path with its extension replaced by ".icn" (added when it
// has none); the dot of a directory name is not an extension.
std::string OwnIconPath(std::string_view program) {
  const size_t name_start = program.find_last_of("\\/:") + 1;  // npos + 1 == 0
  if (name_start >= program.size()) return {};
  size_t end = program.rfind('.');
  if (end == std::string_view::npos || end < name_start) end = program.size();
  return std::string(program.substr(0, end)) + ".icn";
}

std::string IconPattern(std::string_view directory) {
  std::string pattern(directory);
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  return pattern + "*.ICN";
}

bool Add(std::vector<HeapBlock>& paths, Memory& memory, std::string_view path) {
  if (paths.size() >= kMaxBrowsedIcons) return false;
  std::optional<HeapBlock> block = StorePath(memory, path);
  if (!block) return false;
  paths.push_back(std::move(*block));
  return true;
}

void AddDirectoryFiles(std::vector<HeapBlock>& paths, Dos& dos, Memory& memory,
                       std::string_view directory) {
  const std::string pattern = IconPattern(directory);
  const std::string folder = pattern.substr(0, pattern.rfind('\\') + 1);
  constexpr uint8_t kNotOrdinary =
      dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory | dos_attr::kVolume;
  FindState state;
  for (bool found = dos.FindFirst(pattern, 0, state); found; found = dos.FindNext(state)) {
    const FoundFile& file = state.found;
    if (file.name.empty() || file.name[0] == '.') continue;
    if ((file.attributes & kNotOrdinary) != 0) continue;
    if (!Add(paths, memory, folder + file.name)) return;
  }
}

// What a key does in the browser, on its full 16-bit code.
enum class BrowseAction { kCancel, kAccept, kFirst, kLast, kPrevious, kNext, kNone };

BrowseAction ActionOf(KeyCode code) {
  switch (code) {
    case key::kEsc:
    case key::kF9:
      return BrowseAction::kCancel;
    case key::kEnter:
    case key::kF10:
      return BrowseAction::kAccept;
    case key::kHome:
      return BrowseAction::kFirst;
    case key::kEnd:
      return BrowseAction::kLast;
    case key::kUp:
      return BrowseAction::kPrevious;
    case key::kDown:
      return BrowseAction::kNext;
    default:
      return BrowseAction::kNone;
  }
}

int Step(BrowseAction action, int current, int count) {
  switch (action) {
    case BrowseAction::kFirst:
      return 0;
    case BrowseAction::kLast:
      return count - 1;
    case BrowseAction::kPrevious:
      return current == 0 ? count - 1 : current - 1;
    case BrowseAction::kNext:
      return current == count - 1 ? 0 : current + 1;
    default:
      return current;
  }
}

void DrawBrowserText(Graphics& gfx) {
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.Text(210, 120, "Press F9 to cancel");
  gfx.Text(212, 132, " or F10 to accept.");
}

// Reads the entry's file into the buffer and shows it; an unreadable file
// leaves the picture drawn last in the window.
bool ShowEntry(Toolkit& toolkit, std::string_view path, HeapBlock& buffer) {
  auto image = buffer.bytes().first<icon_image::kSize>();
  if (!ReadIconFile(toolkit.machine().dos, path, image)) return false;
  Graphics& gfx = toolkit.gfx();
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.PutImage(kImageX, kImageY, image);
  return true;
}

// Runs the window until a choice. Enter and F10 on an entry whose file could
// not be read are ignored: the window shows another file's picture (or none),
// and the buffer may hold part of the unreadable file, so accepting would
// give the application an icon the user never saw. The user steps on or
// cancels.
bool RunBrowser(Toolkit& toolkit, const std::vector<HeapBlock>& paths, HeapBlock& buffer) {
  const int count = static_cast<int>(paths.size());
  int current = 0;
  for (;;) {
    const bool readable = ShowEntry(toolkit, PathOf(paths[static_cast<size_t>(current)]), buffer);
    const BrowseAction action = ActionOf(toolkit.ReadKey());
    if (action == BrowseAction::kCancel) return false;
    if (action == BrowseAction::kAccept && readable) return true;
    current = Step(action, current, count);
  }
}

}  // namespace

std::string ExtractedIconPath(std::string_view name) {
  return "c:\\" + std::string(name.substr(0, kExtractNameChars)) + ".icn";
}

std::vector<HeapBlock> ListIconFiles(Machine& machine, std::string_view program,
                                     std::string_view icon_directory) {
  std::vector<HeapBlock> paths;
  const std::string own = OwnIconPath(program);
  if (!own.empty()) {
    const int handle = machine.dos.Open(own, OpenMode::kRead);
    if (handle >= 0) {
      machine.dos.Close(handle);
      Add(paths, machine.memory, own);
    }
  }
  AddDirectoryFiles(paths, machine.dos, machine.memory, icon_directory);
  return paths;
}

std::optional<HeapBlock> BrowseIcons(Toolkit& toolkit, std::string_view program,
                                     std::string_view icon_directory) {
  std::optional<HeapBlock> buffer = toolkit.machine().memory.Allocate(icon_image::kSize);
  if (!buffer) FatalExit(toolkit, kOutOfMemory, kQuitCode);
  std::vector<HeapBlock> paths = ListIconFiles(toolkit.machine(), program, icon_directory);
  if (paths.empty()) return std::nullopt;

  WindowStyle style;
  style.shadow = true;
  style.double_frame = true;
  Window window(toolkit, kWindowX0, kWindowY0, kWindowX1, kWindowY1, kBrowserTitle, style);
  DrawBrowserText(toolkit.gfx());
  const bool chosen = RunBrowser(toolkit, paths, *buffer);
  paths.clear();
  window.Close();
  if (!chosen) return std::nullopt;
  return buffer;
}

void ChangeIcon(Toolkit& toolkit, AppRecord& app, std::string_view icon_directory) {
  std::ranges::fill(app.icon(), uint8_t{0});
  app.set_option(record::kHasIcon, 0);
  std::optional<HeapBlock> image = BrowseIcons(toolkit, app.path(), icon_directory);
  if (!image) return;
  app.set_option(record::kHasIcon, 1);
  std::copy_n(image->data(), record::kIconSize, app.icon().begin());
}

void ExtractIcon(Toolkit& toolkit, const AppList& list, int index) {
  // A hotkey on an empty list leaves the selection on its cell, and an add
  // keeps it there: the selection may stand on no application.
  if (index < 0 || index >= list.count) return;
  const AppRecord& app = list.at(index);
  const std::string_view stem = app.name().substr(0, kExtractNameChars);
  // The name is the user's text, not a path: a separator in it would put the
  // file in another directory or drive, so such a name cannot be written.
  if (stem.find_first_of("\\/:") != std::string_view::npos) return;
  const std::span<const uint8_t, icon_image::kSize> icon = app.icon().first<icon_image::kSize>();
  if (!WriteIconFile(toolkit.machine().dos, ExtractedIconPath(app.name()), icon)) return;
  MessageBox(toolkit, "Attention", "Icon extracted to: c:\\", " &OK");
}

}  // namespace qel
