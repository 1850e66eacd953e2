/*
 * Converts between PalmtopState and the lines of a KeyValueFile. ReadPalmtopState starts from the
 * struct's defaults and overwrites a field only when its key's value parses cleanly and is in
 * range. PutPalmtopState and HoldsPalmtopState both go through StateLines, so the check compares
 * exactly the keys, order and spelling that a put would write.
 */
#include "host/bios/palmtop_state.h"

#include <charconv>
#include <string>

namespace qel {
namespace {

// MachineName and ReadMachine both use a MachineType's value as an index here, so the order must
// follow the enum's.
constexpr const char* kMachineNames[] = {"95lx", "100lx", "200lx", "other"};

template <typename Number>
void ReadNumber(const KeyValueFile& file, const char* key, int base, uint32_t max_value,
                Number& value) {
  // The value is left as it was when the key is missing, empty, has text after the digits, or
  // exceeds max_value. For example, "zoom=0x03" parses "0", stops at 'x', and is rejected. A
  // number too large for uint32_t fails inside from_chars.
  const std::optional<std::string_view> text = file.View(key);
  if (!text || text->empty()) return;
  uint32_t number = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, number, base);
  if (error == std::errc() && stop == end && number <= max_value) {
    value = static_cast<Number>(number);
  }
}

void ReadFlag(const KeyValueFile& file, const char* key, bool& value) {
  // Seeded from the current flag so that a rejected value keeps it; with a maximum of 1, only "0"
  // and "1" get through.
  uint8_t number = value ? 1 : 0;
  ReadNumber(file, key, 10, 1, number);
  value = number == 1;
}

void ReadMachine(const KeyValueFile& file, MachineType& machine) {
  // Lower-cased so that "200LX" matches "200lx"; an unknown or missing name keeps the default.
  std::string text = file.Get("machine").value_or("");
  // Letters of ASCII alone, as the C locale QEL runs in has them.
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (int i = 0; i < 4; ++i) {
    if (text == kMachineNames[i]) machine = static_cast<MachineType>(i);
  }
}

// Always two lower-case digits (0x0A gives "0a"), matching how Holds compares lines exactly.
std::string Hex2(uint8_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0xF]};
}

std::string Flag(bool value) {
  return value ? "1" : "0";
}

}  // namespace

const char* MachineName(MachineType machine) {
  return kMachineNames[static_cast<int>(machine)];
}

PalmtopState ReadPalmtopState(const KeyValueFile& file) {
  PalmtopState state;
  ReadMachine(file, state.machine);
  ReadFlag(file, "graphics", state.graphics);
  ReadNumber(file, "zoom", 16, 0xFF, state.zoom);
  ReadNumber(file, "display_bits", 16, 0xFF, state.display_bits);
  ReadNumber(file, "text_mode", 16, 0xFF, state.text_mode);
  ReadFlag(file, "serial_port", state.serial_port);
  ReadNumber(file, "volume", 10, 3, state.volume);
  ReadNumber(file, "timeout_ticks", 10, 0xFFFF, state.timeout_ticks);
  ReadNumber(file, "battery_type", 10, 1, state.battery_type);
  ReadFlag(file, "charging", state.charging);
  ReadNumber(file, "main_raw", 10, 0xFFFF, state.main_raw);
  ReadNumber(file, "backup_raw", 10, 0xFFFF, state.backup_raw);
  ReadFlag(file, "card_battery_low", state.card_battery_low);
  ReadFlag(file, "ac_adapter", state.ac_adapter);
  ReadFlag(file, "system_manager", state.system_manager);
  ReadNumber(file, "memory", 10, UINT32_MAX, state.memory_bytes);
  return state;
}

namespace {

// The lines of a state as they are written, in order, each given to `line`
// as its key and value.
template <typename Line>
void StateLines(const PalmtopState& state, Line&& line) {
  // Keys missing from the file are appended in this order.
  line("machine", MachineName(state.machine));
  line("graphics", Flag(state.graphics));
  line("zoom", Hex2(state.zoom));
  line("display_bits", Hex2(state.display_bits));
  line("text_mode", Hex2(state.text_mode));
  line("serial_port", Flag(state.serial_port));
  line("volume", std::to_string(state.volume));
  line("timeout_ticks", std::to_string(state.timeout_ticks));
  line("battery_type", std::to_string(state.battery_type));
  line("charging", Flag(state.charging));
  line("main_raw", std::to_string(state.main_raw));
  line("backup_raw", std::to_string(state.backup_raw));
  line("card_battery_low", Flag(state.card_battery_low));
  line("ac_adapter", Flag(state.ac_adapter));
  line("system_manager", Flag(state.system_manager));
  line("memory", std::to_string(state.memory_bytes));
}

}  // namespace

void PutPalmtopState(const PalmtopState& state, KeyValueFile& file) {
  StateLines(state, [&file](std::string_view key, std::string_view value) { file.Set(key, value); });
}

// Stops looking after the first miss. A line that reads as the same value but is spelled
// differently, such as "zoom=3" or "zoom = 03", does not count as held, so Change rewrites it.
bool HoldsPalmtopState(const PalmtopState& state, const KeyValueFile& file) {
  bool holds = true;
  StateLines(state, [&](std::string_view key, std::string_view value) {
    holds = holds && file.Holds(key, value);
  });
  return holds;
}

}  // namespace qel
