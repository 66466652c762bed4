// Up-down controls: the buddy shows the position, the arrows step it in its
// range, the parent may veto or change each step.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

// kCopies is the edit that kCopiesSpin buddies. kWrap is a horizontal up-down that wraps. kReverse
// has a range whose lower end is the larger.
constexpr int kCopies = 50, kCopiesSpin = 51, kWrap = 52, kReverse = 53;

// What the parent heard: UDN_DELTAPOS (the position and delta it was
// offered) and the scroll messages after a step.
struct Heard {
  int id;
  UINT what;  // UDN_DELTAPOS, or WM_VSCROLL / WM_HSCROLL
  int first;   // iPos, or the request
  int second;  // iDelta, or the position in the high word
  bool operator==(const Heard&) const = default;
};
// The dialog procedure fills this log and the test drains it; heardLock guards every access.
std::mutex heardLock;
std::vector<Heard> heard;
// The procedure reads these on each UDN_DELTAPOS. They are globals that outlive a test, so SetUp
// resets them.
std::atomic<bool> veto{false};
std::atomic<int> forcedDelta{0};

// Returns the log and empties it, so each step compares only what that step caused.
std::vector<Heard> TakeHeard() {
  std::lock_guard guard(heardLock);
  return std::exchange(heard, {});
}

INT_PTR SpinProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(dialog, kCopiesSpin, UDM_SETRANGE32, 1, 5);
      SendDlgItemMessageW(dialog, kCopiesSpin, UDM_SETPOS32, 0, 3);
      SendDlgItemMessageW(dialog, kWrap, UDM_SETRANGE32, 0, 2);
      // UDM_SETRANGE takes the upper end in the low word and the lower end in the high word;
      // position 5 sits midway.
      SendDlgItemMessageW(dialog, kReverse, UDM_SETRANGE, 0, (10 << 16) | 0);  // lower 10, upper 0
      SendDlgItemMessageW(dialog, kReverse, UDM_SETPOS, 0, 5);
      return TRUE;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
      // Other notifications are left unhandled.
      if (change->hdr.code != UDN_DELTAPOS) return FALSE;
      {
        std::lock_guard guard(heardLock);
        // This is recorded before forcedDelta is applied, so the log shows what the control
        // offered, not the replaced delta.
        heard.push_back({static_cast<int>(wParam), UDN_DELTAPOS, change->iPos, change->iDelta});
      }
      // The delta is rewritten in place and the control steps by it. For example, up from 3 with
      // -2 gives 1.
      if (forcedDelta != 0) change->iDelta = forcedDelta;
      // A dialog procedure returns a notification's result through DWLP_MSGRESULT; TRUE there
      // vetoes the step.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, veto ? TRUE : FALSE);
      return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      std::lock_guard guard(heardLock);
      // lParam is the up-down's handle. The low word holds the request; the high word, taken as a
      // signed short, holds the position.
      heard.push_back({GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), message, static_cast<int>(wParam & 0xFFFF),
                       static_cast<int>(static_cast<short>(wParam >> 16))});
      return TRUE;
    }
    case WM_COMMAND:
      // Only Cancel ends the dialog.
      if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

class UpDownTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    TempSysrootTest::SetUp();
    TakeHeard();
    veto = false;
    forcedDelta = 0;
    DialogTemplate form;
    form.caption = u"Copies";
    form.style |= WS_VISIBLE;
    form.cx = 160;
    form.cy = 80;
    // The edit comes first and is the first tab stop, so UDS_AUTOBUDDY pairs the spin with it, and
    // it starts with the focus.
    form.items = {
        {ControlClass::kEdit, kCopies, u"", WS_TABSTOP | ES_NUMBER, 5, 5, 40, 12},
        {ControlClass::kUpDown, kCopiesSpin, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 45, 5,
         10, 12},
        {ControlClass::kUpDown, kWrap, u"", UDS_WRAP | UDS_HORZ, 5, 25, 20, 12},
        {ControlClass::kUpDown, kReverse, u"", 0, 30, 25, 10, 12},
        {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 100, 60, 50, 14}};
    form_ = std::make_unique<zk::test::ModalForm>(form, &SpinProcedure);
    dialog_ = form_->Dialog();
    ASSERT_NE(dialog_, nullptr);
  }
  // The form is closed before the temporary system root is torn down.
  void TearDown() override {
    form_.reset();
    TempSysrootTest::TearDown();
  }
  int Position(int id) { return static_cast<int>(SendDlgItemMessageW(dialog_, id, UDM_GETPOS32, 0, 0)); }

  std::unique_ptr<zk::test::ModalForm> form_;
  HWND dialog_ = nullptr;
};

