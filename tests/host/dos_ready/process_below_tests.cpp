// Whether a process the machine is told of stands below a launch: a child's
// child does, the launch itself, its parent, a stranger and a gone process
// do not.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/dos_ready/dos_keeper.h"

namespace qel {
namespace {

TEST(ProcessIsBelow, OnlyTheLaunchsOwnDescendants) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The child starts a grandchild, says its number, and waits.
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      pause();
      _exit(0);
    }
    [[maybe_unused]] const ssize_t written = write(ready[1], &grandchild, sizeof grandchild);
    pause();
    _exit(0);
  }
  pid_t grandchild = 0;
  ASSERT_EQ(read(ready[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
  EXPECT_TRUE(ProcessIsBelow(grandchild, child));
  EXPECT_TRUE(ProcessIsBelow(grandchild, getpid()));
  EXPECT_TRUE(ProcessIsBelow(child, getpid()));
  EXPECT_FALSE(ProcessIsBelow(child, child));
  EXPECT_FALSE(ProcessIsBelow(child, grandchild));
  EXPECT_FALSE(ProcessIsBelow(getpid(), child));
  EXPECT_FALSE(ProcessIsBelow(1, child));
  EXPECT_FALSE(ProcessIsBelow(0, child));
  kill(grandchild, SIGKILL);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(ProcessIsBelow(child, getpid()));  // gone
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace qel
