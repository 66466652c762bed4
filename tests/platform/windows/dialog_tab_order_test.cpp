// A child dialog made with DS_CONTROL takes part in its parent's keyboard
// navigation: Tab and Shift+Tab walk into its tab stops in its place among
// the parent's controls, and keys reach the control focused inside it. Any
// other child dialog, or one the user cannot reach, is walked past. A radio
// group is one stop, reached on its checked button.
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using zk::test::FocusedId;

namespace driver = zk::windows::driver;
using zk::test::Command;
using zk::test::ModalDialog;

constexpr int kBefore = 11, kInnerFirst = 12, kInnerSecond = 13, kAfter = 14, kInnerList = 15;

// The child's notifications go on to the parent, whose procedure records them.
INT_PTR Forwarding(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  SendMessageW(GetParent(frame), message, wParam, lParam);
  return TRUE;
}

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Order";
  form.cx = 220;
  form.cy = 120;
  form.items = {{ControlClass::kEdit, kBefore, u"", WS_TABSTOP, 6, 6, 60, 12},
                {ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON, 160, 100, 50, 14}};
  return form;
}

// A child dialog after the parent's controls, then one more edit of the
// parent after it: creation order is tab order.
HWND AddChild(HWND dialog, DWORD style) {
  DialogTemplate frame;
  frame.style = WS_CHILD | style;
  frame.x = 6;
  frame.y = 24;
  frame.cx = 120;
  frame.cy = 60;
  frame.items = {{ControlClass::kEdit, kInnerFirst, u"", WS_TABSTOP, 0, 0, 60, 12},
                 {ControlClass::kStatic, 0, u"no stop", 0, 0, 14, 60, 12},
                 {ControlClass::kEdit, kInnerSecond, u"", WS_TABSTOP, 0, 28, 60, 12},
                 {ControlClass::kListBox, kInnerList, u"", LBS_NOTIFY, 64, 0, 50, 40}};
  HWND child = CreateDialogIndirectParamW(nullptr, &frame, dialog, &Forwarding, 0);
  CreateWindowExW(0, zk::windows::ClassNameOf(ControlClass::kEdit), u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 6, 90,
                  60, 12, dialog, reinterpret_cast<HMENU>(std::intptr_t{kAfter}), nullptr, nullptr);
  return child;
}

// The ids that took the focus, in turn.
std::vector<int> Focused(const std::vector<Command>& commands) {
  std::vector<int> ids;
  for (const auto& [id, code] : commands) {
    if (code == EN_SETFOCUS) ids.push_back(id);
  }
  return ids;
}

class DialogTabOrderTest : public zk::test::TempSysrootTest {};

TEST_F(DialogTabOrderTest, TabWalksIntoAControlChildDialogInItsPlace) {
  struct Case {
    const char* name;
    DWORD childStyle;
    bool hideAfterwards = false;
    bool disable = false;
    bool shift = false;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"Tab walks the child's stops and wraps", WS_VISIBLE | DS_CONTROL, false, false, false,
       {kInnerFirst, kInnerSecond, kAfter, kBefore, kInnerFirst}},
      {"Shift+Tab walks back through it", WS_VISIBLE | DS_CONTROL, false, false, true,
       {kAfter, kInnerSecond, kInnerFirst, kBefore, kAfter}},
      {"a hidden child is walked past", WS_VISIBLE | DS_CONTROL, true, false, false, {kAfter, kBefore, kAfter}},
      {"a disabled child is walked past", WS_VISIBLE | DS_CONTROL, false, true, false, {kAfter, kBefore, kAfter}},
      {"a child without the style is not entered", WS_VISIBLE, false, false, false, {kAfter, kBefore, kAfter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND child = nullptr;
    ModalDialog dialog(Form(), [&](HWND d) {
      child = AddChild(d, c.childStyle);
      if (c.hideAfterwards) ShowWindow(child, SW_HIDE);
      if (c.disable) EnableWindow(child, FALSE);
      SetFocus(GetDlgItem(d, kBefore));
    });
    ASSERT_NE(dialog.Handle(), nullptr);
    dialog.TakeCommands();
    for (std::size_t i = 0; i < c.expected.size(); ++i) ASSERT_TRUE(driver::Key(dialog.Handle(), VK_TAB, c.shift));
    EXPECT_EQ(Focused(dialog.TakeCommands()), c.expected);
  }
}

TEST_F(DialogTabOrderTest, KeysReachTheControlFocusedInsideTheChild) {
  ModalDialog dialog(Form(), [](HWND d) {
    HWND child = AddChild(d, WS_VISIBLE | DS_CONTROL);
    for (const char16_t* row : {u"one", u"two", u"three"}) {
      SendMessageW(GetDlgItem(child, kInnerList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
    SetFocus(GetDlgItem(child, kInnerList));
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  dialog.TakeCommands();
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_DOWN));
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_DOWN));
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<Command>{{kInnerList, LBN_SELCHANGE}, {kInnerList, LBN_SELCHANGE}}));
  // Tab from a control without a stop goes on to the next stop after it.
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_TAB));
  EXPECT_EQ(Focused(dialog.TakeCommands()), std::vector<int>{kAfter});
  // Escape is still the parent's.
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_ESCAPE));
  EXPECT_EQ(dialog.Result(), IDCANCEL);
}

