#include "toolkit/menu.h"

#include <optional>
#include <vector>

#include "toolkit/internal/hotkey_letter.h"
#include "toolkit/internal/menu_layout.h"

namespace qel {
namespace {

// One run of a menu: the bar (or a lone pull-down) at the bottom of a stack
// of shown menus, the menu taking the keys on top. Each shown menu keeps the
// screen it covered, so closing it puts that screen back.
class MenuRun {
 public:
  MenuRun(Toolkit& toolkit, MenuRecord& root, int x, int y)
      : toolkit_(toolkit), layer_(toolkit.machine().screen.Layout().Push()) {
    Show(root, x, y);
  }
  ~MenuRun() {
    while (!shown_.empty()) Hide();
    toolkit_.machine().screen.Layout().Pop();
  }
  MenuRun(const MenuRun&) = delete;
  MenuRun& operator=(const MenuRun&) = delete;

  int Run() {
    for (;;) {
      PublishLayout();
      if (const std::optional<int> result = HandleKey(toolkit_.ReadKey())) return *result;
    }
  }

 private:
  ShownMenu& Top() { return shown_.back(); }
  MenuRecord& RecordOf(const ShownMenu& menu) { return *menu.record; }
  bool BarUnderTop() const { return shown_.size() == 2 && shown_.front().horizontal; }

  void Show(MenuRecord& record, int x, int y) {
    Framebuffer saved = toolkit_.gfx().frame();
    shown_.push_back(LayOutMenu(record, x, y));
    Top().saved = saved;
    if (!IsSelectable(record.items[record.current])) Step(record, 1);
    DrawMenu(toolkit_.gfx(), Top());
  }

  void Hide() {
    toolkit_.gfx().frame() = Top().saved;
    shown_.pop_back();
  }

  // Moves the current entry of `record` to the next selectable one, `step`
  // at a time with wrap-round; stays when there is none.
  static void Step(MenuRecord& record, int step) {
    const int count = record.entry_count;
    int index = record.current;
    for (int tries = 0; tries < count; ++tries) {
      index = ((index + step) % count + count) % count;
      if (IsSelectable(record.items[index])) {
        record.current = static_cast<uint16_t>(index);
        return;
      }
    }
  }

  void MoveTo(int entry) {
    ShownMenu& menu = Top();
    MenuRecord& record = RecordOf(menu);
    ToggleHighlight(toolkit_.gfx(), menu, record.current);
    record.current = static_cast<uint16_t>(entry);
    ShownMenu moved = LayOutMenu(record, menu.frame.x0, menu.frame.y0);
    if (moved.first != menu.first) {
      // Scrolled: the pull-down is drawn again over the screen it covers.
      toolkit_.gfx().frame() = menu.saved;
      moved.saved = menu.saved;
      menu = std::move(moved);
      DrawMenu(toolkit_.gfx(), menu);
      return;
    }
    ToggleHighlight(toolkit_.gfx(), menu, record.current);
  }

  void MoveBy(int step) {
    MenuRecord probe = RecordOf(Top());
    Step(probe, step);
    MoveTo(probe.current);
  }

  // Where the pull-down of the top menu's current entry opens: under a bar
  // cell, or beside a pull-down entry.
  void OpenPullDown() {
    const ShownMenu& menu = Top();
    const MenuItem& item = RecordOf(menu).items[RecordOf(menu).current];
    const ScreenBox& cell = menu.cells[static_cast<size_t>(RecordOf(menu).current - menu.first)];
    if (menu.horizontal) {
      Show(*item.pull_down, cell.x0, menu.frame.y1);
    } else {
      Show(*item.pull_down, menu.frame.x1 - 4, cell.y0);
    }
  }

  // The top menu's current entry chosen: its command, or its pull-down.
  std::optional<int> Choose() {
    const MenuItem& item = RecordOf(Top()).items[RecordOf(Top()).current];
    if (!IsSelectable(item)) return std::nullopt;
    if (OpensPullDown(item)) {
      OpenPullDown();
      return std::nullopt;
    }
    if ((item.flags & item_flag::kActionMask) == item_flag::kReturnCommand) return item.command;
    return std::nullopt;
  }

  std::optional<int> ChooseByLetter(char letter) {
    const MenuRecord& record = RecordOf(Top());
    for (int i = 0; i < record.entry_count; ++i) {
      if (IsSelectable(record.items[i]) && HotkeyLetter(record.items[i].text) == letter) {
        MoveTo(i);
        return Choose();
      }
    }
    return std::nullopt;
  }

