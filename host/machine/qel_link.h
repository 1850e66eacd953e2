#pragma once
// The loader's end of the channel to the qel now running (see
// machine_channel.h): what qel inherits to reach the machine, what its
// messages mean for the machine, and the answers it waits for. It knows the
// two things that decide where the screen and the keys go: whether qel has
// its graphics screen open, and whether it waits for a key.

#include <string>
#include <vector>

#include "host/machine/machine_channel.h"
#include "host/machine/machine_window.h"
#include "host/machine/quit_report.h"
#include "palmtop/keyboard.h"

namespace qel {

class QelLink {
 public:
  QelLink() = default;
  ~QelLink() { Close(); }
  QelLink(const QelLink&) = delete;
  QelLink& operator=(const QelLink&) = delete;

  // A new channel: adds to `environment` and `inherited` what the next qel
  // needs to find the shared screen, the channel, the quit report and the
  // command interpreter's launch report (see quit_report.h), which it gets
  // as descriptors 3, 4 and the next ones. False with the reason when the
  // system gives no channel.
  bool Open(const SharedFrame& screen, const ReportPipe* quit_report,
            const ReportPipe* launch_report, std::vector<std::string>& environment,
            std::vector<int>& inherited, std::string& failure);
  // qel has started, or failed to: the machine keeps its own end only.
  void Started(bool started);
  // The channel is gone: qel handed over or ended.
  void Close();

  enum class Event {
    kNone,          // nothing more for now
    kOther,         // a message that changes nothing the machine shows
    kOpened,        // the graphics screen shows
    kClosed,        // back to the text screen: answer with TextBack
    kKeyWanted,     // qel waits for a key
    kHandOver,      // qel is about to exec: answer with HandedOver
    kGone,          // qel exec'ed the command interpreter, or died
  };
  // The next message, without waiting.
  Event Next();

  void TextBack();
  // The answer says the size the terminal has as it goes, read back from
  // the terminal: what the program about to start will find.
  void HandedOver(int columns, int rows);
  void GiveKey(KeyCode code);
  void GivePointer(const std::string& message);
  // qel's end, at its key wait: the window closed, or the machine stopped.
  void GiveClose();
  void GiveQuit();

  int fd() const { return fd_; }
  bool connected() const { return fd_ >= 0; }
  bool graphics() const { return graphics_; }
  bool key_wanted() const { return key_wanted_; }
  // qel of the last channel handed over to the command interpreter: what
  // the chain does afterwards is the application's.
  bool handed_over() const { return handed_over_; }

 private:
  void Send(const std::string& message);

  int fd_ = -1;
  int qel_end_ = -1;
  bool graphics_ = false;
  bool key_wanted_ = false;
  bool handed_over_ = false;
};

}  // namespace qel
