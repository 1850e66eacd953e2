#pragma once
// The message box: a title, lines separated by "|", an optional input field
// and up to five buttons given as one "|"-separated string. In a button "&"
// marks its hotkey, a leading "!" the button Enter activates (else the first),
// and a bracketed key name such as "[F9]" binds that function key to it and
// shows it in the function-key row.

#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace qel {

inline constexpr int kMessageBoxF10 = -1;     // F10 with no button bound to it
inline constexpr int kMessageBoxCancel = -2;  // F9 or Esc with no button bound to them

struct MessageBoxInput {
  bool enabled = false;  // the last two pieces of the text are the field's label and text
  int max_chars = 0;
  std::string* text = nullptr;  // receives the field's text when the box closes
};

// Returns the chosen button's index, kMessageBoxF10 or kMessageBoxCancel.
int MessageBox(Toolkit& toolkit, std::string_view title, std::string_view text,
               std::string_view buttons, const MessageBoxInput& input = {});

// The question as the title, the text below it, and " &Yes [F3]| &No  [F6]".
// True for Yes.
bool YesNoBox(Toolkit& toolkit, std::string_view question, std::string_view text = " ");

}  // namespace qel
