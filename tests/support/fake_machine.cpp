/*
 * Supplies the fakes used by the tests. FakeDos keeps an in-memory drive tree in a map keyed by
 * canonical upper-case paths such as C:\APPS\X.TXT, along with open handles, a current directory
 * per drive, and a pending list that FindFirst fills and FindNext drains. FakePalmtop keeps
 * settings as plain fields and appends one text line per call to `log`, so tests can check both
 * values and the order of calls. KeyQueue hands keys to ReadKey and turns queued clicks and wheel
 * turns into keys through the screen's layout at the moment they are read.
 */
#include "tests/support/fake_machine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "palmtop/dos_mask.h"
#include "palmtop/dos_path.h"

namespace qel::testing {
namespace {

// Goes through unsigned char, so bytes above 127 never reach toupper as negative values.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Gives the parent key of a canonical key. A last backslash at index 2 means the parent is the
// root, kept with its backslash: C:\APPS gives C:\, and C:\APPS\X gives C:\APPS.
std::string ParentOf(const std::string& key) {
  const size_t slash = key.rfind('\\');
  if (slash <= 2) return key.substr(0, 3);
  return key.substr(0, slash);
}

// The part after the final backslash.
std::string LastPart(const std::string& key) {
  return key.substr(key.rfind('\\') + 1);
}

}  // namespace

FakeDos::FakeDos() {
  AddDrive('C');
  AddDrive('D');
}

// A drive exists only as its root entry, which DriveExists and the path lookups search for; its
// current directory starts at the root.
void FakeDos::AddDrive(char letter) {
  const std::string key = Upper(std::string(1, letter)) + ":\\";
  entries_[key] = Entry{key, true, {}};
  current_dirs_[std::toupper(static_cast<unsigned char>(letter)) - 'A'] = "\\";
}

// Turns any path into a map key. The drive comes from the path or the current drive, relative
// paths are joined to that drive's current directory, parts are upper-cased, "." is dropped, and
// ".." removes one part but never goes above the root. For example, with C at \APPS, "x\..\y.txt"
// gives C:\APPS\Y.TXT, and "d:" with D at its root gives D:\.
std::string FakeDos::Canonical(std::string_view path) const {
  int drive = current_drive_;
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    path.remove_prefix(2);
  }
  std::vector<std::string> parts;
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    const auto found = current_dirs_.find(drive);
    const std::string base = found == current_dirs_.end() ? "\\" : found->second;
    // Splits the stored current directory, which begins with a backslash, into its parts; the root
    // "\" gives none.
    size_t start = 1;
    while (start < base.size()) {
      const size_t end = base.find('\\', start);
      parts.push_back(base.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  size_t start = 0;
  // The <= test visits the empty part after a trailing separator, which is then skipped; end + 1
  // then passes the size and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string part = Upper(path.substr(start, end - start));
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string key = std::string(1, static_cast<char>('A' + drive)) + ":";
  for (const std::string& part : parts) key += "\\" + part;
  if (parts.empty()) key += "\\";
  return key;
}

// Recursion reaches the root first, so parent entries are created before their children.
void FakeDos::AddDirectory(std::string_view path) {
  const std::string key = Canonical(path);
  if (key.size() <= 3) return;
  AddDirectory(ParentOf(key));
  entries_[key] = Entry{LastPart(key), true, {}};
}

void FakeDos::SetFile(std::string_view path, std::vector<uint8_t> bytes) {
  const std::string key = Canonical(path);
  AddDirectory(ParentOf(key));
  // The stored name keeps the case the caller wrote, while the key is upper-case; FindFirst
  // reports this stored name.
  const size_t slash = path.find_last_of("\\/:");
  const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  entries_[key] = Entry{name, false, std::move(bytes)};
}

void FakeDos::SetFile(std::string_view path, std::string_view text) {
  SetFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool FakeDos::HasFile(std::string_view path) const {
  const auto found = entries_.find(Canonical(path));
  return found != entries_.end() && !found->second.directory;
}

// A missing path and a directory both give an empty vector, the same as an empty file.
std::vector<uint8_t> FakeDos::File(std::string_view path) const {
  const auto found = entries_.find(Canonical(path));
  if (found == entries_.end() || found->second.directory) return {};
  return found->second.bytes;
}

std::string FakeDos::FileText(std::string_view path) const {
  const std::vector<uint8_t> bytes = File(path);
  return std::string(bytes.begin(), bytes.end());
}

void FakeDos::SetFreeSpace(char drive, DiskFree free) {
  free_space_[std::toupper(static_cast<unsigned char>(drive)) - 'A'] = free;
}

// Returns -1 for a missing file or a directory. The new handle starts at position 0 and allows
// writes unless the file was opened for reading only.
int FakeDos::Open(std::string_view path, OpenMode mode) {
  const std::string key = Canonical(path);
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second.directory) return -1;
  const int handle = next_handle_++;
  open_[handle] = OpenFile{key, 0, mode != OpenMode::kRead};
  return handle;
}

// Needs an existing parent directory and a name that IsCreatableDosName accepts. An existing file
// is emptied but keeps its stored name, and an existing directory makes the call fail.
int FakeDos::Create(std::string_view path) {
  if (fail_creates_) return -1;
  const std::string key = Canonical(path);
  if (key.size() <= 3) return -1;
  const auto parent = entries_.find(ParentOf(key));
  if (parent == entries_.end() || !parent->second.directory) return -1;
  const auto existing = entries_.find(key);
  if (existing != entries_.end() && existing->second.directory) return -1;
  const size_t slash = path.find_last_of("\\/:");
  const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (!IsCreatableDosName(name)) return -1;
  entries_[key] = Entry{existing == entries_.end() ? name : existing->second.name, false, {}};
  const int handle = next_handle_++;
  open_[handle] = OpenFile{key, 0, true};
  return handle;
}

// Reads from the current position and returns 0 at or past the end. The entry's bytes are looked
// up on every call, so data written through another handle is seen.
int FakeDos::Read(int handle, std::span<uint8_t> buffer) {
  const auto file = open_.find(handle);
  if (file == open_.end()) return -1;
  const std::vector<uint8_t>& bytes = entries_[file->second.key].bytes;
  const size_t available = bytes.size() - std::min(bytes.size(), file->second.position);
  const size_t count = std::min(available, buffer.size());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(file->second.position), count,
              buffer.begin());
  file->second.position += count;
  return static_cast<int>(count);
}

int32_t FakeDos::Seek(int handle, int32_t offset, SeekFrom from) {
  const auto file = open_.find(handle);
  if (file == open_.end()) return -1;
  // The base is 0, the current position or the file size. Computing in 64 bits lets a target below
  // 0 or above INT32_MAX be rejected instead of wrapping; positions past the end are allowed.
  const int64_t base = from == SeekFrom::kStart     ? 0
                       : from == SeekFrom::kCurrent ? static_cast<int64_t>(file->second.position)
                                                    : static_cast<int64_t>(entries_[file->second.key].bytes.size());
  const int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return -1;
  file->second.position = static_cast<size_t>(target);
  return static_cast<int32_t>(target);
}

// Fails for an unknown or read-only handle and whenever fail_writes_ is set. A write past the end
// first grows the file, and any gap left by Seek is filled with zero bytes.
int FakeDos::Write(int handle, std::span<const uint8_t> data) {
  const auto file = open_.find(handle);
  if (file == open_.end() || !file->second.writable || fail_writes_) return -1;
  std::vector<uint8_t>& bytes = entries_[file->second.key].bytes;
  if (bytes.size() < file->second.position + data.size()) {
    bytes.resize(file->second.position + data.size());
  }
  std::copy(data.begin(), data.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(file->second.position));
  file->second.position += data.size();
  return static_cast<int>(data.size());
}

bool FakeDos::Close(int handle) {
  // True only for a handle that is still open, so closing the same handle twice gives false the
  // second time.
  return open_.erase(handle) == 1;
}

// Moves a file entry to a new key. The source must be a file, and the target must not exist, must
// have a name IsCreatableDosName accepts, and must sit in an existing directory. The moved entry
// takes the name as written in `to`.
bool FakeDos::Rename(std::string_view from, std::string_view to) {
  const std::string from_key = Canonical(from);
  const std::string to_key = Canonical(to);
  const size_t slash = to.find_last_of("\\/:");
  const std::string_view to_name = slash == std::string_view::npos ? to : to.substr(slash + 1);
  const auto source = entries_.find(from_key);
  if (source == entries_.end() || source->second.directory) return false;
  if (entries_.count(to_key) != 0 || !IsCreatableDosName(to_name)) return false;
  const auto parent = entries_.find(ParentOf(to_key));
  if (parent == entries_.end() || !parent->second.directory) return false;
  Entry moved = std::move(source->second);
  entries_.erase(source);
  moved.name = std::string(to_name);
  entries_[to_key] = std::move(moved);
  return true;
}

bool FakeDos::Delete(std::string_view path) {
  const auto found = entries_.find(Canonical(path));
  if (found == entries_.end() || found->second.directory) return false;
  entries_.erase(found);
  return true;
}

// An existing target file is removed first so Rename can proceed, and its old stored name is then
// put back on the moved entry. A directory target gives false.
bool FakeDos::ReplaceFile(std::string_view from, std::string_view to) {
  const std::string to_key = Canonical(to);
  const auto target = entries_.find(to_key);
  if (target != entries_.end() && target->second.directory) return false;
  const std::string kept_name = target == entries_.end() ? "" : target->second.name;
  if (target != entries_.end()) entries_.erase(target);
  if (!Rename(from, to)) return false;
  if (!kept_name.empty()) entries_[to_key].name = kept_name;
  return true;
}

// Splits the pattern at its last separator into a directory and a mask; with no separator, the
// current directory of the current drive is searched. It collects each direct child that matches
// the mask, in key order, listing directories only when kDirectory is asked for and listing files
// with the archive attribute and their size, then returns the first match through FindNext.
bool FakeDos::FindFirst(std::string_view pattern, uint8_t attributes, FindState& state) {
  state.pending.clear();
  const size_t slash = pattern.find_last_of("\\/:");
  const std::string_view mask =
      slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  const std::string directory = Canonical(
      slash == std::string_view::npos ? std::string_view{} : pattern.substr(0, slash + 1));
  const auto dir_entry = entries_.find(directory);
  if (dir_entry == entries_.end() || !dir_entry->second.directory) return false;
  for (const auto& [key, entry] : entries_) {
    // Skips drive roots and anything not directly inside the searched directory.
    if (key.size() <= 3 || ParentOf(key) != directory) continue;
    if (entry.directory && (attributes & dos_attr::kDirectory) == 0) continue;
    if (!MatchDosMask(mask, entry.name)) continue;
    state.pending.push_back(FoundFile{entry.name,
                                      entry.directory ? dos_attr::kDirectory : dos_attr::kArchive,
                                      static_cast<uint32_t>(entry.bytes.size())});
  }
  return FindNext(state);
}

// Hands out matches front first, and returns false once the list is used up, leaving `found`
// unchanged.
bool FakeDos::FindNext(FindState& state) {
  if (state.pending.empty()) return false;
  state.found = state.pending.front();
  state.pending.erase(state.pending.begin());
  return true;
}

// Leaves the current drive unchanged when the drive has no root entry.
bool FakeDos::SelectDrive(int drive) {
  if (!DriveExists(drive)) return false;
  current_drive_ = drive;
  return true;
}

// Only drives 0 to 25 (A to Z) whose root was added count as existing.
bool FakeDos::DriveExists(int drive) {
  return drive >= 0 && drive < 26 &&
         entries_.count(std::string(1, static_cast<char>('A' + drive)) + ":\\") != 0;
}

std::string FakeDos::CurrentDirectory(int drive) {
  const auto found = current_dirs_.find(drive);
  return found == current_dirs_.end() ? "\\" : found->second;
}

// Stores the directory without its drive, so C:\APPS becomes \APPS; Canonical builds later
// relative paths from this value.
bool FakeDos::ChangeDirectory(std::string_view path) {
  const std::string key = Canonical(path);
  const auto found = entries_.find(key);
  if (found == entries_.end() || !found->second.directory) return false;
  const int drive = key[0] - 'A';
  current_dirs_[drive] = key.size() <= 3 ? std::string("\\") : key.substr(2);
  return true;
}

// Unknown drives give nullopt, and a drive without a SetFreeSpace value gets a fixed default.
std::optional<DiskFree> FakeDos::FreeSpace(int drive) {
  if (!DriveExists(drive)) return std::nullopt;
  const auto found = free_space_.find(drive);
  if (found != free_space_.end()) return found->second;
  return DiskFree{1000, 4, 512};
}

// Returns the previous setting, so a caller can restore it.
bool FakeDos::SetCriticalErrorsFail(bool fail_quietly) {
  const bool previous = critical_errors_fail;
  critical_errors_fail = fail_quietly;
  return previous;
}

// Records each call together with the directory current at that time. When exec_succeeds is set
// and the program file exists, it throws ProgramExit{0}, so control leaves the caller at once
// instead of returning.
void FakeDos::Exec(std::string_view program, const std::vector<std::string>& arguments,
                   std::string_view command_tail) {
  const std::string directory = std::string(1, static_cast<char>('A' + current_drive_)) + ":" +
                                CurrentDirectory(current_drive_);
  exec_calls.push_back(
      ExecCall{std::string(program), arguments, std::string(command_tail), directory});
  if (exec_succeeds && HasFile(program)) throw ProgramExit{0};
}

namespace {
// Two lower-case hex digits of the low byte; for example, 0x1A5 gives "a5".
std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", value & 0xFF);
  return text;
}
}  // namespace

