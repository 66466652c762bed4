// Where the keyboard is as a dialog opens, and the arrows among its push
// buttons: a procedure that answers TRUE to WM_INITDIALOG has the first tab
// stop the user can reach focused (an edit field's text selected, so typing
// replaces it), one that put the focus itself and answers FALSE keeps it
// there; in a message box, and among any dialog's push buttons of one
// group, the arrows move the focus round the buttons.
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

using zk::test::FocusedId;

namespace driver = zk::windows::driver;

constexpr int kLabel = 30, kHidden = 31, kDisabled = 32, kName = 33, kAgree = 34, kPrint = 35, kSave = 36;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 220;
  form.cy = 110;
  form.items = {
      {ControlClass::kStatic, kLabel, u"Holder:", 0, 6, 8, 40, 10},
      {ControlClass::kEdit, kHidden, u"", WS_TABSTOP, 50, 6, 100, 12},
      {ControlClass::kEdit, kDisabled, u"", WS_TABSTOP | WS_DISABLED, 50, 20, 100, 12},
      {ControlClass::kEdit, kName, u"Card 1", WS_TABSTOP, 50, 34, 100, 12},
      {ControlClass::kButton, kAgree, u"Laminate", BS_AUTOCHECKBOX | WS_TABSTOP, 50, 50, 80, 10},
      {ControlClass::kButton, kPrint, u"Print", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 6, 88, 46, 14},
      {ControlClass::kButton, kSave, u"Save", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 58, 88, 46, 14},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 88, 46, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 162, 88, 46, 14},
  };
  return form;
}

// What the procedure does at WM_INITDIALOG, and the control it was told of.
struct Opening {
  int focus = 0;  // the control it gives the focus, 0 for none
  INT_PTR answer = TRUE;
  HWND told = nullptr;
};

INT_PTR OpeningProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto& opening = *reinterpret_cast<Opening*>(lParam);
    opening.told = reinterpret_cast<HWND>(wParam);
    // Hidden as the program sets the dialog up: the focus passes it too.
    ShowWindow(GetDlgItem(dialog, kHidden), SW_HIDE);
    if (opening.focus != 0) SetFocus(GetDlgItem(dialog, opening.focus));
    return opening.answer;
  }
  if (message == WM_COMMAND && (CommandId(wParam) == IDOK || CommandId(wParam) == IDCANCEL)) {
    EndDialog(dialog, CommandId(wParam));
  }
  return message == WM_COMMAND ? TRUE : FALSE;
}

class DialogFocusTest : public zk::test::TempSysrootTest {};

TEST_F(DialogFocusTest, ADialogOpensWithTheFocusWhereTheSystemOrItsProcedurePutsIt) {
  const struct {
    const char* name;
    Opening opening;
    int focused;
  } cases[] = {
      {"TRUE: the first tab stop the user can reach", {0, TRUE}, kName},
      {"TRUE after putting the focus: still the first tab stop", {kAgree, TRUE}, kName},
      {"FALSE after putting the focus: where the procedure put it", {kAgree, FALSE}, kAgree},
      {"FALSE alone: nowhere", {0, FALSE}, 0},
  };
  const DialogTemplate form = Form();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Opening opening = c.opening;
    auto result = std::async(std::launch::async, [&] {
      return DialogBoxIndirectParamW(nullptr, &form, nullptr, &OpeningProcedure, reinterpret_cast<LPARAM>(&opening));
    });
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    const HWND dialog = open[0].handle;
    EXPECT_EQ(FocusedId(dialog), c.focused);
    // The procedure is told the first tab stop as the controls were before it.
    EXPECT_EQ(opening.told, GetDlgItem(dialog, kHidden));
    const auto view = driver::ViewOf(dialog);
    const auto* name = view->Control(kName);
    if (c.focused == kName) {
      EXPECT_EQ(name->selectionStart, 0u);
      EXPECT_EQ(name->selectionEnd, 6u);
    }
    ASSERT_TRUE(driver::Key(dialog, VK_ESCAPE));
    EXPECT_EQ(result.get(), IDCANCEL);
  }
  // A modeless dialog the same.
  Opening opening;
  const HWND modeless = CreateDialogIndirectParamW(nullptr, &form, nullptr, &OpeningProcedure,
                                                   reinterpret_cast<LPARAM>(&opening));
  ASSERT_NE(modeless, nullptr);
  EXPECT_EQ(GetFocus(), GetDlgItem(modeless, kName));
  DestroyWindow(modeless);
}