TEST_F(UpDownTest, TheAutoBuddyShowsThePositionAndTheArrowsStepItWithinTheRange) {
  const HWND d = dialog_;
  // The auto-buddy is the edit placed just before the up-down.
  EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageW(d, kCopiesSpin, UDM_GETBUDDY, 0, 0)), GetDlgItem(d, kCopies));
  // The buddy shows 3, set in WM_INITDIALOG.
  EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), u"3");
  // A step that goes through produces WM_VSCROLL with SB_THUMBPOSITION and the new position, then
  // SB_ENDSCROLL.
  const auto scrolled = [](int id, int position) {
    return std::vector<Heard>{{id, WM_VSCROLL, SB_THUMBPOSITION, position}, {id, WM_VSCROLL, SB_ENDSCROLL, 0}};
  };
  const auto asked = [](int id, int position, int delta) { return Heard{id, UDN_DELTAPOS, position, delta}; };
  const auto then = [](Heard first, std::vector<Heard> rest) {
    rest.insert(rest.begin(), first);
    return rest;
  };
  struct Step {
    const char* name;
    std::function<bool()> act;
    int position;
    std::u16string shown;
    std::vector<Heard> told;
  };
  // The steps run in order, each from where the previous one left off: 3, 4, 5, 5, typed 2, 1, 1,
  // typed 9, read as 5, then 4, 5, 2.
  const Step steps[] = {
      {"up", [&] { return driver::Spin(d, kCopiesSpin, true); }, 4, u"4",
       then(asked(kCopiesSpin, 3, 1), scrolled(kCopiesSpin, 4))},
      {"up to the top", [&] { return driver::Spin(d, kCopiesSpin, true); }, 5, u"5",
       then(asked(kCopiesSpin, 4, 1), scrolled(kCopiesSpin, 5))},
      {"up at the top stays", [&] { return driver::Spin(d, kCopiesSpin, true); }, 5, u"5",
       then(asked(kCopiesSpin, 5, 1), scrolled(kCopiesSpin, 5))},
      {"the user types into the buddy", [&] { return driver::Type(d, kCopies, u"2"); }, 2, u"2", {}},
      {"down from what was typed", [&] { return driver::Spin(d, kCopiesSpin, false); }, 1, u"1",
       then(asked(kCopiesSpin, 2, -1), scrolled(kCopiesSpin, 1))},
      {"down at the bottom stays", [&] { return driver::Spin(d, kCopiesSpin, false); }, 1, u"1",
       then(asked(kCopiesSpin, 1, -1), scrolled(kCopiesSpin, 1))},
      {"typed past the top is taken as the top", [&] { return driver::Type(d, kCopies, u"9"); }, 5, u"9", {}},
      {"down from there", [&] { return driver::Spin(d, kCopiesSpin, false); }, 4, u"4",
       then(asked(kCopiesSpin, 5, -1), scrolled(kCopiesSpin, 4))},
      {"the program sets a position out of range",
       [&] { return SendDlgItemMessageW(d, kCopiesSpin, UDM_SETPOS32, 0, 99) == 4; }, 5, u"5", {}},
      {"the program sets the position", [&] { return SendDlgItemMessageW(d, kCopiesSpin, UDM_SETPOS, 0, 2) == 5; }, 2,
       u"2", {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(step.act());
    EXPECT_EQ(Position(kCopiesSpin), step.position);
    EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), step.shown);
    EXPECT_EQ(TakeHeard(), step.told);
  }
  // The control's own state agrees with the last position set, 2.
  EXPECT_EQ(driver::ViewOf(d)->Control(kCopiesSpin)->state.position, 2);
  // In base 16 the buddy shows and is read in hexadecimal; other bases are refused.
  EXPECT_EQ(SendDlgItemMessageW(d, kCopiesSpin, UDM_SETBASE, 8, 0), 0);
  EXPECT_EQ(SendDlgItemMessageW(d, kCopiesSpin, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(SendDlgItemMessageW(d, kCopiesSpin, UDM_GETBASE, 0, 0), 16);
  // In base 16, position 2 is shown as 0x followed by four hex digits.
  EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), u"0x0002");
  // The typed 0x4 is read as 4, so the next step up gives 5.
  EXPECT_TRUE(driver::Type(d, kCopies, u"0x4"));
  EXPECT_TRUE(driver::Spin(d, kCopiesSpin, true));
  EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), u"0x0005");
  // Going back to base 10 answers 16 and rewrites the buddy in decimal.
  EXPECT_EQ(SendDlgItemMessageW(d, kCopiesSpin, UDM_SETBASE, 10, 0), 16);
  EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), u"5");
  // Thousands are parted by commas, and read back through them.
  SendDlgItemMessageW(d, kCopiesSpin, UDM_SETRANGE32, static_cast<WPARAM>(-2000000), 2000000);
  struct Shown {
    int position;
    std::u16string text;
  };
  for (const auto& [position, text] : {Shown{999, u"999"}, Shown{1000, u"1,000"}, Shown{-1234567, u"-1,234,567"},
                                       Shown{123456, u"123,456"}}) {
    SendDlgItemMessageW(d, kCopiesSpin, UDM_SETPOS32, 0, position);
    EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), text);
    EXPECT_EQ(Position(kCopiesSpin), position);
  }
  EXPECT_TRUE(zk::windows::RenderDialog(d).has_value());
}

