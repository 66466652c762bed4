// Popup menus: placed by their flags on the model's screen, kept clear of a
// rectangle, tracked on the owner's thread and answered by the user.
#include "platform/windows/menus.h"
#include "platform/windows/controls.h"
#include "platform/windows/pointer.h"
#include "platform/windows/taskbar.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/pumping_window.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace {

// RECT has no equality of its own; the placement and taskbar checks below compare rectangles with
// this.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MenusTest, AMenuIsPlacedByItsFlags) {
  struct Case {
    const char* name;
    UINT flags;
    int x, y;
    std::optional<RECT> exclude;
    RECT placed;  // for a 100 x 50 menu on the 1920 x 1080 screen
  };
  // For a 100 x 50 menu: right and bottom at 300,200 ends there, giving 200,150; centred gives
  // 250,175. At the right edge, left-aligned from 1900 would reach 2000, past 1920, so the menu
  // turns to end at 1900. With TPM_VERTICAL it goes below the rectangle's bottom (230), or above
  // its top (990) when below would pass 1080; with TPM_HORIZONTAL it goes right of 380, or left of
  // 1780 when 1880 + 100 would pass 1920.
  const Case cases[] = {
      {"left and top", TPM_LEFTALIGN | TPM_TOPALIGN, 300, 200, {}, {300, 200, 400, 250}},
      {"right and bottom", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 200, {}, {200, 150, 300, 200}},
      {"centred", TPM_CENTERALIGN | TPM_VCENTERALIGN, 300, 200, {}, {250, 175, 350, 225}},
      {"turned at the right edge", TPM_LEFTALIGN, 1900, 200, {}, {1800, 200, 1900, 250}},
      {"turned at the bottom edge", TPM_TOPALIGN, 300, 1070, {}, {300, 1020, 400, 1070}},
      {"turned at the left edge", TPM_RIGHTALIGN, 40, 200, {}, {40, 200, 140, 250}},
      {"turned at the top edge", TPM_BOTTOMALIGN, 300, 20, {}, {300, 20, 400, 70}},
      {"the tray's corner", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 1910, 1075, {}, {1810, 1025, 1910, 1075}},
      {"below the rectangle", TPM_VERTICAL, 300, 200, RECT{280, 190, 380, 230}, {300, 230, 400, 280}},
      {"above it at the bottom", TPM_VERTICAL, 300, 1000, RECT{280, 990, 380, 1060}, {300, 940, 400, 990}},
      {"right of the rectangle", TPM_HORIZONTAL, 300, 200, RECT{280, 190, 380, 230}, {380, 200, 480, 250}},
      {"left of it at the right edge", TPM_HORIZONTAL, 1800, 200, RECT{1780, 190, 1880, 230},
       {1680, 200, 1780, 250}},
      {"a rectangle out of the way", TPM_VERTICAL, 300, 200, RECT{0, 0, 10, 10}, {300, 200, 400, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a rectangle passes null, so only the screen edges turn the menu.
    const RECT placed = zk::windows::PlaceMenu(100, 50, c.flags, c.x, c.y, c.exclude ? &*c.exclude : nullptr);
    EXPECT_TRUE(placed == c.placed) << placed.left << "," << placed.top << " " << placed.right << ","
                                    << placed.bottom;
  }
}

// One default item at most, by position or id; a separator or a missing
// item cannot be it.
TEST(MenusTest, AMenuHasOneDefaultItemAtMost) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, u"&Open");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 9, u"&About");
  // By position 0, then by id 9; the later call takes over the default.
  EXPECT_TRUE(SetMenuDefaultItem(menu, 0, TRUE));
  EXPECT_TRUE(SetMenuDefaultItem(menu, 9, FALSE));
  EXPECT_FALSE(SetMenuDefaultItem(menu, 1, TRUE));   // the separator
  EXPECT_FALSE(SetMenuDefaultItem(menu, 3, TRUE));   // past the end
  EXPECT_FALSE(SetMenuDefaultItem(menu, 8, FALSE));  // no such id
  // -1 by position clears the default and still succeeds.
  EXPECT_TRUE(SetMenuDefaultItem(menu, static_cast<UINT>(-1), TRUE));
  EXPECT_TRUE(DestroyMenu(menu));
  // The handle no longer names a menu once destroyed, so the call fails.
  EXPECT_FALSE(SetMenuDefaultItem(menu, 0, TRUE));
}

