#pragma once
// Fakes of the palmtop for unit tests: an in-memory DOS, a palmtop that logs
// its service calls in the host's log format, a key queue, a fixed clock and
// captured console output, bundled as one Machine.

#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "palmtop/machine.h"

namespace qel::testing {

// DOS over an in-memory tree. Paths are matched case-insensitively; drives
// exist when added with AddDrive (C: and D: from the start).
class FakeDos : public Dos {
 public:
  FakeDos();

  void AddDrive(char letter);
  void AddDirectory(std::string_view path);  // and its parents
  void SetFile(std::string_view path, std::vector<uint8_t> bytes);
  void SetFile(std::string_view path, std::string_view text);
  bool HasFile(std::string_view path) const;
  std::vector<uint8_t> File(std::string_view path) const;  // empty when missing
  std::string FileText(std::string_view path) const;
  void SetFreeSpace(char drive, DiskFree free);
  // Writes fail from now on (a full disk); creates still work.
  void FailWrites(bool fail) { fail_writes_ = fail; }
  void FailCreates(bool fail) { fail_creates_ = fail; }

  // Every Exec call, and whether Exec pretends to load the program: a loaded
  // program ends the process, which the fake shows by throwing ProgramExit{0}.
  struct ExecCall {
    std::string program;
    std::vector<std::string> arguments;
    std::string command_tail;
    std::string directory;  // current drive and directory at the exec
  };
  std::vector<ExecCall> exec_calls;
  bool exec_succeeds = true;
  // What LastLaunchFailed answers: the program before this start could not run.
  bool last_launch_failed = false;
  bool LastLaunchFailed() override { return last_launch_failed; }

  int Open(std::string_view path, OpenMode mode) override;
  int Create(std::string_view path) override;
  int Read(int handle, std::span<uint8_t> buffer) override;
  int32_t Seek(int handle, int32_t offset, SeekFrom from) override;
  int Write(int handle, std::span<const uint8_t> data) override;
  bool Close(int handle) override;
  bool Rename(std::string_view from, std::string_view to) override;
  bool Delete(std::string_view path) override;
  bool ReplaceFile(std::string_view from, std::string_view to) override;
  bool FindFirst(std::string_view pattern, uint8_t attributes, FindState& state) override;
  bool FindNext(FindState& state) override;
  int CurrentDrive() override { return current_drive_; }
  bool SelectDrive(int drive) override;
  bool DriveExists(int drive) override;
  std::string CurrentDirectory(int drive) override;
  bool ChangeDirectory(std::string_view path) override;
  std::optional<DiskFree> FreeSpace(int drive) override;
  bool SetCriticalErrorsFail(bool fail_quietly) override;
  void Exec(std::string_view program, const std::vector<std::string>& arguments,
            std::string_view command_tail) override;

  bool critical_errors_fail = false;

  // The canonical key of a DOS path: "C:\DIR\FILE.EXT", upper case, resolved
  // against the current drive and directory, with "." and ".." applied.
  std::string Canonical(std::string_view path) const;

 private:
  struct Entry {
    std::string name;  // as created
    bool directory = false;
    std::vector<uint8_t> bytes;
  };
  struct OpenFile {
    std::string key;
    size_t position = 0;
    bool writable = false;
  };

  std::map<std::string, Entry> entries_;  // by canonical key
  std::map<int, OpenFile> open_;
  std::map<int, DiskFree> free_space_;
  std::map<int, std::string> current_dirs_;  // per drive, "\" or "\DIR"
  int current_drive_ = 2;
  int next_handle_ = 5;
  bool fail_writes_ = false;
  bool fail_creates_ = false;
};

// The palmtop's services with the state the host keeps in palmtop.ini, logging
// each call as one line of the host's service log.
class FakePalmtop : public PalmtopServices {
 public:
  bool graphics = true;
  MachineType machine_type = MachineType::k200LX;
  uint8_t zoom_number = 0x03;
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
  bool mono_text = false;  // the Text mode service was the last text mode set

  std::vector<std::string> log;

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
};

class FakeScreen : public Screen {
 public:
  Framebuffer frame;
  bool graphics = false;
  int opened = 0;

  Framebuffer& Frame() override { return frame; }
  void OpenGraphics() override {
    graphics = true;
    ++opened;
  }
  void CloseGraphics() override { graphics = false; }
  bool InGraphics() const override { return graphics; }
};

// Keys handed out in order; when the queue runs dry every read gives Esc, as
// the host's key script does at its end. A click or a turn of the wheel,
// queued among the keys, becomes when it is reached the keys that `screen`'s
// layout gives for it, as the window's keyboard does.
class KeyQueue : public Keyboard {
 public:
  void Push(KeyCode code) { keys.push_back(code); }
  void Click(int x, int y, bool second = false);
  void DoubleClick(int x, int y) {
    Click(x, y);
    Click(x, y, true);
  }
  void Wheel(int notches);
  void Push(std::initializer_list<KeyCode> codes) { keys.insert(keys.end(), codes); }
  void Type(std::string_view text);  // each character as its key
  KeyCode ReadKey() override;

  std::deque<KeyCode> keys;
  int reads = 0;
  int reads_after_end = 0;
  Screen* screen = nullptr;

 private:
  struct Pointer {
    int x, y;
    bool second;
    int notches;  // a turn of the wheel when not 0
  };
  static constexpr KeyCode kPointerStep = 0xFFFF;  // stands in `keys` for the next pointer
  std::deque<Pointer> pointers_;
};

class FixedClock : public Clock {
 public:
  DateTime now{2026, 12, 12, 9, 30};
  DateTime Now() override { return now; }
};

class StringConsole : public Console {
 public:
  std::string out;
  std::string err;
  void Out(std::string_view text) override { out += text; }
  void Err(std::string_view text) override { err += text; }
  void Flush() override { ++flushes; }
  int flushes = 0;
};

struct FakeMachine {
  FakeMachine() { keys.screen = &screen; }
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  FakeDos dos;
  FakePalmtop palmtop;
  FakeScreen screen;
  KeyQueue keys;
  FixedClock clock;
  Memory memory{400000};
  StringConsole console;
  Machine machine{dos, palmtop, screen, keys, clock, memory, console};
};

}  // namespace qel::testing
