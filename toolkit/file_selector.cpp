#include "toolkit/file_selector.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "palmtop/screen_layout.h"
#include "toolkit/graphics.h"
#include "toolkit/internal/file_list.h"
#include "toolkit/internal/hotkey_letter.h"
#include "toolkit/window.h"

namespace qel {
namespace {

// The window and, inside its client area, the path line, the framed list
// of kRows rows and the key hint below it.
constexpr int kWindowX0 = 150, kWindowY0 = 18, kWindowX1 = 489, kWindowY1 = 187;
constexpr int kRows = 10;
constexpr int kRow_px = 12;
constexpr int kListLeft = 6, kListTop = 16, kListWidth_px = 324;
constexpr int kListBottom = kListTop + kRows * kRow_px + 3;
constexpr int kTextChars = (kListWidth_px - 12) / 10;
constexpr int kWheelRows = 3;  // rows a notch of the wheel moves the bar
constexpr std::string_view kHint = "Enter:Open   Backspace:Up   F9:Cancel";

std::string SizeText(uint32_t size_bytes) {
  return std::to_string(size_bytes);
}

class FileSelector {
 public:
  FileSelector(Toolkit& toolkit, std::string_view title, std::string_view mask, DosPlace start)
      : toolkit_(toolkit),
        mask_(mask.empty() ? "*.*" : mask),
        window_(toolkit, kWindowX0, kWindowY0, kWindowX1, kWindowY1, title) {
    Load(start, "");
    PublishLayout();
  }

  bool Run(std::string& result) {
    for (;;) {
      if (const std::optional<bool> done = HandleKey(toolkit_.ReadKey(), result)) return *done;
    }
  }

 private:
  int Count() const { return static_cast<int>(entries_.size()); }

  // Lists `place`, with the entry named `select` (if any) current.
  void Load(const DosPlace& place, std::string_view select) {
    place_ = place;
    entries_ = ListPlace(toolkit_.machine().dos, place_, mask_);
    current_ = 0;
    first_ = 0;
    for (int i = 0; i < Count(); ++i) {
      if (!select.empty() && entries_[static_cast<size_t>(i)].name == select) current_ = i;
    }
    MoveTo(current_);
  }

  void MoveTo(int index) {
    current_ = std::clamp(index, 0, std::max(0, Count() - 1));
    if (current_ < first_) first_ = current_;
    if (current_ >= first_ + kRows) first_ = current_ - kRows + 1;
    Draw();
  }

  // The next entry after the current one whose name starts with `letter`.
  void JumpTo(char letter) {
    for (int step = 1; step <= Count(); ++step) {
      const int index = (current_ + step) % Count();
      const FileEntry& entry = entries_[static_cast<size_t>(index)];
      const char first = entry.kind == FileEntry::Kind::kDrive
                             ? static_cast<char>('A' + entry.drive)
                         : entry.name.empty() ? '.'
                                              : entry.name[0];
      if (first == letter) {
        MoveTo(index);
        return;
      }
    }
  }

  // Enter on an entry: a file is the choice, anything else leads elsewhere.
  std::optional<bool> Open(std::string& result) {
    if (entries_.empty()) return std::nullopt;
    const FileEntry& entry = entries_[static_cast<size_t>(current_)];
    if (entry.kind == FileEntry::Kind::kFile) {
      result = PlacePrefix(place_) + entry.name;
      return true;
    }
    GoTo(entry);
    return std::nullopt;
  }

  void GoTo(const FileEntry& entry) {
    // Going up, the directory just left is the current entry.
    std::string left;
    if (entry.kind == FileEntry::Kind::kParent) {
      left = place_.directory.substr(place_.directory.rfind('\\') + 1);
    }
    Load(PlaceOf(toolkit_.machine().dos, place_, entry), left);
  }

  std::optional<bool> HandleKey(KeyCode key, std::string& result) {
    switch (key) {
      case key::kEsc:
      case key::kF9:
        return false;
      case key::kEnter:
      case key::kF10:
        return Open(result);
      case key::kUp:
        MoveTo(current_ - 1);
        break;
      case key::kDown:
        MoveTo(current_ + 1);
        break;
      case key::kPgUp:
        MoveTo(current_ - kRows);
        break;
      case key::kPgDn:
        MoveTo(current_ + kRows);
        break;
      case key::kHome:
        MoveTo(0);
        break;
      case key::kEnd:
        MoveTo(Count() - 1);
        break;
      case key::kBackspace:
        if (place_.directory != "\\") GoTo({FileEntry::Kind::kParent, "", 0, 0});
        break;
      default:
        if (const char letter = PlainChar(key); letter != 0 && letter != ' ') JumpTo(letter);
        break;
    }
    return std::nullopt;
  }

