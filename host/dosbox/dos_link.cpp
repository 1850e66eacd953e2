/*
 * Encodes and decodes the link's packets and runs the interpreter's side of a ready launch. Each
 * message starts with its tag; the Put helpers append little-endian numbers and length-prefixed
 * texts, and FieldReader reads them back from just past the tag, so each decoder checks the tag,
 * reads the fields in order and rejects a packet that is cut short or has bytes left over.
 * RunReady forwards end signals over the link while it waits.
 */
#include "host/dosbox/dos_link.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "host/settings/host_environment.h"

namespace qel {
namespace {

void PutNumber(std::string& message, uint32_t value) {
  // Low byte first: 0x01020304 goes out as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) message += static_cast<char>((value >> shift) & 0xFF);
}

void PutText(std::string& message, std::string_view text) {
  PutNumber(message, static_cast<uint32_t>(text.size()));
  message += text;
}

// Reads a message's fields in turn; any field past its end makes the whole
// message unreadable.
class FieldReader {
 public:
  explicit FieldReader(std::string_view message) : message_(message) {}

  std::optional<uint32_t> Number() {
    // Callers check the tag first, so the message holds at least the tag byte and at_ never passes
    // its size; the subtraction cannot wrap.
    if (message_.size() - at_ < 4) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<uint32_t>(static_cast<uint8_t>(message_[at_ + i])) << (8 * i);
    }
    at_ += 4;
    return value;
  }
  std::optional<std::string> Text() {
    const std::optional<uint32_t> size = Number();
    // A length larger than what remains, as read from a truncated packet, fails here instead of
    // reading beyond the end.
    if (!size || message_.size() - at_ < *size) return std::nullopt;
    std::string text(message_.substr(at_, *size));
    at_ += *size;
    return text;
  }
  std::optional<uint8_t> Byte() {
    if (at_ >= message_.size()) return std::nullopt;
    return static_cast<uint8_t>(message_[at_++]);
  }
  bool AtEnd() const { return at_ == message_.size(); }

