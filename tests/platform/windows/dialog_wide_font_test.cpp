// A font sent to a dialog (WM_SETFONT) is the one its controls made from the
// template show in, unless a control was given its own; each control's text
// is measured (its caret, whether it fits) in the font it is drawn in.
#include "platform/gdi/dc.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

constexpr int kLabel = 71, kOwnLabel = 72, kField = 73;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Fonts";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 90;
  form.items = {{ControlClass::kStatic, kLabel, u"Ribbon nearly empty", SS_LEFT, 10, 10, 90, 12},
                {ControlClass::kStatic, kOwnLabel, u"Ribbon nearly empty", SS_LEFT, 105, 10, 90, 12},
                {ControlClass::kEdit, kField, u"", WS_TABSTOP, 10, 50, 180, 20}};
  return form;
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The rows of `box` in the picture holding dark ink, and the right-most
// column of ink.
struct Ink {
  int rows = 0;
  int right = -1;
};

Ink InkIn(const zk::windows::RenderedWindow& picture, const zk::windows::PixelRect& box) {
  Ink ink;
  for (int y = box.top + 1; y < box.bottom - 1; ++y) {
    bool any = false;
    for (int x = box.left + 1; x < box.right - 1; ++x) {
      if (zk::test::DarkAt(picture, x, y, 90)) {
        any = true;
        ink.right = std::max(ink.right, x);
      }
    }
    ink.rows += any ? 1 : 0;
  }
  return ink;
}

std::optional<zk::windows::PixelRect> Caret(HWND dialog) {
  const auto view = zk::windows::driver::ViewOf(dialog);
  const auto layout = zk::windows::LayoutOf(dialog);
  if (!view || !layout) return std::nullopt;
  return zk::windows::CaretRect(dialog, *view->Control(kField), layout->items[2], zk::windows::TopOrigin());
}

using DialogWideFontTest = zk::test::TempSysrootTest;

TEST_F(DialogWideFontTest, TheDialogsFontIsItsControlsUnlessOneHasItsOwn) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  HFONT big = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HFONT small = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  const auto layout = zk::windows::LayoutOf(dialog);
  ASSERT_TRUE(layout);
  const auto label = zk::windows::ItemRect(layout->items[0]);
  const auto ownLabel = zk::windows::ItemRect(layout->items[1]);
  SendDlgItemMessageW(dialog, kOwnLabel, WM_SETFONT, reinterpret_cast<WPARAM>(small), TRUE);
  const auto before = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(before);
  EXPECT_EQ(zk::windows::TextShowsInFull(dialog, kLabel), true);

  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  const auto after = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(after);
  // The label without a font of its own grows; the one with its own keeps it.
  EXPECT_GT(InkIn(*after, label).rows, InkIn(*before, label).rows + 3);
  EXPECT_EQ(InkIn(*after, ownLabel).rows, InkIn(*before, ownLabel).rows);
  // Measured in the font it is drawn in: the larger text no longer fits.
  EXPECT_EQ(zk::windows::TextShowsInFull(dialog, kLabel), false);
  EXPECT_EQ(zk::windows::TextShowsInFull(dialog, kOwnLabel), true);
  DestroyWindow(dialog);
  DeleteObject(big);
  DeleteObject(small);
}

TEST_F(DialogWideFontTest, TheCaretStandsAfterTheTextAsDrawnInTheFieldsFont) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  HFONT big = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HWND field = GetDlgItem(dialog, kField);
  SetWindowTextW(field, u"MMMMWW");
  SendMessageW(field, EM_SETSEL, 6, 6);
  const auto field_box = zk::windows::ItemRect(zk::windows::LayoutOf(dialog)->items[2]);
  for (HWND given : {dialog, field}) {
    SCOPED_TRACE(given == dialog ? "the dialog's font" : "the field's own font");
    SendMessageW(given, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture);
    const auto caret = Caret(dialog);
    ASSERT_TRUE(caret);
    const int inkRight = InkIn(*picture, field_box).right;
    EXPECT_GE(caret->left, inkRight - 1);
    EXPECT_LE(caret->left, inkRight + 4);
    SendMessageW(given, WM_SETFONT, 0, TRUE);
  }
  DestroyWindow(dialog);
  DeleteObject(big);
}

}  // namespace
