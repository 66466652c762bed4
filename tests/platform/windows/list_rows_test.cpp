// A list's row is one line: an item wider than the list is cut at the row's
// right edge, and nothing of it shows on the rows below (a list box's, and a
// dropped combo box's list alike).
#include "platform/windows/content_rows.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kFolders = 41, kDrives = 42;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Folders";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 90;
  form.items = {{ControlClass::kListBox, kFolders, u"", WS_TABSTOP, 10, 10, 50, 60},
                {ControlClass::kComboBox, kDrives, u"", WS_TABSTOP | CBS_DROPDOWNLIST, 80, 10, 50, 60}};
  return form;
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

using zk::test::DarkAt;
using zk::test::PixelAt;

using ListRowsTest = zk::test::TempSysrootTest;

TEST_F(ListRowsTest, ALongItemStaysOnItsOwnRow) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  // Far wider than either list, with spaces to break at.
  const char16_t* kLong = u"Program Files Windows Program Files Windows";
  SendDlgItemMessageW(dialog, kFolders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLong));
  SendDlgItemMessageW(dialog, kDrives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLong));
  SendDlgItemMessageW(dialog, kDrives, CB_SHOWDROPDOWN, TRUE, 0);
  const auto layout = zk::windows::LayoutOf(dialog);
  ASSERT_TRUE(layout);
  const auto picture = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(picture);
  struct Case {
    const char* name;
    zk::windows::PixelRect list;  // the rows' frame
  };
  const auto listBox = zk::windows::ItemRect(layout->items[0]);
  const auto combo = zk::windows::ItemRect(layout->items[1]);
  const Case cases[] = {
      {"list box", listBox},
      {"dropped combo list", {combo.left, zk::windows::HitRect(layout->items[1]).bottom, combo.right, combo.bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int rowTop = c.list.top + zk::windows::kListTop;
    const int below = rowTop + zk::windows::kListRow;
    ASSERT_LT(below + zk::windows::kListRow, c.list.bottom);
    // The row shows the item's head up to the list's right side.
    int inked = 0, inkedRight = c.list.left;
    for (int y = rowTop; y < below; ++y) {
      for (int x = c.list.left + 1; x < c.list.right - 1; ++x) {
        if (DarkAt(*picture, x, y, 128)) {
          ++inked;
          inkedRight = std::max(inkedRight, x);
        }
      }
    }
    EXPECT_GT(inked, 0);
    EXPECT_GT(inkedRight, c.list.left + (c.list.right - c.list.left) * 3 / 4);
    // The rows below stay blank.
    int spilt = 0;
    for (int y = below; y < c.list.bottom - 1; ++y) {
      for (int x = c.list.left + 1; x < c.list.right - 1; ++x) {
        if (PixelAt(*picture, x, y) != zk::windows::palette::kWhite) ++spilt;
      }
    }
    EXPECT_EQ(spilt, 0);
  }
  DestroyWindow(dialog);
}

}  // namespace
