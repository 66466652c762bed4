// The desktop host on an X server of the test's own: text typed through the
// display reaches an edit field of the model (of a dialog, or of a sheet's
// page), and a notification icon docks in a tray host and takes a double
// click.
#include "platform/desktop/desktop_host.h"
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/x_server.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using zk::test::Await;
using zk::test::XServer;

constexpr int kName = 10, kNote = 11;

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!zk::test::FindProgram("Xvfb") || !zk::test::FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    // Each test runs in a process of its own: the host takes this display.
    ::setenv("DISPLAY", server_->Name().c_str(), 1);
  }

  std::unique_ptr<XServer> server_;
};

// Asked for the desktop without a display, a program stays headless.
TEST(DesktopHostTest, WithoutADisplayItStaysHeadless) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv(zk::desktop::kDesktopVariable, "1", 1);
  std::string problem;
  EXPECT_EQ(zk::desktop::DesktopHost::Start(problem), nullptr);
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(zk::desktop::DesktopHost::StartFromEnvironment(), nullptr);
}

// The user's typing, as the dialog's procedure sees it.
struct Typed {
  std::mutex lock;
  std::vector<std::u16string> changes;  // the field's text at each EN_CHANGE
};

INT_PTR FormProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    return TRUE;
  }
  auto* typed = reinterpret_cast<Typed*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_COMMAND && typed != nullptr && CommandCode(wParam) == EN_CHANGE) {
    WCHAR text[64];
    GetDlgItemTextW(dialog, CommandId(wParam), text, 64);
    std::lock_guard guard(typed->lock);
    typed->changes.emplace_back(text);
  }
  return FALSE;
}

DialogTemplate Form() {
  DialogTemplate form;
  form.caption = u"Card owner";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 180;
  form.cy = 70;
  form.items = {
      {ControlClass::kStatic, 20, u"Name:", 0, 10, 10, 40, 10},
      {ControlClass::kEdit, kName, u"", WS_TABSTOP, 50, 8, 120, 12},
      {ControlClass::kEdit, kNote, u"", WS_TABSTOP, 50, 26, 120, 12},
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON, 65, 48, 50, 14},
  };
  return form;
}

// A thread that owns a window made by `make` and runs its messages, as a
// program's user-interface thread does, until the test ends.
class WindowThread {
 public:
  template <class Make>
  explicit WindowThread(Make make) {
    std::promise<HWND> made;
    auto window = made.get_future();
    thread_ = std::thread([&made, make] {
      HWND handle = make();
      made.set_value(handle);
      MSG message;
      while (handle != nullptr && GetMessageW(&message, nullptr, 0, 0) && message.message != kQuit) {
        DispatchMessageW(&message);
      }
      if (IsWindow(handle)) DestroyWindow(handle);
    });
    window_ = window.get();
  }
  ~WindowThread() {
    PostMessageW(window_, kQuit, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  static constexpr UINT kQuit = WM_USER + 99;
  std::thread thread_;
  HWND window_ = nullptr;
};

TEST_F(DesktopTest, TextTypedOnTheDisplayReachesTheEditField) {
  Typed typed;
  const DialogTemplate form = Form();
  WindowThread owner([&] {
    return CreateDialogIndirectParamW(nullptr, &form, nullptr, &FormProcedure, reinterpret_cast<LPARAM>(&typed));
  });
  ASSERT_NE(owner.Window(), nullptr);
  // A display alone does not take a program off headless.
  ::unsetenv(zk::desktop::kDesktopVariable);
  EXPECT_EQ(zk::desktop::DesktopHost::StartFromEnvironment(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;

  const auto window = server_->FindWindow("Card owner");
  ASSERT_TRUE(window);
  const auto field = zk::windows::ItemRect(form.items[1]);
  ASSERT_TRUE(server_->Click(*window, (field.left + field.right) / 2, (field.top + field.bottom) / 2));
  // Keys through the display, then one character taken back; Japanese
  // comes from an input method, below.
  auto text = [&] {
    WCHAR buffer[64];
    GetDlgItemTextW(owner.Window(), kName, buffer, 64);
    return std::u16string(buffer);
  };
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "Kaito Sato"}));
  ASSERT_TRUE(server_->XdoTool({"key", "BackSpace"}));
  EXPECT_TRUE(Await([&] { return text() == u"Kaito Sat"; })) << zk::text::Narrow(text());
  // Tab moves the typing on to the next field; the first keeps its text.
  ASSERT_TRUE(server_->XdoTool({"key", "Tab"}));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "VIP"}));
  EXPECT_TRUE(Await([&] {
    WCHAR buffer[16];
    GetDlgItemTextW(owner.Window(), kNote, buffer, 16);
    return std::u16string(buffer) == u"VIP";
  }));
  EXPECT_EQ(text(), u"Kaito Sat");

  // An input method composes Japanese: the mirror shows the composition
  // under the field, the model gets nothing until it is committed, and then
  // the window is the renderer's picture again.
  auto note = [&] {
    WCHAR buffer[16];
    GetDlgItemTextW(owner.Window(), kNote, buffer, 16);
    return std::u16string(buffer);
  };
  SDL_Window* focused = SDL_GetKeyboardFocus();
  ASSERT_NE(focused, nullptr);
  SDL_Event composing{};
  composing.type = SDL_TEXTEDITING;
  composing.edit.windowID = SDL_GetWindowID(focused);
  std::strcpy(composing.edit.text, "かな");
  ASSERT_EQ(SDL_PushEvent(&composing), 1);
  // The renderer's picture with the caret of the field typed into.
  auto shownAsDrawn = [&] {
    const auto shot = server_->Screenshot(*window);
    auto drawn = zk::windows::RenderDialog(owner.Window());
    const auto view = zk::windows::driver::ViewOf(owner.Window());
    const auto caret = view ? zk::windows::CaretRect(owner.Window(), *view->Control(kNote), form.items[2],
                                                     zk::windows::TopOrigin())
                            : std::nullopt;
    if (!shot || !drawn || !caret) return false;
    for (int y = caret->top; y < caret->bottom; ++y) {
      for (int x = caret->left; x < caret->right; ++x) {
        const auto at = (static_cast<std::size_t>(y) * drawn->width + static_cast<std::size_t>(x)) * 3;
        drawn->rgb[at] = drawn->rgb[at + 1] = drawn->rgb[at + 2] = 0;
      }
    }
    return shot->rgb == drawn->rgb;
  };
  EXPECT_TRUE(Await([&] { return !shownAsDrawn(); }));
  EXPECT_EQ(note(), u"VIP");
  SDL_Event committed{};
  committed.type = SDL_TEXTINPUT;
  committed.text.windowID = composing.edit.windowID;
  std::strcpy(committed.text.text, "かな");
  ASSERT_EQ(SDL_PushEvent(&committed), 1);
  EXPECT_TRUE(Await([&] { return note() == u"VIPかな"; }));
  EXPECT_TRUE(Await(shownAsDrawn));

  // Each keystroke reached the dialog as the change notification the test
  // driver sends.
  std::lock_guard guard(typed.lock);
  ASSERT_GE(typed.changes.size(), 2u);
  EXPECT_EQ(typed.changes.front(), u"K");
}

