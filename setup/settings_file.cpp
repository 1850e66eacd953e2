#include "setup/settings_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>

namespace qel {
namespace {

// The keys the five text lines are written with; reading skips whatever word
// stands first, so a hand-edited key changes nothing.
struct TextLine {
  const char* key;
  std::string ShellSettings::*field;
  size_t max_chars;
};
constexpr std::array<TextLine, 5> kTextLines{{
    {"OWNER:", &ShellSettings::owner, kOwnerTextMax},
    {"TITLE:", &ShellSettings::owner_title, kOwnerTextMax},
    {"COMPANY:", &ShellSettings::owner_company, kOwnerTextMax},
    {"ICONS:", &ShellSettings::icon_directory, kPathTextMax},
    {"TOPCARD:", &ShellSettings::top_card_path, kPathTextMax},
}};

// The eight numbers follow the texts, one a line, in this order. Each is a
// 16-bit word in the file; the signed fields are written as their unsigned
// form, as the palmtop's "%u" prints them.
enum class Kind { kSigned, kUnsigned };
struct NumberLine {
  Kind kind;
  int16_t ShellSettings::*signed_field;
  uint16_t ShellSettings::*unsigned_field;
};
constexpr std::array<NumberLine, 8> kNumberLines{{
    {Kind::kSigned, &ShellSettings::selection, nullptr},
    {Kind::kSigned, &ShellSettings::first_visible, nullptr},
    {Kind::kUnsigned, nullptr, &ShellSettings::skip_top_card},
    {Kind::kUnsigned, nullptr, &ShellSettings::pause_on_return},
    {Kind::kUnsigned, nullptr, &ShellSettings::show_top_card},
    {Kind::kUnsigned, nullptr, &ShellSettings::small_names},
    {Kind::kSigned, &ShellSettings::saved_zoom, nullptr},
    {Kind::kUnsigned, nullptr, &ShellSettings::fresh_start},
}};

// Lines of a DOS text file: LF ends a line, a CR before it is dropped, and
// Ctrl-Z ends the file. A line is kept whole up to a limit far beyond any
// field, so an over-long line is one line and never spills into the next.
class LineReader {
 public:
  LineReader(Dos& dos, int handle) : dos_(dos), handle_(handle) {}

