#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "host/dosbox/dosbox_sandbox.h"

namespace qel {
namespace {

using Arguments = std::vector<std::string>;

SandboxPlan SamplePlan() {
  SandboxPlan plan;
  plan.system = {{"/usr", ""}, {"/lib", "usr/lib"}, {"/etc/ld.so.cache", ""}};
  plan.dosbox = "/usr/bin/dosbox";
  plan.drive_folders = {"/home/u/palmtop/d", "/home/u/palmtop/c"};
  plan.run_folder = "/tmp/qelcmd-1-abcdef";
  plan.private_drive = "/tmp/qelcmd-1-abcdef/own";
  plan.info_fd = 5;
  return plan;
}

// Where an option with its two values stands, or -1.
int Find(const Arguments& arguments, const Arguments& option) {
  const auto at = std::search(arguments.begin(), arguments.end(), option.begin(), option.end());
  return at == arguments.end() ? -1 : static_cast<int>(at - arguments.begin());
}

TEST(DosboxSandbox, HoldsTheDrivesAndTheRunAndNothingElseOfTheHost) {
  const Arguments arguments = SandboxOptions(SamplePlan());
  for (const Arguments& wanted : std::vector<Arguments>{
           {"--unshare-net"},
           {"--die-with-parent"},
           {"--new-session"},
           {"--cap-drop", "ALL"},
           {"--ro-bind", "/usr", "/usr"},
           {"--symlink", "usr/lib", "/lib"},
           {"--ro-bind", "/etc/ld.so.cache", "/etc/ld.so.cache"},
           {"--dev", "/dev"},
           {"--tmpfs", "/tmp"},
           {"--bind", "/home/u/palmtop/c", "/home/u/palmtop/c"},
           {"--bind", "/home/u/palmtop/d", "/home/u/palmtop/d"},
           {"--ro-bind", "/tmp/qelcmd-1-abcdef", "/tmp/qelcmd-1-abcdef"},
           {"--bind", "/tmp/qelcmd-1-abcdef/own", "/tmp/qelcmd-1-abcdef/own"},
           {"--setenv", "HOME", "/tmp"},
           {"--chdir", "/tmp/qelcmd-1-abcdef"},
           {"--info-fd", "5"},
       }) {
    EXPECT_GE(Find(arguments, wanted), 0)
        << wanted[0] << " " << (wanted.size() > 1 ? wanted[1] : "");
  }
  // Only what the plan names is bound: no root, no home, no display.
  int binds = 0;
  for (const std::string& word : arguments) {
    binds += word == "--bind" || word == "--ro-bind" || word == "--dev-bind";
  }
  EXPECT_EQ(binds, 7);
  EXPECT_EQ(Find(arguments, {"--share-net"}), -1);
  // The command is no option: it comes after them, on bwrap's own command line.
  EXPECT_EQ(Find(arguments, {"--"}), -1);
}

// bwrap applies its options in order: a later mount covers an earlier one.
TEST(DosboxSandbox, LaterMountsLieOverEarlierOnes) {
  SandboxPlan plan = SamplePlan();
  plan.drive_folders = {"/tmp/root/c/inner", "/tmp/root/c"};  // a drive inside another
  const Arguments arguments = SandboxOptions(plan);
  const int tmp = Find(arguments, {"--tmpfs", "/tmp"});
  const int outer = Find(arguments, {"--bind", "/tmp/root/c"});
  const int inner = Find(arguments, {"--bind", "/tmp/root/c/inner"});
  const int run = Find(arguments, {"--ro-bind", "/tmp/qelcmd-1-abcdef"});
  const int own = Find(arguments, {"--bind", "/tmp/qelcmd-1-abcdef/own"});
  EXPECT_LT(tmp, outer);
  EXPECT_LT(outer, inner);
  EXPECT_LT(inner, run);
  EXPECT_LT(run, own);  // the private drive stays writable in the read-only run folder
}

TEST(DosboxSandbox, TheDisplayGetsItsSocketAndCookieAlone) {
  SandboxPlan plan = SamplePlan();
  plan.dosbox = "/home/u/bin/dosbox";  // found on PATH outside the system's folders
  plan.display_socket = "/tmp/.X11-unix/X3";
  plan.xauthority = "/run/user/1000/xauth_abc";
  const Arguments arguments = SandboxOptions(plan);
  EXPECT_GE(Find(arguments, {"--ro-bind", "/home/u/bin/dosbox", "/home/u/bin/dosbox"}), 0);
  EXPECT_GT(Find(arguments, {"--ro-bind", "/tmp/.X11-unix/X3", "/tmp/.X11-unix/X3"}),
            Find(arguments, {"--tmpfs", "/tmp"}));
  EXPECT_GE(Find(arguments, {"--ro-bind", "/run/user/1000/xauth_abc", kSandboxXauthority}), 0);
  EXPECT_GE(Find(arguments, {"--setenv", "XAUTHORITY", kSandboxXauthority}), 0);
  plan.info_fd = -1;
  EXPECT_EQ(Find(SandboxOptions(plan), {"--info-fd"}), -1);
}

TEST(DosboxSandbox, OnlyALocalDisplayHasASocket) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {":0", "/tmp/.X11-unix/X0"},
      {":1.0", "/tmp/.X11-unix/X1"},
      {"unix:12", "/tmp/.X11-unix/X12"},
      {"unix:2.1", "/tmp/.X11-unix/X2"},
      {"localhost:10.0", std::nullopt},  // over the network, which the sandbox has not
      {"remote.example:0", std::nullopt},
      {"", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":0/../../etc", std::nullopt},
  };
  for (const auto& [display, socket] : cases) EXPECT_EQ(DisplaySocket(display), socket) << display;
}

