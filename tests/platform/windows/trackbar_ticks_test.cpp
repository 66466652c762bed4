// A trackbar's tick marks: its ends unless TBS_NOTICKS, those the program
// sets, the automatic ones at their frequency; answered by the tick
// messages and drawn on the sides the style asks for.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "tests/platform/windows/one_control_dialog.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kSlider = 60;

// A dialog with one trackbar of `style`, ranged 0 to 10.
struct Slider {
  // The members are built in declaration order, so form exists before dialog and slider are taken
  // from it.
  explicit Slider(DWORD style)
      : form({ControlClass::kTrackbar, kSlider, u"", style, 10, 10, 140, 16}, 160, 40),
        dialog(form.Dialog()),
        slider(form.Control()) {
    // Every case starts from the range 0 to 10, which is why the expected lists below end at 0 and
    // 10 unless TBS_NOTICKS is set.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MakeRange(0, 10));
  }
  // Returns the control's raw reply, so the cases can compare it with TRUE, FALSE or a count
  // directly.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(slider, message, wParam, lParam);
  }

  zk::test::OneControlDialog form;
  HWND dialog = nullptr;
  HWND slider = nullptr;
};

using TrackbarTicksTest = zk::test::TempSysrootTest;

TEST_F(TrackbarTicksTest, TheTicksAreTheEndsThoseSetAndTheAutomaticOnes) {
  struct Case {
    const char* name;
    DWORD style;
    std::function<void(const Slider&)> act;
    std::vector<int> ticks;
    LRESULT firstBetween;  // TBM_GETTIC 0
  };
  // In each case, ticks is the control's whole sorted list with both ends, and firstBetween is the
  // reply to TBM_GETTIC index 0, or -1 when nothing lies between the ends.
  const std::vector<Case> cases = {
      {"the ends", 0, [](const Slider&) {}, {0, 10}, -1},
      {"no ticks", TBS_NOTICKS, [](const Slider& s) { EXPECT_EQ(s.Send(TBM_SETTIC, 0, 4), FALSE); }, {}, -1},
      {"automatic", TBS_AUTOTICKS, [](const Slider&) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
      {"automatic every fourth", TBS_AUTOTICKS, [](const Slider& s) { s.Send(TBM_SETTICFREQ, 4); }, {0, 4, 8, 10}, 4},
      {"frequency without automatic ticks", 0, [](const Slider& s) { s.Send(TBM_SETTICFREQ, 4); }, {0, 10}, -1},
      {"set ones",
       0,
       [](const Slider& s) {
         EXPECT_EQ(s.Send(TBM_SETTIC, 0, 7), TRUE);
         EXPECT_EQ(s.Send(TBM_SETTIC, 0, 3), TRUE);
         // Setting 3 a second time still answers TRUE, yet the expected list holds 3 only once.
         EXPECT_EQ(s.Send(TBM_SETTIC, 0, 3), TRUE);
         // Positions outside 0 to 10, here 11 and -1, are refused with FALSE and never enter the
         // list.
         EXPECT_EQ(s.Send(TBM_SETTIC, 0, 11), FALSE);
         EXPECT_EQ(s.Send(TBM_SETTIC, 0, -1), FALSE);
       },
       {0, 3, 7, 10},
       3},
      {"cleared",
       0,
       [](const Slider& s) {
         s.Send(TBM_SETTIC, 0, 5);
         // Clearing drops the tick set at 5 but keeps the ends.
         s.Send(TBM_CLEARTICS, TRUE);
       },
       {0, 10},
       -1},
      {"a wider range",
       TBS_AUTOTICKS,
       [](const Slider& s) {
         s.Send(TBM_SETTICFREQ, 5);
         // The frequency of 5, set before the range grows to 0 to 20, still applies afterwards:
         // ticks fall at 0, 5, 10, 15 and 20.
         s.Send(TBM_SETRANGE, TRUE, MakeRange(0, 20));
       },
       {0, 5, 10, 15, 20},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Slider s(c.style);
    ASSERT_NE(s.slider, nullptr);
    c.act(s);
    const auto state = zk::windows::StateOf(s.slider);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ticks, c.ticks);
    // The count includes the ends: for example, 4 in the "set ones" case, and 0 under TBS_NOTICKS.
    EXPECT_EQ(s.Send(TBM_GETNUMTICS), static_cast<LRESULT>(c.ticks.size()));
    EXPECT_EQ(s.Send(TBM_GETTIC, 0), c.firstBetween);
  }
}

// Whether the picture shows dark ink at (x, y).
bool Ink(const zk::windows::RenderedWindow& picture, int x, int y) { return zk::test::DarkAt(picture, x, y, 60); }

TEST_F(TrackbarTicksTest, TicksAreDrawnOnTheSidesTheStyleAsksFor) {
  struct Case {
    const char* name;
    DWORD style;
    bool above, below;
  };
  const Case cases[] = {
      {"below by default", TBS_AUTOTICKS, false, true},
      {"above", TBS_AUTOTICKS | TBS_TOP, true, false},
      {"both sides", TBS_AUTOTICKS | TBS_BOTH, true, true},
      {"none", TBS_AUTOTICKS | TBS_NOTICKS, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Slider s(c.style);
    // With frequency 5 on 0 to 10, ticks lie at 0, 5 and 10, so the middle column has a tick and
    // the column 10 pixels left of it lies between ticks.
    s.Send(TBM_SETTICFREQ, 5);
    const auto picture = zk::windows::RenderDialog(s.dialog);
    const auto layout = zk::windows::LayoutOf(s.dialog);
    ASSERT_TRUE(picture && layout);
    const auto box = zk::windows::ItemRect(layout->items[0]);
    // The channel runs 4 pixels inside the box; the tick of 5 lies halfway.
    const int middle = box.left + 4 + (box.right - box.left - 8) / 2;
    // The box's top row and its last row are where ticks drawn above or below the channel land; in
    // "none", TBS_NOTICKS wins over TBS_AUTOTICKS.
    EXPECT_EQ(Ink(*picture, middle, box.top), c.above);
    EXPECT_EQ(Ink(*picture, middle, box.bottom - 1), c.below);
    // Nothing between two ticks.
    EXPECT_FALSE(Ink(*picture, middle - 10, box.bottom - 1));
    EXPECT_FALSE(Ink(*picture, middle - 10, box.top));
  }
}

}  // namespace
