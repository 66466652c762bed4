// List boxes and multi-line edit fields show their content from a first row
// that their own bar, the wheel, their messages and the keyboard move; a
// multi-line field's keys go by line; an open combo box list takes Escape
// and Enter before its dialog does.
#include "platform/windows/content_rows.h"
#include "platform/windows/control_look.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

constexpr int kCards = 70, kNote = 71, kFinish = 72, kLine = 73;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Cards";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 120;
  // Four rows of the list show, three lines of the note.
  form.items = {{ControlClass::kListBox, kCards, u"", WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 10, 10, 80, 40},
                {ControlClass::kEdit, kNote, u"", ES_MULTILINE | WS_VSCROLL | WS_TABSTOP, 100, 10, 90, 28},
                {ControlClass::kComboBox, kFinish, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 60, 80, 40},
                {ControlClass::kEdit, kLine, u"", WS_TABSTOP, 100, 60, 90, 12},
                {ControlClass::kButton, IDCANCEL, u"Cancel", WS_TABSTOP, 140, 100, 50, 14}};
  return form;
}

void AddCards(HWND dialog) {
  for (int i = 0; i < 20; ++i) {
    const std::u16string name = u"Card " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    SendDlgItemMessageW(dialog, kCards, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  for (const char16_t* finish : {u"Gloss", u"Matte"}) {
    SendDlgItemMessageW(dialog, kFinish, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
  }
}

// The first row shown and the own bar's range, page and position.
struct Shown {
  int top;
  int low, high;
  UINT page;
  int position;
  bool operator==(const Shown&) const = default;
};

Shown ShownOf(HWND control, UINT topMessage) {
  SCROLLINFO bar{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(control, SB_VERT, &bar);
  return {static_cast<int>(SendMessageW(control, topMessage, 0, 0)), bar.nMin, bar.nMax, bar.nPage, bar.nPos};
}

TEST(ContentScrollTest, AListBoxScrollsByItsBarTheWheelAndItsMessages) {
  zk::test::ModalDialog dialog(Form(), &AddCards);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const HWND list = dialog.Item(kCards);
  auto shown = [&] { return ShownOf(list, LB_GETTOPINDEX).top; };
  EXPECT_EQ(ShownOf(list, LB_GETTOPINDEX), (Shown{0, 0, 19, 4, 0}));

  // Each move from where the last one left it; the first item shown stays
  // in [0, 16]: the last four items fill the box.
  struct Move {
    const char* what;
    std::function<bool()> act;
    int top;
  };
  const Move moves[] = {
      {"arrow down", [&] { return driver::ScrollBy(d, kCards, SB_LINEDOWN, SB_VERT); }, 1},
      {"track below", [&] { return driver::ScrollBy(d, kCards, SB_PAGEDOWN, SB_VERT); }, 5},
      {"track above", [&] { return driver::ScrollBy(d, kCards, SB_PAGEUP, SB_VERT); }, 1},
      {"arrow up", [&] { return driver::ScrollBy(d, kCards, SB_LINEUP, SB_VERT); }, 0},
      {"arrow up at the top", [&] { return driver::ScrollBy(d, kCards, SB_LINEUP, SB_VERT); }, 0},
      {"thumb held", [&] { return driver::Drag(d, kCards, 9, SB_VERT); }, 9},
      {"thumb let go past the end", [&] { return driver::Slide(d, kCards, 19, SB_VERT); }, 16},
      {"wheel up a notch", [&] { return driver::Wheel(d, kCards, 1); }, 13},
      {"wheel down two", [&] { return driver::Wheel(d, kCards, -2); }, 16},
      {"top index", [&] { return SendMessageW(list, LB_SETTOPINDEX, 7, 0) == 0; }, 7},
      {"top index of the last item", [&] { return SendMessageW(list, LB_SETTOPINDEX, 19, 0) == 0; }, 16},
      {"top index past the items", [&] { return SendMessageW(list, LB_SETTOPINDEX, 20, 0) == LB_ERR; }, 16},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    EXPECT_TRUE(move.act());
    EXPECT_EQ(ShownOf(list, LB_GETTOPINDEX), (Shown{move.top, 0, 19, 4, move.top}));
  }
  // Scrolling chooses nothing.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(dialog.TakeCommands().empty());

  // The selection moved by the keyboard or the program comes into sight,
  // the list moving as little as it can.
  ASSERT_TRUE(driver::Select(d, kCards, 0));
  EXPECT_EQ(shown(), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(driver::Key(d, VK_DOWN));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(shown(), 2);
  SendMessageW(list, LB_SETCURSEL, 15, 0);
  EXPECT_EQ(shown(), 12);
  ASSERT_TRUE(driver::Key(d, VK_UP));
  EXPECT_EQ(shown(), 12);
  // Items taken away keep the first one shown in range; the bar follows.
  for (int i = 0; i < 10; ++i) SendMessageW(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(ShownOf(list, LB_GETTOPINDEX), (Shown{6, 0, 9, 4, 6}));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Nothing left to scroll: the bar hides.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL, 0);
}

// Where the caret and the selection's other end are.
std::pair<DWORD, DWORD> Selection(HWND field) {
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

TEST(ContentScrollTest, AMultiLineFieldsKeysGoByLine) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const HWND note = dialog.Item(kNote);
  // Lines start at 0, 7 and 20: "first", "second line", "third".
  ASSERT_TRUE(driver::Type(d, kNote, u"first\r\nsecond line\r\nthird"));
  struct Case {
    std::size_t from;
    WPARAM key;
    bool shift, control;
    std::pair<DWORD, DWORD> selected;
  };
  const Case cases[] = {
      {10, VK_HOME, false, false, {7, 7}},
      {10, VK_END, false, false, {18, 18}},
      {10, VK_HOME, false, true, {0, 0}},
      {10, VK_END, false, true, {25, 25}},
      {10, VK_HOME, true, false, {7, 10}},
      {10, VK_END, true, false, {10, 18}},
      {10, VK_END, true, true, {10, 25}},
      {10, VK_UP, false, false, {3, 3}},
      {3, VK_DOWN, false, false, {10, 10}},
      {17, VK_DOWN, false, false, {25, 25}},  // past the shorter line's end: its end
      {17, VK_UP, false, false, {5, 5}},
      {2, VK_UP, false, false, {2, 2}},  // the first line has none above
      {22, VK_DOWN, false, false, {22, 22}},
      {3, VK_DOWN, true, false, {3, 10}},
      {10, VK_UP, true, false, {3, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key << (c.shift ? " shift" : "") << (c.control ? " ctrl" : ""));
    ASSERT_TRUE(driver::PlaceCaret(d, kNote, c.from));
    ASSERT_TRUE(driver::Key(d, c.key, c.shift, c.control));
    EXPECT_EQ(Selection(note), c.selected);
  }
  // Shift+Up then Shift+Down again: the selection shrinks back to nothing.
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 10));
  ASSERT_TRUE(driver::Key(d, VK_DOWN, true));
  ASSERT_TRUE(driver::Key(d, VK_UP, true));
  EXPECT_EQ(Selection(note), (std::pair<DWORD, DWORD>(10, 10)));

  // A single-line field's Home and End are the text's ends.
  ASSERT_TRUE(driver::Type(d, kLine, u"Card 42"));
  ASSERT_TRUE(driver::PlaceCaret(d, kLine, 3));
  ASSERT_TRUE(driver::Key(d, VK_HOME));
  EXPECT_EQ(Selection(dialog.Item(kLine)), (std::pair<DWORD, DWORD>(0, 0)));
  ASSERT_TRUE(driver::Key(d, VK_END, true));
  EXPECT_EQ(Selection(dialog.Item(kLine)), (std::pair<DWORD, DWORD>(0, 7)));
}

TEST(ContentScrollTest, AMultiLineFieldScrollsAndKeepsItsCaretInSight) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const HWND note = dialog.Item(kNote);
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += (i == 0 ? u"" : u"\r\n") + std::u16string(u"line ") + char16_t(u'0' + i);
  ASSERT_TRUE(driver::Type(d, kNote, text));
  // Typing left the caret on the last line, in sight.
  EXPECT_EQ(ShownOf(note, EM_GETFIRSTVISIBLELINE), (Shown{7, 0, 9, 3, 7}));
  struct Move {
    const char* what;
    std::function<bool()> act;
    int top;
  };
  const Move moves[] = {
      {"lines scrolled up", [&] { return SendMessageW(note, EM_LINESCROLL, 0, -5) == TRUE; }, 2},
      {"lines scrolled past the top", [&] { return SendMessageW(note, EM_LINESCROLL, 0, -5) == TRUE; }, 0},
      {"arrow down", [&] { return driver::ScrollBy(d, kNote, SB_LINEDOWN, SB_VERT); }, 1},
      {"track below", [&] { return driver::ScrollBy(d, kNote, SB_PAGEDOWN, SB_VERT); }, 4},
      {"thumb let go", [&] { return driver::Slide(d, kNote, 6, SB_VERT); }, 6},
      {"wheel up", [&] { return driver::Wheel(d, kNote, 1); }, 3},
      {"Ctrl+Home", [&] { return driver::Key(d, VK_HOME, false, true); }, 0},
      {"down into the fourth line", [&] {
         return driver::Key(d, VK_DOWN) && driver::Key(d, VK_DOWN) && driver::Key(d, VK_DOWN);
       }, 1},
      {"Ctrl+End", [&] { return driver::Key(d, VK_END, false, true); }, 7},
      {"new text", [&] { return SetWindowTextW(note, u"one\r\ntwo") != FALSE; }, 0},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    EXPECT_TRUE(move.act());
    EXPECT_EQ(ShownOf(note, EM_GETFIRSTVISIBLELINE).top, move.top);
  }
  EXPECT_EQ(ShownOf(note, EM_GETFIRSTVISIBLELINE), (Shown{0, 0, 1, 2, 0}));  // a page no longer than the range
  // A single-line field has no lines to scroll.
  EXPECT_EQ(SendDlgItemMessageW(d, kLine, EM_LINESCROLL, 0, 2), FALSE);
  EXPECT_EQ(SendDlgItemMessageW(d, kLine, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST(ContentScrollTest, EscapeAndEnterCloseAnOpenListAndLeaveTheDialogOpen) {
  zk::test::ModalDialog dialog(Form(), &AddCards);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const HWND combo = dialog.Item(kFinish);
  for (const WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(driver::Select(d, kFinish, 1));
    ASSERT_TRUE(driver::Drop(d, kFinish, true));
    dialog.TakeCommands();
    ASSERT_TRUE(driver::Key(d, key));
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog.TakeCommands(), (std::vector<zk::test::Command>{{kFinish, CBN_CLOSEUP}}));
    EXPECT_TRUE(IsWindow(d));
  }
  // With the list closed, Escape is the dialog's again.
  ASSERT_TRUE(driver::Key(d, VK_ESCAPE));
  EXPECT_EQ(dialog.Result(), IDCANCEL);
}

}  // namespace

namespace {

// The picture's pixels inside `box`, row by row.
std::vector<std::uint8_t> PixelsIn(const zk::windows::RenderedWindow& picture, const zk::windows::PixelRect& box) {
  std::vector<std::uint8_t> pixels;
  for (int y = box.top; y < box.bottom; ++y) {
    const auto row = (static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(box.left)) * 3;
    pixels.insert(pixels.end(), picture.rgb.begin() + static_cast<std::ptrdiff_t>(row),
                  picture.rgb.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(box.right - box.left) * 3));
  }
  return pixels;
}

// The rows of `box` with a highlighted pixel.
std::vector<int> HighlightedRows(const zk::windows::RenderedWindow& picture, const zk::windows::PixelRect& box) {
  std::vector<int> rows;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const auto at = (static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 3;
      if (picture.rgb[at] == 0 && picture.rgb[at + 1] == 120 && picture.rgb[at + 2] == 215) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

// Lines "line 0" to "line 9", from line `from`.
std::u16string Lines(int from) {
  std::u16string text;
  for (int i = from; i < 10; ++i) text += (i == from ? u"" : u"\r\n") + std::u16string(u"line ") + char16_t(u'0' + i);
  return text;
}

TEST(ContentScrollTest, ScrolledContentIsDrawnFromItsFirstRowBesideItsBar) {
  zk::test::ModalDialog dialog(Form(), &AddCards);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  SetDlgItemTextW(d, kNote, Lines(0).c_str());
  SendDlgItemMessageW(d, kCards, LB_SETTOPINDEX, 5, 0);
  SendDlgItemMessageW(d, kNote, EM_LINESCROLL, 0, 3);
  const auto one = zk::windows::RenderDialog(d);
  // The same content, starting where it was scrolled to, not scrolled.
  SendDlgItemMessageW(d, kCards, LB_RESETCONTENT, 0, 0);
  for (int i = 5; i < 20; ++i) {
    const std::u16string name = u"Card " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    SendDlgItemMessageW(d, kCards, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SetDlgItemTextW(d, kNote, Lines(3).c_str());
  const auto other = zk::windows::RenderDialog(d);
  ASSERT_TRUE(one && other);
  const DialogTemplate form = Form();
  for (const std::size_t index : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(index);
    // The content, left of the bar, shows alike; the bars differ.
    auto box = zk::windows::ItemRect(form.items[index]);
    auto content = box;
    content.right -= kScrollBarThickness;
    EXPECT_EQ(PixelsIn(*one, content), PixelsIn(*other, content));
    EXPECT_NE(PixelsIn(*one, box), PixelsIn(*other, box));
    // The bar lies where the picture shows it: its arrows at its ends, none
    // over the content.
    const HWND control = GetDlgItem(d, form.items[index].id);
    EXPECT_EQ(zk::windows::OwnBarHitAt(control, SB_VERT, box, box.right - 5, box.top + 3), SB_LINEUP);
    EXPECT_EQ(zk::windows::OwnBarHitAt(control, SB_VERT, box, box.right - 5, box.bottom - 3), SB_LINEDOWN);
    EXPECT_EQ(zk::windows::OwnBarHitAt(control, SB_VERT, box, box.left + 5, box.top + 3), std::nullopt);
  }
}

TEST(ContentScrollTest, AMultiLineSelectionIsHighlightedOnEachLineItCovers) {
  // Only the field with the focus shows its selection.
  zk::test::ModalDialog dialog(Form(), [](HWND d) { SetFocus(GetDlgItem(d, kNote)); });
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  SetDlgItemTextW(d, kNote, Lines(0).c_str());
  const auto box = zk::windows::ItemRect(zk::windows::LayoutOf(d)->items[1]);
  const int lineHeight = zk::windows::LineHeightOf(GetDlgItem(d, kNote));
  struct Case {
    DWORD from, to;
    int lines;  // the lines shown highlighted
  };
  // Lines start every 8 characters ("line N" and its break).
  for (const Case& c : {Case{2, 2, 0}, Case{2, 5, 1}, Case{2, 10, 2}, Case{0, 22, 3}, Case{0, 78, 3}}) {
    SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
    SendDlgItemMessageW(d, kNote, EM_SETSEL, c.from, c.to);
    const auto picture = zk::windows::RenderDialog(d);
    ASSERT_TRUE(picture);
    const auto rows = HighlightedRows(*picture, box);
    // Each line shown (three) highlighted where the selection covers it.
    for (int line = 0; line < 3; ++line) {
      const int top = box.top + zk::windows::kFieldInsetTop + line * lineHeight;
      const bool lit = std::any_of(rows.begin(), rows.end(), [&](int y) { return y >= top && y < top + lineHeight; });
      EXPECT_EQ(lit, line < c.lines) << "line " << line;
    }
  }
}

}  // namespace
