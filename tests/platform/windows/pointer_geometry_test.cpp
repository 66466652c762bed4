// Where the user's pointer falls in a dialog's picture: the caret's place in
// an edit field's text, the row and check box of a list view, a trackbar's
// thumb and the position under the pointer; and the caret the user places.
// An edit field's selection as the user makes it with the keys and sees it:
// Shift with the arrows, Home and End grows it from its anchor, typing and
// Backspace replace it, a click collapses it; the picture highlights it and
// puts a multi-line field's caret on the line it ends on.
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>
#include <utility>

namespace {

namespace driver = zk::windows::driver;
using zk::windows::ListViewHit;
using zk::windows::TopOrigin;

class PointerGeometryTest : public zk::test::TempSysrootTest {};

constexpr int kName = 10, kCode = 11, kNote = 12;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 130;
  form.items = {{ControlClass::kEdit, kName, u"", WS_TABSTOP, 10, 8, 140, 12},
                {ControlClass::kEdit, kCode, u"", ES_PASSWORD | WS_TABSTOP, 10, 26, 140, 12},
                {ControlClass::kEdit, kNote, u"", ES_MULTILINE | WS_TABSTOP, 10, 44, 70, 76}};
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
  // At (11, 34)-(296, 165) of the picture: the header 19 pixels high, rows of
  // 19 from 54, the first column 141 wide, check boxes at 14-25 across.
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
      {"the third row's last line", false, 50, 54 + 3 * 19 - 1, {2, false}},
      {"below the last row", false, 50, 54 + 3 * 19 + 2, {-1, false}},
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

using Range = std::pair<std::size_t, std::size_t>;

Range Selection(HWND d, int id) {
  const auto view = driver::ViewOf(d);
  const auto* control = view->Control(id);
  return {control->selectionStart, control->selectionEnd};
}

struct KeyPress {
  WPARAM key;
  bool shift;
};

// Clicks the caret before character `caret` of field `id`, then presses
// `keys`.
void PlaceAndPress(HWND d, int id, std::size_t caret, const std::vector<KeyPress>& keys) {
  ASSERT_TRUE(driver::PlaceCaret(d, id, caret));
  for (const auto& press : keys) ASSERT_TRUE(driver::Key(d, press.key, press.shift));
}

TEST_F(PointerGeometryTest, ShiftWithTheCaretKeysGrowsTheSelectionFromItsAnchor) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* name;
    std::size_t caret;
    std::vector<KeyPress> keys;
    Range selection;
  };
  // "Card 42": seven characters.
  const Case cases[] = {
      {"grows leftwards", 4, {{VK_LEFT, true}, {VK_LEFT, true}}, {2, 4}},
      {"shrinks back to the anchor", 2, {{VK_RIGHT, true}, {VK_RIGHT, true}, {VK_LEFT, true}}, {2, 3}},
      {"crosses the anchor", 4, {{VK_LEFT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}}, {4, 6}},
      {"Shift+Home", 3, {{VK_HOME, true}}, {0, 3}},
      {"Shift+End", 3, {{VK_END, true}}, {3, 7}},
      {"Shift+Home then Shift+End", 3, {{VK_HOME, true}, {VK_END, true}}, {3, 7}},
      {"stops at the start", 1, {{VK_LEFT, true}, {VK_LEFT, true}}, {0, 1}},
      {"stops at the end", 6, {{VK_RIGHT, true}, {VK_RIGHT, true}}, {6, 7}},
      {"Left collapses to its start", 2, {{VK_RIGHT, true}, {VK_RIGHT, true}, {VK_LEFT, false}}, {2, 2}},
      {"Right collapses to its end", 4, {{VK_LEFT, true}, {VK_LEFT, true}, {VK_RIGHT, false}}, {4, 4}},
      {"Home collapses to the start", 3, {{VK_END, true}, {VK_HOME, false}}, {0, 0}},
      {"plain arrows move the caret", 3, {{VK_LEFT, false}, {VK_LEFT, false}, {VK_RIGHT, false}}, {2, 2}},
  };
  ASSERT_TRUE(driver::Type(d, kName, u"Card 42"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAndPress(d, kName, c.caret, c.keys);
    EXPECT_EQ(Selection(d, kName), c.selection);
    // The program reads the same selection.
    DWORD start = 0, end = 0;
    SendMessageW(dialog.Item(kName), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(Range(start, end), c.selection);
  }
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"Card 42");
}

TEST_F(PointerGeometryTest, TheCaretKeysStepOverASurrogatePairWhole) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(driver::Type(d, kName, u"a\U0001F600b"));
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 1));
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, true));
  EXPECT_EQ(Selection(d, kName), Range(1, 3));
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, false));
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  EXPECT_EQ(Selection(d, kName), Range(1, 3));
  // Backspace after the pair takes it whole, as the typed key does.
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "WM_CHAR" : "driver key");
    ASSERT_TRUE(driver::Type(d, kName, u"a\U0001F600b"));
    ASSERT_TRUE(driver::PlaceCaret(d, kName, 3));
    if (typed) {
      SendMessageW(dialog.Item(kName), WM_CHAR, VK_BACK, 0);
    } else {
      ASSERT_TRUE(driver::Key(d, VK_BACK));
    }
    EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"ab");
    EXPECT_EQ(Selection(d, kName), Range(1, 1));
  }
}