// The tray's strip along the screen's edge it is nearest to.
TEST(MenusTest, TheTaskbarIsTheStripAlongTheEdgeTheTrayIsOn) {
  struct Case {
    const char* name;
    RECT area;
    RECT taskbar;  // on a 1024 x 768 screen
  };
  // On a 1024 x 768 screen the strip spans the whole edge nearest the tray, e.g. a tray at the
  // left gives 0,0 to 30,768; the tray's own rectangle stays the notification area.
  const Case cases[] = {
      {"top right", {960, 0, 1024, 24}, {0, 0, 1024, 24}},
      {"bottom right", {900, 738, 1024, 768}, {0, 738, 1024, 768}},
      {"left", {0, 300, 30, 400}, {0, 0, 30, 768}},
      {"right", {994, 300, 1024, 400}, {994, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto view = zk::windows::TaskbarAround(c.area, 1024, 768);
    EXPECT_TRUE(view.taskbar == c.taskbar);
    EXPECT_TRUE(view.notifyArea == c.area);
  }
}

// Posted to the owner so that TrackPopupMenuEx runs on the owner's pumping thread rather than the
// test's.
constexpr UINT kShowMenu = WM_USER + 1;
constexpr UINT_PTR kOpen = 40001, kPause = 40002, kExit = 40003;
// -1 means TrackPopupMenuEx has not returned yet; both values are written on the owner's thread
// and read on the test thread.
std::atomic<BOOL> tracked{-1};
std::atomic<int> command{0};

LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowMenu) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpen, u"開く");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, kPause, u"Pause");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, kExit, u"Exit");
    // The later default takes the place of the earlier one.
    SetMenuDefaultItem(menu, 0, TRUE);
    SetMenuDefaultItem(menu, kExit, FALSE);
    // The tray's rectangle is excluded, so with TPM_VERTICAL a menu at 1850,1060 cannot overlap it
    // and opens above its top, 1040.
    TPMPARAMS params{sizeof(TPMPARAMS), {1800, 1040, 1920, 1080}};
    // wParam carries each case's extra flags, such as TPM_RETURNCMD.
    tracked = TrackPopupMenuEx(menu, static_cast<UINT>(wParam) | TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_VERTICAL,
                               1850, 1060, window, &params);
    DestroyMenu(menu);
  }
  // Without TPM_RETURNCMD the choice arrives as WM_COMMAND and tracking returns TRUE; with it, the
  // id is returned and no command arrives, as the case table expects.
  if (message == WM_COMMAND) command = CommandId(wParam);
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

class PopupMenuTest : public zk::test::TempSysrootTest {};

// The menus tracked once there are any (a bound for a broken test, not a
// delay).
std::vector<zk::windows::MenuView> AwaitMenus() {
  // The loop yields until a menu opens, giving up after 20 seconds so a stuck test still ends.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<zk::windows::MenuView> open;
  while ((open = zk::windows::OpenMenus()).empty() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::yield();
  }
  return open;
}

