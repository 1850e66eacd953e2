#include "host/terminal/terminal_traffic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "host/terminal/pseudo_terminal.h"
#include "host/terminal/text_screen.h"
#include "toolkit/fonts/font_data.h"

namespace qel {
namespace {

// A program that asks where the cursor is, again and again, and never
// reads the answers: what waits for it stays bounded, however long it asks.
TEST(TerminalTraffic, AnswersNoOneReadsStayBounded) {
  std::string error;
  const std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open(80, 25, error);
  ASSERT_NE(terminal, nullptr) << error;
  TextScreen text(80, 25, {kGlyphs8x8, kGlyphs10x11, kCodePage850Unicode});
  TerminalTraffic traffic(*terminal, text, nullptr);
  const int program = open(terminal->slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(program, 0);
  termios raw{};
  tcgetattr(program, &raw);
  cfmakeraw(&raw);
  tcsetattr(program, TCSANOW, &raw);
  std::string queries;
  for (int query = 0; query < 256; ++query) queries += "\x1b[6n";
  size_t asked = 0;
  for (int round = 0; round < 2000; ++round) {
    const ssize_t put = write(program, queries.data(), queries.size());
    if (put > 0) asked += static_cast<size_t>(put) / 4;
    traffic.Read();
    traffic.Write();
  }
  EXPECT_GT(asked, 100000u);  // answered in full, some megabytes
  EXPECT_LE(traffic.PendingBytes() + text.TakeInput().size(),
            2 * TextScreen::kMostWaitingAnswers + 64);
  close(program);
}

}  // namespace
}  // namespace qel
