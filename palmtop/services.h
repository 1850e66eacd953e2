#pragma once
// The palmtop's BIOS services, graphics service and controller ports as QEL
// uses them. Each call is one service; the host logs every call in order.

#include <cstdint>

namespace qel {

enum class MachineType { k95LX, k100LX, k200LX, kOther };
enum class Battery { kMain, kBackup };

// Zoom numbers QEL passes to Set zoom.
namespace zoom {
inline constexpr uint8_t k80x25 = 0x03;
inline constexpr uint8_t k64x18 = 0x81;
inline constexpr uint8_t k40x16 = 0x85;
}  // namespace zoom

// Bits of the display register.
namespace display_bit {
inline constexpr uint8_t kInverse = 0x01;
inline constexpr uint8_t kNoDither = 0x02;  // clear = dithered shading
}  // namespace display_bit

// Bits of the power status word.
namespace power_bit {
inline constexpr uint16_t kCardBatteryLow = 0x04;
inline constexpr uint16_t kCharging = 0x08;
inline constexpr uint16_t kNoAcAdapter = 0x40;  // clear = AC adapter in
inline constexpr uint16_t kNickelCadmium = 0x80;
}  // namespace power_bit

class PalmtopServices {
 public:
  virtual ~PalmtopServices() = default;

  virtual bool GraphicsCheck() = 0;
  virtual MachineType GetMachineType() = 0;
  virtual uint8_t GetZoom() = 0;
  virtual void SetZoom(uint8_t zoom_number) = 0;
  // The graphics screen has closed: back to the colour 80 x 25 text mode the
  // graphics started from.
  virtual void GraphicsClosed() = 0;
  // The Text mode service: 80 x 25 black and white.
  virtual void TextMode() = 0;
  virtual void SetSerialPort(bool on) = 0;
  virtual void Service61(uint16_t ax) = 0;  // 0x6120 or 0x6160
  virtual void Service4E(uint8_t al) = 0;
  virtual void SetTimeout(uint16_t ticks) = 0;
  virtual uint8_t GetVolumeLevel() = 0;  // 0 to 3
  virtual void SetVolume(uint8_t level) = 0;
  virtual uint16_t BatteryVoltage(Battery battery) = 0;  // raw reading
  virtual uint16_t PowerStatus() = 0;
  virtual void SetBatteryType(uint16_t type) = 0;  // 0 alkaline, 1 nickel-cadmium
  virtual void SetCharging(bool on) = 0;
  // Reads the display register, clears `clear_bits`, sets `set_bits`, writes
  // it back, and returns the new value.
  virtual uint8_t ChangeDisplayBits(uint8_t clear_bits, uint8_t set_bits) = 0;
  virtual bool SystemManagerLoaded() = 0;
};

}  // namespace qel