TEST_F(PointerGeometryTest, TypingAndBackspaceReplaceTheSelectionAndAClickCollapsesIt) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(driver::Type(d, kName, u"Card 42"));
  // Typed over "rd".
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 4));
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  SendMessageW(dialog.Item(kName), WM_CHAR, u'X', 0);
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"CaX 42");
  EXPECT_EQ(Selection(d, kName), Range(3, 3));
  // Backspace takes the selection " 4", then the character before the caret.
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, true));
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, true));
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"CaX2");
  EXPECT_EQ(Selection(d, kName), Range(3, 3));
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"Ca2");
  // A click without Shift leaves nothing selected.
  ASSERT_TRUE(driver::Key(d, VK_HOME, true));
  EXPECT_EQ(Selection(d, kName), Range(0, 2));
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 1));
  EXPECT_EQ(Selection(d, kName), Range(1, 1));
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"a2");
}

// Pixels of the picture's row `y` from `left` to `right` (excluded) whose
// colour `match` accepts.
template <typename Match>
int Count(const zk::windows::RenderedWindow& picture, int y, int left, int right, Match match) {
  int count = 0;
  for (int x = left; x < right; ++x) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    if (match(picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2])) ++count;
  }
  return count;
}

TEST_F(PointerGeometryTest, TheSelectionShowsHighlightedWithItsCharactersLight) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(driver::Type(d, kName, u"WWWW MMMM"));
  auto caretX = [&](std::size_t at) {
    EXPECT_TRUE(driver::PlaceCaret(d, kName, at));
    return zk::windows::CaretRect(d, *driver::ViewOf(d)->Control(kName), form.items[0], TopOrigin())->left;
  };
  const int from = caretX(2), to = caretX(7);
  const auto box = zk::windows::ItemRect(form.items[0]);
  const auto caret = zk::windows::CaretRect(d, *driver::ViewOf(d)->Control(kName), form.items[0], TopOrigin());
  const int y = (caret->top + caret->bottom) / 2;
  auto highlight = [](int r, int g, int b) { return r == 0 && g == 120 && b == 215; };
  auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
  auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  struct Case {
    const char* name;
    std::size_t caret;
    std::vector<KeyPress> keys;
    bool shown;
  };
  const Case cases[] = {
      {"grown rightwards", 2, {{VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}},
       true},
      {"grown leftwards", 7, {{VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, true}},
       true},
      {"collapsed", 7, {{VK_LEFT, true}, {VK_LEFT, false}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAndPress(d, kName, c.caret, c.keys);
    const auto picture = zk::windows::RenderDialog(d);
    ASSERT_TRUE(picture);
    // Inside the selection: the highlight behind, no dark ink on it but
    // light characters; outside it, none of the highlight.
    const int inside = Count(*picture, y, from + 1, to - 1, highlight);
    if (c.shown) {
      EXPECT_GT(inside, (to - from) / 3);
      EXPECT_EQ(Count(*picture, y, from + 1, to - 1, dark), 0);
      int glyphs = 0;
      for (int row = caret->top; row < caret->bottom; ++row) glyphs += Count(*picture, row, from + 1, to - 1, light);
      EXPECT_GT(glyphs, 0);
    } else {
      EXPECT_EQ(inside, 0);
      EXPECT_GT(Count(*picture, y, from + 1, to - 1, dark), 0);
    }
    EXPECT_EQ(Count(*picture, y, box.left + 1, from - 1, highlight), 0);
    EXPECT_EQ(Count(*picture, y, to + 1, box.right - 1, highlight), 0);
  }
}

// Labels share the id -1, as templates give them: each is drawn at its own
// place, not all at the first one's.
TEST_F(PointerGeometryTest, LabelsSharingTheirIdAreEachDrawnWhereTheirItemIs) {
  DialogTemplate form;
  form.caption = u"Labels";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 80;
  form.items = {{ControlClass::kStatic, -1, u"MMMM", SS_LEFT, 10, 8, 60, 10},
                {ControlClass::kStatic, -1, u"MMMM", SS_LEFT, 10, 40, 60, 10},
                {ControlClass::kStatic, -1, u"MMMM", SS_LEFT, 90, 60, 60, 10}};
  zk::test::ModalDialog dialog(form);
  ASSERT_NE(dialog.Handle(), nullptr);
  const auto picture = zk::windows::RenderDialog(dialog.Handle());
  ASSERT_TRUE(picture);
  auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
  for (const DialogItem& item : form.items) {
    const auto box = zk::windows::ItemRect(item);
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y) ink += Count(*picture, y, box.left, box.right, dark);
    EXPECT_GT(ink, 0) << "label at " << item.x << ", " << item.y;
  }
}

