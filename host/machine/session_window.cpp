#include <string_view>

#include "host/machine/session.h"
#include "palmtop/console.h"

namespace qel {
namespace {

// The loader's own messages while the copy of the output holds its
// standard output: they go in the copy's turn, never waiting for its
// reader either (a screenshot's note must not freeze the window).
class CopiedConsole : public Console {
 public:
  CopiedConsole(Console& console, OutputCopy& copy) : console_(console), copy_(copy) {}
  void Out(std::string_view text) override { copy_.Add(text); }
  void Err(std::string_view text) override { console_.Err(text); }
  void Flush() override { console_.Flush(); }

 private:
  Console& console_;
  OutputCopy& copy_;
};
// The title while a stopped session waits to be read.
const std::string kStoppedTitleText = "QEL stopped · a key or closing the window ends it";

}  // namespace

// A click or the wheel goes to qel as it is, for qel to map against what it
// has on its screen.
void Session::GivePointer(const WindowInput& input) {
  const std::optional<std::string> message = PointerMessage(input);
  if (!message) return;
  if (fatal_code_ != 0 || closing_) {
    GiveKey(0);
    return;
  }
  settle_.TurnStarts();
  qel_.GivePointer(*message);
}

void Session::PumpWindow() {
  while (settings_.window) {
    const std::optional<WindowInput> input = settings_.window->NextInput(view_.shown(), 0);
    if (!input) break;
    switch (input->kind) {
      case WindowInput::Kind::kKey:
      case WindowInput::Kind::kClick:
      case WindowInput::Kind::kWheel:
        window_input_.push_back(*input);
        break;
      case WindowInput::Kind::kScreenshot:
        TakeScreenshot();
        break;
      case WindowInput::Kind::kClose:
        CloseWindow();
        return;
    }
  }
  // While qel draws its graphics screen, keys wait for its next request.
  while (!window_input_.empty() && (qel_.key_wanted() || !qel_.graphics())) {
    const WindowInput input = window_input_.front();
    window_input_.pop_front();
    if (input.kind == WindowInput::Kind::kKey) {
      GiveKey(input.code);
    } else if (qel_.graphics()) {
      GivePointer(input);
    }
    // The text screen takes no pointer: a terminal program reads keys only.
  }
}

void Session::TakeScreenshot() {
  Framebuffer frame;
  Compose(frame, true);
  std::optional<CopiedConsole> copied;
  if (copy_) copied.emplace(*settings_.console, *copy_);
  Console& console = copied ? static_cast<Console&>(*copied) : *settings_.console;
  notice_.Show(SaveScreenshot(frame, console));
}

void Session::Compose(Framebuffer& frame, bool cursor_on) const {
  if (guest_shows_) {
    frame = guest_.frame();
  } else if (qel_.graphics()) {
    frame = shared_->frame();
  } else {
    text_->Draw(watch_->geometry(), TextLook{watch_->display_bits(), cursor_on}, frame);
  }
}

// The text screen is drawn again only when its cells, its look or the
// cursor's blink changed, so that a program waiting on it (or a DOS program
// starting) leaves the loader idle.
void Session::Present() {
  if (!settings_.window) return;
  // The program the ready DOSBox runs: no process of the chain names it.
  const std::string ready_program = settings_.dos ? settings_.dos->ReadyProgram() : "";
  const std::string& title = notice_.Over(
      holding_                ? kStoppedTitleText
      : ready_program.empty() ? title_.Of(chain_, qel_.graphics() || qel_.connected())
                              : ready_program);
  const TextGeometry& geometry = watch_->geometry();
  const uint8_t display_bits = watch_->display_bits();
  if (settings_.dos) {
    // Only DOSBoxes of this session come in, and one shows only once its
    // launch's program has begun.
    settings_.window->AdmitGuests(settings_.dos->GuestOwners());
    settings_.window->ShowGuest(settings_.dos->ShownGuest());
  }
  guest_shows_ = guest_.Update(*settings_.window, GuestLook{display_bits, geometry.black_and_white});
  const bool cursor_on = WindowView::CursorOn();
  if (guest_shows_ || qel_.graphics()) {
    view_.OtherShows();
  } else if (!view_.TextToDraw(text_->TakeChanged(), geometry, {display_bits, cursor_on})) {
    view_.Present(*settings_.window, view_.shown(), title);
    return;
  }
  Framebuffer frame;
  Compose(frame, cursor_on);
  view_.Present(*settings_.window, frame, title);
}

}  // namespace qel