// The arrows move the focus among a message box's buttons, round the ends;
// Space presses the one reached.
TEST_F(DialogFocusTest, TheArrowsMoveAmongAMessageBoxsButtons) {
  auto answer = std::async(std::launch::async, [] {
    return MessageBoxW(nullptr, u"Print the back side too?", u"Printing", MB_YESNOCANCEL | MB_ICONQUESTION);
  });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND box = open[0].handle;
  ASSERT_EQ(FocusedId(box), IDYES);
  const struct {
    WPARAM key;
    int focused;
  } steps[] = {{VK_RIGHT, IDNO}, {VK_DOWN, IDCANCEL}, {VK_RIGHT, IDYES}, {VK_LEFT, IDCANCEL}, {VK_UP, IDNO}};
  for (const auto& step : steps) {
    ASSERT_TRUE(driver::Key(box, step.key));
    EXPECT_EQ(FocusedId(box), step.focused);
  }
  ASSERT_TRUE(driver::Key(box, VK_SPACE));
  EXPECT_EQ(answer.get(), IDNO);
}

// In a dialog the arrows on a push button go round the push buttons of its
// group the user can press; Enter then presses the one reached.
TEST_F(DialogFocusTest, TheArrowsMoveAmongADialogsPushButtonsOfOneGroup) {
  Opening opening{kPrint, FALSE};
  const DialogTemplate form = Form();
  auto result = std::async(std::launch::async, [&] {
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &OpeningProcedure, reinterpret_cast<LPARAM>(&opening));
  });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND dialog = open[0].handle;
  ASSERT_EQ(FocusedId(dialog), kPrint);
  const struct {
    WPARAM key;
    int focused;
  } steps[] = {{VK_RIGHT, IDOK}, {VK_RIGHT, IDCANCEL}, {VK_DOWN, kPrint}, {VK_LEFT, IDCANCEL}, {VK_UP, IDOK}};
  for (const auto& step : steps) {
    ASSERT_TRUE(driver::Key(dialog, step.key));
    EXPECT_EQ(FocusedId(dialog), step.focused);
  }
  ASSERT_TRUE(driver::Key(dialog, VK_RIGHT));
  ASSERT_TRUE(driver::Key(dialog, VK_RETURN));
  EXPECT_EQ(result.get(), IDCANCEL);
}

}  // namespace

namespace {

constexpr int kUseExisting = 40, kPorts = 41, kCreateNew = 42;

INT_PTR RadioProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (lParam != 0) CheckDlgButton(dialog, static_cast<int>(lParam), BST_CHECKED);
    return TRUE;
  }
  if (message == WM_COMMAND && (CommandId(wParam) == IDOK || CommandId(wParam) == IDCANCEL)) {
    EndDialog(dialog, CommandId(wParam));
  }
  return message == WM_COMMAND ? TRUE : FALSE;
}

}  // namespace

// A dialog that opens on a radio group gives the focus to the button the
// program checked, though a list stands between the group's buttons in tab
// order; with none checked, to the first.
TEST_F(DialogFocusTest, ADialogOpeningOnARadioGroupFocusesItsCheckedButton) {
  DialogTemplate form = Form();
  form.items = {
      {ControlClass::kButton, kUseExisting, u"Use the existing port:", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6,
       6, 120, 10},
      {ControlClass::kListBox, kPorts, u"", LBS_NOTIFY | WS_TABSTOP, 16, 18, 120, 30},
      {ControlClass::kButton, kCreateNew, u"Create a new port:", BS_AUTORADIOBUTTON, 6, 52, 120, 10},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 110, 88, 46, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 162, 88, 46, 14},
  };
  const struct {
    int checked;
    int focused;
  } cases[] = {{kCreateNew, kCreateNew}, {kUseExisting, kUseExisting}, {0, kUseExisting}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checked);
    auto result = std::async(std::launch::async, [&] {
      return DialogBoxIndirectParamW(nullptr, &form, nullptr, &RadioProcedure, c.checked);
    });
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(FocusedId(open[0].handle), c.focused);
    ASSERT_TRUE(driver::Key(open[0].handle, VK_ESCAPE));
    EXPECT_EQ(result.get(), IDCANCEL);
  }
}