// A button's access mark is not drawn: "&Apply" looks as "Apply" does, and
// "&&" is one "&" whether or not an access mark follows it.
TEST_F(PointerGeometryTest, AButtonsAccessMarkIsNotDrawn) {
  auto render = [](const char16_t* first, const char16_t* second) {
    DialogTemplate form;
    form.caption = u"Marks";
    form.fontFace = u"Arial";
    form.pointSize = 9;
    form.cx = 120;
    form.cy = 50;
    form.items = {{ControlClass::kButton, 1, first, BS_PUSHBUTTON, 10, 8, 50, 14},
                  {ControlClass::kButton, 2, second, BS_PUSHBUTTON, 10, 28, 50, 14}};
    zk::test::ModalDialog dialog(form);
    const auto picture = zk::windows::RenderDialog(dialog.Handle());
    // The buttons' own pixels, row by row.
    std::vector<std::uint8_t> pixels;
    if (!picture) return pixels;
    for (const DialogItem& item : form.items) {
      const auto box = zk::windows::ItemRect(item);
      for (int y = box.top; y < box.bottom; ++y) {
        const auto row = picture->rgb.begin() + (static_cast<std::ptrdiff_t>(y) * picture->width + box.left) * 3;
        pixels.insert(pixels.end(), row, row + (box.right - box.left) * 3);
      }
    }
    return pixels;
  };
  const auto marked = render(u"&Apply", u"R&&&D");
  EXPECT_FALSE(marked.empty());
  EXPECT_EQ(marked, render(u"Apply", u"R&&D"));
}

// Every place of the text whose caret shows, each line's first at the
// field's left and on a line below the one before.
void ExpectCaretsOnTheirLines(HWND d, const DialogItem& item, const std::u16string& text,
                              const std::vector<std::size_t>& lineStarts) {
  std::vector<zk::windows::PixelRect> carets;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    ASSERT_TRUE(driver::PlaceCaret(d, kNote, at));
    const auto control = *driver::ViewOf(d)->Control(kNote);
    const auto rect = zk::windows::CaretRect(d, control, item, TopOrigin());
    ASSERT_TRUE(rect);
    carets.push_back(*rect);
  }
  const auto box = zk::windows::ItemRect(item);
  ASSERT_GE(lineStarts.size(), 2u);
  const int step = carets[lineStarts[1]].top - carets[0].top;
  EXPECT_GT(step, 0);
  for (std::size_t line = 0; line < lineStarts.size(); ++line) {
    const std::size_t first = lineStarts[line];
    const std::size_t next = line + 1 < lineStarts.size() ? lineStarts[line + 1] : text.size() + 1;
    SCOPED_TRACE(line);
    EXPECT_EQ(carets[first].left, carets[0].left);
    for (std::size_t at = first; at < next; ++at) {
      SCOPED_TRACE(at);
      const auto& rect = carets[at];
      EXPECT_EQ(rect.top, carets[0].top + static_cast<int>(line) * step);
      EXPECT_TRUE(box.Contains(rect.left, rect.bottom - 1));
      // A click where the caret shows puts it there again, unless the
      // place is inside a line's break.
      const bool inBreak = at > 0 && text[at - 1] == u'\r';
      if (!inBreak) {
        const auto control = *driver::ViewOf(d)->Control(kNote);
        EXPECT_EQ(zk::windows::CaretIndexAt(d, control, item, TopOrigin(), rect.left, rect.top + 1), at);
      }
    }
  }
}

TEST_F(PointerGeometryTest, AMultiLineFieldsCaretIsOnTheLineOfTheSelectionsEnd) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const std::u16string text = u"abc\r\nabc\r\n\r\nab";
  ASSERT_TRUE(driver::Type(d, kNote, text));
  ExpectCaretsOnTheirLines(d, form.items[2], text, {0, 5, 10, 12});

  // Clicks beside the text: left of a line is its start, right of it its
  // end, below the last line that line.
  const auto control = *driver::ViewOf(d)->Control(kNote);
  const auto box = zk::windows::ItemRect(form.items[2]);
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 5));
  const auto second = zk::windows::CaretRect(d, *driver::ViewOf(d)->Control(kNote), form.items[2], TopOrigin());
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[2], TopOrigin(), box.left - 5, second->top + 1), 5u);
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[2], TopOrigin(), box.right - 4, second->top + 1), 8u);
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[2], TopOrigin(), box.right - 4, box.bottom - 3),
            text.size());
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[2], TopOrigin(), box.right - 4, box.top - 5), 3u);

  // The caret follows the selection's end onto its line (Ctrl+Shift+End:
  // to the text's end).
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 1));
  ASSERT_TRUE(driver::Key(d, VK_END, true, true));
  const auto view = *driver::ViewOf(d)->Control(kNote);
  EXPECT_EQ(zk::windows::CaretRect(d, view, form.items[2], TopOrigin())->top, second->top + 2 * (second->top - box.top - 3));
}

TEST_F(PointerGeometryTest, AWrappedLinesCaretIsOnTheLineItWrapsTo) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  // Words of eight wide letters, three lines in a field 70 units wide.
  const std::u16string text = u"WWWWWWWW MMMMMMMM WWWWWWWW";
  ASSERT_TRUE(driver::Type(d, kNote, text));
  ExpectCaretsOnTheirLines(d, form.items[2], text, {0, 9, 18});
}

}  // namespace
