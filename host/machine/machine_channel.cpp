/*
 * Encodes and decodes the channel's short messages between loader and qel, sends and receives one
 * message per packet, and maps the shared framebuffer. Keys and click coordinates travel as
 * little-endian 16-bit words, the wheel as one signed byte; the decoders check the exact length
 * and leading byte and give nothing otherwise. SharedFrame either creates the memory file sized to
 * one Framebuffer or maps one it is handed after checking its size, and releases the mapping and
 * descriptor when destroyed.
 */
#include "host/machine/machine_channel.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace qel {

std::string KeyMessage(KeyCode code) {
  // Low byte first: code 0x013B becomes 'k', 0x3B, 0x01.
  return {channel::kKey, static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

std::optional<KeyCode> KeyOfMessage(std::string_view message) {
  if (message.size() != 3 || message[0] != channel::kKey) return std::nullopt;
  return static_cast<KeyCode>(static_cast<uint8_t>(message[1]) | static_cast<uint8_t>(message[2])
                                                                     << 8);
}

namespace {

void PutWord(std::string& message, int value) {
  // Narrowing through int16_t keeps a negative value's two's-complement bits, so -1 is sent as
  // 0xFF 0xFF.
  const auto word = static_cast<uint16_t>(static_cast<int16_t>(value));
  message += static_cast<char>(word & 0xFF);
  message += static_cast<char>(word >> 8);
}

int WordAt(std::string_view message, size_t at) {
  const auto word = static_cast<uint16_t>(static_cast<uint8_t>(message[at]) |
                                          static_cast<uint8_t>(message[at + 1]) << 8);
  // Reading the word back as int16_t restores the sign: 0xFF 0xFF gives -1.
  return static_cast<int16_t>(word);
}

}  // namespace

std::optional<std::string> PointerMessage(const WindowInput& input) {
  std::string message;
  if (input.kind == WindowInput::Kind::kClick) {
    message += channel::kClick;
    // Clamped to the signed 16-bit range first, so a far coordinate saturates instead of wrapping:
    // 40000 is sent as 32767.
    PutWord(message, std::clamp(input.x, -0x8000, 0x7FFF));
    PutWord(message, std::clamp(input.y, -0x8000, 0x7FFF));
    message += static_cast<char>(input.second ? 1 : 0);
    return message;
  }
  if (input.kind == WindowInput::Kind::kWheel) {
    message += channel::kWheel;
    // Clamped to ±127 so the count fits one signed byte.
    message += static_cast<char>(static_cast<int8_t>(std::clamp(input.notches, -127, 127)));
    return message;
  }
  return std::nullopt;
}

std::optional<WindowInput> PointerOfMessage(std::string_view message) {
  if (message.size() == 6 && message[0] == channel::kClick) {
    return WindowInput::Click(WordAt(message, 1), WordAt(message, 3), message[5] != 0);
  }
  if (message.size() == 2 && message[0] == channel::kWheel) {
    return WindowInput::Wheel(static_cast<int8_t>(message[1]));
  }
  return std::nullopt;
}

bool SendChannelMessage(int fd, std::string_view message) {
  for (;;) {
    const ssize_t sent = send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    // Only an interruption by a signal is retried; MSG_NOSIGNAL turns a vanished peer into an
    // error return instead of SIGPIPE.
    if (sent >= 0) return true;
    if (errno != EINTR) return false;
  }
}

std::optional<std::string> ReceiveChannelMessage(int fd) {
  char buffer[channel::kLongestMessage];
  for (;;) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    // A return of zero means the peer closed; it, like any error other than EINTR, gives nothing.
    if (got > 0) return std::string(buffer, static_cast<size_t>(got));
    if (got < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

std::unique_ptr<SharedFrame> SharedFrame::Create(std::string& error) {
  const int fd = memfd_create("qel-screen", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, sizeof(Framebuffer)) != 0) {
    error = std::string("no shared screen memory: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  std::unique_ptr<SharedFrame> shared = Map(fd, error);
  // Placement new constructs a blank Framebuffer in the fresh mapping; Map on its own only
  // reinterprets bytes that are already there.
  if (shared) shared->frame_ = new (shared->memory_) Framebuffer;
  return shared;
}

std::unique_ptr<SharedFrame> SharedFrame::Map(int fd, std::string& error) {
  struct stat status {};
  // Rejects any descriptor that is not a regular file of exactly one Framebuffer's size, so the
  // mapping always covers the whole struct.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size != static_cast<off_t>(sizeof(Framebuffer))) {
    error = "not a shared framebuffer";
    return nullptr;
  }
  void* memory = mmap(nullptr, sizeof(Framebuffer), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    error = std::string("cannot map the shared framebuffer: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SharedFrame> shared(new SharedFrame);
  // From here the object owns the descriptor and the mapping, and closes and unmaps both in its
  // destructor.
  shared->fd_ = fd;
  shared->memory_ = memory;
  // std::launder lets the pointer reach the Framebuffer held in the shared bytes, which another
  // mapping of the same file may have written.
  shared->frame_ = std::launder(reinterpret_cast<Framebuffer*>(memory));
  return shared;
}

SharedFrame::~SharedFrame() {
  if (memory_ != nullptr) munmap(memory_, sizeof(Framebuffer));
  if (fd_ >= 0) close(fd_);
}

}  // namespace qel
