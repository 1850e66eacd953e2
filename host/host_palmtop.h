#pragma once
// The palmtop's BIOS services on the host: a simulated machine whose state
// lives in "palmtop.ini" under the palmtop root. Every call reads the file,
// every call that changes something writes it back, and every call adds one
// line to the service log.

#include <functional>
#include <string>

#include "host/palmtop_state.h"
#include "host/service_log.h"
#include "palmtop/services.h"

namespace qel {

class HostPalmtop : public PalmtopServices {
 public:
  // `log_path` empty: no service log.
  HostPalmtop(const std::string& root, std::string log_path);

  bool GraphicsCheck() override;
  MachineType GetMachineType() override;
  uint8_t GetZoom() override;
  void SetZoom(uint8_t zoom_number) override;
  void GraphicsClosed() override;
  void TextMode() override;
  void SetSerialPort(bool on) override;
  void Service61(uint16_t ax) override;
  void Service4E(uint8_t al) override;
  void SetTimeout(uint16_t ticks) override;
  uint8_t GetVolumeLevel() override;
  void SetVolume(uint8_t level) override;
  uint16_t BatteryVoltage(Battery battery) override;
  uint16_t PowerStatus() override;
  void SetBatteryType(uint16_t type) override;
  void SetCharging(bool on) override;
  uint8_t ChangeDisplayBits(uint8_t clear_bits, uint8_t set_bits) override;
  bool SystemManagerLoaded() override;

  // The DOS heap the program may take (the "memory" key); not a service, so
  // not logged.
  uint32_t MemoryLimitBytes() const;
  const std::string& state_path() const { return state_path_; }

  // The state in palmtop.ini under `root`, for programs that only read it.
  static PalmtopState ReadState(const std::string& root);

 private:
  PalmtopState Read() const;
  void Change(const std::function<void(PalmtopState&)>& change);

  RootFiles files_;
  std::string state_path_;
  ServiceLog log_;
};

}  // namespace qel
