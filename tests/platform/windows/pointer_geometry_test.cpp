// Where the user's pointer falls in a dialog's picture: the caret's place in
// an edit field's text, the row and check box of a list view, a trackbar's
// thumb and the position under the pointer; and the caret the user places.
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace driver = zk::windows::driver;
using zk::windows::ListViewHit;
using zk::windows::TopOrigin;

class PointerGeometryTest : public zk::test::TempSysrootTest {};

constexpr int kName = 10, kCode = 11;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 50;
  form.items = {{ControlClass::kEdit, kName, u"", WS_TABSTOP, 10, 8, 140, 12},
                {ControlClass::kEdit, kCode, u"", ES_PASSWORD | WS_TABSTOP, 10, 26, 140, 12}};
  return form;
}

TEST_F(PointerGeometryTest, TheUserPlacesTheCaretWithinTheText) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  auto caret = [&] {
    const auto view = driver::ViewOf(d);
    const auto* control = view->Control(kName);
    return std::pair(control->selectionStart, control->selectionEnd);
  };
  ASSERT_TRUE(driver::Type(d, kName, u"Card 42"));
  EXPECT_EQ(caret(), (std::pair<std::size_t, std::size_t>(7, 7)));
  const std::pair<std::size_t, std::size_t> cases[] = {{2, 2}, {0, 0}, {7, 7}, {99, 7}};
  for (const auto& [asked, placed] : cases) {
    SCOPED_TRACE(asked);
    EXPECT_TRUE(driver::PlaceCaret(d, kName, asked));
    EXPECT_EQ(caret(), std::pair(placed, placed));
  }
  // Typed characters go in at the caret.
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 4));
  SendMessageW(dialog.Item(kName), WM_CHAR, u'X', 0);
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"CardX 42");
  EXPECT_FALSE(driver::PlaceCaret(d, 99, 0));
  EnableWindow(dialog.Item(kName), FALSE);
  EXPECT_FALSE(driver::PlaceCaret(d, kName, 0));
}

TEST_F(PointerGeometryTest, TheCaretShowsWhereAClickWouldPutIt) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  for (const int id : {kName, kCode}) {
    SCOPED_TRACE(id);
    const auto& item = form.items[id == kName ? 0 : 1];
    const std::u16string text = u"Wide Mil 1";
    ASSERT_TRUE(driver::Type(d, id, text));
    const auto box = zk::windows::ItemRect(item);
    int before = box.left;
    for (std::size_t at = 0; at <= text.size(); ++at) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(driver::PlaceCaret(d, id, at));
      const auto control = *driver::ViewOf(d)->Control(id);
      const auto rect = zk::windows::CaretRect(d, control, item, TopOrigin());
      ASSERT_TRUE(rect);
      // Inside the field, right of the caret one character back.
      EXPECT_TRUE(box.Contains(rect->left, rect->top));
      EXPECT_GT(rect->bottom, rect->top);
      if (at > 0) {
        EXPECT_GT(rect->left, before);
      }
      before = rect->left;
      // A click where the caret shows puts it there again.
      EXPECT_EQ(zk::windows::CaretIndexAt(d, control, item, TopOrigin(), rect->left, rect->top), at);
    }
    // Left of the text is its start, right of it its end.
    const auto control = *driver::ViewOf(d)->Control(id);
    EXPECT_EQ(zk::windows::CaretIndexAt(d, control, item, TopOrigin(), box.left - 20, box.top + 5), 0u);
    EXPECT_EQ(zk::windows::CaretIndexAt(d, control, item, TopOrigin(), box.right + 20, box.top + 5), text.size());
  }
}

