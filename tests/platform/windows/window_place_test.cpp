// Moving and sizing windows: SetWindowPos and MoveWindow tell the window
// what changed (WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, then WM_MOVE and
// WM_SIZE from the defaults), honour their flags, and a dialog's control or
// the dialog itself is drawn, measured and scrolled where it now lies.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/palette.h"
#include "platform/windows/window_place.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace palette = zk::windows::palette;

// Control ids of the button and the list in Form.
constexpr int kAccept = 41, kCards = 42;

// A 200x120 dialog-unit form whose list has a vertical scroll bar; tests resize and scroll these
// two controls.
DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Placed";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 120;
  form.style |= WS_VISIBLE;
  // Four rows of the list show.
  form.items = {{ControlClass::kButton, kAccept, u"Accept", BS_PUSHBUTTON, 10, 10, 50, 14},
                {ControlClass::kListBox, kCards, u"", WS_VSCROLL, 100, 10, 80, 40}};
  return form;
}

// What the windows under test heard, in order.
std::vector<std::u16string> heard;

// Turns the four position messages into short text and returns empty for every other message. The
// & 0xFFFF takes unsigned halves, so a move to 15,25 reads "move 15,25", while -1 would read
// 65535.
std::u16string Said(UINT message, LPARAM lParam) {
  const auto low = [&] { return std::to_string(static_cast<int>(lParam & 0xFFFF)); };
  const auto high = [&] { return std::to_string(static_cast<int>((lParam >> 16) & 0xFFFF)); };
  std::string said;
  switch (message) {
    case WM_WINDOWPOSCHANGING: said = "changing"; break;
    case WM_WINDOWPOSCHANGED: said = "changed"; break;
    case WM_MOVE: said = "move " + low() + "," + high(); break;
    case WM_SIZE: said = "size " + low() + "x" + high(); break;
    default: return {};
  }
  // The text is ASCII, so widening it one char at a time keeps every character.
  return std::u16string(said.begin(), said.end());
}

// Records what it hears; it returns TRUE only for WM_INITDIALOG and otherwise leaves messages to
// the defaults.
INT_PTR Listening(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (const auto said = Said(message, lParam); !said.empty()) heard.push_back(said);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A plain child window that keeps its width at most 100 while it changes.
LRESULT Narrow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto said = Said(message, lParam); !said.empty()) heard.push_back(said);
  // The width is clamped inside WINDOWPOS before DefWindowProcW, so the clamped width is the one
  // applied and reported. For example, 300 becomes "size 100x50".
  if (message == WM_WINDOWPOSCHANGING) {
    auto& place = *reinterpret_cast<WINDOWPOS*>(lParam);
    if (place.cx > 100) place.cx = 100;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND PlainChild(HWND parent) {
  // The static runs the registration once per process; each call still checks that it succeeded.
  static const bool registered = [] {
    WNDCLASSW plain{};
    plain.lpfnWndProc = &Narrow;
    plain.lpszClassName = u"PlacedPlain";
    return RegisterClassW(&plain) != 0;
  }();
  EXPECT_TRUE(registered);
  // Child id 50, created at 0,0 with zero size.
  return CreateWindowExW(0, u"PlacedPlain", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(std::intptr_t{50}), nullptr, nullptr);
}

using zk::test::PixelAt;

// Screen coordinates of the window's outer rectangle.
RECT Rect(HWND window) {
  RECT rect{};
  EXPECT_TRUE(GetWindowRect(window, &rect));
  return rect;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using WindowPlaceTest = zk::test::TempSysrootTest;

TEST_F(WindowPlaceTest, EachFlagTellsOnlyWhatChanged) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Listening, 0);
  ASSERT_NE(dialog, nullptr);
  HWND child = PlainChild(dialog);
  ASSERT_NE(child, nullptr);
  // Gives the child a known place before the cases, each of which starts where the previous one
  // left it.
  ASSERT_TRUE(SetWindowPos(child, nullptr, 10, 20, 30, 40, SWP_NOZORDER));
  struct Case {
    const char* name;
    int x, y, cx, cy;
    UINT flags;
    std::vector<std::u16string> told;
    RECT client;    // GetWindowRect's, less the parent's client origin
    bool visible;
  };
  // "sized only" keeps 15,25 from the first case. "the same place" repeats 5,6,50,50, so only the
  // two position-changing messages are sent. A negative size becomes 0x0.
  const std::vector<Case> cases = {
      {"moved and sized", 15, 25, 60, 70, 0, {u"changing", u"changed", u"move 15,25", u"size 60x70"}, {15, 25, 75, 95}, true},
      {"sized only", 99, 99, 50, 50, SWP_NOMOVE, {u"changing", u"changed", u"size 50x50"}, {15, 25, 65, 75}, true},
      {"moved only", 5, 6, 99, 99, SWP_NOSIZE, {u"changing", u"changed", u"move 5,6"}, {5, 6, 55, 56}, true},
      {"the same place", 5, 6, 50, 50, 0, {u"changing", u"changed"}, {5, 6, 55, 56}, true},
      {"hidden", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW, {u"changing", u"changed"}, {5, 6, 55, 56}, false},
      {"shown again", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW, {u"changing", u"changed"}, {5, 6, 55, 56}, true},
      {"too wide, kept narrow while changing", 5, 6, 300, 50, 0, {u"changing", u"changed", u"size 100x50"}, {5, 6, 105, 56}, true},
      {"a negative size", 5, 6, -4, -4, 0, {u"changing", u"changed", u"size 0x0"}, {5, 6, 5, 6}, true},
  };
  RECT origin{};
  ASSERT_TRUE(GetWindowRect(dialog, &origin));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    // HWND_TOP without SWP_NOZORDER also asks for a change in z-order.
    ASSERT_TRUE(SetWindowPos(child, HWND_TOP, c.x, c.y, c.cx, c.cy, c.flags));
    EXPECT_EQ(heard, c.told);
    const RECT rect = Rect(child);
    // The offset between screen coordinates and the expected client coordinates must be the
    // dialog's corner plus its frame and title bar.
    const int dx = rect.left - c.client.left, dy = rect.top - c.client.top;
    EXPECT_EQ(rect.right - rect.left, c.client.right - c.client.left);
    EXPECT_EQ(rect.bottom - rect.top, c.client.bottom - c.client.top);
    // The frame and title bar lie between the dialog's corner and its client area.
    EXPECT_EQ(dx, origin.left + 3);
    EXPECT_EQ(dy, origin.top + 3 + 22);
    EXPECT_EQ(IsWindowVisible(child) != FALSE, c.visible);
  }
  // A null window is refused.
  EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 1, 1, 0));
  DestroyWindow(dialog);
}

