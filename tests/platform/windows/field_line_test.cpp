// A one-line edit field and a combo box's closed field show their text on
// one line cut at the field's box: a text wider than the field never shows
// a second line below the first, selected or not.
#include "platform/windows/content_rows.h"
#include "platform/windows/control_look.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kName = 51, kDrive = 52;

// Far wider than either field, with spaces to break at and marks that reach
// a line's top.
constexpr const char16_t* kLong = u"[Éd|Ñ] Program Files [Éd|Ñ] Windows [Éd|Ñ] Program Files [Éd|Ñ] Windows";

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Fields";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 60;
  // The edit field is tall enough for more than a line.
  form.items = {{ControlClass::kEdit, kName, u"", WS_TABSTOP, 10, 10, 60, 14},
                {ControlClass::kComboBox, kDrive, u"", WS_TABSTOP | CBS_DROPDOWNLIST, 80, 10, 60, 60}};
  return form;
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

using zk::test::DarkAt;
using zk::test::PixelAt;

using FieldLineTest = zk::test::TempSysrootTest;

TEST_F(FieldLineTest, ALongTextStaysOnTheFieldsFirstLine) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, kName, kLong);
  SendDlgItemMessageW(dialog, kDrive, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLong));
  SendDlgItemMessageW(dialog, kDrive, CB_SETCURSEL, 0, 0);
  const auto layout = zk::windows::LayoutOf(dialog);
  ASSERT_TRUE(layout);
  struct Case {
    const char* name;
    int item;
    int textTop;               // the first line's top
    zk::windows::PixelRect field;  // inside the frame, left of a combo box's arrow
  };
  const auto edit = zk::windows::ItemRect(layout->items[0]);
  const auto combo = zk::windows::HitRect(layout->items[1]);
  const int arrow = combo.bottom - combo.top;
  const Case cases[] = {
      {"edit field", 0, edit.top + zk::windows::kFieldInsetTop, {edit.left + 1, edit.top + 1, edit.right - 1, edit.bottom - 1}},
      {"combo field", 1, combo.top + 3, {combo.left + 1, combo.top + 1, combo.right - arrow, combo.bottom - 1}},
  };
  for (const bool selected : {false, true}) {
    SendDlgItemMessageW(dialog, kName, EM_SETSEL, 0, selected ? -1 : 0);
    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (selected ? ", selected" : ""));
      const int below = c.textTop + zk::windows::LineHeightOf(GetDlgItem(dialog, kName));
      ASSERT_LT(below, c.field.bottom);  // the field has room below its line
      // The line shows the text's head up to the field's right side.
      int inkedRight = c.field.left;
      for (int y = c.textTop; y < below; ++y) {
        for (int x = c.field.left; x < c.field.right; ++x) {
          const auto colour = PixelAt(*picture, x, y);
          if (DarkAt(*picture, x, y, 128) || colour == zk::windows::palette::kHighlight) {
            inkedRight = std::max(inkedRight, x);
          }
        }
      }
      EXPECT_GT(inkedRight, c.field.left + (c.field.right - c.field.left) * 3 / 4);
      // Below it the field stays blank.
      int spilt = 0;
      for (int y = below; y < c.field.bottom; ++y) {
        for (int x = c.field.left; x < c.field.right; ++x) {
          if (PixelAt(*picture, x, y) != zk::windows::palette::kWhite) ++spilt;
        }
      }
      EXPECT_EQ(spilt, 0);
    }
  }
  DestroyWindow(dialog);
}

}  // namespace