  std::optional<std::string> Next() {
    std::string line;
    bool any = false;
    // The bytes as far as the line's end, a Ctrl-Z or the buffer's end go
    // into the line together.
    while (!ended_ && (position_ < filled_ || Fill())) {
      const uint8_t* const from = buffer_.data() + position_;
      const uint8_t* const end = buffer_.data() + filled_;
      const uint8_t* stop = from;
      while (stop != end && *stop != '\n' && *stop != kCtrlZ) ++stop;
      const size_t length = static_cast<size_t>(stop - from);
      line.append(reinterpret_cast<const char*>(from), std::min(length, kKeptChars - line.size()));
      position_ += length;
      any = any || length > 0;
      if (stop == end) continue;
      ++position_;
      if (*stop == kCtrlZ) {
        ended_ = true;
        break;
      }
      any = true;
      break;
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

 private:
  static constexpr size_t kKeptChars = 512;
  static constexpr int kCtrlZ = 0x1A;

  bool Fill() {
    const int read = dos_.Read(handle_, buffer_);
    if (read <= 0) {
      ended_ = true;
      return false;
    }
    filled_ = static_cast<size_t>(read);
    position_ = 0;
    return true;
  }

  Dos& dos_;
  int handle_;
  std::array<uint8_t, 256> buffer_{};
  size_t filled_ = 0;
  size_t position_ = 0;
  bool ended_ = false;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The value of a text line: the first word (the key) and the blanks after it
// skipped, trailing blanks kept. Empty when nothing follows the key.
std::string_view ValueOf(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  while (at < line.size() && IsBlank(line[at])) ++at;
  return line.substr(at);
}

// A decimal number with an optional sign and blanks around it, within what a
// 16-bit word holds in either reading (-32768 to 65535).
std::optional<uint16_t> ParseWord(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  const bool plus = !line.empty() && line.front() == '+';
  if (plus) line.remove_prefix(1);
  if (line.empty() || (plus && line.front() == '-')) return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc{} || end != line.data() + line.size()) return std::nullopt;
  if (value < -32768 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

void StoreWord(ShellSettings& settings, const NumberLine& line, uint16_t word) {
  if (line.kind == Kind::kSigned) {
    settings.*line.signed_field = static_cast<int16_t>(word);
  } else {
    settings.*line.unsigned_field = word;
  }
}

uint16_t WordOf(const ShellSettings& settings, const NumberLine& line) {
  return line.kind == Kind::kSigned ? static_cast<uint16_t>(settings.*line.signed_field)
                                    : settings.*line.unsigned_field;
}

void ReadSettings(LineReader& reader, ShellSettings& settings) {
  for (const TextLine& text : kTextLines) {
    const std::optional<std::string> line = reader.Next();
    if (!line) return;
    const std::string_view value = ValueOf(*line);
    if (!value.empty()) settings.*text.field = std::string(value.substr(0, text.max_chars));
  }
  for (const NumberLine& number : kNumberLines) {
    const std::optional<std::string> line = reader.Next();
    if (!line) return;
    const std::optional<uint16_t> word = ParseWord(*line);
    if (!word) return;
    StoreWord(settings, number, *word);
  }
}

}  // namespace

void LoadSettings(Dos& dos, ShellSettings& settings) {
  const int handle = dos.Open(kSettingsPath, OpenMode::kRead);
  if (handle < 0) return;
  LineReader reader(dos, handle);
  ReadSettings(reader, settings);
  dos.Close(handle);
}

std::string SettingsText(const ShellSettings& settings) {
  std::string text;
  text.reserve(5 * (8 + 1 + kPathTextMax + 2) + 8 * (5 + 2));  // the longest file, at once
  for (const TextLine& line : kTextLines) {
    const std::string& value = settings.*line.field;
    text += line.key;
    text += ' ';
    text += std::string_view(value).substr(0, line.max_chars);
    text += "\r\n";
  }
  for (const NumberLine& line : kNumberLines) {
    char digits[8];
    const char* end = std::to_chars(digits, digits + sizeof digits, WordOf(settings, line)).ptr;
    text.append(digits, static_cast<size_t>(end - digits)).append("\r\n");
  }
  return text;
}

namespace {

// Most saves change a digit or two of a file of the same length: the quit
// after a start, the launch after a move. Such a file takes the new text
// over its old bytes in one write, which a kill cannot cut in two, so
// nothing needs writing beside it: a file moved over another (or cut to
// nothing) costs the host's file system a flush of it at once, and the
// palmtop's flash a fresh file. A file that holds the text already is not
// written at all. False when the file is not there, another length, or
// refuses writing in place (read-only, a second link): the long way then.
bool SavedInPlace(Dos& dos, std::string_view text) {
  const int handle = dos.Open(kSettingsPath, OpenMode::kReadWrite);
  if (handle < 0) return false;
  std::array<uint8_t, 640> bytes;  // more than the longest settings text
  size_t got = 0;
  while (got <= text.size() && got < bytes.size()) {
    const int n = dos.Read(handle, std::span(bytes).subspan(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bool saved = false;
  if (got == text.size()) {
    saved = std::equal(text.begin(), text.end(), bytes.begin()) ||
            (dos.Seek(handle, 0, SeekFrom::kStart) == 0 &&
             dos.Write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size())) == static_cast<int>(text.size()));
  }
  return dos.Close(handle) && saved;
}

}  // namespace

// Any other file is written beside the old one and moved over it when
// complete, as the list is: a short settings file reads as a fresh start, so
// a save cut off halfway must leave the old file, not a torn one.
void SaveSettings(Dos& dos, const ShellSettings& settings) {
  const std::string text = SettingsText(settings);
  if (SavedInPlace(dos, text)) return;
  const int handle = dos.Create(kSettingsTempPath);
  if (handle < 0) return;
  const int written =
      dos.Write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const bool closed = dos.Close(handle);
  if (written != static_cast<int>(text.size()) || !closed ||
      !dos.ReplaceFile(kSettingsTempPath, kSettingsPath)) {
    dos.Delete(kSettingsTempPath);
  }
}

}  // namespace qel