  void DrawRow(Graphics& gfx, int row, const FileEntry& entry) {
    const int x = window_.client_x() + kListLeft;
    const int y = window_.client_y() + kListTop + 2 + row * kRow_px;
    size_t label_chars = kTextChars;
    if (entry.kind == FileEntry::Kind::kFile) {
      // The size stands right-aligned; a long name is cut to leave one blank
      // cell before it, so the two never run together.
      const std::string size = SizeText(entry.size_bytes);
      const int size_column = kTextChars - 2 - static_cast<int>(size.size());
      gfx.Text(x + 6 + size_column * 10, y + 1, size);
      label_chars = static_cast<size_t>(std::max(0, size_column - 1));
    }
    gfx.Text(x + 6, y + 1, EntryLabel(entry).substr(0, label_chars));
    if (first_ + row == current_)
      gfx.XorRectangle(x + 2, y, x + kListWidth_px - 3, y + kRow_px - 1);
  }

  void Draw() {
    Graphics& gfx = toolkit_.gfx();
    KeepDrawingState pen(gfx);
    gfx.SetFont(kFont10x11);
    const int cx = window_.client_x(), cy = window_.client_y();
    pen.Use(0, Rule::kReplace)
        .FillRectangle(cx + kListLeft, cy, cx + kListLeft + kListWidth_px - 1, cy + kListBottom);
    gfx.SetColor(1);
    std::string path = PlacePrefix(place_) + mask_;
    if (static_cast<int>(path.size()) > kListWidth_px / 10) {
      path = "..." + path.substr(path.size() - static_cast<size_t>(kListWidth_px / 10 - 3));
    }
    gfx.Text(cx + kListLeft, cy + 2, path);
    gfx.Rectangle(cx + kListLeft, cy + kListTop, cx + kListLeft + kListWidth_px - 1,
                  cy + kListBottom);
    gfx.SetRule(Rule::kGlyph);
    for (int row = 0; row < kRows && first_ + row < Count(); ++row) {
      DrawRow(gfx, row, entries_[static_cast<size_t>(first_ + row)]);
    }
    DrawScrollMarks(gfx, cx + kListLeft + kListWidth_px - 12, cy + kListTop);
    gfx.SetFont(kFont8x8);
    gfx.SetRule(Rule::kReplace);
    gfx.Text(cx + kListLeft, cy + kListBottom + 4, kHint);
  }

  // Arrows at the list's right edge where more entries lie above or below.
  void DrawScrollMarks(Graphics& gfx, int x, int top) {
    gfx.SetRule(Rule::kXor);
    if (first_ > 0) gfx.Text(x, top + 3, "\x18");
    if (first_ + kRows < Count()) gfx.Text(x, top + 2 + (kRows - 1) * kRow_px + 1, "\x19");
  }

  // A click on a row moves the bar there (a double-click opens it, as
  // Enter does) and the wheel scrolls: the keys are worked out from the
  // current entry when the click comes, since every key moves it. The layer
  // goes with the window, before the selector it refers to.
  void PublishLayout() {
    LayoutLayer layer;
    layer.resolve = [this](int x, int y, bool second) -> std::optional<KeySequence> {
      const int left = window_.client_x() + kListLeft;
      const int top = window_.client_y() + kListTop + 2;
      if (x < left || x >= left + kListWidth_px || y < top) return std::nullopt;
      const int row = (y - top) / kRow_px;
      const int index = first_ + row;
      if (row >= kRows || index >= Count()) return std::nullopt;
      KeySequence keys = Repeat(index >= current_ ? key::kDown : key::kUp,
                                index >= current_ ? index - current_ : current_ - index);
      if (second) keys.push_back(key::kEnter);
      return keys;
    };
    layer.wheel_up = Repeat(key::kUp, kWheelRows);
    layer.wheel_down = Repeat(key::kDown, kWheelRows);
    toolkit_.machine().screen.Layout().SetLayer(window_.layer(), std::move(layer));
  }

  Toolkit& toolkit_;
  std::string mask_;
  Window window_;
  DosPlace place_;
  std::vector<FileEntry> entries_;
  int current_ = 0;
  int first_ = 0;
};

}  // namespace

bool SelectFile(Toolkit& toolkit, std::string_view title, std::string_view start_directory,
                std::string_view mask, std::string& result) {
  const DosPlace start = ResolveStartPlace(toolkit.machine().dos, start_directory);
  FileSelector selector(toolkit, title, mask, start);
  std::string chosen;
  if (!selector.Run(chosen)) return false;
  result = chosen;
  return true;
}

}  // namespace qel