// A form whose Save button asks in a modal message box.
constexpr int kSave = 30;
std::atomic<int> boxAnswer{0};

INT_PTR SaveProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && CommandId(wParam) == kSave) {
    boxAnswer.store(MessageBoxW(dialog, u"Save the card?", u"Saving", MB_OKCANCEL));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DesktopTest, AModalBoxOpenedByAClickShowsAndTakesClicks) {
  DialogTemplate form;
  form.caption = u"Card editor";
  form.style |= WS_VISIBLE;
  form.cx = 120;
  form.cy = 40;
  form.items = {{ControlClass::kButton, kSave, u"Save", 0, 35, 12, 50, 14}};
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &SaveProcedure, 0); });
  ASSERT_NE(owner.Window(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;

  const auto editor = server_->FindWindow("Card editor");
  ASSERT_TRUE(editor);
  const auto save = zk::windows::ItemRect(form.items[0]);
  ASSERT_TRUE(server_->Click(*editor, (save.left + save.right) / 2, (save.top + save.bottom) / 2));
  // The click's handler is still running the box's loop, yet the box shows.
  const auto box = server_->FindWindow("Saving");
  ASSERT_TRUE(box) << "the modal box never reached the display";
  const auto dialogs = zk::windows::driver::OpenDialogs();
  const auto it = std::find_if(dialogs.begin(), dialogs.end(), [](const auto& d) { return d.caption == u"Saving"; });
  ASSERT_NE(it, dialogs.end());
  const auto layout = zk::windows::LayoutOf(it->handle);
  ASSERT_TRUE(layout);
  const auto cancel = std::find_if(layout->items.begin(), layout->items.end(),
                                   [](const DialogItem& item) { return item.id == IDCANCEL; });
  ASSERT_NE(cancel, layout->items.end());
  const auto button = zk::windows::ItemRect(*cancel);
  ASSERT_TRUE(server_->Click(*box, (button.left + button.right) / 2, (button.top + button.bottom) / 2));
  EXPECT_TRUE(Await([] { return boxAnswer.load() == IDCANCEL; }));
}

constexpr int kDuplex = 40, kCopies = 41;

INT_PTR QuietPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(DesktopTest, ASheetsPageTakesClicksTypingAndItsTabAndEnterPressesOk) {
  DialogTemplate layout;
  layout.caption = u"Layout";
  layout.fontFace = u"Arial";
  layout.pointSize = 9;
  layout.cx = 160;
  layout.cy = 60;
  layout.items = {{ControlClass::kButton, kDuplex, u"Both sides", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 100, 10},
                  {ControlClass::kEdit, kCopies, u"", WS_TABSTOP, 10, 26, 60, 12}};
  DialogTemplate colour = layout;
  colour.caption = u"Colour";
  colour.items.clear();
  const PROPSHEETPAGEW pages[] = {{sizeof(PROPSHEETPAGEW), 0, nullptr, &layout, nullptr, &QuietPage, 0},
                                  {sizeof(PROPSHEETPAGEW), 0, nullptr, &colour, nullptr, &QuietPage, 0}};
  const PROPSHEETHEADERW header{sizeof(PROPSHEETHEADERW), PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW, nullptr, nullptr,
                                u"Printing preferences", 2, 0, pages, nullptr};
  auto answer = std::async(std::launch::async, [&] { return PropertySheetW(&header); });
  HWND sheet = nullptr;
  ASSERT_TRUE(Await([&] {
    const auto open = zk::windows::driver::OpenDialogs();
    sheet = open.empty() ? nullptr : open[0].handle;
    return sheet != nullptr;
  }));
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;

  const auto window = server_->FindWindow("Printing preferences");
  ASSERT_TRUE(window);
  // The page lies inside the sheet's picture, where the renderer put it.
  const auto parts = zk::windows::ShownParts(sheet);
  ASSERT_EQ(parts.size(), 2u);  // the second page is made when first shown
  const auto [shown, origin] = parts[1];
  auto centre = [&](int item) {
    const auto box = zk::windows::ItemRect(layout.items[static_cast<std::size_t>(item)], origin);
    return std::pair((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  };
  const auto [boxX, boxY] = centre(0);
  ASSERT_TRUE(server_->Click(*window, boxX, boxY));
  EXPECT_TRUE(Await([&] { return IsDlgButtonChecked(shown, kDuplex) == BST_CHECKED; }));
  const auto [fieldX, fieldY] = centre(1);
  ASSERT_TRUE(server_->Click(*window, fieldX, fieldY));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "12"}));
  EXPECT_TRUE(Await([&] {
    WCHAR text[8];
    GetDlgItemTextW(shown, kCopies, text, 8);
    return std::u16string(text) == u"12";
  }));
  // A click on the second tab shows the second page.
  const auto sheetLayout = zk::windows::LayoutOf(sheet);
  ASSERT_TRUE(sheetLayout);
  const auto tabs = std::find_if(sheetLayout->items.begin(), sheetLayout->items.end(),
                                 [](const DialogItem& item) { return item.id == kSheetTabId; });
  ASSERT_NE(tabs, sheetLayout->items.end());
  const auto strip = zk::windows::ItemRect(*tabs);
  const std::vector<std::u16string> titles{u"Layout", u"Colour"};
  int tabX = strip.left;
  while (tabX < strip.right && zk::windows::TabAt(sheet, titles, *tabs, zk::windows::TopOrigin(), tabX, strip.top + 5) != 1) {
    ++tabX;
  }
  ASSERT_LT(tabX, strip.right);
  ASSERT_TRUE(server_->Click(*window, tabX + 3, strip.top + 5));
  EXPECT_TRUE(Await([&] {
    const auto view = zk::windows::driver::ViewOf(sheet);
    return view && view->pages.size() == 2 && zk::windows::driver::ShownPage(sheet) == view->pages[1];
  }));
  // Enter is the sheet's: its default button, OK, closes it.
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_GT(answer.get(), 0);
}

