/*
 * Sorts the list in place by SortKey with a bubble sort, behind a wait window and a progress bar.
 * It then writes the file and rebuilds the letter table. SortKey and SortsAfter alone decide the
 * order.
 */
#include <algorithm>

#include "applist/list_change.h"
#include "applist/list_file.h"
#include "applist/list_operations.h"
#include "toolkit/message_box.h"
#include "toolkit/progress.h"
#include "toolkit/window.h"

namespace qel {
namespace {

constexpr WindowStyle kWaitWindowStyle{.border_px = 2, .shadow = true, .double_frame = true};

bool KeySortsAfter(const AppList& list, int a, int b) {
  return SortsAfter(SortKey(list.at(a).name()), SortKey(list.at(b).name()));
}

// Bubble sort whose bound shrinks to the place of the last exchange: the
// places above it are already in order. Equal keys are never exchanged, so
// the sort is stable. Only the record references move.
void BubbleSort(AppList& list, ProgressBar& progress) {
  // Keys C,A,B,D: bound 3; the pass swaps at 0 and 1 giving A,B,C,D, last 1, bound 1; the next
  // pass swaps nothing, bound 0, done.
  int bound = list.count - 1;
  while (bound > 0) {
    int last = 0;
    for (int i = 0; i < bound; ++i) {
      progress.Set(i);
      if (KeySortsAfter(list, i, i + 1)) {
        std::swap(list.slots[static_cast<size_t>(i)], list.slots[static_cast<size_t>(i + 1)]);
        last = i;
      }
    }
    bound = last;
  }
}

}  // namespace

std::string SortKey(std::string_view name) {
  // An empty or all-space name gives npos, clamped to the size, so its key is empty.
  const size_t start = std::min(name.find_first_not_of(' '), name.size());
  std::string key;
  for (const char c : name.substr(start)) {
    if (c == '&') continue;
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

bool SortsAfter(std::string_view a, std::string_view b) {
  // Asks whether b orders before a, so equal keys give false and are never exchanged.
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

ListChange SortApplications(Toolkit& toolkit, ListOnFile file) {
  toolkit.Bell();
  if (!YesNoBox(toolkit, kSortQuestion)) return {};

  Window window(toolkit, 140, 50, 470, 120, "Please wait...", kWaitWindowStyle);
  ProgressBar progress(toolkit, ProgressStyle::kPlain, 145, 80, 300, 0, file.list.count - 1,
                       "Sorting application list:");
  BubbleSort(file.list, progress);
  ListChange change{.changed = true};
  change.saved = SaveAppList(toolkit, file.path, file.list) == ListResult::kDone;
  RebuildLetterTable(file.list, file.letters);
  progress.Close();
  window.Close();
  return change;
}

}  // namespace qel
