#include <gtest/gtest.h>

#include "tests/support/fake_machine.h"
#include "toolkit/dialog.h"

namespace qel {
namespace {

constexpr ControlTemplate kFields[] = {
    EditField(14, 6, 342, 14, "Application &Name:", 16),  // 0
    CheckBox(420, 5, 15, 15, "&Enable Help"),             // 1
    GroupFrame(12, 45, 112, 62, "Zoom mode"),             // 2
    RadioButton(33, 63, "40&x16", 1),                     // 3
    RadioButton(33, 78, "64x18", 1),                      // 4
    StaticText(200, 111, 100, 10, "ab", true),            // 5
};

// The volume dialog's layout: the last button's label reaches the frame's
// bottom line.
constexpr ControlTemplate kVolume[] = {
    RadioButton(131, 33, "&OFF", 1),
    RadioButton(131, 53, "&LOW", 1),
    RadioButton(131, 73, "&MEDIUM", 1),
    RadioButton(131, 93, "&HIGH", 1),
    GroupFrame(61, 13, 218, 90, "Select level"),
    StaticText(68, 116, 190, 10, "Use arrows to change.", true),
};

class DialogDrawTest : public ::testing::Test {
 protected:
  testing::FakeMachine fake;
  Toolkit toolkit{fake.machine};

  bool Pixel(int x, int y) const { return fake.screen.frame.Get(x, y); }
  // Any ink inside two inclusive corners.
  bool AnyInk(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (Pixel(x, y)) return true;
      }
    }
    return false;
  }
  void FillPattern() {
    for (size_t i = 0; i < fake.screen.frame.bits.size(); ++i) {
      fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 37 + 11);
    }
  }
};

TEST_F(DialogDrawTest, EditFieldLabelUnderlineFrameAndSelection) {
  Dialog dialog(toolkit, kFields);
  dialog.SetText(0, "abc");
  dialog.Open(10, 10, 603, 176, "Edit Application");
  const int x = dialog.client_x() + 14, y = dialog.client_y() + 6;
  // "N" is the 13th character: the underline under its cell, one row below the text.
  for (int px = x + 120; px <= x + 129; ++px) EXPECT_TRUE(Pixel(px, y + 12)) << px;
  EXPECT_FALSE(Pixel(x + 119, y + 12));
  EXPECT_FALSE(Pixel(x + 130, y + 12));
  // The typing area starts after the 17 label cells; its frame one pixel left.
  const int area = x + 170;
  EXPECT_TRUE(Pixel(area - 1, y + 5));
  EXPECT_TRUE(Pixel(x + 341, y + 5));
  EXPECT_TRUE(Pixel(area + 40, y));
  EXPECT_TRUE(Pixel(area + 40, y + 13));
  // Whole text selected: the three cells inverted, the blank top row too.
  EXPECT_TRUE(Pixel(area, y + 1));
  EXPECT_TRUE(Pixel(area + 29, y + 1));
  EXPECT_FALSE(Pixel(area + 30, y + 1));
  dialog.HandleKey(key::kEnd);
  EXPECT_FALSE(Pixel(area, y + 1));
  // The cursor bar at the left edge of the cell after the text.
  EXPECT_TRUE(Pixel(area + 30, y + 1));
  EXPECT_TRUE(Pixel(area + 30, y + 11));
  EXPECT_FALSE(Pixel(area + 31, y + 1));
  // Leaving the field removes the cursor.
  dialog.HandleKey(key::kTab);
  EXPECT_FALSE(Pixel(area + 30, y + 1));
}

TEST_F(DialogDrawTest, CheckBoxMarkAndFocus) {
  Dialog dialog(toolkit, kFields);
  dialog.Open(10, 10, 603, 176, "Edit Application");
  const int x = dialog.client_x() + 420, y = dialog.client_y() + 5;
  const int label_x = x + 21, label_y = y + 2;
  EXPECT_TRUE(Pixel(x, y));
  EXPECT_TRUE(Pixel(x + 14, y + 14));
  EXPECT_FALSE(Pixel(x + 3, y + 3));
  EXPECT_FALSE(Pixel(label_x - 1, label_y - 1));
  EXPECT_TRUE(Pixel(label_x, label_y + 11));  // "E" underlined
  dialog.HandleKey(key::AltLetter('e'));
  EXPECT_TRUE(Pixel(x + 3, y + 3));
  EXPECT_TRUE(Pixel(x + 11, y + 3));
  EXPECT_FALSE(Pixel(x + 7, y + 1));
  // With the focus the label's cells are inverted, the underline with them.
  EXPECT_TRUE(Pixel(label_x - 1, label_y - 1));
  EXPECT_FALSE(Pixel(label_x, label_y + 11));
  dialog.HandleKey(key::kSpace);
  EXPECT_FALSE(Pixel(x + 3, y + 3));
  dialog.HandleKey(key::kSpace);
  dialog.Reset();  // an open dialog shows the reset at once
  EXPECT_FALSE(Pixel(x + 3, y + 3));
  EXPECT_FALSE(Pixel(label_x - 1, label_y - 1));
}

