/*
 * Tests Dialog's keyboard handling over kSample: focus movement and wrapping, radio groups, check
 * boxes, edit-field selection and cursor, the length limit, Esc's restore-then-cancel, hotkeys,
 * Run's key loop and scrolling. Each test gets a fresh fixture: a FakeMachine backs the Toolkit,
 * and the Dialog built from kSample is not opened, so most tests check state without drawing.
 * HandleKey is called directly, except where Run reads from the fake key queue. The focus starts
 * on control 0, the first edit field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "toolkit/dialog.h"
#include "toolkit/internal/dialog_draw.h"

namespace qel {
namespace {

// A dialog with every kind of control: two edit fields, check boxes, two
// radio groups, a frame and a static text that must never take the focus.
constexpr ControlTemplate kSample[] = {
    EditField(14, 6, 342, 14, "Application &Name:", 16),           // 0
    CheckBox(420, 5, 15, 15, "&Enable Help"),                      // 1
    EditField(15, 25, 570, 14, "&Help:", 80),                      // 2
    GroupFrame(12, 45, 112, 62, "Zoom mode"),                      // 3
    RadioButton(33, 63, "40&x16", 1),                              // 4
    RadioButton(33, 78, "64x18", 1),                               // 5
    RadioButton(33, 94, "80x25", 1),                               // 6
    CheckBox(148, 57, 15, 15, "&B/W (mono)."),                     // 7
    StaticText(200, 111, 210, 10, "F9:Cancel    F10:O.K.", true),  // 8
    RadioButton(360, 63, "&Left", 2),                              // 9
    RadioButton(360, 78, "&Right", 2),                             // 10
};

class DialogTest : public ::testing::Test {
 protected:
  testing::FakeMachine fake;
  Toolkit toolkit{fake.machine};
  // Members initialise in declaration order, so fake exists before toolkit takes its machine, and
  // toolkit exists before dialog is built on it.
  Dialog dialog{toolkit, kSample};

  // Returns each key's result in the order pressed, for tests that only look at the state after a
  // sequence.
  std::vector<DialogResult> Press(std::initializer_list<KeyCode> keys) {
    std::vector<DialogResult> results;
    for (KeyCode key : keys) results.push_back(dialog.HandleKey(key));
    return results;
  }
  // Sends each character straight to HandleKey as its key, bypassing the fake key queue.
  void Type(std::string_view text) {
    for (char c : text) dialog.HandleKey(key::OfChar(c));
  }
  bool Pixel(int x, int y) const { return fake.screen.frame.Get(x, y); }
};

TEST_F(DialogTest, FocusKeysPassOverFramesAndTextsAndWrap) {
  struct Case {
    KeyCode key;
    std::vector<int> focus_after_each;
  };
  // From 0, Tab visits every control except the frame (3) and the static text (8), wraps to 0 and
  // goes on to 1. Enter and Down take the same path. Shift+Tab and Up take it in reverse, wrapping
  // from 0 to 10.
  const Case cases[] = {
      {key::kTab, {1, 2, 4, 5, 6, 7, 9, 10, 0, 1}},
      {key::kEnter, {1, 2, 4, 5, 6, 7, 9, 10, 0}},
      {key::kDown, {1, 2, 4, 5, 6, 7, 9, 10, 0}},
      {key::kShiftTab, {10, 9, 7, 6, 5, 4, 2, 1, 0, 10}},
      {key::kUp, {10, 9, 7, 6, 5, 4, 2, 1, 0}},
  };
  for (const Case& test : cases) {
    // Reset puts the focus back on 0, so each case starts from the same place.
    dialog.Reset();
    ASSERT_EQ(dialog.focus(), 0);
    for (int expected : test.focus_after_each) {
      EXPECT_EQ(dialog.HandleKey(test.key), DialogResult::kKeyUsed);
      EXPECT_EQ(dialog.focus(), expected) << "key " << std::hex << test.key;
    }
  }
}

TEST_F(DialogTest, LeftAndRightMoveTheFocusOnlyFromBoxesAndButtons) {
  dialog.SetFocus(1);
  // From check box 1, Right moves on to edit field 2.
  dialog.HandleKey(key::kRight);
  EXPECT_EQ(dialog.focus(), 2);
  dialog.HandleKey(key::kLeft);  // an edit field keeps Left for its cursor
  EXPECT_EQ(dialog.focus(), 2);
  dialog.SetFocus(7);
  // Left also moves from check box 7 back to radio button 6, and from there to 5.
  dialog.HandleKey(key::kLeft);
  EXPECT_EQ(dialog.focus(), 6);
  dialog.HandleKey(key::kLeft);
  EXPECT_EQ(dialog.focus(), 5);
}

TEST_F(DialogTest, SetFocusIgnoresControlsThatNeverTakeIt) {
  // Frame 3, static text 8 and the out-of-range 99 are all refused, and the focus stays on 0.
  dialog.SetFocus(3);
  EXPECT_EQ(dialog.focus(), 0);
  dialog.SetFocus(8);
  EXPECT_EQ(dialog.focus(), 0);
  dialog.SetFocus(99);
  EXPECT_EQ(dialog.focus(), 0);
}

TEST_F(DialogTest, ArrowOntoARadioButtonChoosesItTabDoesNot) {
  dialog.SetFocus(2);
  // Tab lands on radio button 4 without choosing it, while Down onto 5 below does choose 5.
  dialog.HandleKey(key::kTab);
  EXPECT_EQ(dialog.focus(), 4);
  EXPECT_FALSE(dialog.IsChecked(4));
  dialog.HandleKey(key::kDown);
  EXPECT_TRUE(dialog.IsChecked(5));
  dialog.HandleKey(key::kDown);
  EXPECT_TRUE(dialog.IsChecked(6));
  EXPECT_FALSE(dialog.IsChecked(5));
  dialog.HandleKey(key::kUp);
  EXPECT_TRUE(dialog.IsChecked(5));
  EXPECT_FALSE(dialog.IsChecked(6));
  dialog.HandleKey(key::kRight);
  EXPECT_TRUE(dialog.IsChecked(6));
  dialog.HandleKey(key::kRight);  // onto the check box: it is not toggled
  EXPECT_EQ(dialog.focus(), 7);
  EXPECT_FALSE(dialog.IsChecked(7));
  EXPECT_TRUE(dialog.IsChecked(6));
}

TEST_F(DialogTest, RadioGroupsAreIndependent) {
  // Group 1 is controls 4, 5 and 6; group 2 is 9 and 10. Turning one on clears only the others in
  // its own group.
  dialog.SetChecked(4, true);
  dialog.SetChecked(9, true);
  EXPECT_TRUE(dialog.IsChecked(4));
  dialog.SetChecked(6, true);
  EXPECT_FALSE(dialog.IsChecked(4));
  EXPECT_TRUE(dialog.IsChecked(6));
  EXPECT_TRUE(dialog.IsChecked(9));
  dialog.SetChecked(10, true);
  EXPECT_FALSE(dialog.IsChecked(9));
  EXPECT_TRUE(dialog.IsChecked(6));
  dialog.SetChecked(6, false);  // a group may have none on (an unknown stored value)
  EXPECT_FALSE(dialog.IsChecked(4) || dialog.IsChecked(5) || dialog.IsChecked(6));
}

TEST_F(DialogTest, SpaceTogglesACheckBoxAndChoosesARadioButton) {
  dialog.SetFocus(7);
  EXPECT_EQ(dialog.HandleKey(key::kSpace), DialogResult::kKeyUsed);
  EXPECT_TRUE(dialog.IsChecked(7));
  dialog.HandleKey(key::kSpace);
  EXPECT_FALSE(dialog.IsChecked(7));
  dialog.SetFocus(5);
  // A second Space on a radio button leaves it chosen; only a check box toggles.
  dialog.HandleKey(key::kSpace);
  dialog.HandleKey(key::kSpace);
  EXPECT_TRUE(dialog.IsChecked(5));
}

TEST_F(DialogTest, ResetEmptiesTextsAndClearsBoxes) {
  dialog.SetText(0, "Editor");
  dialog.SetChecked(1, true);
  dialog.SetChecked(6, true);
  dialog.SetFocus(7);
  dialog.Reset();
  EXPECT_EQ(dialog.Text(0), "");
  EXPECT_FALSE(dialog.IsChecked(1));
  EXPECT_FALSE(dialog.IsChecked(6));
  EXPECT_EQ(dialog.focus(), 0);
}

TEST_F(DialogTest, SetTextCutsToTheFieldsLimit) {
  // Field 0 allows 16 characters, so the 21 letters keep only A to P.
  dialog.SetText(0, "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(dialog.Text(0), "ABCDEFGHIJKLMNOP");
}

TEST_F(DialogTest, FirstKeyReplacesTheWholeText) {
  struct Case {
    KeyCode first;
    std::string typed_after;
    std::string expected;
  };
  // A printable key replaces the selected text. Backspace and Del clear it before "ab" is typed.
  // End, Left and Home drop the selection and move the cursor. Left from the end (6) goes to 5, so
  // "-" lands before the 'r'.
  const Case cases[] = {
      {key::OfChar('x'), "yz", "xyz"}, {key::kBackspace, "ab", "ab"}, {key::kDel, "ab", "ab"},
      {key::kEnd, "!", "Editor!"},     {key::kLeft, "-", "Edito-r"},  {key::kHome, ">", ">Editor"},
  };
  for (const Case& test : cases) {
    dialog.SetText(0, "Editor");
    dialog.SetFocus(0);
    EXPECT_TRUE(dialog.edit_line().selected);
    EXPECT_EQ(dialog.HandleKey(test.first), DialogResult::kKeyUsed);
    Type(test.typed_after);
    EXPECT_EQ(dialog.Text(0), test.expected) << "first key " << std::hex << test.first;
  }
}

TEST_F(DialogTest, EditingKeysAfterTheSelectionIsGone) {
  dialog.SetText(0, "abcd");
  dialog.SetFocus(0);
  // Home puts the cursor at 0, Right moves it to 1, and Del removes 'b'.
  Press({key::kHome, key::kRight, key::kDel});
  EXPECT_EQ(dialog.Text(0), "acd");
  // The first Backspace removes 'a' and leaves the cursor at 0; the second has nothing before the
  // cursor and does nothing.
  Press({key::kBackspace, key::kBackspace});
  EXPECT_EQ(dialog.Text(0), "cd");
  EXPECT_EQ(dialog.edit_line().cursor, 0u);
  // Del at the end deletes nothing, and Left stops at 0 however often it is pressed.
  Press({key::kEnd, key::kDel, key::kLeft, key::kLeft, key::kLeft});
  EXPECT_EQ(dialog.Text(0), "cd");
  EXPECT_EQ(dialog.edit_line().cursor, 0u);
}

TEST_F(DialogTest, TypingStopsAtTheLengthLimit) {
  // The focus starts on field 0, so the 20 digits are cut to its 16.
  Type("12345678901234567890");
  EXPECT_EQ(dialog.Text(0), "1234567890123456");
}

TEST_F(DialogTest, FirstEscRestoresTheTextSecondEscCancels) {
  dialog.SetText(0, "Editor");
  dialog.SetFocus(0);
  Type("Other");
  // The first Esc brings back "Editor", the text held when the field took the focus, and selects
  // it again.
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kKeyUsed);
  EXPECT_EQ(dialog.Text(0), "Editor");
  EXPECT_TRUE(dialog.edit_line().selected);
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kCancelled);
}

TEST_F(DialogTest, EscRestoresTheTextOfTheLatestFocus) {
  dialog.SetText(0, "One");
  dialog.SetFocus(0);
  Type("Two");
  // Leaving and re-entering the field makes "Two" the text Esc will restore, not "One".
  Press({key::kTab, key::kShiftTab});  // the field takes the focus again holding "Two"
  Type("Three");
  dialog.HandleKey(key::kEsc);
  EXPECT_EQ(dialog.Text(0), "Two");
}

TEST_F(DialogTest, EditFieldTakesTheFirstEscEvenWithNothingTyped) {
  // Even with nothing typed, the first Esc is used by the field rather than cancelling.
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kKeyUsed);
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kCancelled);
}

TEST_F(DialogTest, TypingAfterARestoreArmsEscAgain) {
  Type("One");
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kKeyUsed);
  Type("Two");
  // After Esc restored the text, typing again re-arms it. This Esc restores "", the text field 0
  // held when the fixture started.
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kKeyUsed);
  EXPECT_EQ(dialog.Text(0), "");
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kCancelled);
}

TEST_F(DialogTest, EscOutsideAnEditFieldCancelsAtOnce) {
  dialog.SetFocus(1);
  EXPECT_EQ(dialog.HandleKey(key::kEsc), DialogResult::kCancelled);
}

TEST_F(DialogTest, FunctionKeysEndTheDialogAndOthersAreLeftToTheCaller) {
  Type("abc");
  // F10 accepts and F9 cancels. F8 and PgDn are returned unused. None of these keys change the
  // text or the focus.
  EXPECT_EQ(dialog.HandleKey(key::kF10), DialogResult::kAccepted);
  EXPECT_EQ(dialog.HandleKey(key::kF9), DialogResult::kCancelled);
  EXPECT_EQ(dialog.HandleKey(key::kF8), DialogResult::kKeyNotUsed);
  EXPECT_EQ(dialog.HandleKey(key::kPgDn), DialogResult::kKeyNotUsed);
  EXPECT_EQ(dialog.Text(0), "abc");
  EXPECT_EQ(dialog.focus(), 0);
}

TEST_F(DialogTest, AltLetterWorksEverywherePlainLetterOutsideEditFields) {
  // In an edit field a plain letter is typed.
  Type("b");
  EXPECT_EQ(dialog.Text(0), "b");
  EXPECT_EQ(dialog.focus(), 0);
  // Alt with it moves to the check box and toggles it.
  EXPECT_EQ(dialog.HandleKey(key::AltLetter('b')), DialogResult::kKeyUsed);
  EXPECT_EQ(dialog.focus(), 7);
  EXPECT_TRUE(dialog.IsChecked(7));
  // Outside an edit field the letter alone does the same, in either case.
  dialog.HandleKey(key::OfChar('E'));
  EXPECT_EQ(dialog.focus(), 1);
  EXPECT_TRUE(dialog.IsChecked(1));
  dialog.HandleKey(key::OfChar('x'));
  EXPECT_EQ(dialog.focus(), 4);
  EXPECT_TRUE(dialog.IsChecked(4));
  // 'r' chooses 10 in group 2 and leaves 4 in group 1 on.
  dialog.HandleKey(key::OfChar('r'));
  EXPECT_TRUE(dialog.IsChecked(10));
  EXPECT_TRUE(dialog.IsChecked(4));
  // An edit field's hotkey moves the focus and selects its text.
  dialog.HandleKey(key::OfChar('n'));
  EXPECT_EQ(dialog.focus(), 0);
  EXPECT_TRUE(dialog.edit_line().selected);
  EXPECT_EQ(dialog.Text(0), "b");
  // A letter no control owns is left to the caller.
  dialog.SetFocus(1);
  EXPECT_EQ(dialog.HandleKey(key::OfChar('q')), DialogResult::kKeyNotUsed);
  EXPECT_EQ(dialog.HandleKey(key::AltLetter('q')), DialogResult::kKeyNotUsed);
  EXPECT_EQ(dialog.focus(), 1);
}

TEST_F(DialogTest, RunReadsKeysUntilAcceptedOrCancelled) {
  fake.keys.Type("Calc");
  // Tab moves to check box 1 and Space checks it. Run returns at F10 and leaves F9 queued, which
  // is why one key remains; the second Run then takes F9.
  fake.keys.Push({key::kTab, key::kSpace, key::kF10, key::kF9});
  EXPECT_EQ(dialog.Run(), DialogResult::kAccepted);
  EXPECT_EQ(dialog.Text(0), "Calc");
  EXPECT_TRUE(dialog.IsChecked(1));
  EXPECT_EQ(fake.keys.keys.size(), 1u);
  EXPECT_EQ(dialog.Run(), DialogResult::kCancelled);
}

TEST_F(DialogTest, ALongTextScrollsInItsTypingArea) {
  // Five visible label cells of 10 pixels take 50, leaving 520 pixels, which is 52 cells.
  EXPECT_EQ(VisibleChars(kSample[2]), 52u);  // "&Help:" leaves 520 of 570 pixels
  dialog.SetFocus(2);
  Type(std::string(60, 'h'));
  EXPECT_EQ(dialog.edit_line().cursor, 60u);
  EXPECT_EQ(dialog.edit_line().first_shown, 0u);  // scrolled only when drawn
  dialog.Open(10, 10, 603, 176, "Edit Application");
  // With the cursor at 60 in the last of 52 cells, the first cell shown is 60 - 52 + 1 = 9.
  EXPECT_EQ(dialog.edit_line().first_shown, 9u);  // the cursor's cell is the last one
  dialog.HandleKey(key::kHome);
  EXPECT_EQ(dialog.edit_line().first_shown, 0u);
}

}  // namespace
}  // namespace qel
