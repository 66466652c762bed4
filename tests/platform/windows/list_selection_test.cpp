// A list box's selection and focus as drawn: the selected row is a bar of
// the highlight, and only while the list has the keyboard focus is its
// focused row (the selected one, or the first when none is) framed by dots.
#include "platform/windows/content_rows.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace palette = zk::windows::palette;

constexpr int kCards = 31, kOther = 32;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Cards";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 80;
  form.items = {{ControlClass::kListBox, kCards, u"", WS_TABSTOP, 10, 10, 80, 50},
                {ControlClass::kEdit, kOther, u"", WS_TABSTOP, 100, 10, 50, 12}};
  return form;
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

using zk::test::PixelAt;

using ListSelectionTest = zk::test::TempSysrootTest;

TEST_F(ListSelectionTest, TheFocusFrameShowsOnlyWhileTheListHasTheFocus) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, kCards);
  for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  const auto box = zk::windows::ItemRect(zk::windows::LayoutOf(dialog)->items[0]);
  const auto rowTop = [&](int row) { return box.top + zk::windows::kListTop + row * zk::windows::kListRow; };
  struct Case {
    const char* name;
    int selection;
    bool focused;
    zk::windows::Colour corner[3];  // each row's top-left pixel inside the frame
    bool bar[3];                    // each row's middle shows the highlight
  };
  const auto white = palette::kWhite, blue = palette::kHighlight, black = palette::kText;
  const Case cases[] = {
      {"selected, not focused", 1, false, {white, blue, white}, {false, true, false}},
      {"selected and focused", 1, true, {white, white, white}, {false, true, false}},
      {"nothing selected, focused", -1, true, {black, white, white}, {false, false, false}},
      {"nothing selected, not focused", -1, false, {white, white, white}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
    SetFocus(c.focused ? list : GetDlgItem(dialog, kOther));
    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture);
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(PixelAt(*picture, box.left + 1, rowTop(row)), c.corner[row]);
      EXPECT_EQ(PixelAt(*picture, box.right - 4, rowTop(row) + 7) == blue, c.bar[row]);
    }
  }
  DestroyWindow(dialog);
}

}  // namespace