constexpr int kStart = 20, kEco = 21, kFast = 22, kDraft = 23, kGloss = 24, kMatte = 25, kEnd = 26;

// Between two fields, a radio group with a stop on its first button only,
// then a pair with a stop on each.
DialogTemplate RadioForm() {
  DialogTemplate form = Form();
  constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
  form.items = {{ControlClass::kEdit, kStart, u"", WS_TABSTOP, 6, 6, 60, 12},
                {ControlClass::kButton, kEco, u"Eco", kRadio | WS_GROUP | WS_TABSTOP, 6, 22, 60, 10},
                {ControlClass::kButton, kFast, u"Fast", kRadio, 6, 34, 60, 10},
                {ControlClass::kButton, kDraft, u"Draft", kRadio, 6, 46, 60, 10},
                {ControlClass::kButton, kGloss, u"Gloss", kRadio | WS_GROUP | WS_TABSTOP, 80, 22, 60, 10},
                {ControlClass::kButton, kMatte, u"Matte", kRadio | WS_TABSTOP, 80, 34, 60, 10},
                {ControlClass::kEdit, kEnd, u"", WS_GROUP | WS_TABSTOP, 6, 62, 60, 12}};
  return form;
}

// Tab into a radio group lands on its checked button (its first while none
// is checked), so Space there keeps the user's choice; the next Tab leaves
// the group, however many of its buttons are stops.
TEST_F(DialogTabOrderTest, TabIntoARadioGroupLandsOnItsCheckedButton) {
  const struct {
    const char* name;
    std::vector<int> checked;
    int from;
    bool shift;
    std::vector<int> reached;
  } cases[] = {
      {"Tab", {kFast, kMatte}, kStart, false, {kFast, kMatte, kEnd, kStart, kFast}},
      {"Shift+Tab", {kDraft, kGloss}, kEnd, true, {kGloss, kDraft, kStart, kEnd}},
      {"none checked", {}, kEnd, true, {kGloss, kEco}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDialog dialog(RadioForm(), [&](HWND d) {
      for (const int id : c.checked) CheckDlgButton(d, id, BST_CHECKED);
      SetFocus(GetDlgItem(d, c.from));
    });
    ASSERT_NE(dialog.Handle(), nullptr);
    for (const int id : c.reached) {
      ASSERT_TRUE(driver::Key(dialog.Handle(), VK_TAB, c.shift));
      EXPECT_EQ(FocusedId(dialog.Handle()), id);
    }
    // Space on the button reached keeps (or makes) it the choice.
    ASSERT_TRUE(driver::Key(dialog.Handle(), VK_SPACE));
    std::vector<int> checked;
    for (const int id : {kEco, kFast, kDraft, kGloss, kMatte}) {
      if (IsDlgButtonChecked(dialog.Handle(), id) == BST_CHECKED) checked.push_back(id);
    }
    EXPECT_EQ(checked, c.checked.empty() ? std::vector<int>{kEco} : c.checked);
  }
}

TEST_F(DialogTabOrderTest, DsControlMakesTheDialogAControlParent) {
  DialogTemplate form = Form();
  form.style |= WS_VISIBLE;
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Forwarding, 0);
  ASSERT_NE(dialog, nullptr);
  HWND control = AddChild(dialog, WS_VISIBLE | DS_CONTROL);
  HWND plain = AddChild(dialog, WS_VISIBLE);
  EXPECT_EQ(GetWindowLongPtrW(control, GWL_EXSTYLE), WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetWindowLongPtrW(plain, GWL_EXSTYLE), 0);
  EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_EXSTYLE), 0);
  // The program may take it away, or give it, as any style.
  EXPECT_EQ(SetWindowLongPtrW(control, GWL_EXSTYLE, 0), WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetWindowLongPtrW(control, GWL_EXSTYLE), 0);
  EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & DS_CONTROL, DS_CONTROL);
  DestroyWindow(dialog);
}

}  // namespace
