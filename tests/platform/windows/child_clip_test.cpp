// A window inside a dialog clips its controls to its client area: a list
// slid partly out of its frame shows, and is reached, only inside the frame,
// and the dialog's own controls beside the frame stay as they are.
#include "platform/windows/content_rows.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_place.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

namespace {

namespace windows = zk::windows;
using zk::test::PixelAt;

constexpr int kBeside = 10, kList = 12;

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class ChildClipTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    DialogTemplate form;
    form.caption = u"Clip";
    form.fontFace = u"Arial";
    form.pointSize = 9;
    form.style |= WS_VISIBLE;
    form.cx = 200;
    form.cy = 100;
    // A button left of the frame, where the slid list would reach.
    form.items = {{ControlClass::kButton, kBeside, u"", BS_PUSHBUTTON, 4, 10, 40, 40}};
    dialog_ = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
    ASSERT_NE(dialog_, nullptr);
    DialogTemplate frame;
    frame.fontFace = form.fontFace;
    frame.pointSize = form.pointSize;
    frame.style = WS_CHILD | WS_VISIBLE;
    frame.x = 60;
    frame.y = 10;
    frame.cx = 80;
    frame.cy = 60;
    frame.items = {{ControlClass::kListBox, kList, u"", LBS_NOTIFY, 0, 0, 80, 60}};
    frame_ = CreateDialogIndirectParamW(nullptr, &frame, dialog_, &Quiet, 0);
    ASSERT_NE(frame_, nullptr);
    list_ = GetDlgItem(frame_, kList);
    for (const char16_t* row : {u"first", u"second", u"third"}) {
      SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
  }
  // The frame's client area in the picture.
  windows::PixelRect FrameBox() const {
    const auto origin = windows::TopOrigin();
    const auto units = windows::LayoutOf(frame_)->units;
    const int left = origin.x + windows::PixelsAcross(60, units), top = origin.y + windows::PixelsDown(10, units);
    return {left, top, left + windows::PixelsAcross(80, units), top + windows::PixelsDown(60, units)};
  }
  // Slides the list `by` pixels left, as wide again to its old right edge.
  void Slide(int by) {
    RECT client{};
    GetClientRect(frame_, &client);
    MoveWindow(list_, -by, 0, client.right + by, client.bottom, TRUE);
  }

  HWND dialog_ = nullptr, frame_ = nullptr, list_ = nullptr;
};

TEST_F(ChildClipTest, ASlidListDrawsOnlyInsideItsFrameAndLeavesItsNeighbours) {
  const auto before = windows::RenderDialog(dialog_);
  ASSERT_TRUE(before);
  const auto frame = FrameBox();
  EXPECT_EQ(windows::PartClip(dialog_, frame_).left, frame.left);
  EXPECT_EQ(windows::PartClip(dialog_, frame_).right, frame.right);
  Slide(frame.left);  // its left edge far outside the dialog's left border
  const auto after = windows::RenderDialog(dialog_);
  ASSERT_TRUE(after);
  // Left of the frame, the dialog's button and face show as they did.
  for (int x = 0; x < frame.left; ++x) {
    for (int y = frame.top; y < frame.bottom; ++y) {
      ASSERT_EQ(PixelAt(*after, x, y), PixelAt(*before, x, y)) << x << "," << y;
    }
  }
  // Inside, the list's white, its rows moved left: the list's left border is
  // gone from the frame's edge.
  EXPECT_EQ(PixelAt(*after, frame.left, frame.bottom - 3), windows::palette::kWhite);
  EXPECT_NE(PixelAt(*before, frame.left, frame.bottom - 3), windows::palette::kWhite);
}

TEST_F(ChildClipTest, APointReachesTheSlidListOnlyInsideTheFrameAndPicksTheRowThere) {
  const auto frame = FrameBox();
  Slide(30);
  const auto item = windows::ItemOf(list_);
  ASSERT_TRUE(item);
  const auto origin = windows::ShownParts(dialog_).back().second;
  const auto box = windows::HitRect(*item, origin);
  const auto clip = windows::PartClip(dialog_, frame_);
  // The list reaches 30 pixels left of the frame, over the dialog's face:
  // no point of that strip is the list's.
  EXPECT_EQ(box.left, frame.left - 30);
  EXPECT_FALSE(clip.Contains(frame.left - 10, frame.top + 5));
  EXPECT_TRUE(box.Contains(frame.left - 10, frame.top + 5));
  // Inside the frame, the row under the point.
  const int y = frame.top + 5 + windows::kListRow;
  ASSERT_TRUE(clip.Contains(frame.left + 2, y));
  EXPECT_EQ(windows::ListRowAt(*item, y, origin), 1);
}

}  // namespace
