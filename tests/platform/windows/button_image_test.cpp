// A push button's image: BM_SETIMAGE keeps a bitmap or an icon and answers
// the former one, BM_GETIMAGE the current one of a type, and a button with
// BS_BITMAP or BS_ICON shows its image centred in place of its text.
#include "platform/gdi/dc.h"
#include "platform/windows/controls.h"
#include "platform/windows/images.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/windows/two_colour_bitmap.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kPicture = 91, kIcon = 92, kWords = 93;
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 230);

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Images";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 50;
  form.items = {{ControlClass::kButton, kPicture, u"Picture", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 50, 30},
                {ControlClass::kButton, kIcon, u"Icon", BS_PUSHBUTTON | BS_ICON, 70, 10, 50, 30},
                {ControlClass::kButton, kWords, u"Words", BS_PUSHBUTTON, 130, 10, 50, 30}};
  return form;
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

using zk::test::PixelAt;

using ButtonImageTest = zk::test::TempSysrootTest;

TEST_F(ButtonImageTest, SetImageKeepsOneImageAndAnswersTheFormerOne) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  HWND button = GetDlgItem(dialog, kPicture);
  HBITMAP first = zk::test::TwoColourBitmap(4, 4, kRed, kBlue);
  HBITMAP second = zk::test::TwoColourBitmap(4, 4, kBlue, kRed);
  HICON icon = LoadIconW(nullptr, IDI_ERROR);
  const auto set = [&](WPARAM type, void* image) {
    return SendMessageW(button, BM_SETIMAGE, type, reinterpret_cast<LPARAM>(image));
  };
  const auto get = [&](WPARAM type) { return SendMessageW(button, BM_GETIMAGE, type, 0); };
  EXPECT_EQ(get(IMAGE_BITMAP), 0);
  EXPECT_EQ(set(IMAGE_BITMAP, first), 0);
  EXPECT_EQ(set(IMAGE_BITMAP, second), reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(get(IMAGE_BITMAP), reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(get(IMAGE_ICON), 0);
  // An icon takes the bitmap's place; a type a button cannot show is refused.
  EXPECT_EQ(set(IMAGE_ICON, icon), 0);
  EXPECT_EQ(get(IMAGE_ICON), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(get(IMAGE_BITMAP), 0);
  EXPECT_EQ(set(3, first), 0);
  EXPECT_EQ(get(IMAGE_ICON), reinterpret_cast<LRESULT>(icon));
  DestroyWindow(dialog);
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(ButtonImageTest, AnImageButtonShowsItsImageCentredInPlaceOfItsText) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
  ASSERT_NE(dialog, nullptr);
  HBITMAP bitmap = zk::test::TwoColourBitmap(20, 12, kRed, kBlue);
  SendDlgItemMessageW(dialog, kPicture, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  SendDlgItemMessageW(dialog, kIcon, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_ERROR)));
  // Without BS_BITMAP the text stays.
  SendDlgItemMessageW(dialog, kWords, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  const auto picture = zk::windows::RenderDialog(dialog);
  const auto layout = zk::windows::LayoutOf(dialog);
  ASSERT_TRUE(picture && layout);
  const auto centre = [&](int index) {
    const auto box = zk::windows::ItemRect(layout->items[static_cast<std::size_t>(index)]);
    return std::pair((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  };
  const auto [px, py] = centre(0);
  EXPECT_EQ(PixelAt(*picture, px - 5, py), kRed);
  EXPECT_EQ(PixelAt(*picture, px + 5, py), kBlue);
  EXPECT_NE(PixelAt(*picture, px - 12, py), kRed);  // the bitmap is only 20 wide
  // The error icon: a red disc round a white mark.
  const auto [ix, iy] = centre(1);
  const COLORREF ring = PixelAt(*picture, ix, iy - 12);
  EXPECT_GT(ring & 0xFF, 150u);
  EXPECT_LT((ring >> 8) & 0xFF, 100u);
  // The plain button shows no red at all.
  const auto words = zk::windows::ItemRect(layout->items[2]);
  for (int y = words.top; y < words.bottom; ++y) {
    for (int x = words.left; x < words.right; ++x) ASSERT_NE(PixelAt(*picture, x, y), kRed);
  }
  DestroyWindow(dialog);
  DeleteObject(bitmap);
}

}  // namespace