TEST_F(PopupMenuTest, TheUserChoosesOrDismissesATrackedMenu) {
  zk::test::PumpingWindow owner(u"ZkMenuOwner", &OwnerProcedure);
  const HWND window = owner.Window();
  struct Case {
    UINT flags;
    std::function<bool(HWND)> act;
    BOOL tracked;
    int command;
  };
  // Choosing with TPM_RETURNCMD returns the id; choosing without it returns TRUE and sends
  // WM_COMMAND; dismissing returns 0 and sends nothing.
  const Case cases[] = {
      {TPM_RETURNCMD, [](HWND m) { return zk::windows::driver::ChooseMenuItem(m, kOpen); }, kOpen, 0},
      {0, [](HWND m) { return zk::windows::driver::ChooseMenuItem(m, kExit); }, TRUE, kExit},
      {TPM_RETURNCMD, [](HWND m) { return zk::windows::driver::DismissMenu(m); }, 0, 0},
  };
  for (const Case& k : cases) {
    // Reset before each post so a value left from the previous case cannot pass.
    tracked = -1;
    command = 0;
    ASSERT_TRUE(PostMessageW(window, kShowMenu, k.flags, 0));
    const auto open = AwaitMenus();
    ASSERT_EQ(open.size(), 1u);
    const auto& menu = open[0];
    EXPECT_EQ(menu.owner, window);
    // 4 px of frame, three items and a separator; above the tray's rectangle.
    const RECT tray{1800, 1040, 1920, 1080};
    // Height is three 22 px items, a 9 px separator and 4 px of frame, 79 in all; the width is
    // taken from the menu itself, so only the placement rule is checked.
    EXPECT_TRUE(menu.rect == zk::windows::PlaceMenu(menu.rect.right - menu.rect.left, 3 * 22 + 9 + 4,
                                                    TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_VERTICAL, 1850, 1060,
                                                    &tray));
    EXPECT_EQ(menu.rect.bottom, 1040);
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].text, u"開く");
    EXPECT_FALSE(menu.items[1].enabled);
    EXPECT_TRUE(menu.items[2].separator);
    EXPECT_TRUE(menu.items[3].checked);
    EXPECT_TRUE(menu.items[3].isDefault);
    EXPECT_FALSE(menu.items[0].isDefault || menu.items[1].isDefault || menu.items[2].isDefault);
    // The greyed item and the separator's id 0 cannot be chosen; the menu stays open for the
    // case's action.
    EXPECT_FALSE(zk::windows::driver::ChooseMenuItem(menu.window, kPause));
    EXPECT_FALSE(zk::windows::driver::ChooseMenuItem(menu.window, 0));
    EXPECT_TRUE(k.act(menu.window));
    // Waits until the owner has handled what the action caused, so tracked and command are final
    // when read.
    ASSERT_TRUE(zk::windows::AwaitIdle(window));
    EXPECT_EQ(tracked.load(), k.tracked);
    EXPECT_EQ(command.load(), k.command);
    EXPECT_TRUE(zk::windows::OpenMenus().empty());
  }
}

// A menu with access letters, one of them on three items and one on a
// disabled item only.
constexpr UINT kLetterMenu = WM_USER + 3;

// O and A each mark one item, P marks Print, the greyed Pause and Preview, and X marks only the
// greyed Exit; with TPM_RETURNCMD tracking returns the chosen id, or 0 when dismissed.
LRESULT LetterMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLetterMenu) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 11, u"開く(&O)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 12, u"&Print");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 13, u"&Pause");
    AppendMenuW(menu, MF_STRING, 14, u"&Preview");
    AppendMenuW(menu, MF_STRING, 15, u"バージョン情報(&A)");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 16, u"E&xit");
    tracked = TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, window, nullptr);
    DestroyMenu(menu);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The keys of a tracked menu, as the system's menus take them: the marked
