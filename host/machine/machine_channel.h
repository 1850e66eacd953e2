#pragma once
// The way from a program to the loader's screen and keyboard. The loader
// (qelrun) owns the palmtop's screen for the whole session; a qel it starts
// inherits two descriptors, named by the environment:
//
//   QEL_MACHINE_SCREEN   a shared memory file holding the 640 x 200
//                        framebuffer, which qel draws into and the loader shows
//   QEL_MACHINE_CHANNEL  a sequenced-packet socket carrying short messages
//
// A message is one byte naming it, then its fields, little-endian:
//
//   qel -> loader   'O' graphics screen opened, 'C' closed (back to text),
//                   'K' waiting for a key (the framebuffer is complete),
//                   'H' handing over: the launch has set the palmtop up for
//                   the application and qel is about to exec the command
//                   interpreter
//   loader -> qel   'c' the text screen is back (the answer to 'C'),
//                   'h' C(2) R(2) the terminal has the zoom's size, C
//                   columns and R rows as read back from it when the
//                   answer went (the answer to 'H'): qel may exec now,
//                   'k' LO HI a key code, 'x' the window was closed,
//                   'q' stop at once (the quit code: the key script cannot go on),
//                   'p' X(2) Y(2) F(1) a click on palmtop pixel (X, Y),
//                   signed, F 1 for the second click of a double-click,
//                   'w' N(1) the wheel turned N notches (signed, positive
//                   away from the user)
//
// The loader sends a click or the wheel as it is, not as keys: what a click
// means depends on what qel has on its screen, and qel knows that best at
// the moment it waits for a key (see KeysOfPointer).
//
// The hand-over is a question and its answer so that no program of the
// chain can start before its terminal has the zoom's size, however late
// the loader comes round; and so that the loader knows that a chain which
// dies afterwards died as the application, not as qel.
//
// qel takes both descriptors away from the environment and closes them at
// exec, so the programs it launches see neither.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/machine/machine_window.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

namespace qel {

inline constexpr const char* kMachineScreenVariable = "QEL_MACHINE_SCREEN";
inline constexpr const char* kMachineChannelVariable = "QEL_MACHINE_CHANNEL";

namespace channel {
inline constexpr char kOpenGraphics = 'O';
inline constexpr char kCloseGraphics = 'C';
inline constexpr char kTextBack = 'c';
inline constexpr char kHandOver = 'H';
inline constexpr char kHandedOver = 'h';
inline constexpr char kReadKey = 'K';
inline constexpr char kKey = 'k';
inline constexpr char kClick = 'p';
inline constexpr char kWheel = 'w';
inline constexpr char kClose = 'x';
inline constexpr char kQuit = 'q';
inline constexpr size_t kLongestMessage = 16;
}  // namespace channel

std::string KeyMessage(KeyCode code);
// The key of a 'k' message, or nothing for any other message.
std::optional<KeyCode> KeyOfMessage(std::string_view message);

// A click or a turn of the wheel as a message, and back; nothing for any
// other input or message.
std::optional<std::string> PointerMessage(const WindowInput& input);
std::optional<WindowInput> PointerOfMessage(std::string_view message);

// One message each way; false when the other side is gone.
bool SendChannelMessage(int fd, std::string_view message);
// The next message, waiting; nothing when the other side is gone.
std::optional<std::string> ReceiveChannelMessage(int fd);

// The framebuffer in a shared memory file.
class SharedFrame {
 public:
  // A new, blank one (the loader's).
  static std::unique_ptr<SharedFrame> Create(std::string& error);
  // The one the memory file `fd` holds; nothing when it is no framebuffer.
  static std::unique_ptr<SharedFrame> Map(int fd, std::string& error);
  ~SharedFrame();
  SharedFrame(const SharedFrame&) = delete;
  SharedFrame& operator=(const SharedFrame&) = delete;

  Framebuffer& frame() { return *frame_; }
  int fd() const { return fd_; }

 private:
  SharedFrame() = default;
  int fd_ = -1;
  void* memory_ = nullptr;
  Framebuffer* frame_ = nullptr;
};

}  // namespace qel