constexpr UINT kIconMessage = WM_USER + 7;
constexpr UINT kIconId = 3;

struct IconClicks {
  std::mutex lock;
  std::vector<LPARAM> seen;  // the mouse messages, in order
};
IconClicks iconClicks;

LRESULT IconOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kIconMessage && wParam == kIconId) {
    std::lock_guard guard(iconClicks.lock);
    iconClicks.seen.push_back(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DesktopTest, ANotificationIconDocksInTheTrayAndTakesADoubleClick) {
  const auto trayer = zk::test::FindProgram("trayer");
  if (!trayer) GTEST_SKIP() << "no tray host installed (scripts/packages.txt)";
  ASSERT_TRUE(server_->Launch(*trayer, {"--edge", "top", "--align", "right", "--SetDockType", "false",
                                        "--SetPartialStrut", "false", "--widthtype", "request", "--height", "24"}));
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &IconOwnerProcedure;
  windowClass.lpszClassName = u"IconOwner";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  WindowThread owner([] {
    HWND window = CreateWindowExW(0, u"IconOwner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = kIconId;
    icon.uFlags = NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = kIconMessage;
    std::u16string(u"Sarnel status").copy(icon.szTip, 127);
    return Shell_NotifyIconW(NIM_ADD, &icon) ? window : nullptr;
  });
  ASSERT_NE(owner.Window(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;

  // The tray host maps the icon once it has embedded it.
  const auto icon = server_->FindWindow("Sarnel status");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(Await([&] { return server_->ParentOf(*icon).has_value(); }));
  ASSERT_TRUE(server_->Click(*icon, 4, 4, 2));
  const std::vector<LPARAM> doubleClick{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  EXPECT_TRUE(Await([&] {
    std::lock_guard guard(iconClicks.lock);
    return iconClicks.seen == doubleClick;
  }));
  std::lock_guard guard(iconClicks.lock);
  EXPECT_EQ(iconClicks.seen, doubleClick);
}

}  // namespace
