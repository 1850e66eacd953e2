#include "host/bios/service_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace qel {

void ServiceLog::Append(std::string_view line) const {
  if (path_.empty()) return;
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // One write per line: appends of whole lines stay whole.
  const std::string text = std::string(line) + "\n";
  [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
  close(fd);
}

}  // namespace qel
