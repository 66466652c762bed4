// Scroll bar controls: the range, page and position the program sets, and
// the user's clicks and drags told to the parent, which moves the thumb.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

constexpr int kBar = 60, kColumn = 61, kLog = 62;

struct Told {
  UINT message;
  WORD request;
  WORD position;
  bool operator==(const Told&) const = default;
};
std::mutex toldLock;
std::vector<Told> told;
std::atomic<bool> follow{true};

std::vector<Told> TakeTold() {
  std::lock_guard guard(toldLock);
  return std::exchange(told, {});
}

// A parent that moves the thumb as the user asks, as programs do: lines by
// one, pages by the page, the thumb to its whole tracked position.
INT_PTR BarProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // A scroll bar control, or the dialog's own bar (no lParam).
    const HWND bar = lParam != 0 ? reinterpret_cast<HWND>(lParam) : dialog;
    const int which = lParam != 0 ? SB_CTL : message == WM_VSCROLL ? SB_VERT : SB_HORZ;
    {
      std::lock_guard guard(toldLock);
      told.push_back({message, static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16)});
    }
    if (!follow) return TRUE;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, which, &info);
    int position = info.nPos;
    switch (wParam & 0xFFFF) {
      case SB_LINEUP: position -= 1; break;
      case SB_LINEDOWN: position += 1; break;
      case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
      case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
      case SB_THUMBPOSITION: position = info.nTrackPos; break;
      default: return TRUE;
    }
    SetScrollPos(bar, which, position, TRUE);
    return TRUE;
  }
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_COMMAND || message == WM_INITDIALOG ? TRUE : FALSE;
}

class ScrollBarTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    TempSysrootTest::SetUp();
    TakeTold();
    follow = true;
    DialogTemplate form;
    form.caption = u"Log";
    form.style |= WS_VISIBLE;
    form.cx = 160;
    form.cy = 90;
    form.items = {{ControlClass::kScrollBar, kBar, u"", SBS_HORZ, 5, 5, 140, 10},
                   {ControlClass::kScrollBar, kColumn, u"", SBS_VERT, 150, 5, 8, 60},
                   {ControlClass::kListBox, kLog, u"", WS_VSCROLL, 5, 20, 80, 40},
                   {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 100, 70, 50, 14}};
    form_ = std::make_unique<zk::test::ModalForm>(form, &BarProcedure);
    dialog_ = form_->Dialog();
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    form_.reset();
    TempSysrootTest::TearDown();
  }

  std::unique_ptr<zk::test::ModalForm> form_;
  HWND dialog_ = nullptr;
};