TEST_F(UpDownTest, TheParentVetoesOrChangesAStep) {
  const HWND d = dialog_;
  // A veto: the parent hears the offer, but the position and text stay at 3 and no scroll message
  // follows.
  veto = true;
  EXPECT_TRUE(driver::Spin(d, kCopiesSpin, true));
  EXPECT_EQ(Position(kCopiesSpin), 3);
  EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), u"3");
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{kCopiesSpin, UDN_DELTAPOS, 3, 1}}));  // no scroll after a veto
  veto = false;
  // Up from 3 with the delta forced to -2 lands on 1.
  forcedDelta = -2;
  EXPECT_TRUE(driver::Spin(d, kCopiesSpin, true));
  EXPECT_EQ(Position(kCopiesSpin), 1);
  EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), u"1");
}

TEST_F(UpDownTest, WrappingReversedAndUnreadablePositions) {
  const HWND d = dialog_;
  // UDS_WRAP goes round at either end; UDS_HORZ tells with WM_HSCROLL.
  for (const int expected : {1, 2, 0}) {
    EXPECT_TRUE(driver::Spin(d, kWrap, true));
    EXPECT_EQ(Position(kWrap), expected);
  }
  EXPECT_TRUE(driver::Spin(d, kWrap, false));
  EXPECT_EQ(Position(kWrap), 2);
  const auto told = TakeHeard();
  ASSERT_FALSE(told.empty());
  // A UDS_HORZ control reports with WM_HSCROLL instead of WM_VSCROLL.
  EXPECT_EQ(told.back(), (Heard{kWrap, WM_HSCROLL, SB_ENDSCROLL, 0}));
  // A range whose lower end is the larger: the up arrow goes toward the upper end.
  EXPECT_EQ(SendDlgItemMessageW(d, kReverse, UDM_GETRANGE, 0, 0), (10 << 16) | 0);
  // Up from 5 moves toward the upper end, 0, so it reaches 4, offered as a delta of -1.
  EXPECT_TRUE(driver::Spin(d, kReverse, true));
  EXPECT_EQ(Position(kReverse), 4);
  EXPECT_EQ(TakeHeard().front(), (Heard{kReverse, UDN_DELTAPOS, 5, -1}));
  // A buddy text that is no number: the position stays, the read says so.
  EXPECT_TRUE(driver::Type(d, kCopies, u"x"));
  BOOL failed = FALSE;
  // The buddy text "x" is not a number, so UDM_GETPOS32 still answers 3 and sets failed.
  EXPECT_EQ(SendDlgItemMessageW(d, kCopiesSpin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 3);
  EXPECT_TRUE(failed);
  // UDM_GETPOS reports the same failure through a nonzero high word.
  EXPECT_NE(SendDlgItemMessageW(d, kCopiesSpin, UDM_GETPOS, 0, 0) >> 16, 0);
  // A disabled control takes no clicks.
  EnableWindow(GetDlgItem(d, kWrap), FALSE);
  // Spin reports false and the parent hears nothing.
  EXPECT_FALSE(driver::Spin(d, kWrap, true));
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStepTheUpDown) {
  const HWND d = dialog_;
  // The buddy, the first tab stop, has the focus from the start.
  ASSERT_TRUE(driver::ViewOf(d)->Control(kCopies)->focused);
  struct Press {
    const char* name;
    WPARAM key;
    bool vetoed;
    int position;
    std::vector<Heard> told;
  };
  // Builds what a key step that goes through produces: the offer, then the two scroll messages.
  const auto stepped = [](int from, int delta, int to) {
    return std::vector<Heard>{{kCopiesSpin, UDN_DELTAPOS, from, delta},
                              {kCopiesSpin, WM_VSCROLL, SB_THUMBPOSITION, to},
                              {kCopiesSpin, WM_VSCROLL, SB_ENDSCROLL, 0}};
  };
  const Press presses[] = {
      {"up", VK_UP, false, 4, stepped(3, 1, 4)},
      {"up to the top", VK_UP, false, 5, stepped(4, 1, 5)},
      {"up at the top stays", VK_UP, false, 5, stepped(5, 1, 5)},
      {"down, vetoed", VK_DOWN, true, 5, {{kCopiesSpin, UDN_DELTAPOS, 5, -1}}},
      {"down", VK_DOWN, false, 4, stepped(5, -1, 4)},
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(press.name);
    // Only the vetoed press leaves the position at 5 and yields the offer alone.
    veto = press.vetoed;
    EXPECT_TRUE(driver::Key(d, press.key));
    EXPECT_EQ(Position(kCopiesSpin), press.position);
    // Positions stay within 1 to 5, so the buddy shows a single digit.
    EXPECT_EQ(driver::ViewOf(d)->Text(kCopies), std::u16string(1, static_cast<char16_t>(u'0' + press.position)));
    EXPECT_EQ(TakeHeard(), press.told);
  }
  // Without UDS_ARROWKEYS the keys leave it alone.
  const HWND spin = GetDlgItem(d, kCopiesSpin);
  // The style bit is cleared on the live control; the key is still delivered, yet the position
  // stays 4 and nothing is heard.
  SetWindowLongPtrW(spin, GWL_STYLE, GetWindowLongPtrW(spin, GWL_STYLE) & ~static_cast<LONG_PTR>(UDS_ARROWKEYS));
  veto = false;
  EXPECT_TRUE(driver::Key(d, VK_UP));
  EXPECT_EQ(Position(kCopiesSpin), 4);
  EXPECT_TRUE(TakeHeard().empty());
}

}  // namespace