// letter chooses, Home and End go to the ends, the arrows go round; a
// greyed item takes the highlight but is never chosen.
TEST_F(PopupMenuTest, AMenusKeysChooseByLetterAndMoveToTheEnds) {
  zk::test::PumpingWindow owner(u"ZkLetterMenuOwner", &LetterMenuProcedure);
  // The pointer over an item, as the desktop host reports it.
  constexpr WPARAM kOver = 0x10000;
  struct Case {
    const char* name;
    std::vector<WPARAM> keys;
    // Highlight indices count the separator: 0 Open, 1 separator, 2 Print, 3 Pause, 4 Preview, 5
    // the version item, 6 Exit.
    BOOL chosen;          // -1: still open
    int highlighted = -1;  // while still open
  };
  // Worked: P, P, P moves 2, 3, 4 and Enter chooses Preview, 14; End lands on 6, Up then gives 5,
  // which is 15; Up from no highlight goes to 6, again to 5; Down from none goes 0, 2 (past the
  // separator), 3.
  const Case cases[] = {
      {"a letter of one item chooses it", {'O'}, 11},
      {"the other one", {'A'}, 15},
      {"a letter of several moves among them", {'P'}, -1, 2},
      {"a disabled one takes the highlight", {'P', 'P'}, -1, 3},
      {"the third", {'P', 'P', 'P'}, -1, 4},
      {"round to the first", {'P', 'P', 'P', 'P'}, -1, 2},
      {"then Enter chooses", {'P', 'P', 'P', VK_RETURN}, 14},
      {"a disabled one alone is not chosen", {'X'}, -1, 6},
      {"nor by Enter", {'X', VK_RETURN}, -1, 6},
      {"a letter no item marks", {'Z'}, -1, -1},
      {"Home", {VK_END, VK_HOME, VK_RETURN}, 11},
      {"End to the greyed last", {VK_END}, -1, 6},
      {"Up from there", {VK_END, VK_UP, VK_RETURN}, 15},
      {"Down round past the end", {VK_END, VK_DOWN, VK_RETURN}, 11},
      {"Up from none", {VK_UP, VK_UP, VK_SPACE}, 15},
      {"Down past the separator onto the greyed", {VK_DOWN, VK_DOWN, VK_DOWN}, -1, 3},
      {"where Enter and Space choose nothing", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_SPACE}, -1, 3},
      {"and Down goes on", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 14},
      {"from the pointer's item", {kOver + 4, VK_DOWN, VK_RETURN}, 15},
      {"Escape", {VK_DOWN, VK_ESCAPE}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracked = -1;
    ASSERT_TRUE(PostMessageW(owner.Window(), kLetterMenu, 0, 0));
    auto open = AwaitMenus();
    ASSERT_EQ(open.size(), 1u);
    const HWND menu = open[0].window;
    EXPECT_EQ(open[0].highlighted, -1);
    for (const WPARAM key : c.keys) {
      // A key that closed the menu ends the sequence; the rest would have no menu to go to.
      if (zk::windows::OpenMenus().empty()) break;
      if (key >= kOver) {
        EXPECT_TRUE(zk::windows::driver::HighlightMenuItem(menu, static_cast<int>(key - kOver)));
      } else {
        EXPECT_TRUE(zk::windows::driver::PressMenuKey(menu, key));
      }
    }
    ASSERT_TRUE(zk::windows::AwaitIdle(owner.Window()));
    open = zk::windows::OpenMenus();
    // A menu still open is checked for its highlight and then dismissed, which makes tracking
    // return 0.
    if (c.chosen < 0) {
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(open[0].highlighted, c.highlighted);
      EXPECT_TRUE(zk::windows::driver::DismissMenu(menu));
      ASSERT_TRUE(zk::windows::AwaitIdle(owner.Window()));
      EXPECT_EQ(tracked.load(), 0);
    } else {
      EXPECT_TRUE(open.empty());
      EXPECT_EQ(tracked.load(), c.chosen);
    }
  }
}

// The pointer as the user left it: a program puts its menu there.
constexpr UINT kMenuAtPointer = WM_USER + 2;

// Opens a one-item menu at the pointer's position; if the position cannot be read, no menu opens
// and tracked stays -1.
LRESULT PointerMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMenuAtPointer) {
    POINT at{};
    if (!GetCursorPos(&at)) return 0;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpen, u"Open");
    tracked = TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, window, nullptr);
    DestroyMenu(menu);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A null pointer fails with ERROR_INVALID_PARAMETER; moves outside the 1920 x 1080 screen are
// clamped, so -40,5000 reads as 0,1079 and 2500,-1 as 1919,0.
TEST(PointerTest, ThePointerIsWhereTheUserLastMovedItOnTheScreen) {
  POINT at{};
  SetLastError(0);
  EXPECT_FALSE(GetCursorPos(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  struct Case {
    int x, y;
    LONG seenX, seenY;
  };
  const Case cases[] = {
      {300, 200, 300, 200}, {0, 0, 0, 0}, {1919, 1079, 1919, 1079}, {-40, 5000, 0, 1079}, {2500, -1, 1919, 0}};
  for (const Case& c : cases) {
    zk::windows::driver::MovePointer(c.x, c.y);
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, c.seenX) << c.x;
    EXPECT_EQ(at.y, c.seenY) << c.y;
  }
}

// With no alignment flags the menu's top-left corner is the point given, and at 640,410 a one-item
// menu fits on the screen, so it starts exactly there.
TEST_F(PopupMenuTest, AMenuTrackedAtThePointerOpensWhereTheUserLeftIt) {
  zk::test::PumpingWindow owner(u"ZkPointerMenuOwner", &PointerMenuProcedure);
  zk::windows::driver::MovePointer(640, 410);
  tracked = -1;
  ASSERT_TRUE(PostMessageW(owner.Window(), kMenuAtPointer, 0, 0));
  const auto open = AwaitMenus();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].rect.left, 640);
  EXPECT_EQ(open[0].rect.top, 410);
  EXPECT_TRUE(zk::windows::driver::ChooseMenuItem(open[0].window, kOpen));
  ASSERT_TRUE(zk::windows::AwaitIdle(owner.Window()));
  EXPECT_EQ(tracked.load(), static_cast<BOOL>(kOpen));
}

}  // namespace
