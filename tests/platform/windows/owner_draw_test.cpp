// Owner-drawn buttons: painting the dialog asks the owner to draw each one
// into a device context of the GDI stand-in, and the picture shows exactly
// what the owner drew, where the button is.
#include "platform/gdi/dc.h"
#include "platform/windows/controls.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/platform/windows/two_colour_bitmap.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr int kLogo = 2001;
constexpr int kPlain = 2002;
// The scans below count any pixel of these three colours as the owner's drawing, so nothing else
// in the dialog's picture may use them.
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 230);
constexpr COLORREF kGreen = RGB(0, 200, 0);

// Every DRAWITEMSTRUCT the procedure receives is copied here. The procedure runs on the dialog's
// thread while the test reads from its own, so the mutex guards the vector.
struct Heard {
  std::mutex lock;
  std::vector<DRAWITEMSTRUCT> items;
};

// The brush is deleted after the fill, so each call leaves no GDI object behind.
void Paint(HDC dc, const RECT& box, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// Red all over, a blue corner at the top left, a green one at the bottom right.
INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the record handed to DialogBoxIndirectParamW. Storing it under DWLP_USER is how
    // later messages find it, so WM_DRAWITEM handling depends on this message coming first.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  // The test closes the dialog by posting WM_CLOSE and then waits on the dialog's thread; ending
  // here on IDCANCEL is what lets that wait return.
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  // Any message other than WM_DRAWITEM gets FALSE, leaving it to the default handling.
  if (message != WM_DRAWITEM) return FALSE;
  const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // This is the Heard stored at WM_INITDIALOG. The struct behind lParam is copied into it under
  // the lock, so the test can read it after the message is over.
  auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrW(dialog, DWLP_USER));
  {
    std::lock_guard guard(heard->lock);
    heard->items.push_back(item);
  }
  // The whole item is filled red, then each 5 by 5 corner is overdrawn. For rcItem {0, 0, 120,
  // 150}, blue covers x 0-4 and y 0-4, and green covers x 115-119 and y 145-149.
  const RECT& r = item.rcItem;
  Paint(item.hDC, r, kRed);
  Paint(item.hDC, RECT{r.left, r.top, r.left + 5, r.top + 5}, kBlue);
  Paint(item.hDC, RECT{r.right - 5, r.bottom - 5, r.right, r.bottom}, kGreen);
  // TRUE tells the dialog the item was drawn.
  return TRUE;
}

// The box starts inverted, so the first matching pixel sets all four sides through min and max.
// right stays -1 when nothing matched.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// rgb is row-major with three bytes, R then G then B, per pixel. For a width of 400, pixel (2, 1)
// starts at (1 * 400 + 2) * 3 = 1206. RGB repacks the bytes so they compare with kRed and the
// others. Callers keep x and y inside the picture.
COLORREF At(const zk::windows::RenderedWindow& picture, int x, int y) {
  const std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return RGB(p[0], p[1], p[2]);
}

using OwnerDrawTest = zk::test::TempSysrootTest;

