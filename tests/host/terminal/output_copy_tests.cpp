// The copy of the programs' output on the loader's standard output: a
// reader that stops reading holds nothing up, what waits for it stays
// bounded, and the gap gets one note once the reader catches up. Each case
// runs in a process of its own, so that a write that blocks fails its test
// instead of holding the suite.

#include "host/terminal/output_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/host/temp_folder.h"

namespace qel {
namespace {

// Runs `body` in a child process, as the loader runs, with SIGPIPE
// ignored; true when it ended within a minute without a failed check.
bool InChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_IGN);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  const int watch = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd ended{watch, POLLIN, 0};
  const bool in_time = poll(&ended, 1, 60 * 1000) == 1;
  close(watch);
  if (!in_time) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(in_time) << "the copy blocked on a reader that does not read";
  return in_time && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Everything the reader's end has now, without waiting.
std::string ReadWaiting(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  fcntl(fd, F_SETFL, flags);
  return text;
}

// Everything until the writers have gone.
std::string ReadUntilEnd(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// The programs' output: numbered lines of 100 bytes.
std::string Lines(int first, int count) {
  std::string text;
  for (int line = first; line < first + count; ++line) {
    std::string number = std::to_string(line);
    text += number + std::string(99 - number.size(), '.') + '\n';
  }
  return text;
}

// A reader's end as the shell hands the loader one: blocking, as made.
struct Reader {
  const char* what;
  // Makes `ends`: [0] the reader's, [1] the copy's.
  std::function<bool(int ends[2])> make;
  // The reader's end gives back what the copy wrote (a terminal's is
  // stopped, and starts again here).
  std::function<void(int ends[2])> resume;
};

const Reader kReaders[] = {
    {"a pipe", [](int ends[2]) { return pipe(ends) == 0; }, [](int*) {}},
    {"a stream socket",
     [](int ends[2]) { return socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0; }, [](int*) {}},
    // A terminal whose user typed Ctrl+S: a headless run in a terminal window.
    {"a terminal whose output is stopped",
     [](int ends[2]) {
       ends[0] = posix_openpt(O_RDWR | O_NOCTTY);
       if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0) return false;
       ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY);
       termios raw{};
       tcgetattr(ends[1], &raw);
       cfmakeraw(&raw);
       tcsetattr(ends[1], TCSANOW, &raw);
       return ends[1] >= 0 && tcflow(ends[1], TCOOFF) == 0;
     },
     [](int ends[2]) { tcflow(ends[1], TCOON); }},
};

// Output for a reader that reads nothing: the copy neither blocks nor
// keeps more than its bound; when the reader catches up it finds the
// output's beginning, one note of how much is missing, then what came after.
TEST(OutputCopy, AReaderThatStallsGetsTheBeginningAndOneNoteOfTheGap) {
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.what);
    EXPECT_TRUE(InChild([&reader] {
      int ends[2];
      ASSERT_TRUE(reader.make(ends));
      // 3 MB: more than a socket's buffer holds as well as a pipe's.
      const std::string output = Lines(0, 30000);
      {
        OutputCopy copy(ends[1]);
        for (size_t at = 0; at < output.size(); at += 4096) copy.Add(output.substr(at, 4096));
        EXPECT_TRUE(copy.Waiting());
        reader.resume(ends);
        std::string got;
        for (int round = 0; round < 1000 && copy.Waiting(); ++round) {
          got += ReadWaiting(ends[0]);
          copy.Write();
        }
        got += ReadWaiting(ends[0]);
        ASSERT_FALSE(copy.Waiting());
        const size_t note = got.find("qelrun: ");
        ASSERT_NE(note, std::string::npos) << "no note of the gap";
        const size_t dropped = std::strtoul(got.c_str() + note + 8, nullptr, 10);
        EXPECT_EQ(got.substr(note), OutputCopy::DropNote(dropped));
        ASSERT_GT(dropped, 0u);
        ASSERT_LT(dropped, output.size());
        const size_t kept = output.size() - dropped;
        EXPECT_LT(kept, output.size() / 2) << "more than a bound waited";
        // The note stands on a line of its own after the last line kept.
        EXPECT_EQ(got.substr(0, note),
                  output.substr(0, kept) + (output[kept - 1] == '\n' ? "" : "\n"));
        // The copy goes on as before once the reader keeps up.
        copy.Add("after the gap\n");
        EXPECT_EQ(ReadWaiting(ends[0]), "after the gap\n");
      }
      close(ends[0]);
      close(ends[1]);
    }));
  }
}

// A file has no reader to wait for: all of it goes, and nothing is noted.
TEST(OutputCopy, AFileGetsEverything) {
  testing::TempFolder tmp;
  EXPECT_TRUE(InChild([&tmp] {
    const int fd = open((tmp / "copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string output = Lines(0, 3000);
    {
      OutputCopy copy(fd);
      for (size_t at = 0; at < output.size(); at += 4096) copy.Add(output.substr(at, 4096));
      EXPECT_FALSE(copy.Waiting());
    }
    close(fd);
    EXPECT_EQ(tmp.Read("copy"), output);
  }));
}

// The copy's own description does not block; the one it was given, which
// a shell's other commands may share, keeps its flags.
TEST(OutputCopy, LeavesTheGivenDescriptorsFlagsAlone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int flags = fcntl(ends[1], F_GETFL);
  {
    OutputCopy copy(ends[1]);
    copy.Add("text\n");
    EXPECT_EQ(fcntl(ends[1], F_GETFL), flags);
  }
  EXPECT_EQ(ReadWaiting(ends[0]), "text\n");
  close(ends[0]);
  close(ends[1]);
}

// A reader that went away, before the copy began or during it: no copy,
// and nothing waits.
TEST(OutputCopy, AReaderThatWentAwayEndsTheCopy) {
  EXPECT_TRUE(InChild([] {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    OutputCopy copy(ends[1]);
    copy.Add("first\n");
    close(ends[0]);
    const std::string output = Lines(0, 3000);
    for (size_t at = 0; at < output.size(); at += 4096) copy.Add(output.substr(at, 4096));
    EXPECT_FALSE(copy.Waiting());
    OutputCopy late(ends[1]);
    late.Add(output);
    EXPECT_FALSE(late.Waiting());
    close(ends[1]);
  }));
}

// At the session's end, what waits goes to a reader that comes in time.
TEST(OutputCopy, FinishGivesWhatWaitsToAReaderThatComes) {
  EXPECT_TRUE(InChild([] {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string output = Lines(0, 1000);  // 100 KB: more than the pipe holds
    const pid_t reader = fork();
    if (reader == 0) {
      close(ends[1]);
      usleep(300 * 1000);
      const std::string got = ReadUntilEnd(ends[0]);
      _exit(got == output ? 0 : 1);
    }
    close(ends[0]);
    {
      OutputCopy copy(ends[1]);
      copy.Add(output);
      EXPECT_TRUE(copy.Waiting());
      copy.Finish(std::chrono::seconds(30));
      EXPECT_FALSE(copy.Waiting());
    }
    close(ends[1]);
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got less";
  }));
}

}  // namespace
}  // namespace qel
