// An edit field's selection as the user makes it with the keys and sees it:
// Shift with the arrows, Home and End grows it from its anchor, typing and
// Backspace replace it, a click collapses it; the picture highlights it and
// puts a multi-line field's caret on the line it ends on.
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace edit_selection {

namespace driver = zk::windows::driver;
using zk::windows::TopOrigin;
using Range = std::pair<std::size_t, std::size_t>;

class EditSelectionTest : public zk::test::TempSysrootTest {};

// kName is a single-line field 140 units wide, and kNote is a multi-line field 70 units wide.
constexpr int kName = 10, kNote = 11;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 110;
  form.items = {{ControlClass::kEdit, kName, u"", WS_TABSTOP, 10, 8, 140, 12},
                {ControlClass::kEdit, kNote, u"", ES_MULTILINE | WS_TABSTOP, 10, 26, 70, 76}};
  return form;
}

// Reads the range from the driver's view of the control; the control must exist, since the result
// is used without a check.
Range Selection(HWND d, int id) {
  const auto view = driver::ViewOf(d);
  const auto* control = view->Control(id);
  return {control->selectionStart, control->selectionEnd};
}

// A key and whether Shift is held with it.
struct KeyPress {
  WPARAM key;
  bool shift;
};

TEST_F(EditSelectionTest, ShiftWithTheCaretKeysGrowsTheSelectionFromItsAnchor) {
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
  // Typed once; each case starts by placing the caret, which collapses whatever selection the case
  // before it left.
  ASSERT_TRUE(driver::Type(d, kName, u"Card 42"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver::PlaceCaret(d, kName, c.caret));
    for (const auto& press : c.keys) ASSERT_TRUE(driver::Key(d, press.key, press.shift));
    EXPECT_EQ(Selection(d, kName), c.selection);
    // The program reads the same selection.
    DWORD start = 0, end = 0;
    // EM_GETSEL writes the low end first whichever way the selection grew, so "grows leftwards"
    // reads {2, 4} here as in the view.
    SendMessageW(dialog.Item(kName), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(Range(start, end), c.selection);
  }
  // None of these keys changes the text.
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"Card 42");
}

TEST_F(EditSelectionTest, TheCaretKeysStepOverASurrogatePairWhole) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  // U+1F600 takes two UTF-16 units at 1 and 2, so "b" is at 3.
  ASSERT_TRUE(driver::Type(d, kName, u"a\U0001F600b"));
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 1));
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, true));
  EXPECT_EQ(Selection(d, kName), Range(1, 3));
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, false));
  // Right collapses to 3, and Shift+Left then steps back over the whole pair to 1.
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  EXPECT_EQ(Selection(d, kName), Range(1, 3));
}

TEST_F(EditSelectionTest, TypingAndBackspaceReplaceTheSelectionAndAClickCollapsesIt) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(driver::Type(d, kName, u"Card 42"));
  // Typed over "rd".
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 4));
  // With the anchor at 4, two Shift+Left select {2, 4}, which is "rd"; the 'X' replaces it, giving
  // "CaX 42" with the caret at 3.
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  ASSERT_TRUE(driver::Key(d, VK_LEFT, true));
  SendMessageW(dialog.Item(kName), WM_CHAR, u'X', 0);
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"CaX 42");
  EXPECT_EQ(Selection(d, kName), Range(3, 3));
  // Backspace takes the selection " 4", then the character before the caret.
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, true));
  // Two Shift+Right from 3 select " 4" at {3, 5}.
  ASSERT_TRUE(driver::Key(d, VK_RIGHT, true));
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"CaX2");
  EXPECT_EQ(Selection(d, kName), Range(3, 3));
  // The caret is at 3, so this Backspace deletes the 'X' and leaves the caret at 2.
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"Ca2");
  // A click without Shift leaves nothing selected.
  ASSERT_TRUE(driver::Key(d, VK_HOME, true));
  // Shift+Home from 2 selects {0, 2}.
  EXPECT_EQ(Selection(d, kName), Range(0, 2));
  ASSERT_TRUE(driver::PlaceCaret(d, kName, 1));
  EXPECT_EQ(Selection(d, kName), Range(1, 1));
  // The click collapsed the selection to 1, so Backspace deletes only the 'C'.
  ASSERT_TRUE(driver::Key(d, VK_BACK));
  EXPECT_EQ(driver::ViewOf(d)->Text(kName), u"a2");
}

// Pixels of the picture's row `y` from `left` to `right` (excluded) whose
// colour `match` accepts.
template <typename Match>
int Count(const zk::windows::RenderedWindow& picture, int y, int left, int right, Match match) {
  int count = 0;
  for (int x = left; x < right; ++x) {
    // The picture is taken as rows of width * 3 bytes with no padding; y and the x range must lie
    // inside it.
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    if (match(picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2])) ++count;
  }
  return count;
}