TEST_F(OwnerDrawTest, TheOwnerDrawsTheButtonAndThePictureShowsIt) {
  // The same dialog is run twice, with the owner-drawn button enabled and with it disabled.
  // WS_DISABLED must then show up as ODS_DISABLED in itemState.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    DialogTemplate form;
    form.caption = u"Logo";
    form.fontFace = u"Arial";
    form.pointSize = 9;
    form.style |= WS_VISIBLE;
    form.cx = 200;
    form.cy = 140;
    // The sizes are in dialog units. The pixel box reported to the owner must come out larger than
    // 80 by 100, as the later checks expect.
    form.items = {{ControlClass::kButton, kLogo, u"Logo", BS_OWNERDRAW | (enabled ? 0 : WS_DISABLED), 10, 10, 80, 100},
                  {ControlClass::kButton, kPlain, u"OK", BS_PUSHBUTTON | WS_TABSTOP, 120, 110, 50, 14}};
    // The dialog's thread writes into this record until result.wait() returns, so it must outlive
    // the dialog, as it does within each loop pass.
    Heard heard;
    // DialogBoxIndirectParamW blocks until EndDialog, so it runs on a thread of its own. The
    // lambda captures form and heard by reference, and both live until the wait at the end of the
    // pass.
    auto result = std::async(std::launch::async, [&] {
      return DialogBoxIndirectParamW(nullptr, &form, nullptr, &Procedure, reinterpret_cast<LPARAM>(&heard));
    });
    const auto open = zk::test::AwaitDialogs(&zk::windows::driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    const HWND dialog = open[0].handle;

    // Rendering sends WM_DRAWITEM to the procedure, so the recorded item and the painted pixels
    // both come from this one painting.
    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture.has_value());
    // The bounding box takes in every owner colour, because the blue and green corners are part of
    // the button's area.
    Box red;
    for (int y = 0; y < static_cast<int>(picture->height); ++y) {
      for (int x = 0; x < static_cast<int>(picture->width); ++x) {
        const COLORREF c = At(*picture, x, y);
        if (c != kRed && c != kBlue && c != kGreen) continue;
        red = {std::min(red.left, x), std::min(red.top, y), std::max(red.right, x + 1), std::max(red.bottom, y + 1)};
      }
    }
    {
      // The lock is held because the dialog's thread may still be delivering messages.
      std::lock_guard guard(heard.lock);
      // Only the owner-drawn button is asked for, once a painting.
      ASSERT_EQ(heard.items.size(), 1u);
      const DRAWITEMSTRUCT& item = heard.items[0];
      EXPECT_EQ(item.CtlType, ODT_BUTTON);
      EXPECT_EQ(item.CtlID, static_cast<UINT>(kLogo));
      EXPECT_EQ(item.hwndItem, GetDlgItem(dialog, kLogo));
      EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE);
      EXPECT_EQ(item.itemState, enabled ? 0u : ODS_DISABLED);
      // rcItem is in the button's own coordinates. Its origin is therefore 0, 0, and its right and
      // bottom are its width and height.
      EXPECT_EQ(item.rcItem.left, 0);
      EXPECT_EQ(item.rcItem.top, 0);
      // What was drawn lands exactly in the button's box, corners and all.
      EXPECT_EQ(red.right - red.left, item.rcItem.right);
      EXPECT_EQ(red.bottom - red.top, item.rcItem.bottom);
      EXPECT_GT(item.rcItem.right, 80);
      EXPECT_GT(item.rcItem.bottom, 100);
    }
    // The corners and centre are sampled to confirm that the box holds the owner's layout and not
    // just some run of red.
    EXPECT_EQ(At(*picture, red.left, red.top), kBlue);
    EXPECT_EQ(At(*picture, red.right - 1, red.bottom - 1), kGreen);
    EXPECT_EQ(At(*picture, (red.left + red.right) / 2, (red.top + red.bottom) / 2), kRed);
    // Not a push button's face and frame.
    EXPECT_EQ(At(*picture, red.left + 6, red.top), kRed);

    // PostMessageW does not wait. result.wait() keeps form and heard alive until the dialog's
    // thread has returned.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    result.wait();
  }
}

// A visible dialog of 200 units across.
DialogTemplate Form(const char16_t* caption, std::vector<DialogItem> items, int cy = 140) {
  // No font face is set, so the template keeps its own default.
  DialogTemplate form;
  form.caption = caption;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = cy;
  form.items = std::move(items);
  return form;
}

// Runs `form` modally on a thread of its own; the dialog once it shows.
HWND OpenModal(const DialogTemplate& form, DLGPROC procedure, void* record, std::future<INT_PTR>& result) {
  // The lambda holds form by reference. The caller must keep form, and the record, alive until
  // result has been waited on.
  result = std::async(std::launch::async, [&form, procedure, record] {
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, procedure, reinterpret_cast<LPARAM>(record));
  });
  const auto open = zk::test::AwaitDialogs(&zk::windows::driver::OpenDialogs);
  // nullptr unless exactly one dialog is open; callers assert on it.
  return open.size() == 1 ? open[0].handle : nullptr;
}

// The dialog's thread moves the focus when asked with this message.
constexpr UINT kFocusOn = WM_USER + 1;

// SetFocus is done on the dialog's own thread through kFocusOn, which the test sends. Every other
// message falls through to Procedure, so drawing and recording behave as in the first test.
INT_PTR StateProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFocusOn) {
    SetFocus(reinterpret_cast<HWND>(wParam));
    return TRUE;
  }
  return Procedure(dialog, message, wParam, lParam);
}