bool FakePalmtop::GraphicsCheck() {
  log.push_back(graphics ? "graphics_check ok" : "graphics_check fail");
  return graphics;
}

MachineType FakePalmtop::GetMachineType() {
  // Indexed by the enum's value, so each log name depends on these four strings following
  // MachineType's values in order.
  static const char* const kNames[] = {"95lx", "100lx", "200lx", "other"};
  log.push_back(std::string("machine_type ") + kNames[static_cast<int>(machine_type)]);
  return machine_type;
}

uint8_t FakePalmtop::GetZoom() {
  log.push_back("zoom_get " + Hex2(zoom_number));
  return zoom_number;
}

void FakePalmtop::SetZoom(uint8_t zoom) {
  zoom_number = zoom;
  log.push_back("zoom_set " + Hex2(zoom));
}

void FakePalmtop::GraphicsClosed() {
  mono_text = false;
  log.push_back("graphics_close");
}

void FakePalmtop::TextMode() {
  mono_text = true;
  log.push_back("text_mode");
}

void FakePalmtop::SetSerialPort(bool on) {
  serial_port = on;
  log.push_back(on ? "serial_port 1" : "serial_port 0");
}

void FakePalmtop::Service61(uint16_t ax) {
  char text[32];
  std::snprintf(text, sizeof text, "service61 %04x", ax);
  log.push_back(text);
}

