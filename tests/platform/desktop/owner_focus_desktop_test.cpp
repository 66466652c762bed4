// A modal box closed on the display gives the keyboard back to the window
// that opened it: the user goes on typing in the owner's field without
// clicking it first, its caret keys included, whether the box was answered
// with Enter or with a click, and wherever the pointer is then.
#include "platform/desktop/desktop_host.h"
#include "platform/text/utf.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace owner_focus_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

constexpr int kHolder = 60, kAsk = 61;

std::atomic<int> answers{0};

// Its default button asks in a modal box; the field keeps what was typed.
INT_PTR Asking(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && CommandId(wParam) == kAsk) {
    MessageBoxW(dialog, u"Print the card now?", u"Printing", MB_OKCANCEL);
    answers.fetch_add(1);
    return TRUE;
  }
  return FALSE;
}

DialogTemplate Holder() {
  DialogTemplate form;
  form.caption = u"Card holder";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 70;
  form.items = {
      {ControlClass::kEdit, kHolder, u"", WS_TABSTOP, 10, 10, 180, 12},
      {ControlClass::kButton, kAsk, u"Print", BS_DEFPUSHBUTTON | WS_TABSTOP, 75, 40, 50, 14},
  };
  return form;
}

class OwnerFocusDesktopTest : public zk::test::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    answers.store(0);
    owner_ = std::make_unique<WindowThread>(
        [&] { return CreateDialogIndirectParamW(nullptr, &form_, nullptr, &Asking, 0); });
    ASSERT_NE(owner_->Window(), nullptr);
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
    window_ = server_->FindWindow("Card holder");
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    host_.reset();
    owner_.reset();
  }

  std::u16string Text() const {
    WCHAR buffer[64];
    GetDlgItemTextW(owner_->Window(), kHolder, buffer, 64);
    return std::u16string(buffer);
  }

  // Types into the field clicked, then Enter presses Print, which opens the
  // box; the box's window, once it shows.
  std::optional<zk::test::XWindow> AskAfterTyping(const std::string& typed) {
    const auto field = zk::windows::ItemRect(form_.items[0]);
    if (!server_->Click(*window_, (field.left + field.right) / 2, (field.top + field.bottom) / 2)) return std::nullopt;
    if (!server_->XdoTool({"type", "--delay", "30", typed})) return std::nullopt;
    if (!Await([&] { return zk::text::Narrow(Text()) == typed; })) return std::nullopt;
    if (!server_->XdoTool({"key", "Return"})) return std::nullopt;
    return server_->FindWindow("Printing");
  }

  const DialogTemplate form_ = Holder();
  std::unique_ptr<WindowThread> owner_;
  std::unique_ptr<zk::desktop::DesktopHost> host_;
  std::optional<zk::test::XWindow> window_;
};

TEST_F(OwnerFocusDesktopTest, AfterABoxAnsweredWithEnterTheKeysReachTheOwnersField) {
  ASSERT_TRUE(AskAfterTyping("Aoi"));
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  ASSERT_TRUE(Await([] { return answers.load() == 1; }));
  // No click on the owner: the keys go where the user typed before, the
  // field's own keys (the caret's) too.
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "30", "Left", "Left"}));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "-"}));
  EXPECT_TRUE(Await([&] { return Text() == u"A-oi"; })) << zk::text::Narrow(Text());
  ASSERT_TRUE(server_->XdoTool({"key", "End"}));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", " Mori"}));
  EXPECT_TRUE(Await([&] { return Text() == u"A-oi Mori"; })) << zk::text::Narrow(Text());
  // And the owner's own keys too: Enter asks again.
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  EXPECT_TRUE(server_->FindWindow("Printing"));
}

TEST_F(OwnerFocusDesktopTest, AKeyTheDisplayStillGivesTheClosedBoxReachesTheOwnersField) {
  ASSERT_TRUE(AskAfterTyping("Aoi"));
  std::uint32_t box = 0;
  ASSERT_TRUE(Await([&] {
    SDL_Window* focused = SDL_GetKeyboardFocus();
    if (focused == nullptr || std::string(SDL_GetWindowTitle(focused)) != "Printing") return false;
    box = SDL_GetWindowID(focused);
    return true;
  }));
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  ASSERT_TRUE(Await([] { return answers.load() == 1; }));
  // The user typed on at once: the key reached the box's window before the
  // host had moved the keyboard to the owner.
  SDL_Event left{};
  left.type = SDL_KEYDOWN;
  left.key.windowID = box;
  left.key.state = SDL_PRESSED;
  left.key.keysym.sym = SDLK_LEFT;
  ASSERT_EQ(SDL_PushEvent(&left), 1);
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "-"}));
  EXPECT_TRUE(Await([&] { return Text() == u"Ao-i"; })) << zk::text::Narrow(Text());
}

