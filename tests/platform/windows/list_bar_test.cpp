// A list box's own vertical bar shows only while its items overflow its box
// (with LBS_DISABLENOSCROLL it stays, disabled); without it the rows reach
// the list's frame. A multi-line edit field keeps its bar whatever it holds.
#include "platform/windows/content_rows.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/platform/windows/picture_pixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace driver = zk::windows::driver;

constexpr int kField = 80;

// One control in a dialog; a list box of this size shows four items, an
// edit field three lines.
DialogTemplate Form(ControlClass kind, DWORD style) {
  DialogTemplate form;
  form.caption = u"Bars";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 120;
  form.cy = 70;
  form.items = {{kind, kField, u"", style | WS_TABSTOP, 10, 10, 80, 40}};
  return form;
}

std::u16string Row(int i) { return u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i)); }

void AddItems(HWND list, int count) {
  for (int i = 0; i < count; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Row(i).c_str()));
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

bool ShowsBar(HWND control) { return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VSCROLL) != 0; }

TEST(ListBarTest, TheBarShowsWhileTheRowsOverflowUnlessKept) {
  struct Case {
    const char* name;
    ControlClass kind;
    DWORD style;
    int rows;        // items, or lines of the field's text
    bool shown;      // the bar shows
    bool scrolls;    // the user scrolls by it
  };
  const Case cases[] = {
      {"list, rows fit", ControlClass::kListBox, WS_VSCROLL, 2, false, false},
      {"list, rows fill the box", ControlClass::kListBox, WS_VSCROLL, 4, false, false},
      {"list, rows overflow", ControlClass::kListBox, WS_VSCROLL, 5, true, true},
      {"kept list, rows fit", ControlClass::kListBox, WS_VSCROLL | LBS_DISABLENOSCROLL, 2, true, false},
      {"kept list, rows overflow", ControlClass::kListBox, WS_VSCROLL | LBS_DISABLENOSCROLL, 20, true, true},
      {"list without a bar", ControlClass::kListBox, 0, 20, false, false},
      {"multi-line field, lines fit", ControlClass::kEdit, ES_MULTILINE | WS_VSCROLL, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zk::test::ModalDialog dialog(Form(c.kind, c.style), [&](HWND d) {
      if (c.kind == ControlClass::kListBox) {
        AddItems(GetDlgItem(d, kField), c.rows);
      } else {
        std::u16string text = u"Line";
        for (int i = 1; i < c.rows; ++i) text += u"\r\nLine";
        SetDlgItemTextW(d, kField, text.c_str());
      }
    });
    ASSERT_NE(dialog.Handle(), nullptr);
    EXPECT_EQ(ShowsBar(dialog.Item(kField)), c.shown);
    EXPECT_EQ(driver::ScrollBy(dialog.Handle(), kField, SB_LINEDOWN, SB_VERT), c.scrolls);
  }
}

TEST(ListBarTest, TheBarComesAndGoesWithTheItems) {
  zk::test::ModalDialog dialog(Form(ControlClass::kListBox, WS_VSCROLL));
  ASSERT_NE(dialog.Handle(), nullptr);
  const HWND list = dialog.Item(kField);
  EXPECT_FALSE(ShowsBar(list));
  AddItems(list, 4);
  EXPECT_FALSE(ShowsBar(list));
  AddItems(list, 1);
  EXPECT_TRUE(ShowsBar(list));
  SCROLLINFO bar{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &bar));
  EXPECT_EQ(bar.nMax, 4);
  EXPECT_EQ(bar.nPage, 4u);
  SendMessageW(list, LB_DELETESTRING, 0, 0);
  EXPECT_FALSE(ShowsBar(list));
  AddItems(list, 6);
  EXPECT_TRUE(ShowsBar(list));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(ShowsBar(list));
}

// Without its bar a list's rows reach its frame: the selected row's
// highlight runs to it, and a click there lands on the row, not on a bar.
TEST(ListBarTest, RowsReachTheFrameWhileNoBarShows) {
  struct Case {
    const char* name;
    int items;
    bool bar;
  };
  for (const Case& c : {Case{"rows fit", 2, false}, Case{"rows overflow", 20, true}}) {
    SCOPED_TRACE(c.name);
    const DialogTemplate form = Form(ControlClass::kListBox, WS_VSCROLL);
    HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
    ASSERT_NE(dialog, nullptr);
    const HWND list = GetDlgItem(dialog, kField);
    AddItems(list, c.items);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    const auto layout = zk::windows::LayoutOf(dialog);
    ASSERT_TRUE(layout);
    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture);
    const auto box = zk::windows::ItemRect(layout->items[0]);
    // Near the right frame, halfway down the first row.
    const int x = box.right - 4, y = box.top + zk::windows::kListTop + zk::windows::kListRow / 2;
    EXPECT_EQ(zk::test::PixelAt(*picture, x, y) == zk::windows::palette::kHighlight, !c.bar);
    EXPECT_EQ(zk::windows::OwnBarHitAt(list, SB_VERT, box, x, y).has_value(), c.bar);
    EXPECT_EQ(zk::windows::ListRowAt(layout->items[0], y), 0);
    DestroyWindow(dialog);
  }
}

}  // namespace