  // Left or Right in a pull-down under the bar: the neighbouring bar entry,
  // with its pull-down open when it has one.
  void SwitchBarEntry(int step) {
    Hide();
    MoveBy(step);
    const MenuItem& item = RecordOf(Top()).items[RecordOf(Top()).current];
    if (OpensPullDown(item)) OpenPullDown();
  }

  std::optional<int> HandleBarKey(KeyCode key) {
    const MenuItem& item = RecordOf(Top()).items[RecordOf(Top()).current];
    switch (key) {
      case key::kLeft:
      case key::kRight:
        MoveBy(key == key::kRight ? 1 : -1);
        if (dropped_ && OpensPullDown(RecordOf(Top()).items[RecordOf(Top()).current])) {
          OpenPullDown();
        }
        return std::nullopt;
      case key::kDown:
        if (OpensPullDown(item) && IsSelectable(item)) {
          dropped_ = true;
          OpenPullDown();
        }
        return std::nullopt;
      case key::kEnter:
      case key::kSpace:
        dropped_ = true;
        return Choose();
      default:
        break;
    }
    return std::nullopt;
  }

  std::optional<int> HandlePullDownKey(KeyCode key) {
    const bool switches = BarUnderTop() && (RecordOf(Top()).flags & menu_flag::kSwitchNeighbours);
    switch (key) {
      case key::kUp:
      case key::kDown:
        MoveBy(key == key::kDown ? 1 : -1);
        break;
      case key::kHome:
      case key::kEnd: {
        MenuRecord probe = RecordOf(Top());
        probe.current = key == key::kHome ? probe.entry_count - 1 : 0;
        Step(probe, key == key::kHome ? 1 : -1);
        MoveTo(probe.current);
        break;
      }
      case key::kEnter:
      case key::kSpace:
        return Choose();
      case key::kLeft:
      case key::kRight:
        if (switches) {
          SwitchBarEntry(key == key::kRight ? 1 : -1);
        } else if (key == key::kLeft && shown_.size() > 1 && !BarUnderTop()) {
          Hide();
        }
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  std::optional<int> HandleKey(KeyCode key) {
    if (key == key::kEsc) {
      if (shown_.size() == 1) return -1;
      Hide();
      if (shown_.size() == 1) dropped_ = false;
      return std::nullopt;
    }
    char letter = key::LetterOfAlt(key);
    if (letter == 0) letter = PlainChar(key);
    if (letter != 0 && key != key::kSpace) {
      if (Top().horizontal) dropped_ = true;
      return ChooseByLetter(letter);
    }
    return Top().horizontal ? HandleBarKey(key) : HandlePullDownKey(key);
  }

  // Every shown menu's entries take clicks: Esc closes the menus above it,
  // Right (a bar) or Down (a pull-down) steps to the entry as the keys step,
  // and Enter chooses it. A click beside every menu closes them all.
  void PublishLayout() {
    LayoutLayer layer;
    const int levels = static_cast<int>(shown_.size());
    for (int level = 0; level < levels; ++level) {
      const ShownMenu& menu = shown_[static_cast<size_t>(level)];
      const MenuRecord& record = RecordOf(menu);
      const KeySequence close = Repeat(key::kEsc, levels - 1 - level);
      for (size_t cell = 0; cell < menu.cells.size(); ++cell) {
        const int entry = menu.first + static_cast<int>(cell);
        if (!IsSelectable(record.items[entry])) continue;
        MenuRecord probe = record;
        int steps = 0;
        while (probe.current != entry && steps < record.entry_count) {
          Step(probe, 1);
          ++steps;
        }
        KeySequence keys = close;
        const KeySequence step =
            Repeat(menu.horizontal ? key::kRight : key::kDown, steps, {key::kEnter});
        keys.insert(keys.end(), step.begin(), step.end());
        const ScreenBox& box = menu.cells[cell];
        layer.targets.push_back({box.x0, box.y0, box.x1, box.y1, keys, {}});
      }
    }
    layer.outside = Repeat(key::kEsc, levels);
    toolkit_.machine().screen.Layout().SetLayer(layer_, std::move(layer));
  }

  Toolkit& toolkit_;
  int layer_;
  std::vector<ShownMenu> shown_;
  bool dropped_ = false;  // on the bar, moving opens the entries' pull-downs
};

}  // namespace

int RunMenu(Toolkit& toolkit, MenuRecord& menu, int x, int y) {
  if (menu.entry_count == 0 || menu.items == nullptr) return -1;
  MenuRun run(toolkit, menu, x, y);
  return run.Run();
}

}  // namespace qel
