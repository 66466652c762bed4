// A multi-line field's hard lines: Enter breaks a line where the field asks
// for it (ES_WANTRETURN) and presses the default button where it does not,
// the lines messages answer by line, and each line is drawn on a row of its
// own.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/platform/windows/picture_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

// kNote is multi-line and takes Enter (ES_WANTRETURN), kPlainNote is multi-line without it, and
// kLine is single-line.
constexpr int kNote = 81, kPlainNote = 82, kLine = 83;

// OK is the only default button, so an Enter that a field does not take presses OK and ends the
// dialog with IDOK.
DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Notes";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 110;
  form.items = {{ControlClass::kEdit, kNote, u"", ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP, 10, 10, 120, 40},
                {ControlClass::kEdit, kPlainNote, u"", ES_MULTILINE | WS_TABSTOP, 10, 55, 120, 20},
                {ControlClass::kEdit, kLine, u"", WS_TABSTOP, 10, 80, 120, 12},
                {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 90, 50, 14}};
  return form;
}

// Reads up to 255 characters into a zeroed buffer, so longer text is cut.
std::u16string TextOf(HWND window) {
  std::array<WCHAR, 256> buffer{};
  GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

// EM_GETLINE takes the buffer's capacity in its first WORD and writes the line over it without a
// terminator, returning the count copied; the string is built from that count, and capacity must
// stay within the 128-unit buffer.
std::u16string Line(HWND field, int line, WORD capacity = 64) {
  std::array<WCHAR, 128> buffer{};
  *reinterpret_cast<WORD*>(buffer.data()) = capacity;
  const auto copied = SendMessageW(field, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer.data()));
  return std::u16string(buffer.data(), static_cast<std::size_t>(copied));
}

TEST(EditLinesTest, EnterBreaksTheLineOnlyWhereTheFieldWantsIt) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(driver::Type(d, kNote, u"first"));
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 5));
  // The caret at 5 is the end of "first"; Enter inserts "\r\n" there and the 'x' lands after it,
  // while the dialog stays open.
  ASSERT_TRUE(driver::Key(d, VK_RETURN));
  SendMessageW(dialog.Item(kNote), WM_CHAR, u'x', 0);
  EXPECT_EQ(TextOf(dialog.Item(kNote)), u"first\r\nx");
  EXPECT_TRUE(IsWindow(d));
  // Without ES_WANTRETURN the dialog takes Enter: its default button.
  ASSERT_TRUE(driver::Type(d, kPlainNote, u"one"));
  ASSERT_TRUE(driver::PlaceCaret(d, kPlainNote, 3));
  ASSERT_TRUE(driver::Key(d, VK_RETURN));
  // Enter pressed the default button, which ended the dialog with IDOK.
  EXPECT_EQ(dialog.Result(), IDOK);
}

TEST(EditLinesTest, TheLinesMessagesAnswerByHardLine) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  const HWND note = dialog.Item(kNote), line = dialog.Item(kLine);
  // Lines start at 0, 7, 20 and 22: "first", "second line", "" and "last".
  ASSERT_TRUE(driver::Type(d, kNote, u"first\r\nsecond line\r\n\r\nlast"));
  ASSERT_TRUE(driver::Type(d, kLine, u"one line"));
  ASSERT_TRUE(driver::PlaceCaret(d, kNote, 10));
  struct Case {
    const char* name;
    HWND field;
    UINT message;
    WPARAM wParam;
    LRESULT answer;
  };
  const WPARAM caret = static_cast<WPARAM>(-1);
  const std::vector<Case> cases = {
      {"count", note, EM_GETLINECOUNT, 0, 4},
      {"first line's start", note, EM_LINEINDEX, 0, 0},
      {"second line's start", note, EM_LINEINDEX, 1, 7},
      {"empty line's start", note, EM_LINEINDEX, 2, 20},
      {"last line's start", note, EM_LINEINDEX, 3, 22},
      {"past the last line", note, EM_LINEINDEX, 4, -1},
      {"the caret's line start", note, EM_LINEINDEX, caret, 7},
      {"line of a character", note, EM_LINEFROMCHAR, 21, 2},
      {"line of the break's end", note, EM_LINEFROMCHAR, 6, 0},
      {"line past the text", note, EM_LINEFROMCHAR, 99, 3},
      {"line of the caret", note, EM_LINEFROMCHAR, caret, 1},
      {"length without the break", note, EM_LINELENGTH, 8, 11},
      {"length of the empty line", note, EM_LINELENGTH, 20, 0},
      {"length of the last line", note, EM_LINELENGTH, 23, 4},
      {"single-line count", line, EM_GETLINECOUNT, 0, 1},
      {"single-line length", line, EM_LINELENGTH, 0, 8},
      {"single-line past", line, EM_LINEINDEX, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendMessageW(c.field, c.message, c.wParam, 0), c.answer);
  }
  EXPECT_EQ(Line(note, 0), u"first");
  EXPECT_EQ(Line(note, 1), u"second line");
  EXPECT_EQ(Line(note, 2), u"");
  EXPECT_EQ(Line(note, 3), u"last");
  EXPECT_EQ(Line(note, 4), u"");
  // A capacity of 6 copies just "second", 6 characters, with no terminator.
  EXPECT_EQ(Line(note, 1, 6), u"second");  // cut to the buffer, no terminator
  // A single-line field ignores the line number.
  EXPECT_EQ(Line(line, 5), u"one line");   // a single-line field's only line
  // With no buffer, EM_GETLINE copies nothing and answers 0.
  EXPECT_EQ(SendMessageW(note, EM_GETLINE, 0, 0), 0);
}

TEST(EditLinesTest, EachHardLineIsDrawnOnARowOfItsOwn) {
  zk::test::ModalDialog dialog(Form());
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  // Renders the dialog and scans items[0], the kNote field, from 2 pixels inside each edge,
  // listing each row that holds a pixel DarkAt accepts with threshold 100.
  const auto inkRows = [&] {
    const auto picture = zk::windows::RenderDialog(d);
    const auto layout = zk::windows::LayoutOf(d);
    EXPECT_TRUE(picture && layout);
    const auto box = zk::windows::ItemRect(layout->items[0]);
    // The rows of the field holding dark ink.
    std::vector<int> rows;
    for (int y = box.top + 2; y < box.bottom - 2; ++y) {
      for (int x = box.left + 2; x < box.right - 2; ++x) {
        if (zk::test::DarkAt(*picture, x, y, 100)) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  };
  ASSERT_TRUE(driver::Type(d, kNote, u"Ab"));
  const auto one = inkRows();
  ASSERT_FALSE(one.empty());
  // Type sets the field to two hard lines of the same letters.
  ASSERT_TRUE(driver::Type(d, kNote, u"Ab\r\nAb"));
  const auto two = inkRows();
  ASSERT_FALSE(two.empty());
  // The second line's ink starts a line below the first's and ends there.
  EXPECT_EQ(two.front(), one.front());
  EXPECT_GT(two.back(), one.back() + 8);
}

}  // namespace
