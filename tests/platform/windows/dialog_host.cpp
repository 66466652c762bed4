// A second process for the remote-driver tests: serves its test driver on
// the socket ZK_UI_DRIVER names, says "serving", and shows a property sheet
// whose first page holds a control of every kind the user acts on. It
// prints the sheet's result when the sheet ends.
#include "platform/windows/controls.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/remote_driver.h"
#include "tests/platform/windows/dialog_host_ids.h"

#include <cstdio>

namespace {

using namespace zk::test::host;

// Sends a string-adding message with wParam 0 and the text as lParam; the control's answer is
// dropped.
void AddString(HWND dialog, int id, UINT message, const char16_t* text) {
  SendDlgItemMessageW(dialog, id, message, 0, reinterpret_cast<LPARAM>(text));
}

// Gives the first page content to act on: two combo entries, three list rows, two list-view rows,
// a trackbar range of 0 to 10, a spin range of 1 to 5 set at 3, and a scroll bar from 0 to 10 with
// page 1 at position 5.
void FillControls(HWND page) {
  for (const char16_t* colour : {u"Red", u"Blue"}) AddString(page, kCombo, CB_ADDSTRING, colour);
  for (const char16_t* item : {u"One", u"Two", u"Three"}) AddString(page, kList, LB_ADDSTRING, item);
  HWND view = GetDlgItem(page, kView);
  // The checkboxes give each row a check state, and full-row select lets a click anywhere on the
  // row select it.
  SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 80, const_cast<WCHAR*>(u"Printer"), 0, 0};
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 2; ++i) {
    // Item index i puts "First" at row 0 and "Second" at row 1.
    LVITEMW item{LVIF_TEXT, i, 0, 0, 0, const_cast<WCHAR*>(i == 0 ? u"First" : u"Second"), 0, 0, 0};
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendDlgItemMessageW(page, kTrackbar, TBM_SETRANGE, TRUE, MakeRange(0, 10));
  SendDlgItemMessageW(page, kSpin, UDM_SETRANGE32, 1, 5);
  SendDlgItemMessageW(page, kSpin, UDM_SETPOS32, 0, 3);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 10, 1, 5, 0};
  SetScrollInfo(GetDlgItem(page, kScroll), SB_CTL, &info, TRUE);
}

// Answers TRUE at WM_INITDIALOG so the page keeps its default focus, and handles WM_HSCROLL only
// for the scroll bar; any other sender of that message is answered FALSE.
INT_PTR ControlsPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillControls(page);
      return TRUE;
    case WM_HSCROLL: {
      // The scroll bar's arrows and track move its thumb by one and by five.
      HWND bar = reinterpret_cast<HWND>(lParam);
      if (GetDlgCtrlID(bar) != kScroll) return FALSE;
      // The low word is the request code; codes 0 through SB_PAGEDOWN index steps, so at position
      // 5 a code of 3 moves to 10 and a code of 2 moves to 0.
      const WORD request = static_cast<WORD>(wParam & 0xFFFF);
      const int steps[] = {-1, 1, -5, 5};
      if (request <= SB_PAGEDOWN) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + steps[request], TRUE);
      // The high word holds the dragged thumb's position, read as a signed short; other codes are
      // answered TRUE with no move.
      if (request == SB_THUMBPOSITION) SetScrollPos(bar, SB_CTL, static_cast<short>(wParam >> 16), TRUE);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

INT_PTR PlainPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

int main() {
  // With no driver there is nothing to serve, so the host prints "no driver" and exits with 2.
  const auto server = zk::windows::driver::RemoteDriverServer::StartFromEnvironment();
  if (!server) {
    std::puts("no driver");
    return 2;
  }
  DialogTemplate controls;
  controls.caption = u"Controls";
  controls.cx = 240;
  controls.cy = 160;
  controls.items = {
      {ControlClass::kEdit, kField, u"", WS_TABSTOP, 5, 5, 60, 12},
      {ControlClass::kButton, kCheck, u"Check", BS_AUTOCHECKBOX | WS_TABSTOP, 70, 5, 60, 10},
      {ControlClass::kComboBox, kCombo, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 5, 22, 60, 40},
      {ControlClass::kListBox, kList, u"", LBS_NOTIFY | WS_TABSTOP, 70, 22, 60, 36},
      {ControlClass::kListView, kView, u"", LVS_REPORT | WS_TABSTOP, 135, 5, 100, 50},
      {ControlClass::kTrackbar, kTrackbar, u"", WS_TABSTOP, 5, 64, 100, 14},
      {ControlClass::kEdit, kSpinBuddy, u"", WS_TABSTOP | ES_NUMBER, 110, 64, 30, 12},
      {ControlClass::kUpDown, kSpin, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 140, 64, 10, 12},
      {ControlClass::kScrollBar, kScroll, u"", SBS_HORZ, 5, 84, 100, 10},
  };
  DialogTemplate plain;
  plain.caption = u"Plain";
  plain.cx = 240;
  plain.cy = 160;
  plain.items = {{ControlClass::kStatic, kLabel, u"Nothing here", 0, 5, 5, 100, 10}};
  const PROPSHEETPAGEW pages[] = {
      {sizeof(PROPSHEETPAGEW), 0, nullptr, &controls, nullptr, &ControlsPage, 0},
      {sizeof(PROPSHEETPAGEW), 0, nullptr, &plain, nullptr, &PlainPage, 0},
  };
  const PROPSHEETHEADERW header{sizeof(PROPSHEETHEADERW), PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW, nullptr, nullptr,
                                kSheetCaption, 2, 0, pages, nullptr};
  // Flushed before PropertySheetW, which returns only when the sheet ends, so a reader of stdout
  // sees "serving" while the sheet is up.
  std::puts("serving");
  std::fflush(stdout);
  const INT_PTR result = PropertySheetW(&header);
  std::printf("result %d\n", static_cast<int>(result));
  return 0;
}
