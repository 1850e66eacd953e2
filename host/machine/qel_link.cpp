/*
 * Keeps the loader's side of one qel's channel. Open makes a socket pair and lists the shared
 * screen, qel's end and any reports among the descriptors to inherit. Started then drops the
 * loader's copy of qel's end. Next reads qel's messages without waiting and records whether
 * graphics show, a key is wanted and qel handed over. Answers and inputs go out through Send,
 * which does nothing once the channel is closed; every input given ends the current key wait.
 */
#include "host/machine/qel_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qel {

bool QelLink::Open(const SharedFrame& screen, const ReportPipe* quit_report,
                   const ReportPipe* launch_report, std::vector<std::string>& environment,
                   std::vector<int>& inherited, std::string& failure) {
  // A channel still open from the last qel is closed first, so each Open starts fresh.
  Close();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    failure = std::strerror(errno);
    return false;
  }
  fd_ = pair[0];
  qel_end_ = pair[1];
  handed_over_ = false;
  // Each descriptor is given the number 3 and on, in the order of `inherited`.
  const auto inherit = [&](const char* variable, int fd) {
    // With `inherited` empty at the call, the screen gets descriptor 3 and the channel 4; the
    // reports follow only when present and open, taking 5 and 6.
    environment.push_back(std::string(variable) + "=" + std::to_string(3 + inherited.size()));
    inherited.push_back(fd);
  };
  inherit(kMachineScreenVariable, screen.fd());
  inherit(kMachineChannelVariable, qel_end_);
  if (quit_report != nullptr && quit_report->ok()) {
    inherit(kQuitReportVariable, quit_report->write_fd());
  }
  if (launch_report != nullptr && launch_report->ok()) {
    inherit(kLaunchReportVariable, launch_report->write_fd());
  }
  return true;
}

void QelLink::Started(bool started) {
  // qel has received its end at start, so the loader closes its copy; otherwise the socket would
  // stay open and Next would never see qel's end close.
  if (qel_end_ >= 0) close(qel_end_);
  qel_end_ = -1;
  if (!started) Close();
  graphics_ = key_wanted_ = false;
}

void QelLink::Close() {
  if (fd_ >= 0) close(fd_);
  if (qel_end_ >= 0) close(qel_end_);
  fd_ = qel_end_ = -1;
  graphics_ = key_wanted_ = false;
}

QelLink::Event QelLink::Next() {
  while (fd_ >= 0) {
    char buffer[channel::kLongestMessage];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    // MSG_DONTWAIT makes an empty socket fail with EAGAIN, which means nothing to read yet.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Event::kNone;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // qel's end closes at its exec, or with its death.
      Close();
      return Event::kGone;
    }
    // Only the leading byte decides the event; an unknown message is reported as kOther and
    // changes no state.
    switch (buffer[0]) {
      case channel::kOpenGraphics:
        graphics_ = true;
        return Event::kOpened;
      case channel::kCloseGraphics:
        graphics_ = false;
        return Event::kClosed;
      case channel::kReadKey:
        key_wanted_ = true;
        return Event::kKeyWanted;
      case channel::kHandOver:
        handed_over_ = true;
        return Event::kHandOver;
      default:
        return Event::kOther;
    }
  }
  return Event::kNone;
}

void QelLink::TextBack() { Send(std::string(1, channel::kTextBack)); }

void QelLink::HandedOver(int columns, int rows) {
  std::string message(1, channel::kHandedOver);
  for (const int value : {columns, rows}) {
    // Columns, then rows, each as two little-endian bytes: 80 columns become 0x50 0x00.
    message += static_cast<char>(value & 0xFF);
    message += static_cast<char>(value >> 8 & 0xFF);
  }
  Send(message);
}

// Each answer to a key wait ends that wait: the next key needs a request of
// its own.
void QelLink::GiveKey(KeyCode code) {
  key_wanted_ = false;
  Send(KeyMessage(code));
}

void QelLink::GivePointer(const std::string& message) {
  key_wanted_ = false;
  Send(message);
}

void QelLink::GiveClose() {
  key_wanted_ = false;
  Send(std::string(1, channel::kClose));
}

void QelLink::GiveQuit() {
  key_wanted_ = false;
  Send(std::string(1, channel::kQuit));
}

void QelLink::Send(const std::string& message) {
  if (fd_ >= 0) SendChannelMessage(fd_, message);
}

}  // namespace qel
