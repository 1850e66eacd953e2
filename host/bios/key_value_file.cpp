#include "host/bios/key_value_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace qel {
namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// By hand: the library's search for any of a set of characters looks each
// character up in the set, several times a value.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

// Far beyond any state file the host writes or a user would type.
constexpr size_t kMaxFileBytes = 1 << 20;

}  // namespace

KeyValueFile KeyValueFile::Load(const RootFiles& files, const std::string& path) {
  const std::optional<std::string> text = files.ReadWhole(path, kMaxFileBytes + 1);
  if (text && text->size() <= kMaxFileBytes) return Parse(*text);
  KeyValueFile file;
  struct stat info;
  file.replaceable_ = !text && lstat(path.c_str(), &info) != 0 && errno == ENOENT;
  return file;
}

KeyValueFile KeyValueFile::Parse(std::string_view text) {
  KeyValueFile file;
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  file.lines_.reserve(lines);
  file.keys_.reserve(lines);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    file.lines_.emplace_back(text.substr(0, end));
    file.NoteKeyOf(file.lines_.size() - 1);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return file;
}

void KeyValueFile::NoteKeyOf(size_t index) {
  if (keys_.size() <= index) keys_.resize(index + 1);
  const std::string_view line = lines_[index];
  const size_t equals = line.find('=');
  KeyPlace place;
  if (equals != std::string_view::npos) {
    size_t at = 0, end = equals;
    while (at < end && Blank(line[at])) ++at;
    while (end > at && Blank(line[end - 1])) --end;
    place = {static_cast<uint32_t>(at), static_cast<uint32_t>(end - at), true};
  }
  keys_[index] = place;
}

// The last line of the key: a line added at the end of the file by hand
// overrides the one the machine wrote above it.
std::optional<size_t> KeyValueFile::LineOf(std::string_view key) const {
  // The text before a line's first "=", trimmed, is its key; no key holds
  // an "=" of its own.
  if (std::find(key.begin(), key.end(), '=') != key.end()) return std::nullopt;
  if (!key.empty() && !Blank(key.front()) && !Blank(key.back())) {
    // Such a key is found by where each line's key lies.
    for (size_t i = lines_.size(); i-- > 0;) {
      const KeyPlace& place = keys_[i];
      if (place.any && place.length == key.size() && lines_[i][place.at] == key[0] &&
          std::string_view(lines_[i]).substr(place.at, place.length) == key) {
        return i;
      }
    }
    return std::nullopt;
  }
  const auto blank = Blank;
  for (size_t i = lines_.size(); i-- > 0;) {
    const std::string_view line = lines_[i];
    size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    // Most lines differ in their first letter: a cheap look first.
    if (line.size() - at < key.size() || (!key.empty() && line[at] != key[0]) ||
        line.compare(at, key.size(), key) != 0) {
      continue;
    }
    at += key.size();
    while (at < line.size() && blank(line[at])) ++at;
    if (at < line.size() && line[at] == '=') return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> KeyValueFile::View(std::string_view key) const {
  const std::optional<size_t> line = LineOf(key);
  if (!line) return std::nullopt;
  const std::string_view text = lines_[*line];
  return Trim(text.substr(text.find('=') + 1));
}

std::optional<std::string> KeyValueFile::Get(std::string_view key) const {
  const std::optional<std::string_view> value = View(key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

namespace {

bool LineIs(std::string_view line, std::string_view key, std::string_view value) {
  return line.size() == key.size() + 1 + value.size() && line.starts_with(key) &&
         line[key.size()] == '=' && line.ends_with(value);
}

}  // namespace

bool KeyValueFile::Holds(std::string_view key, std::string_view value) const {
  const std::optional<size_t> at = LineOf(key);
  return at && LineIs(lines_[*at], key, value);
}

void KeyValueFile::Set(std::string_view key, std::string_view value) {
  const std::optional<size_t> at = LineOf(key);
  // Most keys are set to what they hold already: the line stays.
  if (at && LineIs(lines_[*at], key, value)) return;
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append(1, '=').append(value);
  if (at) {
    lines_[*at] = std::move(line);
    NoteKeyOf(*at);
  } else {
    lines_.push_back(std::move(line));
    NoteKeyOf(lines_.size() - 1);
  }
}

std::string KeyValueFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

bool KeyValueFile::Save(const RootFiles& files, const std::string& path, Lasting lasting) const {
  return replaceable_ && files.WriteWhole(path, Text(), lasting);
}

}  // namespace qel
