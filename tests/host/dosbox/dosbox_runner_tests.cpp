// The host's command interpreter handing a DOS program to DOSBox, with a
// stand-in dosbox of the test's own on PATH that notes how it was called and
// how it was ended: the configuration in a private folder, removed after
// every run; the errorlevel, DOSBox's own error and a DOSBox that gave up;
// the refusals that come before DOSBox starts; and a signal to the
// interpreter passed on to DOSBox. No DOSBox and no DOS program are needed.
// PATH holds the stand-in alone, so DOSBox runs without its sandbox, and
// says so: the sandbox has tests of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/temp_folder.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

// Only a run that does not end takes this long.
constexpr std::chrono::seconds kNoEnd{60};

// The stand-in: shell built-ins only, as its PATH holds nothing else. It
// notes its arguments, its folder, SDL's drivers and the configuration it
// was given, then does what STAND_IN_PLAN says: "level N" leaves errorlevel
// N where the run's batch would, "error" ends as DOSBox does when it gives
// up with a message, "fail" ends with 3 and nothing said, "closed" starts
// the program (as the run's batch notes it) and ends with 0 as when its
// window is closed, "wait" waits for a signal and notes it.
constexpr const char* kStandInDosbox = R"SH(#!/bin/sh
notes=$STAND_IN_NOTES
echo "args $*" >>"$notes"
echo "cwd $(pwd)" >>"$notes"
echo "video ${SDL_VIDEODRIVER-} audio ${SDL_AUDIODRIVER-}" >>"$notes"
while read -r line; do echo "conf $line" >>"$notes"; done <"$2"
case $STAND_IN_PLAN in
level*) echo "${STAND_IN_PLAN#level }" >own/ERRLEVEL.TXT ;;
error) echo "Exit to error: the stand-in gives up"; exit 1 ;;
fail) exit 3 ;;
closed) echo run >own/ERRLEVEL.TXT; exit 0 ;;
wait)
  for signal in HUP INT TERM; do
    trap "echo 'signal $signal' >>\"\$notes\"; kill \$sleeper; exit 0" "$signal"
  done
  /bin/sleep 600 &
  sleeper=$!
  echo "waiting $$ $sleeper" >>"$notes"
  wait "$sleeper" ;;
esac
)SH";

constexpr const char* kNoSandbox =
    "qelcmd: DOSBox runs without its sandbox, so a DOS program may reach more of the host than "
    "the drives: bwrap is not installed (Debian package \"bubblewrap\")";

// The lines of a text, without the line about the sandbox.
std::vector<std::string> LinesBesideTheSandbox(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line != kNoSandbox) lines.push_back(line);
  }
  return lines;
}

struct Ending {
  bool ended = false;
  int status = -1;
  std::string out, err;
};

class DosboxRunnerTest : public ::testing::Test {
 protected:
  DosboxRunnerTest() {
    tmp.Write("root/c/apps/GAME.COM", "\xcd\x20");  // INT 20h: the end
    tmp.MakeFolder("root/d");
    tmp.MakeFolder("private");
    tmp.MakeFolder("outside");
    tmp.Write("bin/dosbox", kStandInDosbox);
    std::filesystem::permissions(tmp / "bin/dosbox", std::filesystem::perms::owner_all);
    tmp.MakeFolder("no-dosbox");
  }
  ~DosboxRunnerTest() override { EndStandIn(); }

  // Whether `pid` is still the stand-in or its sleeper, not a process that
  // took its number after it ended: it has this test's notes in its
  // environment.
  bool IsStandIn(pid_t pid) const {
    const std::string environment =
        testing::TempFolder::ReadHostFile("/proc/" + std::to_string(pid) + "/environ");
    return environment.find("STAND_IN_NOTES=" + (tmp / "notes") + '\0') != std::string::npos;
  }

  // A stand-in that a failed case left waiting, and its sleeper.
  void EndStandIn() const {
    for (const std::string& note : Notes()) {
      std::istringstream words(note);
      std::string word;
      pid_t shell = 0, sleeper = 0;
      if (words >> word >> shell >> sleeper && word == "waiting") {
        for (const pid_t pid : {sleeper, shell}) {
          if (IsStandIn(pid)) kill(pid, SIGKILL);
        }
      }
    }
  }