TEST_F(EditSelectionTest, TheSelectionShowsHighlightedWithItsCharactersLight) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(driver::Type(d, kName, u"WWWW MMMM"));
  auto caretX = [&](std::size_t at) {
    EXPECT_TRUE(driver::PlaceCaret(d, kName, at));
    return zk::windows::CaretRect(d, *driver::ViewOf(d)->Control(kName), form.items[0], TopOrigin())->left;
  };
  // Characters 2 to 7 of "WWWW MMMM" are the span that both grown cases select.
  const int from = caretX(2), to = caretX(7);
  const auto box = zk::windows::ItemRect(form.items[0]);
  const auto caret = zk::windows::CaretRect(d, *driver::ViewOf(d)->Control(kName), form.items[0], TopOrigin());
  // The middle row of the caret's height on the single line.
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
  // Five Shift+Right from 2, or five Shift+Left from 7, both select {2, 7}; in "collapsed",
  // Shift+Left then plain Left leaves the caret at 6 with nothing selected.
  const Case cases[] = {
      {"grown rightwards", 2, {{VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}},
       true},
      {"grown leftwards", 7, {{VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, true}},
       true},
      {"collapsed", 7, {{VK_LEFT, true}, {VK_LEFT, false}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver::PlaceCaret(d, kName, c.caret));
    for (const auto& press : c.keys) ASSERT_TRUE(driver::Key(d, press.key, press.shift));
    const auto picture = zk::windows::RenderDialog(d);
    ASSERT_TRUE(picture);
    // Inside the selection: the highlight behind, no dark ink on it but
    // light characters; outside it, none of the highlight.
    const int inside = Count(*picture, y, from + 1, to - 1, highlight);
    if (c.shown) {
      // More than a third of the span's middle-row pixels must be the highlight colour.
      EXPECT_GT(inside, (to - from) / 3);
      EXPECT_EQ(Count(*picture, y, from + 1, to - 1, dark), 0);
      int glyphs = 0;
      // Light pixels are summed over every row of the caret's height.
      for (int row = caret->top; row < caret->bottom; ++row) glyphs += Count(*picture, row, from + 1, to - 1, light);
      EXPECT_GT(glyphs, 0);
    } else {
      EXPECT_EQ(inside, 0);
      // Nothing is selected, so the characters there are drawn dark.
      EXPECT_GT(Count(*picture, y, from + 1, to - 1, dark), 0);
    }
    EXPECT_EQ(Count(*picture, y, box.left + 1, from - 1, highlight), 0);
    EXPECT_EQ(Count(*picture, y, to + 1, box.right - 1, highlight), 0);
  }
}

// Every place of the text whose caret shows, each line's first at the
// field's left and on a line below the one before.
void ExpectCaretsOnTheirLines(HWND d, const DialogItem& item, const std::u16string& text,
                              const std::vector<std::size_t>& lineStarts) {
  std::vector<zk::windows::PixelRect> carets;
  // A caret is taken for every index from 0 through text.size(), the end included; the loop always
  // places the caret in kNote, so `item` must be kNote's template.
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
    // The last line runs to text.size() + 1, so the caret at the end of the text belongs to it.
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
        // The click lands at the caret's left edge, one pixel below its top.
        EXPECT_EQ(zk::windows::CaretIndexAt(d, control, item, TopOrigin(), rect.left, rect.top + 1), at);
      }
    }
  }
}

TEST_F(EditSelectionTest, AMultiLineFieldsCaretIsOnTheLineOfTheSelectionsEnd) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const std::u16string text = u"abc\r\nabc\r\n\r\nab";
  ASSERT_TRUE(driver::Type(d, kNote, text));
  // "abc\r\n", "abc\r\n", "\r\n" and "ab" start at 0, 5, 10 and 12, and the text is 14 long.
  ExpectCaretsOnTheirLines(d, form.items[1], text, {0, 5, 10, 12});

  // Clicks beside the text: left of a line is its start, right of it its
  // end, below the last line that line.
  const auto control = *driver::ViewOf(d)->Control(kNote);
  const auto box = zk::windows::ItemRect(form.items[1]);
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 5));
  const auto second = zk::windows::CaretRect(d, *driver::ViewOf(d)->Control(kNote), form.items[1], TopOrigin());
  // Left of the box on the second line gives 5; right of it gives 8, the end of "abc" before its
  // break; low in the box, below the last line, gives 14; above the box at the right gives 3, the
  // end of the first line.
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[1], TopOrigin(), box.left - 5, second->top + 1), 5u);
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[1], TopOrigin(), box.right - 4, second->top + 1), 8u);
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[1], TopOrigin(), box.right - 4, box.bottom - 3),
            text.size());
  EXPECT_EQ(zk::windows::CaretIndexAt(d, control, form.items[1], TopOrigin(), box.right - 4, box.top - 5), 3u);

  // The caret follows the selection's end onto its line.
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 1));
  ASSERT_TRUE(driver::Key(d, VK_END, true));
  const auto view = *driver::ViewOf(d)->Control(kNote);
  // Taking the first line's caret top as box.top + 3, one line step is second->top - box.top - 3,
  // and the expected top lies two steps below the second line's.
  EXPECT_EQ(zk::windows::CaretRect(d, view, form.items[1], TopOrigin())->top, second->top + 2 * (second->top - box.top - 3));
}

TEST_F(EditSelectionTest, AWrappedLinesCaretIsOnTheLineItWrapsTo) {
  const DialogTemplate form = Form();
  zk::test::ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  // Words of eight wide letters, three lines in a field 70 units wide.
  const std::u16string text = u"WWWWWWWW MMMMMMMM WWWWWWWW";
  ASSERT_TRUE(driver::Type(d, kNote, text));
  ExpectCaretsOnTheirLines(d, form.items[1], text, {0, 9, 18});
}

}  // namespace edit_selection
