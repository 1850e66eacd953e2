#include "host/bios/host_palmtop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace qel {
namespace {

// Log numbers: zoom and display bits two hex digits, power status four, the
// rest decimal, hex in lower case.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string Flag(bool on) {
  return on ? "1" : "0";
}

uint16_t PowerStatusOf(const PalmtopState& state) {
  uint16_t status = 0;
  if (state.card_battery_low) status |= power_bit::kCardBatteryLow;
  if (state.charging) status |= power_bit::kCharging;
  if (!state.ac_adapter) status |= power_bit::kNoAcAdapter;
  if (state.battery_type == 1) status |= power_bit::kNickelCadmium;
  return status;
}

// The BIOS answers with an index into its 16 zoom modes; a state that names
// none of them reads as the index it cannot have, which QEL takes as 64 x 18.
uint8_t ZoomAsTheBiosReportsIt(uint8_t zoom) {
  static constexpr uint8_t kZoomModes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                           0x20, 0x21, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85};
  for (const uint8_t mode : kZoomModes) {
    if (mode == zoom) return zoom;
  }
  return zoom::k64x18;
}

// Puts palmtop.ini and its name on the disk: the folder it really lies in
// (the rename happened there, and only the folder's flush keeps it), then
// the file itself. In that order a journalling file system writes the
// file's data with the folder's commit, and the file's own flush finds
// nothing left to do.
void FlushStateFile(const RootFiles& files, const std::string& path) {
  const int fd = files.OpenForReading(path);
  if (fd < 0) return;
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length > 0 && static_cast<size_t>(length) < sizeof target) {
    std::string folder(target, static_cast<size_t>(length));
    folder.erase(folder.rfind('/'));
    const int folder_fd =
        open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
      fsync(folder_fd);
      close(folder_fd);
    }
  }
  fsync(fd);
  close(fd);
}

}  // namespace

// Puts palmtop.ini, as it is at each turn, and its name in its folder on the
// disk whenever a change is owed; with a RootFiles of its own, so that it
// shares nothing with the program's thread but the flags. A change waits a
// moment for the others of its burst (a launch makes up to five); a program
// that needs them on the disk now flushes them itself, at once, rather than
// wait for this thread to get its turn on a busy machine.
class HostPalmtop::Flusher {
 public:
  Flusher(const std::string& root, std::string path)
      : files_(root), path_(std::move(path)), thread_([this] { Run(); }) {}
  ~Flusher() {
    FlushNow();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Owe() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      owed_ = true;
    }
    wake_.notify_one();
  }

  void FlushNow() {
    std::unique_lock<std::mutex> lock(mutex_);
    paid_.wait(lock, [this] { return !busy_; });
    if (owed_) Pay(lock);
  }

 private:
  static constexpr std::chrono::milliseconds kBurst{20};

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return owed_ || stop_; });
      if (stop_) return;
      // Ends early when the program has flushed in the meantime.
      wake_.wait_for(lock, kBurst, [this] { return !owed_ || stop_; });
      if (owed_ && !busy_ && !stop_) Pay(lock);
    }
  }

  void Pay(std::unique_lock<std::mutex>& lock) {
    owed_ = false;
    busy_ = true;
    lock.unlock();
    Flush();
    lock.lock();
    busy_ = false;
    paid_.notify_all();
  }

  void Flush() const { FlushStateFile(files_, path_); }

  const RootFiles files_;
  const std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable paid_;
  bool owed_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once everything above is made
};

HostPalmtop::HostPalmtop(const std::string& root, std::string log_path)
    : files_(root), state_path_(files_.root() + "/palmtop.ini"), log_(std::move(log_path)) {}

HostPalmtop::~HostPalmtop() = default;

void HostPalmtop::MakeLasting() {
  if (flusher_) flusher_->FlushNow();
}

PalmtopState HostPalmtop::ReadState(const std::string& root) {
  const RootFiles files(root);
  return ReadPalmtopState(KeyValueFile::Load(files, files.root() + "/palmtop.ini"));
}

// Only a regular file has an identity worth keeping: anything else is read
// through the root's rules at every call, which refuse it as they always did.
std::optional<HostPalmtop::FileIdentity> HostPalmtop::IdentityOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                      int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

const HostPalmtop::ParsedState& HostPalmtop::Loaded() const {
  // The identity is taken before the read: a change in between leaves the
  // cache keyed by the older identity, so the next call reads again.
  std::optional<FileIdentity> identity = IdentityOf(state_path_);
  if (!identity || !parsed_ || parsed_->identity != identity) {
    KeyValueFile file = KeyValueFile::Load(files_, state_path_);
    const PalmtopState state = ReadPalmtopState(file);
    parsed_ = ParsedState{identity, std::move(file), state, std::nullopt};
  }
  return *parsed_;
}

PalmtopState HostPalmtop::Read() const {
  return Loaded().state;
}

