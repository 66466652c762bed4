// Every change a picture of the model shows advances the model's revision,
// so a mirror that redraws on a new revision never shows a stale window.
#include "platform/windows/dialogs.h"
#include "platform/windows/menus.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/model_revision.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Control ids for the items of Form, one per control class the changes below touch; each change
// finds its control by one of these ids through the SendDlgItemMessageW family.
constexpr int kName = 10, kAgree = 11, kColour = 12, kItems = 13, kFast = 14, kSpeed = 15, kDone = 16, kPages = 17,
              kPrinters = 18;

// Returns TRUE only for WM_INITDIALOG and FALSE for every other message, so the dialog handles
// nothing itself and each change goes through the model's default handling.
INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Form";
  form.cx = 120;
  form.cy = 180;
  // Each item is class, id, text, style, then x, y, cx and cy; the rows are stacked down the form,
  // one below the next.
  form.items = {
      {ControlClass::kEdit, kName, u"", 0, 10, 8, 100, 12},
      {ControlClass::kButton, kAgree, u"Agree", BS_AUTOCHECKBOX, 10, 26, 80, 10},
      {ControlClass::kComboBox, kColour, u"", 0, 10, 40, 80, 60},
      {ControlClass::kListBox, kItems, u"", 0, 10, 56, 80, 20},
      {ControlClass::kButton, kFast, u"Fast", BS_AUTORADIOBUTTON, 10, 78, 80, 10},
      {ControlClass::kTrackbar, kSpeed, u"", 0, 10, 90, 80, 15},
      {ControlClass::kProgress, kDone, u"", 0, 10, 106, 80, 10},
      {ControlClass::kTab, kPages, u"", 0, 10, 118, 100, 14},
      {ControlClass::kListView, kPrinters, u"", LVS_REPORT, 10, 134, 100, 40},
  };
  return form;
}

TEST(ModelRevisionTest, EveryVisibleChangeAdvancesIt) {
  const DialogTemplate form = Form();
  // The dialog is modeless and lives on the test's own thread, so each change below completes
  // before the revision is read again.
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  // Adds the string "Red" through lParam to the combo box or list box named by id.
  auto add = [&](int id, UINT message) {
    SendDlgItemMessageW(dialog, id, message, 0, reinterpret_cast<LPARAM>(u"Red"));
  };
  TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<WCHAR*>(u"General"), 0, 0, 0};
  LVITEMW row{LVIF_TEXT, 0, 0, 0, 0, const_cast<WCHAR*>(u"ZK-710"), 0, 0, 0};
  // The state and mask are both LVIS_SELECTED, so only the selected bit is set; with wParam 0 it
  // applies to row 0, the one "add list view row" inserts.
  LVITEMW selected{LVIF_STATE, 0, 0, LVIS_SELECTED, LVIS_SELECTED, nullptr, 0, 0, 0};
  NOTIFYICONDATAW icon{sizeof(NOTIFYICONDATAW), dialog, 1, NIF_TIP, 0, nullptr, {}};
  // At most 127 characters are copied into szTip, so the last element keeps the zero the
  // initialiser put there.
  std::u16string(u"Ready").copy(icon.szTip, 127);
  // The menu is never attached to the dialog: a change to a free-standing menu must advance the
  // revision as well.
  HMENU menu = CreatePopupMenu();
  // Order matters: each selection follows the add that gives it an item, and "hide" and "destroy"
  // come last because the earlier changes need the dialog alive.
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
      {"open combo list", [&] { SendDlgItemMessageW(dialog, kColour, CB_SHOWDROPDOWN, TRUE, 0); }},
      {"check radio button", [&] { CheckDlgButton(dialog, kFast, BST_CHECKED); }},
      {"move trackbar", [&] { SendDlgItemMessageW(dialog, kSpeed, TBM_SETPOS, TRUE, 40); }},
      {"advance progress", [&] { SendDlgItemMessageW(dialog, kDone, PBM_SETPOS, 60, 0); }},
      {"add tab", [&] { SendDlgItemMessageW(dialog, kPages, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tab)); }},
      {"select tab", [&] { SendDlgItemMessageW(dialog, kPages, TCM_SETCURSEL, 0, 0); }},
      {"add list view row",
       [&] { SendDlgItemMessageW(dialog, kPrinters, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)); }},
      {"select list view row",
       [&] { SendDlgItemMessageW(dialog, kPrinters, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected)); }},
      {"add menu item", [&] { AppendMenuW(menu, MF_STRING, 1, u"Open"); }},
      {"check menu item", [&] { CheckMenuItem(menu, 1, MF_CHECKED); }},
      {"add notification icon", [&] { Shell_NotifyIconW(NIM_ADD, &icon); }},
      {"hide", [&] { ShowWindow(dialog, SW_HIDE); }},
      {"destroy", [&] { DestroyWindow(dialog); }},
  };
  // The revision must rise strictly across every single change; a change that leaves it equal
  // fails under its SCOPED_TRACE name.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    const auto before = zk::windows::ModelRevision();
    c.change();
    EXPECT_GT(zk::windows::ModelRevision(), before);
  }
  // Only the menu is freed here, because the last change has already destroyed the dialog.
  DestroyMenu(menu);
}

// Calls only getters and queries, then expects the revision exactly unchanged, so a read that
// bumped it would fail.
TEST(ModelRevisionTest, ReadingTheModelLeavesItAlone) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  const auto before = zk::windows::ModelRevision();
  WCHAR text[16];
  GetDlgItemTextW(dialog, kName, text, 16);
  IsDlgButtonChecked(dialog, kAgree);
  SendDlgItemMessageW(dialog, kColour, CB_GETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, kItems, LB_GETCOUNT, 0, 0);
  SendDlgItemMessageW(dialog, kSpeed, TBM_GETPOS, 0, 0);
  SendDlgItemMessageW(dialog, kPages, TCM_GETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, kPrinters, LVM_GETITEMCOUNT, 0, 0);
  IsWindowVisible(dialog);
  EXPECT_EQ(zk::windows::ModelRevision(), before);
  DestroyWindow(dialog);
}

}  // namespace