TEST(DosboxSandbox, HostSystemEntriesAreTheSystemsOwn) {
  const std::vector<SystemEntry> entries = HostSystemEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].path, "/usr");
  for (const SystemEntry& entry : entries) {
    EXPECT_TRUE(entry.path == "/usr" || entry.path.rfind("/lib", 0) == 0 || entry.path == "/bin" ||
                entry.path == "/sbin" || entry.path.rfind("/etc/", 0) == 0)
        << entry.path;
  }
}

// The host programs lie over the writable drives that hold them, read-only,
// whatever order the drives come in; one gone since the look is no error.
TEST(DosboxSandbox, HostProgramsAreBoundReadOnlyOverTheDrives) {
  SandboxPlan plan = SamplePlan();
  plan.read_only_files = {"/home/u/palmtop/d/dos/command.com", "/home/u/palmtop/c/my tool"};
  const Arguments arguments = SandboxOptions(plan);
  const int drives = std::max(Find(arguments, {"--bind", "/home/u/palmtop/c"}),
                              Find(arguments, {"--bind", "/home/u/palmtop/d"}));
  for (const std::string& file : plan.read_only_files) {
    const int at = Find(arguments, {"--ro-bind-try", file, file});
    EXPECT_GT(at, drives) << file;
  }
}

// bwrap takes its options from a file (--args), each ended by a zero byte,
// so that neither their number nor a blank or newline in a name matters.
TEST(DosboxSandbox, OptionsGoToBwrapThroughAFile) {
  const Arguments options = {"--ro-bind-try", "/p/a b", "/p/a b", "--chdir", "/p/x\ny", ""};
  const int fd = ArgumentsFile(options);
  ASSERT_GE(fd, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);  // no other program gets it by chance
  std::string text(4096, '\0');
  const ssize_t got = read(fd, text.data(), text.size());
  close(fd);
  ASSERT_GE(got, 0);
  text.resize(static_cast<size_t>(got));
  using namespace std::string_literals;
  EXPECT_EQ(text, "--ro-bind-try\0/p/a b\0/p/a b\0--chdir\0/p/x\ny\0\0"s);
}

}  // namespace
}  // namespace qel
