// One-line fields scroll sideways so that the caret is always in view: the
// rule (kept while the caret shows, a third of the room in once it leaves),
// and the model, the picture and the pointer following it alike for an
// edit field with ES_AUTOHSCROLL and a combo box's own field.
#include "platform/clock/fake_clock.h"
#include "platform/windows/content_rows.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/field_scroll.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace field_scroll_test {
namespace {

namespace driver = zk::windows::driver;
using zk::test::ModalDialog;

// Ten pixels a character, a surrogate pair one character.
int TenEach(std::u16string_view piece) {
  int width = 0;
  for (const char16_t c : piece) width += c >= 0xDC00 && c <= 0xDFFF ? 0 : 10;
  return width;
}

TEST(FieldScrollRule, TheCaretStaysInViewAThirdInOnceItLeavesNeverPastTheTextsEnds) {
  const std::u16string text(40, u'x');
  struct Case {
    const char* name;
    std::size_t first, caret;
    int room;
    std::size_t shown;
  };
  const Case cases[] = {
      {"in view: kept", 5, 12, 100, 5},
      {"a pixel from the right edge: kept", 5, 14, 91, 5},
      {"at the right edge: a third in from it", 5, 15, 100, 9},
      {"at the first character: kept", 5, 5, 100, 5},
      {"past the right edge: a third in from it", 5, 16, 100, 10},
      {"far past it, to the end: the end at the right edge, no room empty after it", 0, 40, 100, 31},
      {"past the right edge near the end: no further than the end coming in", 20, 38, 100, 31},
      {"past the right edge, more text after: a third in", 0, 30, 100, 24},
      {"before the first: a third in from the left", 20, 10, 100, 7},
      {"near the start: from the start", 20, 2, 100, 0},
      {"the text shrank under the first", 50, 40, 100, 37},
      {"a room narrower than a character", 0, 10, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zk::windows::FirstShown(text, c.first, c.caret, c.room, &TenEach), c.shown);
  }
  // Never inside a surrogate pair.
  const std::u16string pairs = u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600";
  for (std::size_t caret = 0; caret <= pairs.size(); caret += 2) {
    EXPECT_EQ(zk::windows::FirstShown(pairs, 0, caret, 25, &TenEach) % 2, 0u) << caret;
    EXPECT_EQ(zk::windows::FirstShown(pairs, pairs.size(), caret, 25, &TenEach) % 2, 0u) << caret;
  }
}

constexpr int kName = 10, kPlain = 11, kPrinter = 12;

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Printer name";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 70;
  form.items = {
      {ControlClass::kEdit, kName, u"", ES_AUTOHSCROLL | WS_TABSTOP, 10, 8, 120, 12},
      {ControlClass::kEdit, kPlain, u"", WS_TABSTOP, 10, 24, 120, 12},
      {ControlClass::kComboBox, kPrinter, u"", CBS_DROPDOWN | WS_TABSTOP, 10, 40, 120, 40},
  };
  return form;
}

class FieldScrollTest : public zk::test::TempSysrootTest {};

// Spaces, then letters far past the field's width: only the end shows ink.
const std::u16string kText = std::u16string(80, u' ') + u"WWW";

