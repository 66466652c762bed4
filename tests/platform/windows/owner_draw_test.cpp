// Owner-drawn buttons: painting the dialog asks the owner to draw each one
// into a device context of the GDI stand-in, and the picture shows exactly
// what the owner drew, where the button is.
#include "platform/gdi/dc.h"
#include "platform/windows/controls.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace {

constexpr int kLogo = 2001;
constexpr int kPlain = 2002;
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 230);
constexpr COLORREF kGreen = RGB(0, 200, 0);

struct Heard {
  std::mutex lock;
  std::vector<DRAWITEMSTRUCT> items;
};

void Paint(HDC dc, const RECT& box, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// Red all over, a blue corner at the top left, a green one at the bottom right.
INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  if (message != WM_DRAWITEM) return FALSE;
  const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrW(dialog, DWLP_USER));
  {
    std::lock_guard guard(heard->lock);
    heard->items.push_back(item);
  }
  const RECT& r = item.rcItem;
  Paint(item.hDC, r, kRed);
  Paint(item.hDC, RECT{r.left, r.top, r.left + 5, r.top + 5}, kBlue);
  Paint(item.hDC, RECT{r.right - 5, r.bottom - 5, r.right, r.bottom}, kGreen);
  return TRUE;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

COLORREF At(const zk::windows::RenderedWindow& picture, int x, int y) {
  const std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return RGB(p[0], p[1], p[2]);
}

using OwnerDrawTest = zk::test::TempSysrootTest;

TEST_F(OwnerDrawTest, TheOwnerDrawsTheButtonAndThePictureShowsIt) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    DialogTemplate form;
    form.caption = u"Logo";
    form.fontFace = u"Arial";
    form.pointSize = 9;
    form.style |= WS_VISIBLE;
    form.cx = 200;
    form.cy = 140;
    form.items = {{ControlClass::kButton, kLogo, u"Logo", BS_OWNERDRAW | (enabled ? 0 : WS_DISABLED), 10, 10, 80, 100},
                  {ControlClass::kButton, kPlain, u"OK", BS_PUSHBUTTON | WS_TABSTOP, 120, 110, 50, 14}};
    Heard heard;
    auto result = std::async(std::launch::async, [&] {
      return DialogBoxIndirectParamW(nullptr, &form, nullptr, &Procedure, reinterpret_cast<LPARAM>(&heard));
    });
    const auto open = zk::test::AwaitDialogs(&zk::windows::driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    const HWND dialog = open[0].handle;

    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture.has_value());
    Box red;
    for (int y = 0; y < static_cast<int>(picture->height); ++y) {
      for (int x = 0; x < static_cast<int>(picture->width); ++x) {
        const COLORREF c = At(*picture, x, y);
        if (c != kRed && c != kBlue && c != kGreen) continue;
        red = {std::min(red.left, x), std::min(red.top, y), std::max(red.right, x + 1), std::max(red.bottom, y + 1)};
      }
    }
    {
      std::lock_guard guard(heard.lock);
      // Only the owner-drawn button is asked for, once a painting.
      ASSERT_EQ(heard.items.size(), 1u);
      const DRAWITEMSTRUCT& item = heard.items[0];
      EXPECT_EQ(item.CtlType, ODT_BUTTON);
      EXPECT_EQ(item.CtlID, static_cast<UINT>(kLogo));
      EXPECT_EQ(item.hwndItem, GetDlgItem(dialog, kLogo));
      EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE);
      EXPECT_EQ(item.itemState, enabled ? 0u : ODS_DISABLED);
      EXPECT_EQ(item.rcItem.left, 0);
      EXPECT_EQ(item.rcItem.top, 0);
      // What was drawn lands exactly in the button's box, corners and all.
      EXPECT_EQ(red.right - red.left, item.rcItem.right);
      EXPECT_EQ(red.bottom - red.top, item.rcItem.bottom);
      EXPECT_GT(item.rcItem.right, 80);
      EXPECT_GT(item.rcItem.bottom, 100);
    }
    EXPECT_EQ(At(*picture, red.left, red.top), kBlue);
    EXPECT_EQ(At(*picture, red.right - 1, red.bottom - 1), kGreen);
    EXPECT_EQ(At(*picture, (red.left + red.right) / 2, (red.top + red.bottom) / 2), kRed);
    // Not a push button's face and frame.
    EXPECT_EQ(At(*picture, red.left + 6, red.top), kRed);

    PostMessageW(dialog, WM_CLOSE, 0, 0);
    result.wait();
  }
}

}  // namespace
