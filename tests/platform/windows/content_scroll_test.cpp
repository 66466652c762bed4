// List boxes and multi-line edit fields show their content from a first row
// that their own bar, the wheel, their messages and the keyboard move; a
// multi-line field's keys go by line; an open combo box list takes Escape
// and Enter before its dialog does.
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(ShownOf(list, LB_GETTOPINDEX), (Shown{0, 0, 0, 1, 0}));  // a page no longer than the range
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
