#include <gtest/gtest.h>
#include <png.h>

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

TEST(PngSnapshot, FailsWithoutAFolderToWriteIn) {
  testing::TempFolder tmp;
  EXPECT_FALSE(WritePngSnapshot(Framebuffer{}, tmp / "no/such/folder/snap.png"));
  EXPECT_FALSE(WritePngSnapshot(Framebuffer{}, tmp.path()));  // a folder, not a file
  EXPECT_TRUE(tmp.Exists(""));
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
