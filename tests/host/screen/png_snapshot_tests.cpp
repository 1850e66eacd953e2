#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/screen/headless_screen.h"
#include "host/screen/png_snapshot.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

TEST(PngSnapshot, IsBlackInkOnWhitePaperAtFullSize) {
  testing::TempFolder tmp;
  HeadlessScreen screen;
  Framebuffer& frame = screen.Frame();
  frame.Set(0, 0, true);
  frame.Set(639, 199, true);
  frame.Set(9, 5, true);
  ASSERT_TRUE(WritePngSnapshot(frame, tmp / "snap.png"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (tmp / "snap.png").c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 200u);
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 640 + x)]; };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(639, 199), 0);
  EXPECT_EQ(at(9, 5), 0);
  EXPECT_EQ(at(8, 5), 255);
  EXPECT_EQ(at(10, 5), 255);
  EXPECT_EQ(at(320, 100), 255);
}

// The names in a folder, in no particular order.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  return names;
}

TEST(PngSnapshot, FailsWithoutAFolderToWriteInAndLeavesNothing) {
  testing::TempFolder tmp;
  tmp.MakeFolder("taken");
  EXPECT_FALSE(WritePngSnapshot(Framebuffer{}, tmp / "no/such/folder/snap.png"));
  EXPECT_FALSE(WritePngSnapshot(Framebuffer{}, tmp / "taken"));  // a folder, not a file
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"taken"});
  EXPECT_TRUE(Entries(tmp / "taken").empty());
}

// A disk that fills up while the picture is written: false, and the part
// written is removed. The file size limit stands in for the full disk, in a
// child process so that the limit does not outlive the case.
TEST(PngSnapshot, AWriteThatFailsHalfwayLeavesNoFile) {
  testing::TempFolder tmp;
  const std::string path = tmp / "snap.png";
  Framebuffer frame;
  for (int i = 0; i < Framebuffer::kWidth; i += 3) frame.Set(i, i % Framebuffer::kHeight, true);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WritePngSnapshot(frame, path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as written";
  EXPECT_TRUE(Entries(tmp.path()).empty());
  // The same picture without the limit is larger than it, so the limit did
  // cut it.
  ASSERT_TRUE(WritePngSnapshot(frame, path));
  EXPECT_GT(std::filesystem::file_size(path), 100u);
}

TEST(HeadlessScreen, TracksTheGraphicsScreen) {
  HeadlessScreen screen;
  EXPECT_FALSE(screen.InGraphics());
  screen.OpenGraphics();
  EXPECT_TRUE(screen.InGraphics());
  screen.CloseGraphics();
  EXPECT_FALSE(screen.InGraphics());
}

}  // namespace
}  // namespace qel