TEST_F(OwnerDrawTest, TheButtonsStateReachesItsOwner) {
  const DialogTemplate form = Form(u"Logo", {{ControlClass::kButton, kLogo, u"Logo", BS_OWNERDRAW, 10, 10, 80, 100},
                                             {ControlClass::kButton, kPlain, u"OK", BS_PUSHBUTTON | WS_TABSTOP, 120,
                                              110, 50, 14}});
  Heard heard;
  std::future<INT_PTR> result;
  const HWND dialog = OpenModal(form, &StateProcedure, &heard, result);
  ASSERT_NE(dialog, nullptr);
  const HWND logo = GetDlgItem(dialog, kLogo);
  // act changes the button. state is the set of ODS flags the next painting must report for it.
  struct Step {
    const char* name;
    std::function<void()> act;
    UINT state;
  };
  // The steps build on one another. For example, "the focus tabbed away" still has the button held
  // down from the step before, so only ODS_SELECTED remains, and disabling adds ODS_DISABLED to
  // that.
  const Step steps[] = {
      {"held down", [&] { SendMessageW(logo, BM_SETSTATE, TRUE, 0); }, ODS_SELECTED},
      {"let go", [&] { SendMessageW(logo, BM_SETSTATE, FALSE, 0); }, 0},
      {"focused", [&] { SendMessageW(dialog, kFocusOn, reinterpret_cast<WPARAM>(logo), 0); }, ODS_FOCUS},
      {"held down with the focus", [&] { SendMessageW(logo, BM_SETSTATE, TRUE, 0); }, ODS_FOCUS | ODS_SELECTED},
      {"the focus tabbed away", [&] { zk::windows::driver::Key(dialog, VK_TAB); }, ODS_SELECTED},
      {"disabled", [&] { EnableWindow(logo, FALSE); }, ODS_SELECTED | ODS_DISABLED},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The record is cleared after act, so any painting the act itself caused is not counted. Only
    // the render below must produce exactly one item.
    step.act();
    {
      std::lock_guard guard(heard.lock);
      heard.items.clear();
    }
    ASSERT_TRUE(zk::windows::RenderDialog(dialog).has_value());
    std::lock_guard guard(heard.lock);
    ASSERT_EQ(heard.items.size(), 1u);
    EXPECT_EQ(heard.items[0].itemState, step.state);
  }
  // After all the steps the button is still held down and has no focus bit, so its state is
  // exactly BST_PUSHED.
  EXPECT_EQ(SendMessageW(logo, BM_GETSTATE, 0, 0), BST_PUSHED);
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  result.wait();
}

constexpr int kSummary = 2209;
constexpr int kNamed = 2210;
// This is the height given to every WM_MEASUREITEM. The test reads it back with LB_GETITEMHEIGHT
// and expects rows this many pixels apart.
constexpr UINT kRowHeight = 20;

struct ListHeard {
  std::mutex lock;
  std::vector<DRAWITEMSTRUCT> drawn;
};

// Each row painted in a colour of its data: 1 red, 2 blue, 3 green.
INT_PTR ListProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // This runs for every message, including WM_MEASUREITEM before WM_INITDIALOG has stored the
  // record. Only the WM_DRAWITEM case uses the pointer.
  auto* heard = reinterpret_cast<ListHeard*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_MEASUREITEM: {
      // Asked as the list is made, before WM_INITDIALOG.
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure.itemHeight = kRowHeight;
      return TRUE;
    }
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // The summary list has no LBS_HASSTRINGS, so LB_ADDSTRING's lParam is kept as the item's
      // data and the rows hold 1, 2 and 3. The named list has strings, so its pointer is taken as
      // text.
      for (LPARAM data : {1, 2, 3}) SendDlgItemMessageW(dialog, kSummary, LB_ADDSTRING, 0, data);
      SendDlgItemMessageW(dialog, kNamed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Alpha"));
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      {
        std::lock_guard guard(heard->lock);
        heard->drawn.push_back(item);
      }
      const COLORREF colours[] = {kRed, kBlue, kGreen};
      // Data 1 to 3 picks colours 0 to 2. Any other value, as on the named list's row, paints
      // nothing.
      if (item.itemData >= 1 && item.itemData <= 3) Paint(item.hDC, item.rcItem, colours[item.itemData - 1]);
      return TRUE;
    }
    case WM_COMMAND:
      if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      // TRUE for every WM_COMMAND, whether or not it ends the dialog.
      return TRUE;
    default:
      return FALSE;
  }
}

