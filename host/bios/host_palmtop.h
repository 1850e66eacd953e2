#pragma once
// The palmtop's BIOS services on the host: a simulated machine whose state
// lives in "palmtop.ini" under the palmtop root. Every call sees the file as
// it is now (parsed again only when its identity changed), every call that
// changes something writes it back, and every call adds one line to the
// service log.
//
// A change is renamed into place at once, so every program sees it, and put
// on the disk by a thread of its own: a launch that sets the zoom, the
// display and the serial port waits for none of the flushes, and changes
// that come while one is under way share the next. MakeLasting waits for
// them; the program calls it before it hands the palmtop over, and the end
// of the object waits as well.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/bios/palmtop_state.h"
#include "host/bios/service_log.h"
#include "palmtop/services.h"

namespace qel {

class HostPalmtop : public PalmtopServices {
 public:
  // `log_path` empty: no service log.
  HostPalmtop(const std::string& root, std::string log_path);
  ~HostPalmtop() override;
  HostPalmtop(const HostPalmtop&) = delete;
  HostPalmtop& operator=(const HostPalmtop&) = delete;

  // Returns once every change so far is on the disk.
  void MakeLasting();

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
  // What tells one version of palmtop.ini from another without reading it:
  // a writer that renames a new file into place changes the inode, one that
  // writes in place changes the size or the modification time.
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  struct ParsedState {
    std::optional<FileIdentity> identity;  // none: read again at the next call
    KeyValueFile file;
    PalmtopState state;  // what the file says
    // Whether the file already holds every key as the state puts it, so that
    // a change to the same state has nothing to write; known at the first change.
    mutable std::optional<bool> complete;
  };

  static std::optional<FileIdentity> IdentityOf(const std::string& path);
  PalmtopState Read() const;
  // palmtop.ini as it is now; read again only when it changed since the last
  // call, as a start makes dozens of calls and other programs may change it.
  const ParsedState& Loaded() const;
  void Change(const std::function<void(PalmtopState&)>& change);

  class Flusher;

  RootFiles files_;
  std::string state_path_;
  mutable std::optional<ParsedState> parsed_;
  ServiceLog log_;
  std::unique_ptr<Flusher> flusher_;  // started by the first change
};

}  // namespace qel