TEST_F(ScrollBarTest, ThePositionStaysWhereAWholePageStillFits) {
  HWND bar = GetDlgItem(dialog_, kBar);
  struct Case {
    const char* name;
    SCROLLINFO set;
    int position;
    UINT page;
  };
  const Case cases[] = {
      {"range, page and position", {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 30, 0}, 30, 10},
      {"a position past the last page", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 95, 0}, 90, 10},
      {"before the start", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -4, 0}, 0, 10},
      {"at the last page", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 90, 0}, 90, 10},
      {"a larger page moves it back", {sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 50, 0, 0}, 50, 50},
      {"a page beyond the range is the range", {sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 500, 0, 0}, 0, 100},
      {"no page", {sizeof(SCROLLINFO), SIF_PAGE | SIF_POS, 0, 0, 0, 99, 0}, 99, 0},
      {"a narrower range", {sizeof(SCROLLINFO), SIF_RANGE, 10, 20, 0, 0, 0}, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &c.set, TRUE), c.position);
    SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(got.nPos, c.position);
    EXPECT_EQ(got.nPage, c.page);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.position);
  }
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 12, TRUE), 20);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 12);
  EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 5, TRUE));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
  // Only scroll bar controls keep a scroll bar here.
  SCROLLINFO none{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(dialog_, SB_VERT, &none));
  EXPECT_FALSE(GetScrollInfo(GetDlgItem(dialog_, IDCANCEL), SB_CTL, &none));
  EXPECT_EQ(SetScrollPos(bar, SB_HORZ, 3, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
}

TEST_F(ScrollBarTest, TheUsersMovesTellTheParentWhichMovesTheThumb) {
  const HWND d = dialog_;
  HWND bar = GetDlgItem(d, kBar);
  const SCROLLINFO wide{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99999, 1000, 0, 0};
  SetScrollInfo(bar, SB_CTL, &wide, TRUE);
  const auto blank = zk::windows::RenderDialog(d);
  ASSERT_TRUE(blank.has_value());
  struct Step {
    const char* name;
    std::function<bool()> act;
    int position;
    std::vector<Told> told;
  };
  const Step steps[] = {
      {"the right arrow", [&] { return driver::ScrollBy(d, kBar, SB_LINEDOWN); }, 1,
       {{WM_HSCROLL, SB_LINEDOWN, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"the track right of the thumb", [&] { return driver::ScrollBy(d, kBar, SB_PAGEDOWN); }, 1001,
       {{WM_HSCROLL, SB_PAGEDOWN, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"the left arrow", [&] { return driver::ScrollBy(d, kBar, SB_LINEUP); }, 1000,
       {{WM_HSCROLL, SB_LINEUP, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      // Past 65535 the message's word wraps; the parent reads the whole position.
      {"the thumb dragged far", [&] { return driver::Slide(d, kBar, 70000); }, 70000,
       {{WM_HSCROLL, SB_THUMBTRACK, static_cast<WORD>(70000)},
        {WM_HSCROLL, SB_THUMBPOSITION, static_cast<WORD>(70000)},
        {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"the thumb dragged past the end", [&] { return driver::Slide(d, kBar, 200000); }, 99000,
       {{WM_HSCROLL, SB_THUMBTRACK, static_cast<WORD>(99000)},
        {WM_HSCROLL, SB_THUMBPOSITION, static_cast<WORD>(99000)},
        {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"the track left of the thumb", [&] { return driver::ScrollBy(d, kBar, SB_PAGEUP); }, 98000,
       {{WM_HSCROLL, SB_PAGEUP, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"not a click", [&] { return !driver::ScrollBy(d, kBar, SB_THUMBTRACK); }, 98000, {}},
      {"a vertical bar tells WM_VSCROLL", [&] { return driver::ScrollBy(d, kColumn, SB_LINEDOWN); }, 98000,
       {{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      // Held while dragged: only tracked, the parent keeps the thumb.
      {"the thumb held while dragged", [&] { return driver::Drag(d, kBar, 5000); }, 98000,
       {{WM_HSCROLL, SB_THUMBTRACK, 5000}}},
      {"held past the end", [&] { return driver::Drag(d, kBar, 200000); }, 98000,
       {{WM_HSCROLL, SB_THUMBTRACK, static_cast<WORD>(99000)}}},
      {"held back", [&] { return driver::Drag(d, kBar, 98000); }, 98000,
       {{WM_HSCROLL, SB_THUMBTRACK, static_cast<WORD>(98000)}}},
      {"let go where held", [&] { return driver::Slide(d, kBar, 98000); }, 98000,
       {{WM_HSCROLL, SB_THUMBPOSITION, static_cast<WORD>(98000)}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(step.act());
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), step.position);
    EXPECT_EQ(TakeTold(), step.told);
  }
  EXPECT_EQ(driver::ViewOf(d)->Control(kBar)->state.position, 98000);
  EXPECT_EQ(driver::ViewOf(d)->Control(kBar)->state.page, 1000);
  // The thumb is drawn where the position is.
  const auto moved = zk::windows::RenderDialog(d);
  ASSERT_TRUE(moved.has_value());
  EXPECT_NE(moved->rgb, blank->rgb);
  // A parent that does not move the thumb keeps it where it is.
  follow = false;
  EXPECT_TRUE(driver::ScrollBy(d, kBar, SB_PAGEDOWN));
  EXPECT_TRUE(driver::Slide(d, kBar, 5));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 98000);
  SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &track));
  EXPECT_EQ(track.nTrackPos, 5);
  TakeTold();
  // A disabled bar takes nothing.
  EnableWindow(bar, FALSE);
  EXPECT_FALSE(driver::ScrollBy(d, kBar, SB_LINEDOWN));
  EXPECT_FALSE(driver::Slide(d, kBar, 10));
  EXPECT_TRUE(TakeTold().empty());
}

// The rows, near the right edge of the dialog's client area, where the
// picture shows a scroll bar's thumb.
std::vector<int> ThumbRows(HWND dialog) {
  const auto picture = zk::windows::RenderDialog(dialog);
  std::vector<int> rows;
  if (!picture) return rows;
  const int x = static_cast<int>(picture->width) - 3 - kScrollBarThickness / 2;  // inside the frame
  for (int y = 0; y < static_cast<int>(picture->height); ++y) {
    const std::uint8_t* p = picture->rgb.data() + (static_cast<std::size_t>(y) * picture->width + x) * 3;
    if (p[0] == 160 && p[1] == 160 && p[2] == 160) rows.push_back(y);
  }
  return rows;
}

TEST_F(ScrollBarTest, AWindowsOwnBarIsSetShownAndScrolledByTheUser) {
  const HWND d = dialog_;
  ShowWindow(GetDlgItem(d, kColumn), SW_HIDE);  // it lies where the dialog's own bar goes
  // No bar shown yet: the user cannot scroll it, nor the program read it.
  EXPECT_FALSE(driver::ScrollBy(d, 0, SB_LINEDOWN, SB_VERT));
  SCROLLINFO read{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(d, SB_VERT, &read));
  EXPECT_TRUE(ThumbRows(d).empty());
  const SCROLLINFO set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 10, 45, 0};
  EXPECT_EQ(SetScrollInfo(d, SB_VERT, &set, TRUE), 41);  // a whole page before the end
  EXPECT_TRUE(ShowScrollBar(d, SB_VERT, TRUE));
  EXPECT_NE(GetWindowLongPtrW(d, GWL_STYLE) & WS_VSCROLL, 0);
  ASSERT_TRUE(GetScrollInfo(d, SB_VERT, &read));
  EXPECT_EQ(std::tuple(read.nMin, read.nMax, read.nPage, read.nPos), std::tuple(0, 50, 10u, 41));
  const auto atEnd = ThumbRows(d);
  ASSERT_FALSE(atEnd.empty());

  struct Step {
    WORD request;
    int position;
  };
  for (const Step& step : {Step{SB_PAGEUP, 31}, Step{SB_LINEUP, 30}, Step{SB_LINEDOWN, 31}, Step{SB_PAGEUP, 21}}) {
    SCOPED_TRACE(step.request);
    EXPECT_TRUE(driver::ScrollBy(d, 0, step.request, SB_VERT));
    EXPECT_EQ(GetScrollPos(d, SB_VERT), step.position);
    // The dialog itself hears it, with no scroll bar control.
    EXPECT_EQ(TakeTold(), (std::vector<Told>{{WM_VSCROLL, step.request, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}));
  }
  EXPECT_EQ(SetScrollPos(d, SB_VERT, 0, TRUE), 21);
  const auto atStart = ThumbRows(d);
  ASSERT_FALSE(atStart.empty());
  EXPECT_LT(atStart.front(), atEnd.front());  // the thumb moved up with the position

  // Disabled arrows refuse the user; enabling them again lets it through.
  EXPECT_TRUE(EnableScrollBar(d, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(d, SB_VERT, ESB_DISABLE_BOTH));  // nothing changes
  EXPECT_FALSE(driver::ScrollBy(d, 0, SB_LINEDOWN, SB_VERT));
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_TRUE(EnableScrollBar(d, SB_VERT, ESB_ENABLE_BOTH));
  EXPECT_TRUE(driver::ScrollBy(d, 0, SB_LINEDOWN, SB_VERT));
  EXPECT_EQ(GetScrollPos(d, SB_VERT), 1);
  TakeTold();
  // The horizontal one is another bar, not shown.
  EXPECT_FALSE(driver::ScrollBy(d, 0, SB_LINEDOWN, SB_HORZ));

  // A control's own bar tells the control, not its parent. A list shows
  // its bar while its items overflow.
  for (int i = 0; i < 20; ++i) SendDlgItemMessageW(d, kLog, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Entry"));
  EXPECT_TRUE(SetScrollRange(GetDlgItem(d, kLog), SB_VERT, 0, 20, TRUE));
  EXPECT_TRUE(driver::ScrollBy(d, kLog, SB_LINEDOWN, SB_VERT));
  EXPECT_TRUE(TakeTold().empty());
  EXPECT_FALSE(driver::ScrollBy(d, kBar, SB_LINEDOWN, SB_VERT));  // a control without one

  EXPECT_TRUE(ShowScrollBar(d, SB_BOTH, FALSE));
  EXPECT_EQ(GetWindowLongPtrW(d, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  EXPECT_FALSE(GetScrollInfo(d, SB_VERT, &read));
  EXPECT_TRUE(ThumbRows(d).empty());
}

TEST_F(ScrollBarTest, AWindowsOwnThumbIsDraggedTrackedAndLetGo) {
  const HWND d = dialog_;
  ShowWindow(GetDlgItem(d, kColumn), SW_HIDE);
  // Not shown yet: no thumb to take.
  EXPECT_FALSE(driver::Drag(d, 0, 20, SB_VERT));
  const SCROLLINFO set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 10, 5, 0};
  SetScrollInfo(d, SB_VERT, &set, TRUE);
  ASSERT_TRUE(ShowScrollBar(d, SB_VERT, TRUE));

  // Held: the dialog hears each new place once, the position stays until
  // it is let go; the track position is the held one.
  struct Move {
    int to;
    bool held;
    std::vector<Told> heard;
    int position;
  };
  const Move moves[] = {
      {20, true, {{WM_VSCROLL, SB_THUMBTRACK, 20}}, 5},
      {20, true, {}, 5},
      {99, true, {{WM_VSCROLL, SB_THUMBTRACK, 41}}, 5},  // kept a page before the end
      {30, false, {{WM_VSCROLL, SB_THUMBTRACK, 30}, {WM_VSCROLL, SB_THUMBPOSITION, 30}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
       30},
      {30, false, {{WM_VSCROLL, SB_THUMBTRACK, 30}, {WM_VSCROLL, SB_THUMBPOSITION, 30}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
       30},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.to);
    EXPECT_TRUE(move.held ? driver::Drag(d, 0, move.to, SB_VERT) : driver::Slide(d, 0, move.to, SB_VERT));
    EXPECT_EQ(TakeTold(), move.heard);
    EXPECT_EQ(GetScrollPos(d, SB_VERT), move.position);
  }
  SCROLLINFO read{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(d, SB_VERT, &read));
  EXPECT_EQ(read.nTrackPos, 30);
  // The horizontal bar is not shown; a disabled dialog takes nothing.
  EXPECT_FALSE(driver::Slide(d, 0, 3, SB_HORZ));
  EnableWindow(d, FALSE);
  EXPECT_FALSE(driver::Slide(d, 0, 3, SB_VERT));
  EnableWindow(d, TRUE);
  EXPECT_TRUE(TakeTold().empty());
}

}  // namespace
