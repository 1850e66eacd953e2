#pragma once
// The one place where the host palmtop opens host files under the palmtop
// root. Whatever a user plants inside the root (a link to a file outside, a
// hard link, a link at the name of a temporary file), no file outside it is
// read or written:
// - a path must resolve, links and all, to a place inside the root;
// - a path spelled plainly below the root, with no link on the way, is opened
//   in one call that the kernel keeps beneath the root's folder, so even a
//   folder swapped for a link meanwhile leads nowhere outside;
// - the file is opened by its resolved path with O_NOFOLLOW, so a link put in
//   its place after the check is not followed;
// - a new file is created with O_EXCL, so nothing already at its name (a file,
//   a link, a dangling link) is opened instead;
// - an existing file is never written in place: its new contents go to a
//   temporary beside it that is renamed over it when complete, which breaks a
//   hard link instead of writing through it and leaves the old file whole
//   until the new one is.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

class RootFiles {
 public:
  explicit RootFiles(const std::string& root);
  ~RootFiles();
  RootFiles(const RootFiles&) = delete;
  RootFiles& operator=(const RootFiles&) = delete;

  const std::string& root() const { return root_; }

  // Whether `host_path`, links and all, names an existing place inside the root.
  bool Inside(const std::string& host_path) const;

  // An existing regular file inside the root, for reading; -1 when there is none.
  int OpenForReading(const std::string& host_path) const;
  // The same for writing in place; a file with more than one link is refused.
  int OpenForWriting(const std::string& host_path, bool also_read) const;
  // The quick way for both: only a file whose path below the root has no
  // link and no odd spelling, so that it is exactly what the names say.
  // -1 otherwise; the caller then finds the file the general way.
  int OpenPlain(const std::string& host_path, bool for_writing, bool also_read) const;
  // Whether the root was resolved when this was made: only then does a path
  // below it without links lie inside it by its spelling alone.
  bool canonical() const { return canonical_; }
  // A new file in a directory inside the root; -1 when the name is taken.
  int CreateNew(const std::string& host_path) const;

  // The mode for new contents of an existing file: its own, when the file
  // may be replaced; nullopt when it may not: not a regular file, or one
  // that this user could not write in place, or read-only by its mode (no
  // write bit at all, as DOS's read-only attribute), which even root leaves
  // as it is.
  std::optional<unsigned> ReplaceableMode(const std::string& host_path) const;

  // New contents for an existing file, written beside it.
  struct Replacement {
    int fd = -1;
    std::string temporary;
    std::string target;  // the resolved file that the temporary replaces
  };
  std::optional<Replacement> BeginReplacing(const std::string& host_path) const;
  // How far a replacement goes before it returns: kSynced puts the new file
  // and its name on the disk; kVisible only renames it into place, so every
  // program reads it at once, and leaves the flushes to the caller.
  enum class Lasting { kSynced, kVisible };
  // Renames the temporary over the target (flushed first and after when
  // kSynced); on any failure the temporary is removed and the target left
  // as it was.
  bool FinishReplacing(Replacement& replacement, Lasting lasting = Lasting::kSynced) const;
  void AbandonReplacing(Replacement& replacement) const;

  // A small text file read whole (at most `max_bytes`); nullopt when it is
  // missing, outside the root or not a regular file.
  std::optional<std::string> ReadWhole(const std::string& host_path, size_t max_bytes) const;
  // Writes `text` as the file's whole content, replacing it in one step.
  bool WriteWhole(const std::string& host_path, std::string_view text,
                  Lasting lasting = Lasting::kSynced) const;

 private:
  std::optional<std::string> Resolved(const std::string& host_path) const;
  // The names below the root as the tail of `host_path` itself (which ends
  // in its terminator), or null.
  const char* PlainBelowRoot(const std::string& host_path) const;
  int OpenBeneath(const char* relative, int flags) const;

  std::string root_;  // canonical, no trailing "/"
  bool canonical_ = false;
  int root_fd_ = -1;                   // the root's folder, where plain paths are opened from
  mutable bool beneath_works_ = true;  // false where the kernel lacks openat2
};

}  // namespace qel
