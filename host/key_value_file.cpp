/*
 * Holds a key=value file as its raw lines. Get and Set find a key through LineOf, which searches
 * from the end, and Set touches only that line. Save writes all the lines to a temporary file and
 * renames it over the original.
 */
#include "host/key_value_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace qel {
namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

KeyValueFile KeyValueFile::Load(const std::string& path) {
  KeyValueFile file;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) file.lines_.push_back(line);
  return file;
}

// The last line of the key: a line added at the end of the file by hand
// overrides the one the machine wrote above it.
std::optional<size_t> KeyValueFile::LineOf(std::string_view key) const {
  // Counts down from the end; a line matches when it has an '=' and its trimmed left side equals
  // the key.
  for (size_t i = lines_.size(); i-- > 0;) {
    const std::string_view line = lines_[i];
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos && Trim(line.substr(0, equals)) == key) return i;
  }
  return std::nullopt;
}

std::optional<std::string> KeyValueFile::Get(std::string_view key) const {
  const std::optional<size_t> line = LineOf(key);
  if (!line) return std::nullopt;
  const std::string_view text = lines_[*line];
  // The value is everything after the first '=', trimmed, so "a = b=c" gives "b=c".
  return std::string(Trim(text.substr(text.find('=') + 1)));
}

void KeyValueFile::Set(std::string_view key, std::string_view value) {
  // A replaced line is rewritten without any blanks it had around '='.
  std::string line = std::string(key) + "=" + std::string(value);
  if (const std::optional<size_t> at = LineOf(key)) {
    lines_[*at] = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

bool KeyValueFile::Save(const std::string& path) const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  // The process id keeps two processes that save at once off each other's temporary file.
  const std::string temporary = path + ".new." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  // The rename happens only once the text is written, synced and closed; on any failure the
  // temporary file is removed and the original stays as it was.
  if (close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace qel