TEST_F(WindowPlaceTest, AMovedControlIsDrawnAndMeasuredWhereItNowLies) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Listening, 0);
  ASSERT_NE(dialog, nullptr);
  HWND accept = GetDlgItem(dialog, kAccept);
  const auto before = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(before);
  // The button's face at its template place (10, 10 dialog units: 15, 17 px).
  const int oldX = 3 + 15 + 4, oldY = 25 + 17 + 4;
  EXPECT_EQ(PixelAt(*before, oldX, oldY), zk::windows::Rgb(225, 225, 225));

  // Client pixels 150,120 at 120x40; TRUE asks for a repaint.
  ASSERT_TRUE(MoveWindow(accept, 150, 120, 120, 40, TRUE));
  RECT client{};
  ASSERT_TRUE(GetClientRect(accept, &client));
  EXPECT_TRUE(Same(client, RECT{0, 0, 120, 40}));
  const auto after = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(after);
  // The button's old spot now shows the dialog's face.
  EXPECT_EQ(PixelAt(*after, oldX, oldY), palette::kFace);
  // The point 110,35 lies inside the moved button.
  EXPECT_EQ(PixelAt(*after, 3 + 150 + 110, 25 + 120 + 35), zk::windows::Rgb(225, 225, 225));
  // The model's record says the same to the driver and the desktop host.
  const auto item = zk::windows::ItemOf(accept);
  ASSERT_TRUE(item && item->placed);
  EXPECT_EQ(*item->placed, (PlacedBox{150, 120, 120, 40}));
  // ItemRect is in window coordinates, so the 3 px frame and the 25 px frame and title are added.
  const auto box = zk::windows::ItemRect(*item);
  EXPECT_EQ(box.left, 3 + 150);
  EXPECT_EQ(box.bottom, 25 + 120 + 40);
  DestroyWindow(dialog);
}

TEST_F(WindowPlaceTest, ASizedDialogIsDrawnAtItsNewSizeAndHearsItsClientSize) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Listening, 0);
  ASSERT_NE(dialog, nullptr);
  heard.clear();
  // An outer size of 406x328 leaves a 400x300 client area: 3+3 across, and 25 on top plus 3 at the
  // bottom. The move is reported at 40+3, 50+25.
  ASSERT_TRUE(MoveWindow(dialog, 40, 50, 406, 328, TRUE));
  EXPECT_EQ(heard, (std::vector<std::u16string>{u"changing", u"changed", u"move 43,75", u"size 400x300"}));
  RECT client{}, frame{};
  ASSERT_TRUE(GetClientRect(dialog, &client));
  ASSERT_TRUE(GetWindowRect(dialog, &frame));
  EXPECT_TRUE(Same(client, RECT{0, 0, 400, 300}));
  EXPECT_TRUE(Same(frame, RECT{40, 50, 446, 378}));
  const auto picture = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(picture);
  // The picture covers the whole window, frame included.
  EXPECT_EQ(picture->width, 406u);
  EXPECT_EQ(picture->height, 328u);
  // A control keeps its place in the client area.
  EXPECT_EQ(Rect(GetDlgItem(dialog, kAccept)).left, 40 + 3 + 15);
  DestroyWindow(dialog);
}

TEST_F(WindowPlaceTest, AListMadeTallerShowsFromItsFirstItemAgain) {
  const DialogTemplate form = Form();
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Listening, 0);
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, kCards);
  // Eight one-letter items, A to H.
  for (int i = 0; i < 8; ++i) {
    const std::u16string name(1, static_cast<char16_t>(u'A' + i));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendMessageW(list, LB_SETTOPINDEX, 7, 0);
  // Asking for top index 7 gives 4, since 8 items with four rows showing leave 4 as the last full
  // page.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 4);  // four rows show
  // Tall enough for all eight: nothing is left to scroll.
  ASSERT_TRUE(SetWindowPos(list, nullptr, 0, 0, 120, 8 * 15 + 8, SWP_NOMOVE | SWP_NOZORDER));
  // The resize itself brings the list back to its first item.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  SendMessageW(list, LB_SETTOPINDEX, 7, 0);
  // With all items showing, any top index is clamped to 0.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  DestroyWindow(dialog);
}

}  // namespace
