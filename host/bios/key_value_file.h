#pragma once
// A text file of "key=value" lines, such as the simulated palmtop's state.
// Lines it does not know (comments, other keys) are kept as they were, and a
// save replaces the file in one step so that a reader never sees half of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/drives/root_files.h"

namespace qel {

class KeyValueFile {
 public:
  // A missing or unreadable file reads as empty. The file is opened by the
  // palmtop root's rules: one outside the root is as good as missing.
  static KeyValueFile Load(const RootFiles& files, const std::string& path);
  static KeyValueFile Parse(std::string_view text);

  // A key given on several lines has the value of the last one.
  std::optional<std::string> Get(std::string_view key) const;
  // The same, as a view into the file: valid until the file changes.
  std::optional<std::string_view> View(std::string_view key) const;
  // Replaces the key's (last) line, or adds one at the end.
  void Set(std::string_view key, std::string_view value);
  // Whether Set(key, value) would leave the file as it is.
  bool Holds(std::string_view key, std::string_view value) const;
  // How far a save goes before it returns (see RootFiles::Lasting).
  using Lasting = RootFiles::Lasting;
  // Writes a temporary file beside `path` and renames it over `path`. A file
  // that was there but could not be read (or was too big to be a key file) is
  // left alone rather than replaced by what little was understood of it.
  bool Save(const RootFiles& files, const std::string& path,
            Lasting lasting = Lasting::kSynced) const;
  std::string Text() const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::optional<size_t> LineOf(std::string_view key) const;
  void NoteKeyOf(size_t line);

  std::vector<std::string> lines_;
  // Where each line's key lies in it (the trimmed text before its first
  // "="; none without one): a look-up compares lengths and letters, not the
  // lines' blanks. Kept with the lines.
  struct KeyPlace {
    uint32_t at = 0, length = 0;
    bool any = false;
  };
  std::vector<KeyPlace> keys_;
  bool replaceable_ = true;
};

}  // namespace qel