TEST_F(DialogDrawTest, RadioButtonsFrameAndCentredText) {
  Dialog dialog(toolkit, kFields);
  dialog.SetChecked(4, true);
  dialog.Open(10, 10, 603, 176, "Edit Application");
  const int cx = dialog.client_x(), cy = dialog.client_y();
  // Circles 11 pixels across from two rows above the position; the dot of the one on.
  EXPECT_TRUE(Pixel(cx + 33 + 5, cy + 61));
  EXPECT_TRUE(Pixel(cx + 33, cy + 61 + 5));
  EXPECT_FALSE(Pixel(cx + 33 + 5, cy + 61 + 5));
  EXPECT_TRUE(Pixel(cx + 33 + 5, cy + 76 + 5));
  dialog.SetChecked(3, true);
  EXPECT_TRUE(Pixel(cx + 33 + 5, cy + 61 + 5));
  EXPECT_FALSE(Pixel(cx + 33 + 5, cy + 76 + 5));
  // The group frame: outline from five rows down, a gap in its top line for the label.
  EXPECT_TRUE(Pixel(cx + 12, cy + 60));
  EXPECT_TRUE(Pixel(cx + 12 + 111, cy + 50));
  EXPECT_TRUE(Pixel(cx + 14, cy + 50));
  EXPECT_FALSE(Pixel(cx + 18, cy + 50));
  EXPECT_TRUE(Pixel(cx + 12 + 50, cy + 106));
  // "ab" centred in its 100-pixel box: 40 blank pixels each side.
  EXPECT_FALSE(AnyInk(cx + 200, cy + 111, cx + 239, cy + 121));
  EXPECT_TRUE(AnyInk(cx + 240, cy + 111, cx + 259, cy + 121));
  EXPECT_FALSE(AnyInk(cx + 260, cy + 111, cx + 299, cy + 121));
}

TEST_F(DialogDrawTest, VolumeLayoutArrowsChooseAndKeepTheFrameIntact) {
  Dialog dialog(toolkit, kVolume);
  dialog.SetChecked(1, true);
  dialog.SetFocus(3);
  dialog.Open(140, 30, 338, 146, "Volume level");
  const int cx = dialog.client_x(), cy = dialog.client_y();
  const int frame_bottom = cy + 13 + 89;
  for (int x = cx + 61; x <= cx + 61 + 217; ++x) ASSERT_TRUE(Pixel(x, frame_bottom)) << x;
  dialog.HandleKey(key::kUp);
  EXPECT_TRUE(dialog.IsChecked(2));
  EXPECT_FALSE(dialog.IsChecked(1));
  dialog.HandleKey(key::kDown);
  dialog.HandleKey(key::kDown);
  EXPECT_EQ(dialog.focus(), 0);
  EXPECT_TRUE(dialog.IsChecked(0));
  for (int x = cx + 61; x <= cx + 61 + 217; ++x) EXPECT_TRUE(Pixel(x, frame_bottom)) << x;
  // "Use arrows to change." is 210 pixels in a 190-pixel box: centred, it
  // stands 10 pixels out on either side.
  EXPECT_FALSE(AnyInk(cx + 50, cy + 116, cx + 57, cy + 126));
  EXPECT_TRUE(AnyInk(cx + 58, cy + 116, cx + 67, cy + 126));
  EXPECT_TRUE(AnyInk(cx + 258, cy + 116, cx + 267, cy + 126));
  EXPECT_FALSE(AnyInk(cx + 268, cy + 116, cx + 280, cy + 126));
}

TEST_F(DialogDrawTest, ClosingRestoresTheScreenExactly) {
  FillPattern();
  const Framebuffer before = fake.screen.frame;
  {
    Dialog dialog(toolkit, kFields);
    dialog.Open(10, 10, 603, 176, "Edit Application");
    for (KeyCode key : {key::OfChar('x'), key::kTab, key::kSpace, key::kDown, key::kDown}) {
      dialog.HandleKey(key);
    }
    EXPECT_NE(fake.screen.frame, before);
    dialog.Close();
    EXPECT_EQ(fake.screen.frame, before);
    dialog.Open(20, 20, 603, 176, "Again");
  }  // the destructor closes an open dialog too
  EXPECT_EQ(fake.screen.frame, before);
}

TEST_F(DialogDrawTest, SettingTextWhileOpenRedrawsWithTheCursorAtTheEnd) {
  Dialog dialog(toolkit, kFields);
  dialog.Open(10, 10, 603, 176, "Edit Application");
  dialog.SetText(0, "xy");
  EXPECT_FALSE(dialog.edit_line().selected);
  EXPECT_EQ(dialog.edit_line().cursor, 2u);
  const int area = dialog.client_x() + 14 + 170, y = dialog.client_y() + 6;
  EXPECT_TRUE(AnyInk(area + 1, y + 1, area + 8, y + 11));
  EXPECT_TRUE(Pixel(area + 20, y + 1));
  dialog.HandleKey(key::OfChar('z'));  // appends: the set text is not selected
  EXPECT_EQ(dialog.Text(0), "xyz");
}

}  // namespace
}  // namespace qel
