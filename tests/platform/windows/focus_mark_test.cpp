// The keyboard focus as the user sees it: Tab walks every kind of tab stop,
// the view tells which control has the focus, and the picture marks that
// control (and no other). A click that opens a combo box's list gives the
// box the keyboard; Enter presses the default button and leaves the focus.
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

namespace driver = zk::windows::driver;
using zk::test::ModalDialog;

constexpr int kName = 21, kLaminate = 22, kEco = 23, kFast = 24, kFinish = 25, kDensity = 26, kPrint = 27,
              kTabs = 28, kJobs = 29, kQueue = 30;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 220;
  form.cy = 150;
  form.items = {
      {ControlClass::kEdit, kName, u"", WS_TABSTOP, 6, 6, 80, 12},
      {ControlClass::kButton, kLaminate, u"Laminate", BS_AUTOCHECKBOX | WS_TABSTOP, 6, 22, 80, 10},
      {ControlClass::kButton, kEco, u"Eco", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6, 36, 60, 10},
      {ControlClass::kButton, kFast, u"Fast", BS_AUTORADIOBUTTON, 6, 48, 60, 10},
      {ControlClass::kComboBox, kFinish, u"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 6, 62, 80, 60},
      {ControlClass::kTrackbar, kDensity, u"", WS_TABSTOP, 100, 6, 100, 20},
      {ControlClass::kTab, kTabs, u"", WS_TABSTOP, 100, 32, 100, 40},
      {ControlClass::kListView, kJobs, u"", WS_TABSTOP, 100, 110, 100, 30},
      {ControlClass::kListBox, kQueue, u"", WS_TABSTOP, 6, 126, 80, 20},
      {ControlClass::kButton, kPrint, u"Print", BS_PUSHBUTTON | WS_TABSTOP, 100, 90, 50, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 90, 50, 14},
  };
  return form;
}

void Fill(HWND d) {
  for (const char16_t* finish : {u"Gloss", u"Matte"}) {
    SendDlgItemMessageW(d, kFinish, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
  }
  SendDlgItemMessageW(d, kFinish, CB_SETCURSEL, 0, 0);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  for (const char16_t* title : {u"Front", u"Back"}) {
    item.pszText = const_cast<WCHAR*>(title);
    SendDlgItemMessageW(d, kTabs, TCM_INSERTITEMW, 2, reinterpret_cast<LPARAM>(&item));
  }
}

// The ids of the dialog's controls that have the focus now.
std::vector<int> FocusedIds(HWND dialog) {
  std::vector<int> ids;
  const auto view = driver::ViewOf(dialog);
  for (const auto& control : view->controls) {
    if (control.focused) ids.push_back(control.id);
  }
  return ids;
}

// Whether two pictures differ inside `box`.
bool Differ(const zk::windows::RenderedWindow& a, const zk::windows::RenderedWindow& b,
            const zk::windows::PixelRect& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + static_cast<std::size_t>(x)) * 3;
      if (!std::equal(a.rgb.begin() + static_cast<long>(at), a.rgb.begin() + static_cast<long>(at) + 3,
                      b.rgb.begin() + static_cast<long>(at))) {
        return true;
      }
    }
  }
  return false;
}

class FocusMarkTest : public zk::test::TempSysrootTest {};

TEST_F(FocusMarkTest, TabWalksEveryKindOfStopAndThePictureMarksTheFocusedOneOnly) {
  const DialogTemplate form = Form();
  ModalDialog dialog(form, &Fill);
  ASSERT_NE(dialog.Handle(), nullptr);
  const auto unfocused = zk::windows::RenderDialog(dialog.Handle());
  ASSERT_TRUE(unfocused);
  EXPECT_TRUE(FocusedIds(dialog.Handle()).empty());
  // The edit field shows its focus by its caret, on the display; every
  // other kind is marked in the picture itself.
  const std::vector<int> order = {kName,  kLaminate, kEco,   kFinish, kDensity, kTabs,
                                  kJobs,  kQueue,    kPrint, IDCANCEL, kName};
  for (const int id : order) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(driver::Key(dialog.Handle(), VK_TAB));
    ASSERT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{id});
    const auto shown = zk::windows::RenderDialog(dialog.Handle());
    ASSERT_TRUE(shown);
    for (const DialogItem& item : form.items) {
      const bool marked = Differ(*unfocused, *shown, zk::windows::ItemRect(item));
      EXPECT_EQ(marked, item.id == id && id != kName) << "control " << item.id;
    }
  }
}

TEST_F(FocusMarkTest, OpeningAComboBoxsListGivesItTheKeyboard) {
  ModalDialog dialog(Form(), [](HWND d) {
    Fill(d);
    SetFocus(GetDlgItem(d, kName));
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  ASSERT_TRUE(driver::Drop(dialog.Handle(), kFinish, true));
  ASSERT_TRUE(driver::Drop(dialog.Handle(), kFinish, false));
  EXPECT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kFinish});
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_TAB));
  EXPECT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kDensity});
}

// A program that moves the focus to the name field once a finish is chosen.
WNDPROC formerFormProcedure = nullptr;
LRESULT FocusNameOnChoice(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(formerFormProcedure, dialog, message, wParam, lParam);
  if (message == WM_COMMAND && CommandId(wParam) == kFinish && CommandCode(wParam) == CBN_SELCHANGE) {
    SetFocus(GetDlgItem(dialog, kName));
  }
  return result;
}

