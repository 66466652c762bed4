// A control's own font and colours: WM_SETFONT is kept and answered by
// WM_GETFONT, the parent is asked WM_CTLCOLORSTATIC on the control's own
// thread, and the picture draws the text with what it answered.
#include "platform/gdi/dc.h"
#include "platform/windows/control_look.h"
#include "platform/windows/controls.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

constexpr int kCaption = 3001;
constexpr int kField = 3002;
constexpr int kCheck = 3003;
// Red text on a yellow brush is what Colouring answers for the caption, so the pictures can count
// these two exact colours.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Look";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 160;
  form.cy = 80;
  // The caption static is the only item whose box the colour tests read; the check box is also
  // expected to ask WM_CTLCOLORSTATIC when shown.
  form.items = {{ControlClass::kStatic, kCaption, u"Error", SS_LEFT, 10, 10, 100, 24},
                {ControlClass::kEdit, kField, u"", WS_TABSTOP, 10, 40, 60, 12},
                {ControlClass::kButton, kCheck, u"Check", BS_AUTOCHECKBOX, 80, 40, 60, 10},
                {ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON, 100, 60, 50, 14}};
  return form;
}

// What the procedures heard, and where.
struct Heard {
  // Counts every WM_CTLCOLORSTATIC that any procedure below sees; these are atomic because the
  // procedures bump them on the dialog's thread while the test reads them from its own.
  std::atomic<int> asks{0};
  // Asks that came on a thread other than the one that received WM_INITDIALOG; the thread test
  // expects this to stay 0.
  std::atomic<int> asksOffThread{0};
  std::atomic<std::thread::id> dialogThread{};
};
// Shared by all tests in this file, so each test that checks the counts resets them before it
// opens its dialog.
Heard heard;