TEST_F(OwnerDrawTest, TheOwnerMeasuresAndDrawsEachItemOfAList) {
  const DialogTemplate form =
      Form(u"Summary",
           {{ControlClass::kListBox, kSummary, u"", LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_TABSTOP, 10, 10, 120, 80},
            {ControlClass::kListBox, kNamed, u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 140, 10, 50, 40}});
  ListHeard heard;
  std::future<INT_PTR> result;
  const HWND dialog = OpenModal(form, &ListProcedure, &heard, result);
  ASSERT_NE(dialog, nullptr);
  const HWND summary = GetDlgItem(dialog, kSummary);
  EXPECT_EQ(SendMessageW(summary, LB_GETITEMHEIGHT, 0, 0), static_cast<LRESULT>(kRowHeight));
  // Without strings an item is its data: kept, and found by it.
  EXPECT_EQ(SendMessageW(summary, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(summary, LB_GETITEMDATA, 2, 0), 3);
  EXPECT_EQ(SendMessageW(summary, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 2), 1);
  EXPECT_EQ(SendMessageW(summary, LB_FINDSTRING, 1, 9), LB_ERR);
  // In a list with strings, the exact search ignores case: "alpha" matches "Alpha" at index 0.
  EXPECT_EQ(SendDlgItemMessageW(dialog, kNamed, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(u"alpha")),
            0);
  ASSERT_TRUE(zk::windows::driver::Select(dialog, kSummary, 1));  // focus and selection on the second row

  const auto picture = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(picture.has_value());
  {
    std::lock_guard guard(heard.lock);
    // The named list is drawn in the same painting, so only the summary list's items are kept.
    std::vector<DRAWITEMSTRUCT> rows;
    for (const auto& item : heard.drawn) {
      if (item.CtlID == static_cast<UINT>(kSummary)) rows.push_back(item);
    }
    ASSERT_EQ(rows.size(), 3u);
    // Only the row the driver selected, index 1, reports both ODS_SELECTED and ODS_FOCUS.
    const UINT states[] = {0, ODS_SELECTED | ODS_FOCUS, 0};
    for (UINT i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i].CtlType, ODT_LISTBOX);
      EXPECT_EQ(rows[i].itemID, i);
      EXPECT_EQ(rows[i].itemAction, ODA_DRAWENTIRE);
      EXPECT_EQ(rows[i].itemState, states[i]);
      EXPECT_EQ(rows[i].itemData, i + 1);
      EXPECT_EQ(rows[i].hwndItem, summary);
      // rcItem is in the list's coordinates, so the tops are 0, 20 and 40 for rows 0 to 2.
      EXPECT_EQ(rows[i].rcItem.top, static_cast<LONG>(i * kRowHeight));
      EXPECT_EQ(rows[i].rcItem.bottom - rows[i].rcItem.top, static_cast<LONG>(kRowHeight));
    }
  }
  // The rows land one under the other inside the list, in their colours.
  int firstRed = -1, firstBlue = -1, firstGreen = -1;
  // The first picture row holding each colour is found. Their gaps must equal the row height,
  // which shows the rows stacked in order without overlap.
  for (int y = 0; y < static_cast<int>(picture->height); ++y) {
    for (int x = 0; x < static_cast<int>(picture->width); ++x) {
      const COLORREF c = At(*picture, x, y);
      if (c == kRed && firstRed < 0) firstRed = y;
      if (c == kBlue && firstBlue < 0) firstBlue = y;
      if (c == kGreen && firstGreen < 0) firstGreen = y;
    }
  }
  ASSERT_GE(firstRed, 0);
  EXPECT_EQ(firstBlue - firstRed, static_cast<int>(kRowHeight));
  EXPECT_EQ(firstGreen - firstRed, 2 * static_cast<int>(kRowHeight));
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  result.wait();
}

constexpr int kPicture = 2301;
constexpr int kLabel = 2302;

INT_PTR CancelProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // lParam is unused. TRUE is returned for WM_INITDIALOG and for every WM_COMMAND, and FALSE
  // otherwise.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return message == WM_COMMAND ? TRUE : FALSE;
}

// A bitmap, its left half red and its right half blue.
HBITMAP TwoColours(int width, int height) { return zk::test::TwoColourBitmap(width, height, kRed, kBlue); }