// The list closes as the program moves the focus away on the choice made
// in it (the box lost the keyboard), and a request to close it coming after
// that (a click on the box while the display still showed the list open)
// finds it closed and leaves the focus where the program put it.
TEST_F(FocusMarkTest, ClosingAComboBoxsListLeavesTheFocusWhereTheProgramMovedIt) {
  ModalDialog dialog(Form(), [](HWND d) {
    Fill(d);
    formerFormProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(d, GWLP_WNDPROC));
    SetWindowLongPtrW(d, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FocusNameOnChoice));
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  ASSERT_TRUE(driver::Drop(dialog.Handle(), kFinish, true));
  ASSERT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kFinish});
  ASSERT_TRUE(driver::Select(dialog.Handle(), kFinish, 1));
  EXPECT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kName});
  EXPECT_FALSE(SendMessageW(dialog.Item(kFinish), CB_GETDROPPEDSTATE, 0, 0));
  // The late close request: the list is closed already.
  ASSERT_TRUE(driver::Drop(dialog.Handle(), kFinish, false));
  EXPECT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kName});
  EXPECT_TRUE(IsWindow(dialog.Handle()));
}

// A click on a row's check box gives the list the keyboard, as a click on
// the row does: the keys go on to the list, not to the field left.
TEST_F(FocusMarkTest, CheckingAListRowGivesTheListTheKeyboard) {
  ModalDialog dialog(Form(), [](HWND d) {
    Fill(d);
    HWND jobs = GetDlgItem(d, kJobs);
    SendMessageW(jobs, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    LVITEMW row{LVIF_TEXT, 0, 0, 0, 0, const_cast<WCHAR*>(u"Badge"), 0, 0, 0};
    SendMessageW(jobs, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    SetFocus(GetDlgItem(d, kName));
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  const auto checked = [&] {
    return driver::ViewOf(dialog.Handle())->Control(kJobs)->state.rowChecked;
  };
  ASSERT_TRUE(driver::CheckRow(dialog.Handle(), kJobs, 0));
  EXPECT_EQ(checked(), std::vector<bool>{true});
  EXPECT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kJobs});
  // The arrow keys now reach the list.
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_DOWN));
  EXPECT_EQ(SendMessageW(dialog.Item(kJobs), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
}

TEST_F(FocusMarkTest, EnterPressesTheDefaultButtonAndTheFocusStaysInTheField) {
  ModalDialog dialog(Form(), [](HWND d) {
    Fill(d);
    SendDlgItemMessageW(d, IDCANCEL, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendDlgItemMessageW(d, kPrint, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(GetDlgItem(d, kName));
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  dialog.TakeCommands();
  ASSERT_TRUE(driver::Key(dialog.Handle(), VK_RETURN));
  EXPECT_EQ(dialog.TakeCommands(), (std::vector<zk::test::Command>{{kPrint, BN_CLICKED}}));
  EXPECT_EQ(FocusedIds(dialog.Handle()), std::vector<int>{kName});
}

// Whether `box` of the picture shows a selection's highlight.
bool Highlighted(const zk::windows::RenderedWindow& picture, const zk::windows::PixelRect& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      if (zk::test::PixelAt(picture, x, y) == zk::windows::palette::kHighlight) return true;
    }
  }
  return false;
}

// Only the field with the focus shows its selection, a read-only licence
// text too, so only one control looks focused; the selection is kept and
// shows again with the focus.
TEST_F(FocusMarkTest, AFieldShowsItsSelectionOnlyWhileItHasTheFocus) {
  constexpr int kLicence = 40;
  DialogTemplate form = Form();
  form.items.insert(form.items.begin() + 1, {ControlClass::kEdit, kLicence, u"",
                                             ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP, 6, 80, 80, 30});
  ModalDialog dialog(form, [](HWND d) {
    SetDlgItemTextW(d, kName, u"Card holder");
    SetDlgItemTextW(d, kLicence, u"You may use the software\r\non one computer.");
    SendDlgItemMessageW(d, kLicence, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(d, kName));
    SendDlgItemMessageW(d, kName, EM_SETSEL, 0, -1);
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  const auto box = [&](int id) {
    for (const DialogItem& item : form.items) {
      if (item.id == id) return zk::windows::ItemRect(item);
    }
    return zk::windows::PixelRect{};
  };
  struct Step {
    const char* what;
    std::function<bool()> act;
    bool name, licence;  // shows a highlight
  };
  const Step steps[] = {
      {"the name field has the focus", [] { return true; }, true, false},
      {"Tab into the licence text", [&] { return driver::Key(dialog.Handle(), VK_TAB); }, false, true},
      {"Shift+Tab back", [&] { return driver::Key(dialog.Handle(), VK_TAB, true); }, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.act());
    const auto picture = zk::windows::RenderDialog(dialog.Handle());
    ASSERT_TRUE(picture);
    EXPECT_EQ(Highlighted(*picture, box(kName)), step.name);
    EXPECT_EQ(Highlighted(*picture, box(kLicence)), step.licence);
  }
  const auto view = driver::ViewOf(dialog.Handle());
  const auto name = view->Control(kName);
  EXPECT_EQ(name->selectionEnd - name->selectionStart, 11u);
}

}  // namespace
