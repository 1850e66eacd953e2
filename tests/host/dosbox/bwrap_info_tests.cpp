// bwrap's info pipe as bwrap writes it: the object may come in pieces, and
// bwrap keeps the pipe open for as long as the sandbox lives, so the reader
// must stop at the object's end and not wait for the pipe's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/dosbox/bwrap_info.h"

namespace qel {
namespace {

struct InfoCase {
  const char* name;
  std::vector<std::string> pieces;  // written a moment apart
  bool kept_open;                   // as bwrap does while DOSBox runs
  pid_t want;
};

TEST(BwrapInfo, ReadsTheChildsIdUpToTheObjectsEnd) {
  const InfoCase cases[] = {
      {"bwrap's own layout", {"{\n    \"child-pid\": 4242\n}\n"}, true, 4242},
      {"in pieces", {"{\"chi", "ld-pid\": 17", "3}"}, true, 173},
      {"other keys first", {"{\"cgroup-namespace\": 40, \"child-pid\": 9}"}, true, 9},
      {"no child's id", {"{\"other\": 5}"}, true, 0},
      {"a key with no number", {"{\"child-pid\": null}"}, true, 0},
      {"nothing before the end", {}, false, 0},
  };
  for (const InfoCase& info : cases) {
    SCOPED_TRACE(info.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
      for (const std::string& piece : info.pieces) {
        ASSERT_EQ(write(fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!info.kept_open) close(fds[1]);
    });
    EXPECT_EQ(ReadSandboxChildPid(fds[0]), info.want);
    writer.join();
    if (info.kept_open) close(fds[1]);
    close(fds[0]);
  }
}

}  // namespace
}  // namespace qel