  // qelcmd /c PATH TAIL in drive C:'s folder, with the stand-in on PATH (or
  // no dosbox at all), headless.
  pid_t Start(const std::string& plan, const std::string& path, const std::string& tail = "",
              bool with_dosbox = true) {
    const std::vector<std::string> environment = {
        "QEL_ROOT=" + (tmp / "root"),
        "QEL_DISPLAY=headless",
        "PATH=" + (with_dosbox ? tmp / "bin" : tmp / "no-dosbox"),
        "TMPDIR=" + (tmp / "private"),
        "STAND_IN_NOTES=" + (tmp / "notes"),
        "STAND_IN_PLAN=" + plan,
    };
    std::vector<std::string> argv = {QEL_BIN_DIR "/qelcmd", "/c", path};
    if (!tail.empty()) argv.push_back(tail);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null_in = open("/dev/null", O_RDONLY);
      const int out = open((tmp / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((tmp / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (null_in < 0 || out < 0 || err < 0 || dup2(null_in, 0) < 0 || dup2(out, 1) < 0 ||
          dup2(err, 2) < 0 || chdir((tmp / "root/c").c_str()) != 0) {
        _exit(126);
      }
      std::vector<char*> args, variables;
      for (const std::string& text : argv) args.push_back(const_cast<char*>(text.c_str()));
      for (const std::string& text : environment) {
        variables.push_back(const_cast<char*>(text.c_str()));
      }
      args.push_back(nullptr);
      variables.push_back(nullptr);
      execve(args[0], args.data(), variables.data());
      _exit(127);
    }
    return pid;
  }

  Ending Finish(pid_t pid) {
    Ending ending;
    const int watch = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{watch, POLLIN, 0};
    ending.ended = poll(&ended, 1, static_cast<int>(kNoEnd.count() * 1000)) == 1;
    close(watch);
    if (!ending.ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (ending.ended && WIFEXITED(status)) ending.status = WEXITSTATUS(status);
    ending.out = tmp.Read("out");
    ending.err = tmp.Read("err");
    return ending;
  }

  Ending Run(const std::string& plan, const std::string& path, const std::string& tail = "") {
    return Finish(Start(plan, path, tail));
  }

  std::vector<std::string> Notes() const {
    std::istringstream lines(tmp.Read("notes"));
    std::vector<std::string> notes;
    for (std::string line; std::getline(lines, line);) notes.push_back(line);
    return notes;
  }
  bool Noted(const std::string& note) const {
    const std::vector<std::string> notes = Notes();
    return std::find(notes.begin(), notes.end(), note) != notes.end();
  }
  std::string NoteStarting(const std::string& start) const {
    for (const std::string& note : Notes()) {
      if (note.rfind(start, 0) == 0) return note.substr(start.size());
    }
    return "";
  }
  bool PrivateFoldersLeft() const { return !std::filesystem::is_empty(tmp / "private"); }

  // Polls until the stand-in waits for its signal.
  bool StandInWaits() const {
    const Clock::time_point give_up = Clock::now() + kNoEnd;
    while (Clock::now() < give_up) {
      if (!NoteStarting("waiting ").empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  testing::TempFolder tmp;
};

// DOSBox starts in the run's private folder under TMPDIR, headless, on the
// configuration written there, which mounts every drive; its errorlevel is
// the interpreter's exit status; the folder is gone afterwards.
TEST_F(DosboxRunnerTest, DosboxIsCalledOnAConfigurationInAFolderOfTheRunsOwn) {
  const Ending ending = Run("level 7", "c:\\apps\\game.com", "7 x");
  ASSERT_TRUE(ending.ended);
  EXPECT_EQ(ending.status, 7) << ending.err;
  EXPECT_EQ(ending.err, std::string(kNoSandbox) + "\n");
  const std::string folder = NoteStarting("cwd ");
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), tmp / "private");
  EXPECT_EQ(NoteStarting("args ").rfind("-conf " + folder + "/dosbox.conf", 0), 0u)
      << NoteStarting("args ");
  EXPECT_TRUE(Noted("video dummy audio dummy"));
  EXPECT_TRUE(Noted("conf mount C " + folder + "/drives/c")) << tmp.Read("notes");
  EXPECT_TRUE(Noted("conf mount D " + folder + "/drives/d")) << tmp.Read("notes");
  EXPECT_NE(ending.out.find("c:\\apps\\game.com runs in DOSBox, headless"), std::string::npos)
      << ending.out;
  EXPECT_FALSE(PrivateFoldersLeft());
}

// How a run that left no errorlevel ends: DOSBox's own error on its log,
// DOSBox failing without a word, DOSBox closed after the program started.
TEST_F(DosboxRunnerTest, ARunWithoutAnErrorlevelSaysWhatDosboxSaid) {
  const struct {
    const char* plan;
    int status;
    std::vector<std::string> said;  // on the one line of standard error
  } cases[] = {
      {"error", 1, {"qelcmd: c:\\apps\\game.com: DOSBox", "Exit to error: the stand-in gives up"}},
      {"fail", 1, {"qelcmd: c:\\apps\\game.com: DOSBox", "exit status 3"}},
      {"closed", 0, {}},
  };
  for (const auto& c : cases) {
    const Ending ending = Run(c.plan, "c:\\apps\\game.com");
    ASSERT_TRUE(ending.ended) << c.plan;
    EXPECT_EQ(ending.status, c.status) << c.plan;
    const std::vector<std::string> lines = LinesBesideTheSandbox(ending.err);
    ASSERT_EQ(lines.size(), c.said.empty() ? 0u : 1u) << c.plan << ": " << ending.err;
    for (const std::string& words : c.said) {
      EXPECT_NE(lines[0].find(words), std::string::npos) << c.plan << ": " << lines[0];
    }
    EXPECT_FALSE(PrivateFoldersLeft()) << c.plan;
  }
}

// What is refused before DOSBox starts: one line, 1, no DOSBox, no folder.
TEST_F(DosboxRunnerTest, RefusalsComeBeforeDosboxAndLeaveNothing) {
  tmp.Write("root/c/LongFolder/GAME.COM", "\xcd\x20");
  tmp.Write("root/c/apps/EMMXXXX0.COM", "\xcd\x20");
  const struct {
    const char* what;
    const char* path;
    const char* link;    // made under the root for the case, when not null
    std::string target;  // where it leads
    bool dosbox;
    const char* err;
  } cases[] = {
      {"a link out of the root", "c:\\apps\\game.com", "c/apps/out", tmp / "outside", true,
       "C:\\apps\\out is a link that leads outside the palmtop's drives"},
      {"a drive folder that is a link to the root", "c:\\apps\\game.com", "e", ".", true,
       "drive E:'s folder is a link"},
      {"a long name", "c:\\longfolder\\game.com", nullptr, "", true,
       "DOSBox sees only DOS 8.3 names"},
      {"DOSBox's EMS driver", "c:\\apps\\emmxxxx0.com", nullptr, "", true,
       "\"EMMXXXX0.COM\" is a DOS device's name"},
      {"no dosbox", "c:\\apps\\game.com", nullptr, "", false,
       "dosbox is not installed (Debian package \"dosbox\")"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(tmp / "notes");
    if (c.link) tmp.Link(std::string("root/") + c.link, c.target);
    const Ending ending = Finish(Start("level 0", c.path, "", c.dosbox));
    if (c.link) std::filesystem::remove(tmp / (std::string("root/") + c.link));
    ASSERT_TRUE(ending.ended) << c.what;
    EXPECT_EQ(ending.status, 1) << c.what;
    const std::vector<std::string> lines = LinesBesideTheSandbox(ending.err);
    ASSERT_EQ(lines.size(), 1u) << c.what << ": " << ending.err;
    EXPECT_NE(lines[0].find(c.err), std::string::npos) << c.what << ": " << lines[0];
    EXPECT_TRUE(Notes().empty()) << c.what << ": DOSBox was started";
    EXPECT_FALSE(PrivateFoldersLeft()) << c.what;
  }
}

// A hang-up (the palmtop's window closed), Ctrl+C or a termination of the
// interpreter reaches DOSBox, which ends, and the interpreter removes its
// private folder and ends too.
TEST_F(DosboxRunnerTest, ASignalToTheInterpreterReachesDosbox) {
  for (const auto& [signal_number, name] :
       {std::pair{SIGHUP, "HUP"}, std::pair{SIGINT, "INT"}, std::pair{SIGTERM, "TERM"}}) {
    std::filesystem::remove(tmp / "notes");
    const pid_t interpreter = Start("wait", "c:\\apps\\game.com");
    ASSERT_TRUE(StandInWaits()) << name;
    kill(interpreter, signal_number);
    const Ending ending = Finish(interpreter);
    EndStandIn();
    EXPECT_TRUE(Noted(std::string("signal ") + name)) << name << ": " << tmp.Read("notes");
    ASSERT_TRUE(ending.ended) << name << ": the interpreter went on waiting for DOSBox";
    EXPECT_FALSE(PrivateFoldersLeft()) << name;
  }
}

}  // namespace
}  // namespace qel
