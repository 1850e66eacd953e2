#pragma once
// Where the PC tools read and write. A path that starts with a drive letter
// and ":" ("c:\apps\top.icn") is a DOS path on the palmtop and is found under
// the palmtop root by the host palmtop's own drive rules, so it never leads
// outside the root; any other path is a host path taken as it stands.
// Files are written beside their place and renamed into it once complete, so
// a half-written file is never left.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {
class HostDos;
}

namespace qel::tools {

// A failure a tool reports in one line and then goes on or stops.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest file a tool reads: far above any list, icon or icon picture.
inline constexpr size_t kMaxReadBytes = 16 * 1024 * 1024;

class ToolFiles {
 public:
  // `root` is the palmtop root for DOS paths; without one a DOS path is refused.
  explicit ToolFiles(std::optional<std::string> root);
  ~ToolFiles();
  ToolFiles(const ToolFiles&) = delete;
  ToolFiles& operator=(const ToolFiles&) = delete;

  static bool IsDosPath(const std::string& path);

  // The whole file; throws ToolError naming the path.
  std::vector<uint8_t> Read(const std::string& path) const;
  // Throws ToolError saying why `path` cannot be written: a folder stands
  // there, the file is read-only (QEL leaves such a file as it is, and so do
  // the tools), its folder does not exist, or DOS would refuse its name.
  void CheckWritable(const std::string& path) const;
  // Replaces or creates the file with `bytes`, a replaced file keeping its
  // mode; throws ToolError (after CheckWritable's reasons, or a failed
  // write), and then the old file, if any, is as it was.
  void Write(const std::string& path, std::span<const uint8_t> bytes) const;
  // The key under which two paths name the same file: a DOS path in one
  // case, as DOS names are; a host path as it is spelled.
  static std::string SameFileKey(const std::string& path);

  bool IsFolder(const std::string& path) const;
  // A file name inside a folder, in the folder's own kind of path.
  static std::string InFolder(const std::string& folder, const std::string& name);
  // The last name of a path without its extension ("c:\art\top.png" gives "top").
  static std::string BaseName(const std::string& path);

 private:
  HostDos& Dos(const std::string& path) const;
  void WriteHost(const std::string& path, std::span<const uint8_t> bytes) const;
  void WriteDos(const std::string& path, std::span<const uint8_t> bytes) const;

  std::optional<std::string> root_;
  mutable std::unique_ptr<HostDos> dos_;  // made at the first DOS path
};

}  // namespace qel::tools
