// List views: every change of a row's state is asked for and told, whether
// the user or the program makes it; check boxes and single selection.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>

namespace {

namespace driver = zk::windows::driver;

constexpr int kPrinters = 30;

// One recorded list-view notification, holding the code (LVN_ITEMCHANGING or LVN_ITEMCHANGED), the
// row and the row's old and new state bits; the defaulted equality lets a step compare the
// recorded sequence with its expected one directly.
struct Change {
  UINT code;
  int item;
  UINT oldState, newState;
  bool operator==(const Change&) const = default;
};

// The dialog procedure runs on the std::async thread and pushes here, while the test thread drains
// the vector through TakeChanges, so every access holds this lock.
std::mutex changesLock;
std::vector<Change> changes;
// The row whose LVN_ITEMCHANGING the procedure refuses; -1 matches no row, so nothing is refused.
// The test thread sets it and the dialog thread reads it.
std::atomic<int> vetoRow{-1};

// On WM_INITDIALOG it turns on check boxes and full-row selection and fills two columns and three
// rows; on WM_NOTIFY it records each item change and answers the veto; Cancel ends the dialog with
// 0.
INT_PTR ViewProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    HWND view = GetDlgItem(dialog, kPrinters);
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (const char16_t* name : {u"Name", u"Port"}) {
      LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 80, const_cast<WCHAR*>(name), 0, 0};
      SendMessageW(view, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&column));
    }
    const char16_t* rows[][2] = {{u"ZK-710", u"USB001"}, {u"ZK-710 (2)", u"IP_10.0.0.5"}, {u"カード", u"FILE:"}};
    for (int i = 0; i < 3; ++i) {
      // Each row's lParam is 100 plus its index, so row 2 carries 102, which the end of the test
      // reads back.
      LVITEMW item{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, const_cast<WCHAR*>(rows[i][0]), 0, 0, 100 + i};
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // The second column's text goes in through LVM_SETITEMTEXTW with iSubItem 1, after the row
      // itself exists.
      LVITEMW cell{LVIF_TEXT, i, 1, 0, 0, const_cast<WCHAR*>(rows[i][1]), 0, 0, 0};
      SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    }
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Other notifications are left to the dialog manager by returning FALSE.
    if (n->hdr.code != LVN_ITEMCHANGING && n->hdr.code != LVN_ITEMCHANGED) return FALSE;
    {
      std::lock_guard guard(changesLock);
      changes.push_back({n->hdr.code, n->iItem, n->uOldState, n->uNewState});
    }
    // A dialog procedure hands back a notification result through DWLP_MSGRESULT, and returning
    // TRUE makes that value count; TRUE on LVN_ITEMCHANGING refuses the change, so a vetoed row
    // gets no LVN_ITEMCHANGED.
    const bool veto = n->hdr.code == LVN_ITEMCHANGING && n->iItem == vetoRow;
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, veto ? TRUE : FALSE);
    return TRUE;
  }
  // Close ends the dialog with 0, the value the test expects from DialogBoxIndirectParamW.
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_COMMAND ? TRUE : FALSE;
}

// Hands back everything recorded so far and leaves the vector empty, so each step sees only the
// notifications its own action caused.
std::vector<Change> TakeChanges() {
  std::lock_guard guard(changesLock);
  return std::exchange(changes, {});
}

class ListViewTest : public zk::test::TempSysrootTest {};

// With LVS_EX_CHECKBOXES the state image is 1 for an unchecked box and 2 for a checked one; a
// click on a row both selects and focuses it, hence kPicked.
constexpr UINT kOff = INDEXTOSTATEIMAGEMASK(1), kOn = INDEXTOSTATEIMAGEMASK(2);
constexpr UINT kPicked = LVIS_SELECTED | LVIS_FOCUSED;

