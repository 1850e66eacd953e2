#pragma once
// The simulated palmtop's hardware state, kept in "palmtop.ini" under the
// palmtop root so that it outlives each process as the real machine's does.
// A missing key, or one whose value cannot be read, takes its default.

#include <cstdint>

#include "host/bios/key_value_file.h"
#include "palmtop/services.h"

namespace qel {

inline constexpr uint8_t kColourTextMode = 0x03;
inline constexpr uint8_t kMonoTextMode = 0x02;

struct PalmtopState {
  MachineType machine = MachineType::k200LX;
  bool graphics = true;
  uint8_t zoom = 0x03;
  // The BIOS text mode the screen shows when no graphics is open: 03h the
  // colour 80 x 25 mode, 02h the black-and-white one of the Text mode service.
  uint8_t text_mode = kColourTextMode;
  uint8_t display_bits = 0x02;
  bool serial_port = false;
  uint8_t volume = 3;
  uint16_t timeout_ticks = 3276;
  uint16_t battery_type = 0;
  bool charging = false;
  uint16_t main_raw = 46;
  uint16_t backup_raw = 57;
  bool card_battery_low = false;
  bool ac_adapter = false;
  bool system_manager = true;
  uint32_t memory_bytes = 400000;

  bool operator==(const PalmtopState&) const = default;
};

PalmtopState ReadPalmtopState(const KeyValueFile& file);
// Puts every key of the state into the file, zoom and display bits in hex.
void PutPalmtopState(const PalmtopState& state, KeyValueFile& file);
// Whether the file holds every line PutPalmtopState would write for `state`
// as it would write it, so that putting the state changes nothing.
bool HoldsPalmtopState(const PalmtopState& state, const KeyValueFile& file);

// The machine names of the "machine" key and the service log.
const char* MachineName(MachineType machine);

}  // namespace qel