void FakePalmtop::Service4E(uint8_t al) {
  log.push_back("service4e " + std::to_string(al));
}

void FakePalmtop::SetTimeout(uint16_t ticks) {
  timeout_ticks = ticks;
  log.push_back("timeout_set " + std::to_string(ticks));
}

uint8_t FakePalmtop::GetVolumeLevel() {
  log.push_back("volume_get " + std::to_string(volume));
  return volume;
}

void FakePalmtop::SetVolume(uint8_t level) {
  volume = level;
  log.push_back("volume_set " + std::to_string(level));
}

uint16_t FakePalmtop::BatteryVoltage(Battery battery) {
  const uint16_t raw = battery == Battery::kMain ? main_raw : backup_raw;
  log.push_back(std::string("battery_voltage ") +
                (battery == Battery::kMain ? "main " : "backup ") + std::to_string(raw));
  return raw;
}

// Builds the status word from the fake's flags. kNoAcAdapter is set when the adapter is absent,
// and battery type 1 sets kNickelCadmium. The word is logged as four hex digits.
uint16_t FakePalmtop::PowerStatus() {
  uint16_t status = 0;
  if (card_battery_low) status |= power_bit::kCardBatteryLow;
  if (charging) status |= power_bit::kCharging;
  if (!ac_adapter) status |= power_bit::kNoAcAdapter;
  if (battery_type == 1) status |= power_bit::kNickelCadmium;
  char text[32];
  std::snprintf(text, sizeof text, "power_status %04x", status);
  log.push_back(text);
  return status;
}