TEST_F(OwnerDrawTest, APictureStaticShowsTheBitmapItIsGiven) {
  const DialogTemplate form =
      Form(u"Picture",
           {{ControlClass::kStatic, kPicture, u"", SS_BITMAP, 10, 10, 60, 40},
            {ControlClass::kStatic, kLabel, u"Text", SS_LEFT, 100, 10, 60, 40},
            {ControlClass::kButton, IDCANCEL, u"Close", BS_PUSHBUTTON | WS_TABSTOP, 140, 80, 50, 14}},
           100);
  zk::test::ModalForm shown(form, &CancelProcedure);
  const HWND dialog = shown.Dialog();
  ASSERT_NE(dialog, nullptr);
  // The small bitmap fits inside the 60 by 40 unit control. The large one is wider and taller than
  // the control in pixels, which later shows the cut.
  HBITMAP small = TwoColours(20, 12);
  HBITMAP large = TwoColours(400, 300);
  ASSERT_NE(small, nullptr);
  BITMAP described{};
  // For a bitmap, GetObjectW fills the BITMAP and returns the number of bytes written.
  ASSERT_EQ(GetObjectW(small, sizeof described, &described), static_cast<INT>(sizeof described));
  EXPECT_EQ(described.bmWidth, 20);
  EXPECT_EQ(described.bmHeight, 12);
  EXPECT_EQ(described.bmBitsPixel, 24);
  HBRUSH brush = CreateSolidBrush(kRed);
  EXPECT_EQ(GetObjectW(brush, sizeof described, &described), 0);  // bitmaps only
  DeleteObject(brush);

  // STM_SETIMAGE answers with the bitmap the static held before, or 0 if it held none.
  const auto image = [&](int id) { return SendDlgItemMessageW(dialog, id, STM_GETIMAGE, IMAGE_BITMAP, 0); };
  const auto set = [&](int id, HBITMAP bitmap) {
    return SendDlgItemMessageW(dialog, id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  };
  // Only a picture static takes one; each answer is the former bitmap.
  EXPECT_EQ(set(kLabel, small), 0);
  EXPECT_EQ(image(kLabel), 0);
  // The first set answers 0, since the picture static held nothing. The second answers the large
  // bitmap it replaces.
  EXPECT_EQ(set(kPicture, large), 0);
  EXPECT_EQ(set(kPicture, small), reinterpret_cast<LRESULT>(large));
  EXPECT_EQ(image(kPicture), reinterpret_cast<LRESULT>(small));

  // The bitmap's box in the picture: its own size, red then blue.
  const auto Box = [](const zk::windows::RenderedWindow& picture) {
    struct {
      int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, redRight = -1;
    } box;
    for (int y = 0; y < static_cast<int>(picture.height); ++y) {
      for (int x = 0; x < static_cast<int>(picture.width); ++x) {
        const COLORREF c = At(picture, x, y);
        if (c != kRed && c != kBlue) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
        if (c == kRed) box.redRight = std::max(box.redRight, x + 1);
      }
    }
    return box;
  };
  const auto picture = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(picture.has_value());
  const auto smallBox = Box(*picture);
  EXPECT_EQ(smallBox.right - smallBox.left, 20);
  EXPECT_EQ(smallBox.bottom - smallBox.top, 12);
  EXPECT_EQ(smallBox.redRight - smallBox.left, 10);
  // A larger one is cut to the control.
  EXPECT_EQ(set(kPicture, large), reinterpret_cast<LRESULT>(small));
  const auto cut = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(cut.has_value());
  const auto largeBox = Box(*cut);
  // The large bitmap is placed at the same top-left. Its visible width exceeds 60, because the
  // control is wider than 60 pixels, but stays under 400, because it is cut at the control.
  EXPECT_EQ(largeBox.left, smallBox.left);
  EXPECT_EQ(largeBox.top, smallBox.top);
  EXPECT_GT(largeBox.right - largeBox.left, 60);
  EXPECT_LT(largeBox.right - largeBox.left, 400);
  EXPECT_LT(largeBox.bottom - largeBox.top, 300);
  // None shows nothing.
  EXPECT_EQ(set(kPicture, nullptr), reinterpret_cast<LRESULT>(large));
  const auto none = zk::windows::RenderDialog(dialog);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(Box(*none).right, -1);
  // Both bitmaps are deleted only once the static holds neither of them.
  DeleteObject(small);
  DeleteObject(large);
}

}  // namespace
