#pragma once
// A text file of "key=value" lines, such as the simulated palmtop's state.
// Lines it does not know (comments, other keys) are kept as they were, and a
// save replaces the file in one step so that a reader never sees half of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

class KeyValueFile {
 public:
  // A missing or unreadable file reads as empty.
  static KeyValueFile Load(const std::string& path);

  // A key given on several lines has the value of the last one.
  std::optional<std::string> Get(std::string_view key) const;
  // Replaces the key's (last) line, or adds one at the end.
  void Set(std::string_view key, std::string_view value);
  // Writes a temporary file beside `path` and renames it over `path`.
  bool Save(const std::string& path) const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::optional<size_t> LineOf(std::string_view key) const;

  std::vector<std::string> lines_;
};

}  // namespace qel