// Records the dialog's thread at WM_INITDIALOG, ends the dialog with 0 on Cancel, and counts
// colour asks. It answers TRUE only for WM_INITDIALOG; every other message returns FALSE, which
// leaves it to the defaults.
INT_PTR Common(HWND dialog, UINT message, WPARAM wParam) {
  if (message == WM_INITDIALOG) heard.dialogThread = std::this_thread::get_id();
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  if (message == WM_CTLCOLORSTATIC) {
    ++heard.asks;
    if (std::this_thread::get_id() != heard.dialogThread.load()) ++heard.asksOffThread;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Red text on a yellow brush for the caption only.
INT_PTR Colouring(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Common runs first so the ask is counted and the thread checked even when this procedure then
  // answers.
  Common(dialog, message, wParam);
  if (message == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kCaption) {
    // Made once on the first ask and kept for the rest of the process, so every dialog using
    // Colouring gets the same brush.
    static HBRUSH yellow = CreateSolidBrush(kYellow);
    SetTextColor(reinterpret_cast<HDC>(wParam), kRed);
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    // Returning a brush rather than FALSE marks the message handled, so the text colour set above
    // and this brush are used.
    return reinterpret_cast<INT_PTR>(yellow);
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Colours the context but leaves the message to the defaults.
INT_PTR NotHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The DC's colour is changed but Common returns FALSE, so the message counts as unhandled; the
  // last test expects the picture to match Plain's pixel for pixel.
  if (message == WM_CTLCOLORSTATIC) SetTextColor(reinterpret_cast<HDC>(wParam), kRed);
  return Common(dialog, message, wParam);
}

INT_PTR Plain(HWND dialog, UINT message, WPARAM wParam, LPARAM) { return Common(dialog, message, wParam); }

COLORREF At(const zk::windows::RenderedWindow& picture, int x, int y) {
  // Three bytes per pixel, rows of picture.width pixels: for width 160, pixel (2, 1) starts at (1
  // * 160 + 2) * 3 = 486.
  const std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return RGB(p[0], p[1], p[2]);
}

// Boxes come from the template's layout, not the live dialog; an id not in Form gives an empty
// rect, and CountIn then sees no pixels.
zk::windows::PixelRect BoxOf(int id) {
  for (const DialogItem& item : Form().items) {
    if (item.id == id) return zk::windows::ItemRect(item);
  }
  return {};
}

// How many pixels of the box have this colour, and how many rows hold ink
// (anything not `background`).
struct Count {
  int matching = 0;
  int inkedRows = 0;
};
Count CountIn(const zk::windows::RenderedWindow& picture, zk::windows::PixelRect box, COLORREF colour,
              COLORREF background) {
  Count count;
  for (int y = box.top; y < box.bottom; ++y) {
    bool inked = false;
    // A row counts as inked once, however many of its pixels differ from `background`.
    for (int x = box.left; x < box.right; ++x) {
      const COLORREF at = At(picture, x, y);
      if (at == colour) ++count.matching;
      if (at != background) inked = true;
    }
    if (inked) ++count.inkedRows;
  }
  return count;
}

using ControlLookTest = zk::test::TempSysrootTest;

TEST_F(ControlLookTest, SetFontIsKeptPerWindowAndGetFontAnswersIt) {
  zk::test::ModalForm shown(Form(), &Plain);
  const HWND dialog = shown.Dialog();
  ASSERT_NE(dialog, nullptr);
  HFONT big = CreateFontW(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HFONT small = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  ASSERT_NE(big, nullptr);
  struct Case {
    HWND window;
    HFONT font;
  };
  const Case cases[] = {{GetDlgItem(dialog, kCaption), big},
                        {GetDlgItem(dialog, kField), small},
                        {GetDlgItem(dialog, kCheck), big},
                        {dialog, small}};
  // Before any WM_SETFONT, each window answers 0, meaning it uses the dialog's font.
  for (const Case& c : cases) EXPECT_EQ(SendMessageW(c.window, WM_GETFONT, 0, 0), 0);  // the dialog's own
  for (const Case& c : cases) SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), TRUE);
  for (const Case& c : cases) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(c.window, WM_GETFONT, 0, 0)), c.font);
    const auto look = zk::windows::LookOf(c.window);
    ASSERT_TRUE(look.logFont);
    // LookOf reads back the handle's LOGFONT, so height and weight must match what CreateFontW was
    // given.
    EXPECT_EQ(look.logFont->lfHeight, c.font == big ? -24 : -11);
    EXPECT_EQ(look.logFont->lfWeight, c.font == big ? FW_BOLD : FW_NORMAL);
  }
  // Null goes back to the dialog's font.
  SendMessageW(GetDlgItem(dialog, kCaption), WM_SETFONT, 0, FALSE);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kCaption), WM_GETFONT, 0, 0), 0);
  // With the font cleared, LookOf has no LOGFONT to report.
  EXPECT_FALSE(zk::windows::LookOf(GetDlgItem(dialog, kCaption)).logFont);
  DeleteObject(big);
  DeleteObject(small);
}

