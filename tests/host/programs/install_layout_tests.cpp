#include <gtest/gtest.h>

#include "host/front_ends/front_end.h"
#include "host/desktop/qel_icon.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

struct ModuleCase {
  const char* name;
  bool beside, installed;
  const char* want;  // relative to the scratch folder
};

// The programs find their window module in the build tree (beside them) and
// in an installed tree (bin/../lib/qel), whichever has it.
TEST(WindowModuleIn, FindsTheModuleBesideOrInstalled) {
  const ModuleCase cases[] = {
      {"build tree", true, false, "bin/qel-sdl.so"},
      {"installed", false, true, "bin/../lib/qel/qel-sdl.so"},
      {"both: the build's own", true, true, "bin/qel-sdl.so"},
      {"neither: beside, for the message", false, false, "bin/qel-sdl.so"},
  };
  for (const ModuleCase& c : cases) {
    testing::TempFolder folder;
    folder.MakeFolder("bin");
    if (c.beside) folder.Write("bin/qel-sdl.so", "module");
    if (c.installed) folder.Write("lib/qel/qel-sdl.so", "module");
    EXPECT_EQ(WindowModuleIn(folder / "bin"), folder / c.want) << c.name;
  }
}

// The desktop's square icon: the palmtop icon at twice its size, centred,
// black ink on white paper, transparent around it.
TEST(SquareIconPixels, ScalesTheIconOntoPaperInTheMiddle) {
  QelIconRows rows;
  const std::string white(44, '.');
  std::string top_left = white;
  top_left[0] = '#';
  std::string bottom_right = white;
  bottom_right[43] = '#';
  for (auto& row : rows) row = white;
  rows[0] = top_left;
  rows[31] = bottom_right;
  const std::vector<uint32_t> pixels = SquareIconPixels(rows);
  ASSERT_EQ(pixels.size(), size_t{96 * 96});
  const auto at = [&pixels](int x, int y) { return pixels[static_cast<size_t>(y * 96 + x)]; };
  // 88 x 64 pixels from (4, 16).
  EXPECT_EQ(at(4, 16), 0xFF000000u);
  EXPECT_EQ(at(5, 17), 0xFF000000u);
  EXPECT_EQ(at(6, 16), 0xFFFFFFFFu);
  EXPECT_EQ(at(90, 78), 0xFF000000u);
  EXPECT_EQ(at(91, 79), 0xFF000000u);
  EXPECT_EQ(at(89, 79), 0xFFFFFFFFu);
  EXPECT_EQ(at(3, 16) >> 24, 0u);
  EXPECT_EQ(at(4, 15) >> 24, 0u);
  EXPECT_EQ(at(92, 79) >> 24, 0u);
  EXPECT_EQ(at(91, 80) >> 24, 0u);
}

}  // namespace
}  // namespace qel