TEST(PointerGeometry, AClickOnAListViewFindsTheRowAndItsCheckBox) {
  // At (10, 33)-(295, 155) of the picture: the header 18 pixels high, rows of
  // 18 from 52, the first column 141 wide, check boxes at 13-23 across.
  const DialogItem item{ControlClass::kListView, 30, u"", LVS_REPORT, 5, 5, 190, 70};
  zk::windows::ControlState state;
  state.columns = {u"Name", u"Port"};
  state.cells = {{u"ZK-710", u"USB001"}, {u"ZK-710 (2)", u"IP_10.0.0.5"}, {u"Card", u"FILE:"}};
  state.rowSelected = state.rowChecked = {false, false, false};
  state.checkBoxes = true;
  struct Case {
    const char* name;
    bool fullRow;
    int x, y;
    ListViewHit hit;
  };
  const Case cases[] = {
      {"the header", false, 50, 40, {-1, false}},
      {"the first row's check box", false, 18, 57, {0, true}},
      {"the second row's name", false, 50, 75, {1, false}},
      {"the third row's last line", false, 50, 52 + 3 * 18 - 1, {2, false}},
      {"below the last row", false, 50, 52 + 3 * 18 + 2, {-1, false}},
      {"a second column without full-row selection", false, 200, 57, {-1, false}},
      {"a second column with full-row selection", true, 200, 57, {0, false}},
      {"outside the control", true, 300, 57, {-1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.fullRowSelect = c.fullRow;
    const auto hit = zk::windows::ListViewHitAt(state, item, TopOrigin(), c.x, c.y);
    EXPECT_EQ(hit.row, c.hit.row);
    EXPECT_EQ(hit.checkBox, c.hit.checkBox);
  }
  // Without check boxes the same place is the row's name.
  state.checkBoxes = false;
  EXPECT_FALSE(zk::windows::ListViewHitAt(state, item, TopOrigin(), 18, 57).checkBox);
  EXPECT_EQ(zk::windows::ListViewHitAt(state, item, TopOrigin(), 18, 57).row, 0);
}

TEST(PointerGeometry, ATrackbarsThumbLetGoWhereItShowsKeepsItsPosition) {
  const DialogItem item{ControlClass::kTrackbar, 40, u"", 0, 5, 5, 150, 15};
  zk::windows::ControlState state;
  state.rangeMin = -5;
  state.rangeMax = 5;
  int before = -1000;
  for (int position = -5; position <= 5; ++position) {
    SCOPED_TRACE(position);
    state.position = position;
    const auto thumb = zk::windows::TrackbarThumb(state, item, TopOrigin());
    EXPECT_GT(thumb.left, before);
    before = thumb.left;
    const int centre = (thumb.left + thumb.right) / 2;
    EXPECT_EQ(zk::windows::TrackbarPositionAt(state, item, TopOrigin(), centre, (thumb.top + thumb.bottom) / 2),
              position);
  }
  // Past the channel's ends: the range's ends.
  EXPECT_EQ(zk::windows::TrackbarPositionAt(state, item, TopOrigin(), 0, 30), -5);
  EXPECT_EQ(zk::windows::TrackbarPositionAt(state, item, TopOrigin(), 2000, 30), 5);
}

TEST(PointerGeometry, AVerticalTrackbarRunsDownFromItsMinimum) {
  const DialogItem item{ControlClass::kTrackbar, 41, u"", TBS_VERT, 5, 5, 20, 100};
  zk::windows::ControlState state;
  state.rangeMin = 0;
  state.rangeMax = 8;
  int before = -1000;
  for (int position = 0; position <= 8; ++position) {
    SCOPED_TRACE(position);
    state.position = position;
    const auto thumb = zk::windows::TrackbarThumb(state, item, TopOrigin());
    EXPECT_GT(thumb.top, before);
    EXPECT_LT(thumb.bottom - thumb.top, thumb.right - thumb.left);  // lying across the channel
    before = thumb.top;
    // Only the height counts.
    for (int x : {thumb.left, thumb.right - 1, 0}) {
      EXPECT_EQ(zk::windows::TrackbarPositionAt(state, item, TopOrigin(), x, (thumb.top + thumb.bottom) / 2), position);
    }
  }
  EXPECT_EQ(zk::windows::TrackbarPositionAt(state, item, TopOrigin(), 20, 0), 0);
  EXPECT_EQ(zk::windows::TrackbarPositionAt(state, item, TopOrigin(), 20, 2000), 8);
}

TEST(PointerGeometry, AScrollBarsArrowsTrackAndThumbAreWhereTheyShow) {
  const DialogItem item{ControlClass::kScrollBar, 42, u"", SBS_HORZ, 10, 10, 120, 10};
  zk::windows::driver::ControlView bar;
  bar.controlClass = ControlClass::kScrollBar;
  bar.style = SBS_HORZ;
  bar.state.rangeMin = 0;
  bar.state.rangeMax = 99;
  bar.state.page = 10;
  bar.state.position = 45;
  const auto box = zk::windows::ItemRect(item, TopOrigin());
  const int middle = (box.top + box.bottom) / 2, across = box.bottom - box.top;
  // The thumb: where the track's colour changes.
  const auto thumbX = [&](int position) {
    bar.state.position = position;
    int x = box.left + across + 1;
    while (x < box.right && zk::windows::ScrollBarHitAt(bar, item, TopOrigin(), x, middle) != SB_THUMBTRACK) ++x;
    return x;
  };
  const int thumb = thumbX(45);
  ASSERT_LT(thumb, box.right);
  struct Case {
    const char* name;
    int x, y;
    std::optional<WORD> hit;
  };
  const Case cases[] = {
      {"left arrow", box.left + 2, middle, SB_LINEUP},
      {"right arrow", box.right - 2, middle, SB_LINEDOWN},
      {"track before the thumb", box.left + across + 2, middle, SB_PAGEUP},
      {"track after the thumb", box.right - across - 2, middle, SB_PAGEDOWN},
      {"the thumb", thumb + 1, middle, SB_THUMBTRACK},
      {"outside", box.right + 3, middle, std::nullopt},
      {"below", box.left + 2, box.bottom + 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zk::windows::ScrollBarHitAt(bar, item, TopOrigin(), c.x, c.y), c.hit);
  }
  // A thumb grabbed at its middle and let go there keeps its position; past
  // the track's ends: the range's ends, a whole page still showing.
  for (int position : {0, 7, 45, 90}) {
    SCOPED_TRACE(position);
    const int left = thumbX(position);
    int right = left;
    while (zk::windows::ScrollBarHitAt(bar, item, TopOrigin(), right, middle) == SB_THUMBTRACK) ++right;
    EXPECT_EQ(zk::windows::ScrollBarPositionAt(bar, item, TopOrigin(), (left + right) / 2, middle), position);
  }
  EXPECT_EQ(zk::windows::ScrollBarPositionAt(bar, item, TopOrigin(), 0, middle), 0);
  EXPECT_EQ(zk::windows::ScrollBarPositionAt(bar, item, TopOrigin(), 2000, middle), 90);
  // A vertical bar counts down it.
  const DialogItem column{ControlClass::kScrollBar, 43, u"", SBS_VERT, 10, 10, 10, 120};
  bar.style = SBS_VERT;
  const auto tall = zk::windows::ItemRect(column, TopOrigin());
  EXPECT_EQ(zk::windows::ScrollBarHitAt(bar, column, TopOrigin(), tall.left + 2, tall.top + 2), SB_LINEUP);
  EXPECT_EQ(zk::windows::ScrollBarHitAt(bar, column, TopOrigin(), tall.left + 2, tall.bottom - 2), SB_LINEDOWN);
  EXPECT_EQ(zk::windows::ScrollBarPositionAt(bar, column, TopOrigin(), 0, tall.bottom + 50), 90);
}

TEST(PointerGeometry, AnUpDownsUpperHalfIsItsUpArrow) {
  const DialogItem item{ControlClass::kUpDown, 44, u"", 0, 10, 10, 10, 14};
  const auto box = zk::windows::ItemRect(item, TopOrigin());
  EXPECT_TRUE(zk::windows::UpDownUpAt(item, TopOrigin(), box.top + 1));
  EXPECT_FALSE(zk::windows::UpDownUpAt(item, TopOrigin(), box.bottom - 1));
}

}  // namespace
