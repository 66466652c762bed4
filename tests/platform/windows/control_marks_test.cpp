// The marks inside controls as the picture shows them: a checked box holds
// a tick, and only the third state a filled square; every combo box's drop
// button carries its arrow.
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/scroll_controls.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "tests/platform/windows/one_control_dialog.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace palette = zk::windows::palette;
using zk::test::DarkAt;
using zk::test::PixelAt;

constexpr int kBox = 40;
constexpr int kCombo = 41;

// A dialog of one control, drawn.
struct OneControl {
  explicit OneControl(const DialogItem& item) : form(item, 120, 60), dialog(form.Dialog()) {}

  zk::windows::PixelRect Box() const { return zk::windows::ItemRect(zk::windows::LayoutOf(dialog)->items[0]); }
  zk::windows::RenderedWindow Picture() const { return *zk::windows::RenderDialog(dialog); }

  zk::test::OneControlDialog form;
  HWND dialog = nullptr;
};

using ControlMarksTest = zk::test::TempSysrootTest;

TEST_F(ControlMarksTest, ACheckedBoxShowsATickAndOnlyTheThirdStateASquare) {
  struct Case {
    const char* name;
    WPARAM state;
    bool square;  // the corners of the mark's area filled
    bool tick;    // its knee low in the box and its end high at the right, its top left clear
  };
  const Case cases[] = {
      {"unchecked", BST_UNCHECKED, false, false},
      {"checked", BST_CHECKED, false, true},
      {"third state", BST_INDETERMINATE, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OneControl form({ControlClass::kButton, kBox, u"Laminate", BS_AUTO3STATE, 10, 10, 90, 12});
    SendDlgItemMessageW(form.dialog, kBox, BM_SETCHECK, c.state, 0);
    const auto picture = form.Picture();
    // The box is a line high less two, from a pixel below the control's top.
    const auto item = form.Box();
    const int size = zk::windows::kLineHeight - 2;
    const int left = item.left, top = item.top + 1;
    const auto filled = [&](int x, int y) { return PixelAt(picture, x, y) != PixelAt(picture, left + 1, top + 1); };
    ASSERT_EQ(PixelAt(picture, left + 1, top + 1), palette::kWhite);
    const bool corners = filled(left + 3, top + 3) && filled(left + size - 4, top + 3) &&
                         filled(left + 3, top + size - 4) && filled(left + size - 4, top + size - 4);
    EXPECT_EQ(corners, c.square);
    const bool knee = DarkAt(picture, left + size / 2 - 1, top + size - 3, 60) ||
                      DarkAt(picture, left + size / 2 - 2, top + size - 3, 60);
    const bool end = DarkAt(picture, left + size - 3, top + 3, 60) || DarkAt(picture, left + size - 4, top + 3, 60);
    EXPECT_EQ(knee && end && !filled(left + 2, top + 2), c.tick);
  }
}

TEST_F(ControlMarksTest, EveryComboBoxsDropButtonShowsADownwardArrow) {
  for (const DWORD style : {DWORD{CBS_DROPDOWNLIST}, DWORD{CBS_DROPDOWN}}) {
    SCOPED_TRACE(style);
    const OneControl form({ControlClass::kComboBox, kCombo, u"", style, 10, 10, 90, 60});
    const auto picture = form.Picture();
    const auto box = form.Box();
    // The button is as wide as the closed box is high, at its right end.
    const int height = zk::windows::HitRect(zk::windows::LayoutOf(form.dialog)->items[0], zk::windows::TopOrigin())
                           .bottom -
                       box.top;
    std::vector<int> widths;  // of the dark rows inside the button, top down
    for (int y = box.top + 2; y < box.top + height - 2; ++y) {
      int width = 0;
      for (int x = box.right - height + 2; x < box.right - 2; ++x) width += DarkAt(picture, x, y, 60) ? 1 : 0;
      if (width > 0) widths.push_back(width);
    }
    ASSERT_GE(widths.size(), 2u) << "no arrow on the drop button";
    EXPECT_GT(widths.front(), widths.back()) << "the arrow does not point down";
  }
}

// A scroll bar's arrow buttons each carry an arrow pointing out of the
// track, vertical and horizontal.
TEST_F(ControlMarksTest, AScrollBarsArrowButtonsShowTheirArrows) {
  constexpr int kBar = 43;
  for (const DWORD style : {SBS_VERT, SBS_HORZ}) {
    SCOPED_TRACE(style);
    const bool vertical = style == SBS_VERT;
    const OneControl form(
        {ControlClass::kScrollBar, kBar, u"", style, 10, 10, vertical ? 10 : 100, vertical ? 40 : 10});
    const auto picture = form.Picture();
    const auto box = form.Box();
    const int across = vertical ? box.right - box.left : box.bottom - box.top;
    const int length = vertical ? box.bottom - box.top : box.right - box.left;
    // The widths of the dark lines across a button, from the bar's start
    // on; inside its frame.
    const auto widths = [&](int from) {
      std::vector<int> found;
      for (int along = from + 1; along < from + across - 1; ++along) {
        int width = 0;
        for (int side = 1; side < across - 1; ++side) {
          const int x = vertical ? box.left + side : box.left + along, y = vertical ? box.top + along : box.top + side;
          width += DarkAt(picture, x, y, 60) ? 1 : 0;
        }
        if (width > 0) found.push_back(width);
      }
      return found;
    };
    const auto first = widths(0), last = widths(length - across);
    ASSERT_GE(first.size(), 2u) << "no arrow on the first button";
    ASSERT_GE(last.size(), 2u) << "no arrow on the last button";
    EXPECT_LT(first.front(), first.back()) << "the first arrow does not point out of the track";
    EXPECT_GT(last.front(), last.back()) << "the last arrow does not point out of the track";
  }
}

// A group box's frame: its caption breaks the top edge; without one the
// edge runs whole.
TEST_F(ControlMarksTest, AGroupBoxsTopEdgeBreaksOnlyForItsCaption) {
  constexpr int kGroup = 44;
  for (const char16_t* caption : {u"", u"Version"}) {
    SCOPED_TRACE(zk::text::Narrow(caption));
    const OneControl form({ControlClass::kButton, kGroup, caption, BS_GROUPBOX, 10, 10, 100, 40});
    const auto picture = form.Picture();
    const auto box = form.Box();
    // The edge's row: the frame's colour down the left side meets it.
    int edge = box.top;
    while (edge < box.bottom && PixelAt(picture, box.left, edge) != palette::kFrame) ++edge;
    ASSERT_LT(edge, box.bottom);
    int gap = 0;
    for (int x = box.left; x < box.right; ++x) gap += PixelAt(picture, x, edge) != palette::kFrame ? 1 : 0;
    EXPECT_EQ(gap > 0, caption[0] != 0) << gap << " pixels of the edge missing";
  }
}

TEST_F(ControlMarksTest, ASunkenStaticIsFramedByASunkenEdge) {
  constexpr int kHint = 42;
  for (const DWORD style : {DWORD{SS_LEFT}, DWORD{SS_LEFT | SS_SUNKEN}}) {
    SCOPED_TRACE(style);
    const OneControl form({ControlClass::kStatic, kHint, u"Click Next to continue.", style, 10, 10, 100, 20});
    const auto picture = form.Picture();
    const auto box = form.Box();
    const bool sunken = (style & SS_SUNKEN) != 0;
    const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    // Shadow along the top and the left, light along the bottom and the
    // right; a plain static shows the face there.
    EXPECT_EQ(PixelAt(picture, middleX, box.top), sunken ? palette::kShadow : palette::kFace);
    EXPECT_EQ(PixelAt(picture, box.left, middleY), sunken ? palette::kShadow : palette::kFace);
    EXPECT_EQ(PixelAt(picture, middleX, box.bottom - 1), sunken ? palette::kWhite : palette::kFace);
    EXPECT_EQ(PixelAt(picture, box.right - 1, middleY), sunken ? palette::kWhite : palette::kFace);
    // The text stays inside the edge.
    bool ink = false;
    for (int x = box.left + 2; x < box.left + 40; ++x) ink = ink || DarkAt(picture, x, box.top + 8, 120);
    EXPECT_TRUE(ink);
  }
}

}  // namespace
