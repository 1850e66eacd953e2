#include <cctype>

#include "setup/palmtop_dialogs.h"
#include "toolkit/message_box.h"

namespace qel {
namespace {

constexpr uint16_t kTicksPerMinute = 1092;
constexpr int kMaxTimeoutMinutes = 60;  // 65,520 ticks: the most 16 bits carry
constexpr int kCancelButton = 1;

// Blanks, an optional sign, digits up to the first other character; no
// digits give 0. A long run of digits stops growing far above any use.
int ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value < 100000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

uint16_t TimeoutTicks(std::string_view minutes_text) {
  int minutes = ReadDecimal(minutes_text);
  if (minutes < 1) minutes = 1;
  if (minutes > kMaxTimeoutMinutes) minutes = kMaxTimeoutMinutes;
  return static_cast<uint16_t>(minutes * kTicksPerMinute);
}

void RunTimeoutDialog(Toolkit& toolkit) {
  // OK is the marked button, so Enter applies the value as OK and F10 do.
  std::string minutes;
  const MessageBoxInput input{.enabled = true, .max_chars = 4, .text = &minutes};
  const int choice = MessageBox(toolkit, "Auto shut-off timeout",
                                "Enter timeout value (minutes):|3", "! OK | Cancel", input);
  if (choice == kMessageBoxCancel || choice == kCancelButton) return;
  toolkit.machine().palmtop.SetTimeout(TimeoutTicks(minutes));
}

}  // namespace qel