TEST_F(OwnerFocusDesktopTest, AfterABoxClosedByAClickTheKeysReachTheOwnersFieldWhereverThePointerIs) {
  const auto box = AskAfterTyping("Ren");
  ASSERT_TRUE(box);
  const auto dialogs = zk::windows::driver::OpenDialogs();
  const auto it = std::find_if(dialogs.begin(), dialogs.end(), [](const auto& d) { return d.caption == u"Printing"; });
  ASSERT_NE(it, dialogs.end());
  const auto layout = zk::windows::LayoutOf(it->handle);
  ASSERT_TRUE(layout);
  const auto ok = std::find_if(layout->items.begin(), layout->items.end(),
                               [](const DialogItem& item) { return item.id == IDOK; });
  ASSERT_NE(ok, layout->items.end());
  const auto button = zk::windows::ItemRect(*ok);
  ASSERT_TRUE(server_->Click(*box, (button.left + button.right) / 2, (button.top + button.bottom) / 2));
  ASSERT_TRUE(Await([] { return answers.load() == 1; }));
  // The pointer leaves for the bare screen, off every window.
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "2", "2"}));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", " Ito"}));
  EXPECT_TRUE(Await([&] { return Text() == u"Ren Ito"; })) << zk::text::Narrow(Text());
}

}  // namespace owner_focus_desktop_test

namespace page_box_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

constexpr int kNext = 70, kPage = 71;

std::atomic<int> answered{0};
std::atomic<HWND> page{nullptr};

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// A sheet of one page: its Next asks in a box owned by the page, as a
// wizard's page asks before it lets the user go on.
INT_PTR Sheet(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    DialogTemplate inner;
    inner.fontFace = u"Arial";
    inner.pointSize = 9;
    inner.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    inner.cx = 180;
    inner.cy = 30;
    inner.items = {{ControlClass::kStatic, kPage, u"Card holder's page", 0, 10, 10, 160, 10}};
    page = CreateDialogIndirectParamW(nullptr, &inner, dialog, &Quiet, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && CommandId(wParam) == kNext) {
    MessageBoxW(page.load(), u"Go on to the next page?", u"Question", MB_OKCANCEL);
    answered.fetch_add(1);
    return TRUE;
  }
  return FALSE;
}

DialogTemplate SheetForm() {
  DialogTemplate form;
  form.caption = u"Wizard";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  // Large, its Next in a corner: the box, shown in the middle, leaves
  // Next to be clicked.
  form.cx = 400;
  form.cy = 200;
  form.items = {{ControlClass::kButton, kNext, u"Next >", BS_DEFPUSHBUTTON | WS_TABSTOP, 340, 180, 50, 14}};
  return form;
}

class PageBoxDesktopTest : public zk::test::DisplayTest {};

// While the page's box is up its sheet is disabled: a click on the sheet's
// Next does nothing, and the one box answered leaves none open.
TEST_F(PageBoxDesktopTest, AClickOnTheSheetBehindAPagesBoxDoesNothing) {
  if (IsSkipped() || HasFatalFailure()) return;
  answered.store(0);
  const DialogTemplate form = SheetForm();
  WindowThread sheet([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Sheet, 0); });
  ASSERT_NE(sheet.Window(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Wizard");
  ASSERT_TRUE(window);
  const auto next = zk::windows::ItemRect(form.items[0]);
  const int x = (next.left + next.right) / 2, y = (next.top + next.bottom) / 2;
  ASSERT_TRUE(server_->Click(*window, x, y));
  ASSERT_TRUE(server_->FindWindow("Question"));
  EXPECT_FALSE(zk::windows::driver::ViewOf(sheet.Window())->enabled);
  // Elsewhere in Next: the pointer moves, as a click where it already is
  // would wait for a move that never comes.
  ASSERT_TRUE(server_->Click(*window, x + 4, y));
  // Enter answers the box that has the keyboard; had the click reached the
  // sheet, a second box would be up now.
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  ASSERT_TRUE(Await([] { return answered.load() == 1; }));
  EXPECT_TRUE(Await([&] { return zk::windows::driver::ViewOf(sheet.Window())->enabled; }));
  const auto open = zk::windows::driver::OpenDialogs();
  EXPECT_TRUE(std::none_of(open.begin(), open.end(), [](const auto& d) { return d.caption == u"Question"; }));
  EXPECT_EQ(answered.load(), 1);
  host.reset();
}

}  // namespace page_box_desktop_test
