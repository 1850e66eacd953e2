#include "host/front_ends/machine_front_end.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <charconv>
#include <cstdlib>
#include <deque>
#include <string>

#include "host/machine/machine_channel.h"
#include "host/settings/host_environment.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

class MachineScreen : public Screen {
 public:
  MachineScreen(std::unique_ptr<SharedFrame> shared, int channel)
      : shared_(std::move(shared)), channel_(channel) {}

  Framebuffer& Frame() override { return shared_->frame(); }
  void OpenGraphics() override {
    graphics_ = true;
    SendChannelMessage(channel_, std::string(1, channel::kOpenGraphics));
  }
  void CloseGraphics() override {
    graphics_ = false;
    // The loader clears the text screen when it sees the close, but it reads
    // the channel and the terminal apart: what qel or the program it starts
    // writes next must wait until the clear is done, or a busy loader may
    // wipe it. The loader speaks now only to answer (keys come only to a
    // key request), so the next message is the answer; a loader that has
    // gone away answers nothing.
    if (!SendChannelMessage(channel_, std::string(1, channel::kCloseGraphics))) return;
    while (const std::optional<std::string> message = ReceiveChannelMessage(channel_)) {
      if ((*message)[0] == channel::kTextBack) return;
    }
  }
  bool InGraphics() const override { return graphics_; }

 private:
  std::unique_ptr<SharedFrame> shared_;
  int channel_;
  bool graphics_ = false;
};

class MachineKeyboard : public Keyboard {
 public:
  MachineKeyboard(int channel, Screen& screen) : channel_(channel), screen_(screen) {}

  KeyCode ReadKey() override {
    if (closed_) throw CloseRequested{};
    // The rest of a click's keys come before anything the loader has.
    if (!pending_.empty()) {
      const KeyCode code = pending_.front();
      pending_.pop_front();
      return code;
    }
    bool ask = true;
    for (;;) {
      // A loader that has gone away gives no more keys: Esc leads to the
      // quit, as at the end of a key script.
      if (ask && !SendChannelMessage(channel_, std::string(1, channel::kReadKey))) return key::kEsc;
      ask = false;
      const std::optional<std::string> message = ReceiveChannelMessage(channel_);
      if (!message) return key::kEsc;
      if (const std::optional<KeyCode> code = KeyOfMessage(*message)) return *code;
      if (const std::optional<WindowInput> pointer = PointerOfMessage(*message)) {
        // Mapped now, against the screen as it stands while qel waits: a
        // click on nothing asks for the next input.
        const KeySequence keys = KeysOfPointer(screen_.Layout(), *pointer);
        if (keys.empty()) {
          ask = true;
          continue;
        }
        pending_.assign(keys.begin() + 1, keys.end());
        return keys.front();
      }
      if ((*message)[0] == channel::kClose) {
        closed_ = true;
        throw CloseRequested{};
      }
      if ((*message)[0] == channel::kQuit) throw ProgramExit{kQuitCode};
    }
  }

 private:
  int channel_;
  Screen& screen_;
  std::deque<KeyCode> pending_;
  bool closed_ = false;
};

// The loader sizes the terminal for the zoom the launch has just set, and
// answers: only then may the command interpreter start. A loader that has
// gone away answers nothing, and nothing waits for it. The launch's link
// to the machine goes to the command interpreter, and to nothing else.
void HandOver(int channel_fd, int dos_link) {
  if (dos_link >= 0 && fcntl(dos_link, F_SETFD, 0) == 0) {
    setenv(kDosLinkVariable, std::to_string(dos_link).c_str(), 1);
  }
  if (!SendChannelMessage(channel_fd, std::string(1, channel::kHandOver))) return;
  while (const std::optional<std::string> message = ReceiveChannelMessage(channel_fd)) {
    if ((*message)[0] == channel::kHandedOver) return;
  }
}

// The launch's link (QEL_DOS_LINK), when the loader gave one: a socket, kept
// from everything qel might start but the command interpreter.
int TakeDosLink() {
  const char* value = std::getenv(kDosLinkVariable);
  if (value == nullptr) return -1;
  const std::string text = value;
  unsetenv(kDosLinkVariable);
  int fd = -1;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, fd);
  int type = 0;
  socklen_t length = sizeof type;
  if (error != std::errc() || stop != end || fd < 3 ||
      getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
    return -1;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

[[noreturn]] void NotTheLoaders(Console& console, const char* variable, const char* value,
                                const std::string& why) {
  console.Err(std::string("qel: ") + variable + "=" + value + ": " + why + "\n");
  console.Flush();
  throw ProgramExit{kQuitCode};
}

int DescriptorOf(Console& console, const char* variable, const char* value) {
  int fd = -1;
  const char* end = value + std::char_traits<char>::length(value);
  const auto [stop, error] = std::from_chars(value, end, fd);
  if (error != std::errc() || stop != end || fd < 3 || fcntl(fd, F_GETFD) < 0) {
    NotTheLoaders(console, variable, value, "not an open descriptor of the loader");
  }
  // The programs QEL launches must not hold the loader's screen.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace

std::optional<FrontEnd> MakeMachineFrontEnd(Console& console) {
  const char* screen_value = std::getenv(kMachineScreenVariable);
  const char* channel_value = std::getenv(kMachineChannelVariable);
  if (screen_value == nullptr && channel_value == nullptr) return std::nullopt;
  if (screen_value == nullptr || channel_value == nullptr) {
    const char* missing =
        screen_value == nullptr ? kMachineScreenVariable : kMachineChannelVariable;
    console.Err(std::string("qel: ") + missing + " is not set, but its partner is\n");
    console.Flush();
    throw ProgramExit{kQuitCode};
  }
  const std::string screen_text = screen_value, channel_text = channel_value;
  const int screen_fd = DescriptorOf(console, kMachineScreenVariable, screen_text.c_str());
  const int channel_fd = DescriptorOf(console, kMachineChannelVariable, channel_text.c_str());
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(channel_fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
    NotTheLoaders(console, kMachineChannelVariable, channel_text.c_str(),
                  "not the loader's channel");
  }
  std::string error;
  std::unique_ptr<SharedFrame> shared = SharedFrame::Map(screen_fd, error);
  if (!shared) NotTheLoaders(console, kMachineScreenVariable, screen_text.c_str(), error);
  unsetenv(kMachineScreenVariable);
  unsetenv(kMachineChannelVariable);
  const int dos_link = TakeDosLink();
  FrontEnd front_end;
  auto screen = std::make_unique<MachineScreen>(std::move(shared), channel_fd);
  front_end.keyboard = std::make_unique<MachineKeyboard>(channel_fd, *screen);
  front_end.screen = std::move(screen);
  front_end.hand_over = [channel_fd, dos_link] { HandOver(channel_fd, dos_link); };
  return front_end;
}

}  // namespace qel