void HostPalmtop::Change(const std::function<void(PalmtopState&)>& change) {
  const ParsedState& current = Loaded();
  PalmtopState state = current.state;
  change(state);
  // Most calls at a start or a quit set what is already there; writing the
  // same lines again would cost a replacement and its flushes each time.
  if (!current.complete) current.complete = HoldsPalmtopState(current.state, current.file);
  if (state == current.state && *current.complete) return;
  KeyValueFile file = current.file;
  PutPalmtopState(state, file);
  if (file.lines() == current.file.lines()) return;
  if (file.Save(files_, state_path_, KeyValueFile::Lasting::kVisible)) {
    if (!flusher_) {
      try {
        flusher_ = std::make_unique<Flusher>(files_.root(), state_path_);
      } catch (const std::system_error&) {
        // No thread to be had: the change is flushed here and now.
      }
    }
    if (flusher_) {
      flusher_->Owe();
    } else {
      FlushStateFile(files_, state_path_);
    }
    const PalmtopState saved = ReadPalmtopState(file);
    parsed_ = ParsedState{IdentityOf(state_path_), std::move(file), saved, true};
  } else {
    parsed_.reset();
  }
}

uint32_t HostPalmtop::MemoryLimitBytes() const {
  return Read().memory_bytes;
}

bool HostPalmtop::GraphicsCheck() {
  const bool answers = Read().graphics;
  log_.Append(answers ? "graphics_check ok" : "graphics_check fail");
  return answers;
}

MachineType HostPalmtop::GetMachineType() {
  const MachineType machine = Read().machine;
  if (log_.on()) log_.Append(std::string("machine_type ") + MachineName(machine));
  return machine;
}

uint8_t HostPalmtop::GetZoom() {
  const uint8_t zoom = ZoomAsTheBiosReportsIt(Read().zoom);
  if (log_.on()) log_.Append("zoom_get " + Hex(zoom, 2));
  return zoom;
}

void HostPalmtop::SetZoom(uint8_t zoom_number) {
  Change([&](PalmtopState& state) { state.zoom = zoom_number; });
  if (log_.on()) log_.Append("zoom_set " + Hex(zoom_number, 2));
}

void HostPalmtop::GraphicsClosed() {
  Change([](PalmtopState& state) { state.text_mode = kColourTextMode; });
  log_.Append("graphics_close");
}

void HostPalmtop::TextMode() {
  Change([](PalmtopState& state) { state.text_mode = kMonoTextMode; });
  log_.Append("text_mode");
}

void HostPalmtop::SetSerialPort(bool on) {
  Change([&](PalmtopState& state) { state.serial_port = on; });
  if (log_.on()) log_.Append("serial_port " + Flag(on));
}

void HostPalmtop::Service61(uint16_t ax) {
  if (log_.on()) log_.Append("service61 " + Hex(ax, 4));
}

void HostPalmtop::Service4E(uint8_t al) {
  if (log_.on()) log_.Append("service4e " + std::to_string(al));
}

void HostPalmtop::SetTimeout(uint16_t ticks) {
  Change([&](PalmtopState& state) { state.timeout_ticks = ticks; });
  if (log_.on()) log_.Append("timeout_set " + std::to_string(ticks));
}

uint8_t HostPalmtop::GetVolumeLevel() {
  const uint8_t volume = Read().volume;
  if (log_.on()) log_.Append("volume_get " + std::to_string(volume));
  return volume;
}

void HostPalmtop::SetVolume(uint8_t level) {
  Change([&](PalmtopState& state) { state.volume = level & 3; });
  if (log_.on()) log_.Append("volume_set " + std::to_string(level));
}

uint16_t HostPalmtop::BatteryVoltage(Battery battery) {
  const PalmtopState state = Read();
  const bool main = battery == Battery::kMain;
  const uint16_t raw = main ? state.main_raw : state.backup_raw;
  if (log_.on()) log_.Append(std::string("battery_voltage ") + (main ? "main " : "backup ") + std::to_string(raw));
  return raw;
}

uint16_t HostPalmtop::PowerStatus() {
  const uint16_t status = PowerStatusOf(Read());
  if (log_.on()) log_.Append("power_status " + Hex(status, 4));
  return status;
}

void HostPalmtop::SetBatteryType(uint16_t type) {
  Change([&](PalmtopState& state) { state.battery_type = type; });
  if (log_.on()) log_.Append("battery_type " + std::to_string(type));
}

void HostPalmtop::SetCharging(bool on) {
  Change([&](PalmtopState& state) { state.charging = on; });
  if (log_.on()) log_.Append("charging " + Flag(on));
}

uint8_t HostPalmtop::ChangeDisplayBits(uint8_t clear_bits, uint8_t set_bits) {
  uint8_t before = 0, after = 0;
  Change([&](PalmtopState& state) {
    before = state.display_bits;
    after = static_cast<uint8_t>((before & ~clear_bits) | set_bits);
    state.display_bits = after;
  });
  if (log_.on()) log_.Append("display_bits " + Hex(before, 2) + " " + Hex(after, 2));
  return after;
}

bool HostPalmtop::SystemManagerLoaded() {
  const bool loaded = Read().system_manager;
  log_.Append(loaded ? "system_manager yes" : "system_manager no");
  return loaded;
}

}  // namespace qel