TEST_F(FieldScrollTest, TheModelThePictureAndThePointerFollowTheCaret) {
  const DialogTemplate form = Form();
  ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  for (const int id : {kName, kPrinter}) {
    SCOPED_TRACE(id);
    const auto& item = form.items[id == kName ? 0 : 2];
    const auto box = zk::windows::HitRect(item);
    const auto field = [&] { return *driver::ViewOf(d)->Control(id); };
    // Whether the field's picture shows dark ink anywhere inside its frame
    // (left of a combo box's arrow).
    const auto inked = [&] {
      const auto picture = zk::windows::RenderDialog(d);
      for (int y = box.top + 2; picture && y < std::min(box.bottom, box.top + 18) - 2; ++y) {
        for (int x = box.left + 2; x < box.right - (id == kPrinter ? 24 : 2); ++x) {
          if (zk::test::DarkAt(*picture, x, y, 100)) return true;
        }
      }
      return false;
    };
    ASSERT_TRUE(driver::TypeKeys(d, id, kText));
    // Typed past the width: the end and the caret show, the caret inside
    // the field's box.
    const auto typed = field();
    EXPECT_GT(typed.firstShown, 0u);
    if (id == kName) { EXPECT_EQ(SendDlgItemMessageW(d, id, EM_GETFIRSTVISIBLELINE, 0, 0), typed.firstShown); }
    EXPECT_TRUE(inked());
    const auto caret = zk::windows::CaretRect(d, typed, item, zk::windows::TopOrigin());
    ASSERT_TRUE(caret);
    EXPECT_GT(caret->left, box.left + 2);
    EXPECT_LT(caret->left, box.right - 3);
    // The pointer hits what the picture shows: the caret's place, and the
    // first character shown at the text's left.
    EXPECT_EQ(zk::windows::CaretIndexAt(d, typed, item, zk::windows::TopOrigin(), caret->left, caret->top),
              kText.size());
    EXPECT_EQ(zk::windows::CaretIndexAt(d, typed, item, zk::windows::TopOrigin(), box.left + 3, caret->top),
              typed.firstShown);
    // Home goes back to the start, End to the end again.
    ASSERT_TRUE(driver::Key(d, VK_HOME));
    EXPECT_EQ(field().firstShown, 0u);
    EXPECT_FALSE(inked());
    ASSERT_TRUE(driver::Key(d, VK_END));
    const std::size_t end = field().firstShown;
    EXPECT_GT(end, 0u);
    EXPECT_TRUE(inked());
    // The text's end comes in at the right edge, no room empty after it:
    // the caret less than a letter from the edge.
    const auto atEnd = zk::windows::CaretRect(d, field(), item, zk::windows::TopOrigin());
    ASSERT_TRUE(atEnd);
    const int textRight = box.right - (id == kPrinter ? zk::windows::kComboHeight : 2);
    EXPECT_GT(atEnd->left, textRight - 14);
    EXPECT_LT(atEnd->left, textRight);
    // Left within the view keeps it.
    ASSERT_TRUE(driver::Key(d, VK_LEFT));
    EXPECT_EQ(field().firstShown, end);
    // Shift+Home selects back to the start: the caret goes there, and
    // shows there, not at the selection's end.
    ASSERT_TRUE(driver::Key(d, VK_HOME, true));
    const auto selected = field();
    EXPECT_EQ(selected.firstShown, 0u);
    EXPECT_EQ((std::pair{selected.selectionStart, selected.caret}), (std::pair<std::size_t, std::size_t>{0, 0}));
    const auto start = zk::windows::CaretRect(d, selected, item, zk::windows::TopOrigin());
    ASSERT_TRUE(start);
    EXPECT_LT(start->left, box.left + 8);
  }
  // A program's text shows from its start.
  SetDlgItemTextW(d, kName, kText.c_str());
  EXPECT_EQ(driver::ViewOf(d)->Control(kName)->firstShown, 0u);
  EXPECT_EQ(SendDlgItemMessageW(d, kName, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // Without ES_AUTOHSCROLL a field never scrolls.
  ASSERT_TRUE(driver::TypeKeys(d, kPlain, kText));
  EXPECT_EQ(driver::ViewOf(d)->Control(kPlain)->firstShown, 0u);
}

// A drag held past a one-line field's edge runs the selection on, a
// character each step of the field's timer, the text scrolling with it by
// the one rule, until the pointer comes back in, the button comes up or
// the field loses the keyboard.
TEST_F(FieldScrollTest, ADragHeldPastAnEdgeRunsOnStepByStep) {
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  const DialogTemplate form = Form();
  ModalDialog dialog(form);
  const HWND d = dialog.Handle();
  ASSERT_NE(d, nullptr);
  std::u16string name;
  for (int i = 0; i < 6; ++i) name += u"abcdefghij";
  using zk::windows::FieldClick;
  for (const int id : {kName, kPrinter}) {
    SCOPED_TRACE(id);
    const auto field = [&] { return *driver::ViewOf(d)->Control(id); };
    const auto selection = [&] {
      const auto shown = field();
      return std::pair{shown.selectionStart, shown.selectionEnd};
    };
    // Steps of the field's timer, each waited out by the dialog's thread.
    const auto steps = [&](int count) {
      for (int i = 0; i < count; ++i) {
        clock.Advance(100);
        if (!clock.AwaitBlockedWaits(1)) return false;
      }
      return true;
    };
    ASSERT_TRUE(driver::TypeKeys(d, id, name));
    const std::size_t endShown = field().firstShown;
    ASSERT_GT(endShown, 0u);
    ASSERT_TRUE(driver::Key(d, VK_HOME));
    // The button down at the start, the pointer dragged past the right edge
    // over character 20 and held there.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 0));
    ASSERT_TRUE(driver::PlaceCaret(d, id, 20, FieldClick::kHeldAfter));
    ASSERT_TRUE(clock.AwaitBlockedWaits(1));
    EXPECT_EQ(selection(), (std::pair<std::size_t, std::size_t>{0, 20}));
    clock.Advance(99);
    ASSERT_TRUE(clock.AwaitBlockedWaits(1));
    EXPECT_EQ(field().caret, 20u);
    clock.Advance(1);
    ASSERT_TRUE(clock.AwaitBlockedWaits(1));
    EXPECT_EQ(field().caret, 21u);
    ASSERT_TRUE(steps(10));
    EXPECT_EQ(selection(), (std::pair<std::size_t, std::size_t>{0, 31}));
    EXPECT_LE(field().firstShown, 31u);
    // Moved again while held past the edge, the steps go on from where
    // the pointer is, not from the start again.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 33, FieldClick::kHeldAfter));
    ASSERT_TRUE(steps(1));
    EXPECT_EQ(field().caret, 34u);
    // Back inside the field: the steps stop.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 30, FieldClick::kExtend));
    ASSERT_TRUE(steps(5));
    EXPECT_EQ(selection(), (std::pair<std::size_t, std::size_t>{0, 30}));
    // Held again, to the text's end: its end at the right edge, as End
    // shows it, and there the selection waits.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 30, FieldClick::kHeldAfter));
    ASSERT_TRUE(steps(40));
    EXPECT_EQ(selection(), (std::pair<std::size_t, std::size_t>{0, name.size()}));
    EXPECT_EQ(field().firstShown, endShown);
    // Past the left edge the selection runs back over its anchor.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 0, FieldClick::kPlace));
    ASSERT_TRUE(driver::Key(d, VK_END));
    ASSERT_TRUE(driver::PlaceCaret(d, id, 40, FieldClick::kHeldBefore));
    ASSERT_TRUE(steps(10));
    EXPECT_EQ(selection(), (std::pair<std::size_t, std::size_t>{30, name.size()}));
    EXPECT_EQ(field().caret, 30u);
    EXPECT_LE(field().firstShown, 30u);
    // The button up: no more steps.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 0, FieldClick::kRelease));
    ASSERT_TRUE(steps(5));
    EXPECT_EQ(field().caret, 30u);
    // Nor once the field has lost the keyboard.
    ASSERT_TRUE(driver::PlaceCaret(d, id, 25, FieldClick::kHeldBefore));
    ASSERT_TRUE(driver::Key(d, VK_TAB));
    ASSERT_TRUE(steps(5));
    EXPECT_EQ(field().caret, 25u);
  }
  // A field that does not scroll sideways runs nothing on.
  ASSERT_TRUE(driver::TypeKeys(d, kPlain, name.substr(0, 20)));
  ASSERT_TRUE(driver::PlaceCaret(d, kPlain, 0));
  ASSERT_TRUE(driver::PlaceCaret(d, kPlain, 10, FieldClick::kHeldAfter));
  clock.Advance(500);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(driver::ViewOf(d)->Control(kPlain)->caret, 10u);
}

}  // namespace
}  // namespace field_scroll_test
