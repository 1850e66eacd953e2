#pragma once
// The copy of the programs' output on the loader's standard output, for a
// log or a pipe. It must never hold the session up: the machine writes it
// between keys and frames, so a reader that stops reading (a pipe into
// `sleep`, a pager left open) would otherwise freeze the window with it.
//
// Writes never wait: the copy goes through a description of its own that
// does not block (or a send that does not), what the reader does not take
// waits here up to a bound, and past the bound the output is dropped until
// the reader has taken all that waits. Then one note in the copy says how
// much is missing there. A reader that went away gets nothing more.

#include <chrono>
#include <string>
#include <string_view>

namespace qel {

class OutputCopy {
 public:
  // What waits for a slow reader at most; the pipe itself holds as much again.
  static constexpr size_t kMostWaiting = 64 * 1024;

  // `fd` -1: no copy. The descriptor stays the caller's; its own flags are
  // left as they are, since others may share them (a shell's pipeline).
  explicit OutputCopy(int fd);
  ~OutputCopy();
  OutputCopy(const OutputCopy&) = delete;
  OutputCopy& operator=(const OutputCopy&) = delete;

  // Queues `bytes` and writes what the reader takes now.
  void Add(std::string_view bytes);
  // Writes what waits, as far as the reader takes it now.
  void Write();
  // Something waits for the reader: poll fd() for room.
  bool Waiting() const { return !waiting_.empty() || dropped_ > 0; }
  int fd() const { return fd_; }
  // Output dropped since the last note (for tests).
  size_t dropped() const { return dropped_; }

  // At the session's end: what waits, and the note of what was dropped,
  // for a reader that comes within `most`; the rest is lost.
  void Finish(std::chrono::milliseconds most);

  // The note that stands where output was dropped.
  static std::string DropNote(size_t bytes);

 private:
  enum class Way { kNone, kWrite, kSend, kWhenPolled };

  // Bytes written now, or -1 when the reader can take none now.
  ssize_t Put(std::string_view bytes);

  int fd_ = -1;
  bool own_ = false;  // fd_ is a description of our own
  Way way_ = Way::kNone;
  std::string waiting_;
  size_t dropped_ = 0;
  bool mid_line_ = false;  // the last byte queued ended no line
};

}  // namespace qel
