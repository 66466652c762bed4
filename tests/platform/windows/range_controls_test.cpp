// Trackbars and progress bars: positions kept in range, and which moves
// tell the parent.
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

constexpr int kSpeed = 40, kDone = 41;

// One notification as the parent receives it: the low word of WM_HSCROLL's wParam is the request
// and the high word the position, so a negative position arrives wrapped into a WORD, which is why
// expectations pass it through word().
struct Scroll {
  WORD request;
  WORD position;
  bool operator==(const Scroll&) const = default;
};
// Filled on the dialog's thread and read on the test's, so every access goes through scrollsLock.
std::mutex scrollsLock;
std::vector<Scroll> scrolls;

// Hands back everything heard so far and leaves the list empty, so each step compares only the
// notifications its own action caused.
std::vector<Scroll> TakeScrolls() {
  std::lock_guard guard(scrollsLock);
  return std::exchange(scrolls, {});
}

// Sets the trackbar's range to -5..5, its position to 2 and its page size to 3 before the dialog
// shows.
INT_PTR SliderProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETRANGE, TRUE, MakeRange(-5, 5));
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETPOS, TRUE, 2);
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETPAGESIZE, 0, 3);
    return TRUE;
  }
  // Only the trackbar's scrolls are recorded; the check on lParam keeps any other horizontal
  // scroll source out of the list.
  if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kSpeed)) {
    std::lock_guard guard(scrollsLock);
    scrolls.push_back({static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16)});
    return TRUE;
  }
  // Cancel (the Close button) ends the dialog with 0, which the test reads back through the
  // future.
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_COMMAND ? TRUE : FALSE;
}

class RangeControlsTest : public zk::test::TempSysrootTest {};

TEST_F(RangeControlsTest, TheUsersMovesOfATrackbarTellTheParentAndTheProgramsDoNot) {
  // Drops anything an earlier test left in the shared list.
  TakeScrolls();
  DialogTemplate form;
  form.caption = u"Speed";
  form.style |= WS_VISIBLE;
  form.cx = 160;
  form.cy = 60;
  form.items = {{ControlClass::kTrackbar, kSpeed, u"", WS_TABSTOP, 5, 5, 150, 15},
                {ControlClass::kProgress, kDone, u"", 0, 5, 25, 150, 10},
                {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 100, 40, 50, 14}};
  // The modal dialog runs its own message loop on a thread of its own, so the test's thread stays
  // free to drive it and read its state.
  auto result = std::async(std::launch::async, [&] {
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &SliderProcedure, 0);
  });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND d = open[0].handle;
  HWND speed = GetDlgItem(d, kSpeed);
  auto position = [&] { return static_cast<int>(SendMessageW(speed, TBM_GETPOS, 0, 0)); };
  auto word = [](int value) { return static_cast<WORD>(value); };
  struct Step {
    const char* name;
    std::function<bool()> act;
    int position;
    std::vector<Scroll> told;
  };
  // Each step checks the trackbar's position and exactly what it told the parent. Program calls
  // (TBM_SETPOS) tell nothing and clamp, so 99 stops at 5. The channel moves by the page size of
  // 3: -5 down to -2, then back up to -5. Drag only tracks, and a later Slide from where it is
  // held sends no second TB_THUMBTRACK.
  const Step steps[] = {
      {"TBM_SETPOS", [&] { return SendMessageW(speed, TBM_SETPOS, TRUE, -1) == 0; }, -1, {}},
      {"TBM_SETPOS past the end stops there", [&] { return SendMessageW(speed, TBM_SETPOS, TRUE, 99) == 0; }, 5, {}},
      {"the thumb dragged", [&] { return driver::Slide(d, kSpeed, -3); }, -3,
       {{TB_THUMBTRACK, word(-3)}, {TB_THUMBPOSITION, word(-3)}, {TB_ENDTRACK, 0}}},
      {"dragged past the start", [&] { return driver::Slide(d, kSpeed, -50); }, -5,
       {{TB_THUMBTRACK, word(-5)}, {TB_THUMBPOSITION, word(-5)}, {TB_ENDTRACK, 0}}},
      {"the right arrow", [&] { return driver::Key(d, VK_RIGHT); }, -4, {{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {"the left arrow", [&] { return driver::Key(d, VK_LEFT); }, -5, {{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}},
      {"the channel after the thumb", [&] { return driver::ScrollBy(d, kSpeed, TB_PAGEDOWN); }, -2,
       {{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {"the channel before the thumb", [&] { return driver::ScrollBy(d, kSpeed, TB_PAGEUP); }, -5,
       {{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}},
      {"a channel has no arrows", [&] { return !driver::ScrollBy(d, kSpeed, TB_LINEDOWN); }, -5, {}},
      // Held while dragged: the thumb follows, only tracked.
      {"the thumb held while dragged", [&] { return driver::Drag(d, kSpeed, 2); }, 2, {{TB_THUMBTRACK, 2}}},
      {"held past the end", [&] { return driver::Drag(d, kSpeed, 50); }, 5, {{TB_THUMBTRACK, 5}}},
      {"let go where held", [&] { return driver::Slide(d, kSpeed, 5); }, 5, {{TB_THUMBPOSITION, 5}, {TB_ENDTRACK, 0}}},
      {"dragged again", [&] { return driver::Slide(d, kSpeed, 5); }, 5,
       {{TB_THUMBTRACK, 5}, {TB_THUMBPOSITION, 5}, {TB_ENDTRACK, 0}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(step.act());
    EXPECT_EQ(position(), step.position);
    EXPECT_EQ(TakeScrolls(), step.told);
  }
  // A disabled trackbar refuses the user's drag.
  EnableWindow(speed, FALSE);
  EXPECT_FALSE(driver::Slide(d, kSpeed, 0));
  // The progress bar keeps its position in range and steps round.
  HWND done = GetDlgItem(d, kDone);
  // PBM_SETRANGE32 returns the old range packed as by MakeRange, here 0..100; the new range is
  // 0..50.
  EXPECT_EQ(SendMessageW(done, PBM_SETRANGE32, 0, 50), MakeRange(0, 100));
  EXPECT_EQ(SendMessageW(done, PBM_SETPOS, 45, 0), 0);
  // PBM_STEPIT returns the old position, 45; one step past the top of 50 comes round to 5.
  EXPECT_EQ(SendMessageW(done, PBM_STEPIT, 0, 0), 45);
  EXPECT_EQ(SendMessageW(done, PBM_GETPOS, 0, 0), 5);
  // Returns the old 5, and 80 is held to the top of the range, 50, as the driver's view confirms.
  EXPECT_EQ(SendMessageW(done, PBM_SETPOS, 80, 0), 5);
  EXPECT_EQ(driver::ViewOf(d)->Control(kDone)->state.position, 50);
  EXPECT_TRUE(driver::Press(d, IDCANCEL));
  EXPECT_EQ(result.get(), 0);
}

}  // namespace
