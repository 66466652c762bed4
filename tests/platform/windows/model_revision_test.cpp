// Every change a picture of the model shows advances the model's revision,
// so a mirror that redraws on a new revision never shows a stale window.
#include "platform/windows/dialogs.h"
#include "platform/windows/model_revision.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kName = 10, kAgree = 11, kColour = 12, kItems = 13;

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Form";
  form.cx = 120;
  form.cy = 80;
  form.items = {
      {ControlClass::kEdit, kName, u"", 0, 10, 8, 100, 12},
      {ControlClass::kButton, kAgree, u"Agree", BS_AUTOCHECKBOX, 10, 26, 80, 10},
      {ControlClass::kComboBox, kColour, u"", 0, 10, 40, 80, 60},
      {ControlClass::kListBox, kItems, u"", 0, 10, 56, 80, 20},
  };
  return form;
}

TEST(ModelRevisionTest, EveryVisibleChangeAdvancesIt) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  auto add = [&](int id, UINT message) {
    SendDlgItemMessageW(dialog, id, message, 0, reinterpret_cast<LPARAM>(u"Red"));
  };
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"show", [&] { ShowWindow(dialog, SW_SHOW); }},
      {"retitle", [&] { SetWindowTextW(dialog, u"Other"); }},
      {"type", [&] { SetDlgItemTextW(dialog, kName, u"abc"); }},
      {"disable", [&] { EnableWindow(GetDlgItem(dialog, kName), FALSE); }},
      {"check", [&] { CheckDlgButton(dialog, kAgree, BST_CHECKED); }},
      {"add combo item", [&] { add(kColour, CB_ADDSTRING); }},
      {"select combo item", [&] { SendDlgItemMessageW(dialog, kColour, CB_SETCURSEL, 0, 0); }},
      {"empty combo", [&] { SendDlgItemMessageW(dialog, kColour, CB_RESETCONTENT, 0, 0); }},
      {"add list item", [&] { add(kItems, LB_ADDSTRING); }},
      {"select list item", [&] { SendDlgItemMessageW(dialog, kItems, LB_SETCURSEL, 0, 0); }},
      {"hide", [&] { ShowWindow(dialog, SW_HIDE); }},
      {"destroy", [&] { DestroyWindow(dialog); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    const auto before = zk::windows::ModelRevision();
    c.change();
    EXPECT_GT(zk::windows::ModelRevision(), before);
  }
}

TEST(ModelRevisionTest, ReadingTheModelLeavesItAlone) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  const auto before = zk::windows::ModelRevision();
  WCHAR text[16];
  GetDlgItemTextW(dialog, kName, text, 16);
  IsDlgButtonChecked(dialog, kAgree);
  SendDlgItemMessageW(dialog, kColour, CB_GETCURSEL, 0, 0);
  IsWindowVisible(dialog);
  EXPECT_EQ(zk::windows::ModelRevision(), before);
  DestroyWindow(dialog);
}

}  // namespace