TEST_F(ListViewTest, EveryRowStateChangeIsAskedForAndToldWhoeverMakesIt) {
  // Clears records and any veto left by an earlier run, since both are globals.
  TakeChanges();
  vetoRow = -1;
  DialogTemplate form;
  form.caption = u"Printers";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 100;
  form.items = {{ControlClass::kListView, kPrinters, u"", LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 5, 5, 190, 70},
                {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 140, 80, 50, 14}};
  // DialogBoxIndirectParamW blocks until EndDialog, so it runs on its own thread and this thread
  // drives it once AwaitDialogs finds it open.
  auto result = std::async(std::launch::async, [&] {
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &ViewProcedure, 0);
  });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND d = open[0].handle;
  HWND view = GetDlgItem(d, kPrinters);
  auto state = [&] { return driver::ViewOf(d)->Control(kPrinters)->state; };
  EXPECT_EQ(state().columns, (std::vector<std::u16string>{u"Name", u"Port"}));
  EXPECT_EQ(state().cells[1], (std::vector<std::u16string>{u"ZK-710 (2)", u"IP_10.0.0.5"}));
  EXPECT_EQ(TakeChanges(), std::vector<Change>{});  // filling the list tells nothing
  // The LVITEMW is captured by value in a mutable lambda, so the pointer sent with
  // LVM_SETITEMSTATE points at the lambda's own copy; the call reports whether the message
  // returned nonzero.
  auto setState = [&](int row, UINT value, UINT mask) {
    LVITEMW item{LVIF_STATE, 0, 0, value, mask, nullptr, 0, 0, 0};
    return [=]() mutable { return SendMessageW(view, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                                               reinterpret_cast<LPARAM>(&item)) != 0; };
  };
  struct Step {
    const char* name;
    std::function<bool()> act;
    std::vector<Change> told;
  };
  // The steps share state in order: row 1 is selected, a click on row 0 first deselects row 1
  // (single selection), row 2 is checked, unchecking it is vetoed so only LVN_ITEMCHANGING
  // appears, and row -1 clears selection everywhere, telling only row 0, which alone was selected.
  const Step steps[] = {
      {"LVM_SETITEMSTATE selects", setState(1, LVIS_SELECTED, LVIS_SELECTED),
       {{LVN_ITEMCHANGING, 1, kOff, kOff | LVIS_SELECTED}, {LVN_ITEMCHANGED, 1, kOff, kOff | LVIS_SELECTED}}},
      {"the same state again tells nothing", setState(1, LVIS_SELECTED, LVIS_SELECTED), {}},
      {"the user clicks a row", [&] { return driver::Select(d, kPrinters, 0); },
       {{LVN_ITEMCHANGING, 1, kOff | LVIS_SELECTED, kOff}, {LVN_ITEMCHANGED, 1, kOff | LVIS_SELECTED, kOff},
        {LVN_ITEMCHANGING, 0, kOff, kOff | kPicked}, {LVN_ITEMCHANGED, 0, kOff, kOff | kPicked}}},
      {"the user checks a row", [&] { return driver::CheckRow(d, kPrinters, 2); },
       {{LVN_ITEMCHANGING, 2, kOff, kOn}, {LVN_ITEMCHANGED, 2, kOff, kOn}}},
      {"a refused change stays undone", [&] {
         // Set inside the step so the veto applies only here; the next step resets it before
         // acting.
         vetoRow = 2;
         return driver::CheckRow(d, kPrinters, 2);
       },
       {{LVN_ITEMCHANGING, 2, kOn, kOff}}},
      {"-1 reaches every row", [&] {
         vetoRow = -1;
         return setState(-1, 0, LVIS_SELECTED)();
       },
       {{LVN_ITEMCHANGING, 0, kOff | kPicked, kOff | LVIS_FOCUSED},
        {LVN_ITEMCHANGED, 0, kOff | kPicked, kOff | LVIS_FOCUSED}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(step.act());
    EXPECT_EQ(TakeChanges(), step.told);
  }
  // Row 2 stays checked because the refused uncheck never took effect.
  EXPECT_EQ(state().rowChecked, (std::vector<bool>{false, false, true}));
  // Clearing LVIS_SELECTED with row -1 leaves the focus on row 0.
  EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
  LVITEMW data{LVIF_PARAM, 2, 0, 0, 0, nullptr, 0, 0, 0};
  EXPECT_TRUE(SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(data.lParam, 102);
  // A row that has no check box cannot be checked.
  EXPECT_FALSE(driver::CheckRow(d, kPrinters, 3));
  EXPECT_TRUE(zk::windows::RenderDialog(d).has_value());
  // Pressing Close makes the dialog thread return, so result.get() no longer blocks.
  EXPECT_TRUE(driver::Press(d, IDCANCEL));
  EXPECT_EQ(result.get(), 0);
}

}  // namespace