void FakePalmtop::SetBatteryType(uint16_t type) {
  battery_type = type;
  log.push_back("battery_type " + std::to_string(type));
}

void FakePalmtop::SetCharging(bool on) {
  charging = on;
  log.push_back(on ? "charging 1" : "charging 0");
}

// Clears first and then sets, so a bit in both masks ends up set. It logs the old and new values
// and returns the new one.
uint8_t FakePalmtop::ChangeDisplayBits(uint8_t clear_bits, uint8_t set_bits) {
  const uint8_t before = display_bits;
  display_bits = static_cast<uint8_t>((display_bits & ~clear_bits) | set_bits);
  log.push_back("display_bits " + Hex2(before) + " " + Hex2(display_bits));
  return display_bits;
}

bool FakePalmtop::SystemManagerLoaded() {
  log.push_back(system_manager ? "system_manager yes" : "system_manager no");
  return system_manager;
}

void KeyQueue::Type(std::string_view text) {
  for (char c : text) keys.push_back(key::OfChar(c));
}

// A click is queued as a kPointerStep marker in `keys`, with its coordinates kept aside in the
// same order, so clicks and typed keys keep their relative order.
void KeyQueue::Click(int x, int y, bool second) {
  keys.push_back(kPointerStep);
  pointers_.push_back({x, y, second, 0});
}

void KeyQueue::Wheel(int notches) {
  keys.push_back(kPointerStep);
  pointers_.push_back({0, 0, false, notches});
}

// Counts every read. Pointer markers at the front are resolved against the screen's current
// layout, their keys are put in front, and the loop repeats, so a click that yields no keys is
// simply skipped. Once the queue is empty, each read returns Esc and is counted in
// reads_after_end, which lets a loop under test end.
KeyCode KeyQueue::ReadKey() {
  ++reads;
  while (!keys.empty() && keys.front() == kPointerStep) {
    keys.pop_front();
    const Pointer pointer = pointers_.front();
    pointers_.pop_front();
    const ScreenLayout& layout = screen->Layout();
    const KeySequence got = pointer.notches != 0
                                ? layout.Wheel(pointer.notches)
                                : layout.Click(pointer.x, pointer.y, pointer.second);
    keys.insert(keys.begin(), got.begin(), got.end());
  }
  if (keys.empty()) {
    ++reads_after_end;
    return key::kEsc;
  }
  const KeyCode code = keys.front();
  keys.pop_front();
  return code;
}

}  // namespace qel::testing
