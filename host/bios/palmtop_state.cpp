#include "host/bios/palmtop_state.h"

#include <charconv>
#include <string>

namespace qel {
namespace {

constexpr const char* kMachineNames[] = {"95lx", "100lx", "200lx", "other"};

template <typename Number>
void ReadNumber(const KeyValueFile& file, const char* key, int base, uint32_t max_value,
                Number& value) {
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
  uint8_t number = value ? 1 : 0;
  ReadNumber(file, key, 10, 1, number);
  value = number == 1;
}

void ReadMachine(const KeyValueFile& file, MachineType& machine) {
  std::string text = file.Get("machine").value_or("");
  // Letters of ASCII alone, as the C locale QEL runs in has them.
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (int i = 0; i < 4; ++i) {
    if (text == kMachineNames[i]) machine = static_cast<MachineType>(i);
  }
}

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

void PutPalmtopState(const PalmtopState& state, KeyValueFile& file) {
  file.Set("machine", MachineName(state.machine));
  file.Set("graphics", Flag(state.graphics));
  file.Set("zoom", Hex2(state.zoom));
  file.Set("display_bits", Hex2(state.display_bits));
  file.Set("text_mode", Hex2(state.text_mode));
  file.Set("serial_port", Flag(state.serial_port));
  file.Set("volume", std::to_string(state.volume));
  file.Set("timeout_ticks", std::to_string(state.timeout_ticks));
  file.Set("battery_type", std::to_string(state.battery_type));
  file.Set("charging", Flag(state.charging));
  file.Set("main_raw", std::to_string(state.main_raw));
  file.Set("backup_raw", std::to_string(state.backup_raw));
  file.Set("card_battery_low", Flag(state.card_battery_low));
  file.Set("ac_adapter", Flag(state.ac_adapter));
  file.Set("system_manager", Flag(state.system_manager));
  file.Set("memory", std::to_string(state.memory_bytes));
}

}  // namespace qel