TEST_F(ControlLookTest, ALargerFontTakesMoreRowsOfTheCaption) {
  zk::test::ModalForm shown(Form(), &Plain);
  const HWND dialog = shown.Dialog();
  ASSERT_NE(dialog, nullptr);
  const HWND caption = GetDlgItem(dialog, kCaption);
  const auto before = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(before);
  HFONT big = CreateFontW(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  const auto after = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(after);
  // The caption's bottom-right pixel is taken as its face, since the short text "Error" does not
  // reach that corner.
  const COLORREF face = At(*before, BoxOf(kCaption).right - 1, BoxOf(kCaption).bottom - 1);
  // Colour 0 is black, the default text colour; more rows inked and more black pixels follow from
  // the 22-pixel bold font.
  const Count plain = CountIn(*before, BoxOf(kCaption), 0, face);
  const Count large = CountIn(*after, BoxOf(kCaption), 0, face);
  EXPECT_GT(large.inkedRows, plain.inkedRows + 5);
  EXPECT_GT(large.matching, plain.matching);
  // The rest of the dialog is drawn in its own font, as before.
  SendMessageW(caption, WM_SETFONT, 0, TRUE);
  // Clearing the font must restore the first picture exactly, byte for byte.
  EXPECT_EQ(zk::windows::RenderDialog(dialog)->rgb, before->rgb);
  DeleteObject(big);
}

TEST_F(ControlLookTest, TheParentIsAskedOnTheDialogsThreadAndItsColoursAreDrawn) {
  heard.asks = 0;
  heard.asksOffThread = 0;
  zk::test::ModalForm shown(Form(), &Colouring);
  const HWND dialog = shown.Dialog();
  ASSERT_NE(dialog, nullptr);
  // Let the dialog finish painting after WM_INITDIALOG so its first colour asks are counted.
  ASSERT_TRUE(zk::windows::AwaitIdle(dialog));
  // Shown after WM_INITDIALOG: the caption and the check box ask.
  EXPECT_GE(heard.asks.load(), 2);
  const auto box = BoxOf(kCaption);
  auto picture = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(picture);
  // The yellow brush fills the whole box, so even the corner away from the text is yellow.
  EXPECT_EQ(At(*picture, box.right - 1, box.bottom - 1), kYellow);
  EXPECT_GT(CountIn(*picture, box, kRed, kYellow).matching, 10);

  // Changed from this thread (not the dialog's): asked again on the dialog's.
  struct Change {
    const char* what;
    std::function<void(HWND)> act;
  };
  const Change changes[] = {
      {"text", [](HWND c) { SetWindowTextW(c, u"Ready"); }},
      {"shown", [](HWND c) { ShowWindow(c, SW_SHOW); }},
      {"enabled", [](HWND c) { EnableWindow(c, TRUE); }},
      {"invalidated", [](HWND c) { InvalidateRect(c, nullptr, TRUE); }},
      {"updated", [](HWND c) { UpdateWindow(c); }},
      {"redrawn", [](HWND c) { RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each change is measured against the count just before it, so every one must cause at least
    // one fresh ask.
    const int before = heard.asks.load();
    change.act(GetDlgItem(dialog, kCaption));
    ASSERT_TRUE(zk::windows::AwaitIdle(dialog));
    EXPECT_GT(heard.asks.load(), before);
  }
  // Every change was made from the test's thread, yet each ask must have reached the procedure on
  // the dialog's thread.
  EXPECT_EQ(heard.asksOffThread.load(), 0);
  picture = zk::windows::RenderDialog(dialog);
  EXPECT_GT(CountIn(*picture, box, kRed, kYellow).matching, 10);
  // A disabled text is grey whatever the parent says.
  EnableWindow(GetDlgItem(dialog, kCaption), FALSE);
  ASSERT_TRUE(zk::windows::AwaitIdle(dialog));
  picture = zk::windows::RenderDialog(dialog);
  // Disabled, the caption's text has no red pixels even though Colouring still returns red.
  EXPECT_EQ(CountIn(*picture, box, kRed, kYellow).matching, 0);
  // Re-enabled so the caption is left as the test found it.
  EnableWindow(GetDlgItem(dialog, kCaption), TRUE);
}

TEST_F(ControlLookTest, AProcedureThatDoesNotHandleTheMessageLeavesTheDefaultPicture) {
  std::vector<std::uint8_t> plain;
  {
    zk::test::ModalForm shown(Form(), &Plain);
    ASSERT_NE(shown.Dialog(), nullptr);
    plain = zk::windows::RenderDialog(shown.Dialog())->rgb;
  }
  heard.asks = 0;
  zk::test::ModalForm shown(Form(), &NotHandling);
  ASSERT_NE(shown.Dialog(), nullptr);
  // Setting the same text makes the caption repaint, so NotHandling is asked at least once.
  SetDlgItemTextW(shown.Dialog(), kCaption, u"Error");
  ASSERT_TRUE(zk::windows::AwaitIdle(shown.Dialog()));
  EXPECT_GT(heard.asks.load(), 0);
  EXPECT_EQ(zk::windows::RenderDialog(shown.Dialog())->rgb, plain);
}

}  // namespace
