// The whole-window check finds each kind of fault a layout can have, named
// by its control, and passes what a layout does on purpose: controls inside
// a group box, a picture over a label's blanks, label boxes that overlap
// where their texts do not.
#include "platform/windows/dialogs.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/whole_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

HWND Open(std::vector<DialogItem> items) {
  DialogTemplate form;
  form.caption = u"Layout";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 120;
  form.items = std::move(items);
  return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
}

using WholeWindowTest = zk::test::TempSysrootTest;

TEST_F(WholeWindowTest, AWindowLaidOutWellHasNoFault) {
  HWND dialog = Open({
      {ControlClass::kButton, 10, u"Options", BS_GROUPBOX, 5, 5, 120, 60},
      {ControlClass::kButton, 11, u"Fast", BS_AUTOCHECKBOX, 12, 18, 100, 10},
      {ControlClass::kStatic, 12, u"Speed:", SS_LEFT, 12, 32, 60, 8},
      // Its box reaches under the next label; its text does not.
      {ControlClass::kStatic, 13, u"Two lines\nof text", SS_LEFT, 12, 44, 100, 16},
      {ControlClass::kStatic, 14, u"+2", SS_LEFT, 80, 32, 40, 8},
      // A picture over the label's leading blanks.
      {ControlClass::kStatic, 15, u"", SS_BITMAP, 130, 10, 12, 8},
      {ControlClass::kStatic, 16, u"       Legend", SS_LEFT, 130, 10, 65, 8},
      {ControlClass::kComboBox, 17, u"", CBS_DROPDOWNLIST, 130, 30, 60, 80},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON, 140, 100, 50, 14},
  });
  ASSERT_NE(dialog, nullptr);
  SendDlgItemMessageW(dialog, 17, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Short"));
  EXPECT_THAT(zk::test::LayoutFaults(dialog), IsEmpty());
  DestroyWindow(dialog);
}

TEST_F(WholeWindowTest, EachFaultIsNamedByItsControl) {
  HWND dialog = Open({
      // Three lines in a box of two.
      {ControlClass::kStatic, 20, u"one\ntwo\nthree", SS_LEFT, 5, 5, 60, 16},
      // A caption wider than its frame.
      {ControlClass::kButton, 21, u"A caption far too wide", BS_GROUPBOX, 70, 5, 50, 30},
      // Two labels whose texts lie over each other.
      {ControlClass::kStatic, 22, u"SPEED", SS_LEFT, 5, 40, 40, 8},
      {ControlClass::kStatic, 23, u"+2", SS_LEFT, 15, 40, 20, 8},
      // A check box across a group box's frame.
      {ControlClass::kButton, 24, u"Frame", BS_GROUPBOX, 130, 5, 60, 40},
      {ControlClass::kButton, 25, u"Across", BS_AUTOCHECKBOX, 135, 40, 45, 10},
      // A button beyond the window's right edge.
      {ControlClass::kButton, 26, u"Far", BS_PUSHBUTTON, 180, 100, 50, 14},
      // A list whose item is wider than its rows.
      {ControlClass::kListBox, 27, u"", 0, 5, 60, 40, 30},
  });
  ASSERT_NE(dialog, nullptr);
  SendDlgItemMessageW(dialog, 27, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"An item much wider than the list"));
  const auto faults = zk::test::LayoutFaults(dialog);
  EXPECT_THAT(faults, ElementsAre(HasSubstr("control 20 \"one two three\" cut at the bottom: line 3 of 3 \"three\""),
                                  HasSubstr("control 21 \"A caption far too wide\" cut at the bottom"),
                                  HasSubstr("control 26 \"Far\" at "), HasSubstr("control 27 \"\" cut at the right"),
                                  HasSubstr("control 22 \"SPEED\" and control 23 \"+2\" overlap"),
                                  HasSubstr("control 25 \"Across\" at ")));
  for (const auto& fault : faults) EXPECT_THAT(fault, HasSubstr("window \"Layout\""));
  EXPECT_THAT(faults[2], HasSubstr("lies outside its window"));
  EXPECT_THAT(faults[5], HasSubstr("crosses the frame of control 24 \"Frame\""));
  DestroyWindow(dialog);
}

}  // namespace