 private:
  std::string_view message_;
  size_t at_ = 1;  // past the tag
};

bool Tagged(std::string_view message, char tag) { return !message.empty() && message[0] == tag; }

// While the ready DOSBox has the program, a signal to end the interpreter
// asks the machine to end the program: sent from the handler itself, so
// that none falls between a look at a flag and the wait.
volatile sig_atomic_t g_link_fd = -1;
volatile sig_atomic_t g_end_asked = 0;
// Sets a flag and makes one send that does not wait, so the handler never blocks on a full socket;
// with g_link_fd at -1 it sends nothing.
void AskEnd(int) {
  g_end_asked = 1;
  const char end = dos_link::kEnd;
  if (g_link_fd >= 0) send(g_link_fd, &end, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};

}  // namespace

// After the 'R' tag come the setup text, the program text, the file count, then each file's path
// and bytes as texts. For setup "A", program "B" and no files that is 1 + 5 + 5 + 4 = 15 bytes.
std::string RequestMessage(const ReadyRequest& request) {
  std::string message(1, dos_link::kRun);
  PutText(message, request.setup);
  PutText(message, request.program);
  PutNumber(message, static_cast<uint32_t>(request.files.size()));
  for (const DosFile& file : request.files) {
    PutText(message, file.dos_path);
    PutText(message, file.bytes);
  }
  return message;
}

std::optional<ReadyRequest> RequestOfMessage(std::string_view message) {
  if (!Tagged(message, dos_link::kRun)) return std::nullopt;
  FieldReader fields(message);
  ReadyRequest request;
  std::optional<std::string> setup = fields.Text();
  std::optional<std::string> program = fields.Text();
  const std::optional<uint32_t> count = fields.Number();
  if (!setup || !program || !count) return std::nullopt;
  request.setup = std::move(*setup);
  request.program = std::move(*program);
  // A count larger than the files present fails at the first missing field; files are pushed one
  // by one, with nothing reserved for the count.
  for (uint32_t i = 0; i < *count; ++i) {
    std::optional<std::string> path = fields.Text();
    std::optional<std::string> bytes = fields.Text();
    if (!path || !bytes) return std::nullopt;
    request.files.push_back(DosFile{std::move(*path), std::move(*bytes)});
  }
  // Trailing bytes make the message unreadable, so a packet with more files than its count is
  // refused.
  if (!fields.AtEnd()) return std::nullopt;
  return request;
}

std::string EndMessage(const ProgramEnd& end) {
  std::string message(1, dos_link::kEnded);
  // Only the status's low byte travels: 257 arrives as 1.
  message += static_cast<char>(end.status & 0xFF);
  message += static_cast<char>(end.failed ? 1 : 0);
  PutText(message, end.message);
  return message;
}

std::optional<ProgramEnd> EndOfMessage(std::string_view message) {
  if (!Tagged(message, dos_link::kEnded)) return std::nullopt;
  FieldReader fields(message);
  const std::optional<uint8_t> status = fields.Byte();
  const std::optional<uint8_t> failed = fields.Byte();
  std::optional<std::string> text = fields.Text();
  if (!status || !failed || *failed > 1 || !text || !fields.AtEnd()) return std::nullopt;
  return ProgramEnd{*status, *failed == 1, std::move(*text)};
}

std::string PidMessage(pid_t pid) {
  std::string message(1, dos_link::kDosbox);
  PutNumber(message, static_cast<uint32_t>(pid));
  return message;
}

std::optional<pid_t> PidOfMessage(std::string_view message) {
  if (!Tagged(message, dos_link::kDosbox)) return std::nullopt;
  FieldReader fields(message);
  const std::optional<uint32_t> pid = fields.Number();
  // 0 and anything above 0x7FFFFFFF are refused: neither is a positive pid_t.
  if (!pid || !fields.AtEnd() || *pid == 0 || *pid > 0x7FFFFFFF) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

std::string TextMessage(char tag, std::string_view text) {
  std::string message(1, tag);
  PutText(message, text);
  return message;
}

std::optional<std::string> TextOfMessage(char tag, std::string_view message) {
  if (!Tagged(message, tag)) return std::nullopt;
  FieldReader fields(message);
  std::optional<std::string> text = fields.Text();
  if (!text || !fields.AtEnd()) return std::nullopt;
  return text;
}

bool SendLinkMessage(int fd, std::string_view message) {
  for (;;) {
    // A send on a sequenced-packet socket takes the whole message or fails, so the count is not
    // checked; MSG_NOSIGNAL makes a closed peer an error instead of SIGPIPE.
    const ssize_t sent = send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    if (sent >= 0) return true;
    if (errno != EINTR) return false;
  }
}

std::optional<std::string> ReceiveLinkMessage(int fd, bool wait, bool& gone) {
  gone = false;
  // A packet longer than kLongestMessage is cut to that length, as recv on a sequenced-packet
  // socket drops the rest.
  std::string buffer(dos_link::kLongestMessage, '\0');
  for (;;) {
    const ssize_t got = recv(fd, buffer.data(), buffer.size(), wait ? 0 : MSG_DONTWAIT);
    if (got > 0) {
      buffer.resize(static_cast<size_t>(got));
      return buffer;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    gone = true;
    return std::nullopt;
  }
}

int TakeLinkDescriptor(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return -1;
  const std::string text = value;
  // Removed before any check, so a bad value is not left for children to see either.
  unsetenv(variable);
  int fd = -1;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, fd);
  // Only descriptors 3 and up, past the standard streams; F_GETFD fails on a number that is not
  // open.
  if (error != std::errc() || stop != end || fd < 3 || fcntl(fd, F_GETFD) < 0) return -1;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
    return -1;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

std::unique_ptr<DosLink> DosLink::Take() {
  const int fd = TakeLinkDescriptor(kDosLinkVariable);
  if (fd < 0) return nullptr;
  return std::make_unique<DosLink>(fd);
}

DosLink::~DosLink() { close(fd_); }

void DosLink::TellDosbox(pid_t dosbox) { SendLinkMessage(fd_, PidMessage(dosbox)); }

void DosLink::TellBegun() { SendLinkMessage(fd_, std::string(1, dos_link::kBegun)); }

// The wait is a plain receive, which the loader does not take for a
// program waiting for its keys (as it takes a poll): a key script's next key
// waits for the program's end, as it waits while a cold DOSBox runs.
std::optional<ProgramEnd> DosLink::RunReady(const ReadyRequest& request) {
  sigset_t end_signals, outside;
  sigemptyset(&end_signals);
  for (const int signal_number : kEndSignals) sigaddset(&end_signals, signal_number);
  // Blocked while the handlers are set and the request is sent, so a signal arriving meanwhile
  // stays pending until g_link_fd is set and the request is out; unblocking then lets the handler
  // send 'E' behind the 'R'.
  sigprocmask(SIG_BLOCK, &end_signals, &outside);
  struct sigaction ask = {}, old[3] = {};
  ask.sa_handler = AskEnd;  // no SA_RESTART: the wait sees each one
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &ask, &old[i]);
  g_end_asked = 0;
  g_link_fd = fd_;
  // A signal from here on comes after the request, and asks its end.
  bool served = SendLinkMessage(fd_, RequestMessage(request));
  sigprocmask(SIG_SETMASK, &outside, nullptr);

  std::optional<ProgramEnd> end;
  // A reply of 'n' clears served and ends the loop; a message EndOfMessage cannot read leaves end
  // empty, and the wait goes on.
  while (served && !end) {
    bool gone = false;
    const std::optional<std::string> message = ReceiveLinkMessage(fd_, true, gone);
    if (gone) {
      end = ProgramEnd{1, false, "the loader went away while the program ran\n"};
    } else if (message && (*message)[0] == dos_link::kCannot) {
      served = false;
    } else if (message) {
      end = EndOfMessage(*message);
    }
  }

  g_link_fd = -1;
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &old[i], nullptr);
  // Asked to end before any DOSBox had the program: nothing is started.
  if (!served && g_end_asked != 0) return ProgramEnd{1, false, ""};
  return served ? end : std::nullopt;
}

}  // namespace qel
