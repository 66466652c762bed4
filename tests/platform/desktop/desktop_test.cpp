// The desktop host on an X server of the test's own: text typed through the
// display reaches an edit field of the model (of a dialog, or of a sheet's
// page), a combo box's list drops down and takes a choice, a trackbar and a
// list view take clicks and drags, a tab strip's arrows scroll it, and a
// notification icon docks in a tray host, takes a double click and shows its
// program's popup menu.
#include "platform/desktop/desktop_host.h"
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/menus.h"
#include "platform/windows/pointer.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/scroll_controls.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/taskbar.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/menu_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"
#include "tests/platform/desktop/shown_picture.h"
#include "tests/platform/desktop/tray_stand_in.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/support/modal_task.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using zk::test::Await;
using zk::test::WindowThread;
using zk::test::XServer;

constexpr int kName = 10, kNote = 11;

class DesktopTest : public zk::test::DisplayTest {};

// Asked for the desktop without a display, a program is told there is
// none (rather than left headless with windows no one can answer).
TEST(DesktopHostTest, WithoutADisplayTheAskForTheDesktopFails) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv(zk::desktop::kDesktopVariable, "1", 1);
  std::string problem;
  EXPECT_EQ(zk::desktop::DesktopHost::Start(problem), nullptr);
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(zk::desktop::DesktopHost::StartFromEnvironment().has_value());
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

TEST_F(DesktopTest, TextTypedOnTheDisplayReachesTheEditField) {
  Typed typed;
  const DialogTemplate form = Form();
  WindowThread owner([&] {
    return CreateDialogIndirectParamW(nullptr, &form, nullptr, &FormProcedure, reinterpret_cast<LPARAM>(&typed));
  });
  ASSERT_NE(owner.Window(), nullptr);
  // A display alone does not take a program off headless.
  ::unsetenv(zk::desktop::kDesktopVariable);
  const auto headless = zk::desktop::DesktopHost::StartFromEnvironment();
  ASSERT_TRUE(headless.has_value());
  EXPECT_EQ(*headless, nullptr);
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
    const auto view = zk::windows::driver::ViewOf(owner.Window());
    if (!view || !view->Control(kNote)->focused) return false;
    const auto drawn = zk::test::ShownPicture(owner.Window());
    return shot && drawn && shot->rgb == drawn->rgb;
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

// The selection the user makes in a field through the display: Shift with
// the caret keys grows it and the window shows it highlighted, typing and
// Backspace replace it, a click collapses it; a click on a multi-line
// field's second line puts the caret there, and the window shows it there.
TEST_F(DesktopTest, TheSelectionMadeOnTheDisplayShowsAndTypingReplacesIt) {
  DialogTemplate form = Form();
  form.cy = 100;
  form.items[2] = {ControlClass::kEdit, kNote, u"", ES_MULTILINE | WS_TABSTOP, 50, 26, 120, 40};
  form.items[3].y = 76;
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &FormProcedure, 0); });
  ASSERT_NE(owner.Window(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Card owner");
  ASSERT_TRUE(window);

  auto text = [&](int id) {
    WCHAR buffer[64];
    GetDlgItemTextW(owner.Window(), id, buffer, 64);
    return std::u16string(buffer);
  };
  auto selection = [&](int id) {
    DWORD start = 0, end = 0;
    SendMessageW(GetDlgItem(owner.Window(), id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return std::pair<DWORD, DWORD>(start, end);
  };
  const auto field = zk::windows::ItemRect(form.items[1]);
  // Highlighted pixels the window shows inside the field.
  auto highlighted = [&] {
    const auto shot = server_->Screenshot(*window);
    int count = 0;
    for (int y = field.top; shot && y < field.bottom; ++y) {
      for (int x = field.left; x < field.right; ++x) {
        const auto at = (static_cast<std::size_t>(y) * shot->width + static_cast<std::size_t>(x)) * 3;
        if (shot->rgb[at] == 0 && shot->rgb[at + 1] == 120 && shot->rgb[at + 2] == 215) ++count;
      }
    }
    return count;
  };
  ASSERT_TRUE(server_->Click(*window, (field.left + field.right) / 2, (field.top + field.bottom) / 2));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "Card 42"}));
  ASSERT_TRUE(Await([&] { return text(kName) == u"Card 42"; })) << zk::text::Narrow(text(kName));
  EXPECT_EQ(highlighted(), 0);
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "30", "shift+Left", "shift+Left"}));
  EXPECT_TRUE(Await([&] { return selection(kName) == std::pair<DWORD, DWORD>(5, 7); }));
  EXPECT_TRUE(Await([&] { return highlighted() > 20; }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "X"}));
  EXPECT_TRUE(Await([&] { return text(kName) == u"Card X"; })) << zk::text::Narrow(text(kName));
  EXPECT_TRUE(Await([&] { return highlighted() == 0; }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "30", "shift+Home"}));
  EXPECT_TRUE(Await([&] { return selection(kName) == std::pair<DWORD, DWORD>(0, 6); }));
  // A click without Shift left of the text leaves nothing selected.
  ASSERT_TRUE(server_->Click(*window, field.left + 2, (field.top + field.bottom) / 2));
  EXPECT_TRUE(Await([&] { return selection(kName) == std::pair<DWORD, DWORD>(0, 0); }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "30", "shift+End", "BackSpace"}));
  EXPECT_TRUE(Await([&] { return text(kName).empty(); })) << zk::text::Narrow(text(kName));

  // The multi-line field: a click right of its second line's text puts the
  // caret at that line's end, drawn on that line.
  const auto note = zk::windows::ItemRect(form.items[2]);
  ASSERT_TRUE(SetDlgItemTextW(owner.Window(), kNote, u"first\r\nsecond\r\nthird"));
  ASSERT_TRUE(server_->Click(*window, note.right - 6, note.top + 2 + 14 + 7));
  EXPECT_TRUE(Await([&] { return selection(kNote) == std::pair<DWORD, DWORD>(13, 13); }));
  const auto view = zk::windows::driver::ViewOf(owner.Window());
  ASSERT_TRUE(view);
  const auto caret =
      zk::windows::CaretRect(owner.Window(), *view->Control(kNote), form.items[2], zk::windows::TopOrigin());
  ASSERT_TRUE(caret);
  EXPECT_GT(caret->top, note.top + 2 + 7);
  EXPECT_LT(caret->top, note.top + 2 + 2 * 14);
  // The window shows the caret there: dark on the caret's column, and the
  // picture elsewhere as drawn.
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*window);
    if (!shot) return false;
    const auto at = (static_cast<std::size_t>((caret->top + caret->bottom) / 2) * shot->width +
                     static_cast<std::size_t>(caret->left)) * 3;
    return shot->rgb[at] < 80 && shot->rgb[at + 1] < 80 && shot->rgb[at + 2] < 80;
  }));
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
  zk::test::ModalTask answer([&] { return PropertySheetW(&header); });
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
  const HWND shown = parts[1].first;
  const auto origin = parts[1].second;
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
  const auto tabView = *zk::windows::driver::ViewOf(sheet)->Control(kSheetTabId);
  int tabX = strip.left;
  while (tabX < strip.right &&
         zk::windows::TabHitAt(sheet, tabView, *tabs, zk::windows::TopOrigin(), tabX, strip.top + 5).tab != 1) {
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

// A tray host on the test's display, at its top right.
bool StartTray(XServer& server, const std::filesystem::path& trayer) {
  return server.Launch(trayer, {"--edge", "top", "--align", "right", "--SetDockType", "false", "--SetPartialStrut",
                                "false", "--widthtype", "request", "--height", "24"});
}

// A window of a class of its own, run by `procedure`, with notification
// icon `id` tipped `tip` and calling back with kIconMessage; null when
// either cannot be made.
HWND IconWindow(const char16_t* className, WNDPROC procedure, UINT id, const char16_t* tip) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = className;
  if (RegisterClassW(&windowClass) == 0) return nullptr;
  HWND window = CreateWindowExW(0, className, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = id;
  icon.uFlags = NIF_MESSAGE | NIF_TIP;
  icon.uCallbackMessage = kIconMessage;
  std::u16string(tip).copy(icon.szTip, 127);
  return Shell_NotifyIconW(NIM_ADD, &icon) ? window : nullptr;
}

TEST_F(DesktopTest, ANotificationIconDocksInTheTrayAndTakesADoubleClick) {
  const auto trayer = zk::test::FindProgram("trayer");
  if (!trayer) GTEST_SKIP() << "no tray host installed (scripts/packages.txt)";
  ASSERT_TRUE(StartTray(*server_, *trayer));
  WindowThread owner([] { return IconWindow(u"IconOwner", &IconOwnerProcedure, kIconId, u"Sarnel status"); });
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

// A tray host of the test's own that has taken the tray before the host
// starts, and the icon the host asked it to dock.
class TrayStandInTest : public DesktopTest {
 protected:
  // Starts an icon owner of window class `className` and the host; the
  // icon's window once the host has asked the tray for it.
  std::optional<zk::test::XWindow> Docked(const char16_t* className, const char16_t* tip) {
    tray_ = zk::test::TrayStandIn::Take(server_->Name());
    if (!tray_) return std::nullopt;
    owner_ = std::make_unique<WindowThread>([=] { return IconWindow(className, &IconOwnerProcedure, kIconId, tip); });
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    if (owner_->Window() == nullptr || !host_) return std::nullopt;
    std::map<zk::test::XWindow, int> requests;
    if (!Await([&] { return !(requests = tray_->DockRequests()).empty(); })) return std::nullopt;
    return requests.begin()->first;
  }

  std::unique_ptr<zk::test::TrayStandIn> tray_;
  std::unique_ptr<WindowThread> owner_;  // ends after the host
  std::unique_ptr<zk::desktop::DesktopHost> host_;
};

// A tray host announces itself just after it has taken the tray: a host
// that found the tray taken and asked already must not ask again, or the
// tray host embeds the icon twice and loses it.
TEST_F(TrayStandInTest, ATrayHostsAnnouncementAfterTheIconAskedAsksItNoMore) {
  {
    std::lock_guard guard(iconClicks.lock);
    iconClicks.seen.clear();
  }
  const auto icon = Docked(u"AnnouncedOwner", u"Announced");
  ASSERT_TRUE(icon);
  tray_->Announce();
  // The host reads the announcement before the press sent after it.
  tray_->Press(*icon, 1);
  ASSERT_TRUE(Await([&] {
    std::lock_guard guard(iconClicks.lock);
    return !iconClicks.seen.empty();
  }));
  EXPECT_EQ(tray_->DockRequests(), (std::map<zk::test::XWindow, int>{{*icon, 1}}));
}

// A tray host that goes hands the icon back to the root; the next one to
// take the tray gets it, even with the window the last one had.
TEST_F(TrayStandInTest, AnIconDocksAgainInTheNextTrayHost) {
  const auto icon = Docked(u"RedockedOwner", u"Redocked");
  ASSERT_TRUE(icon);
  tray_->Embed(*icon);
  ASSERT_TRUE(Await([&] { return server_->ParentOf(*icon).has_value(); }));
  tray_.reset();
  ASSERT_TRUE(Await([&] { return !server_->ParentOf(*icon).has_value(); }));
  auto next = zk::test::TrayStandIn::Take(server_->Name());
  ASSERT_TRUE(next);
  next->Announce();
  EXPECT_TRUE(Await([&] { return next->DockRequests()[*icon] == 1; }));
}

// What a dialog's procedure heard: notifications and scroll requests.
struct Heard {
  std::mutex lock;
  std::vector<std::pair<int, WORD>> commands;  // (control, code)
  std::vector<std::pair<WORD, WORD>> scrolls;  // (request, position)

  std::vector<std::pair<int, WORD>> Commands() {
    std::lock_guard guard(lock);
    return commands;
  }
  std::vector<std::pair<WORD, WORD>> Scrolls() {
    std::lock_guard guard(lock);
    return scrolls;
  }
};

constexpr int kColour = 50, kSpeed = 51, kPrinters = 52, kFinish = 53;

INT_PTR ControlsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    for (const char16_t* colour : {u"Red", u"Green", u"Blue"}) {
      SendDlgItemMessageW(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
    }
    for (const char16_t* finish : {u"Gloss", u"Matte"}) {
      SendDlgItemMessageW(dialog, kFinish, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
    }
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETRANGE, TRUE, MakeRange(0, 10));
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETPAGESIZE, 0, 2);
    HWND view = GetDlgItem(dialog, kPrinters);
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    LVCOLUMNW column{LVCF_TEXT, 0, 80, const_cast<WCHAR*>(u"Printer"), 0, 0};
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (const char16_t* name : {u"ZK-710", u"ZK-710 (2)", u"ZK-710 (3)"}) {
      LVITEMW item{LVIF_TEXT, 99, 0, 0, 0, const_cast<WCHAR*>(name), 0, 0, 0};
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    return TRUE;
  }
  auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (heard == nullptr) return FALSE;
  std::lock_guard guard(heard->lock);
  if (message == WM_COMMAND && CommandId(wParam) == kColour) heard->commands.emplace_back(kColour, CommandCode(wParam));
  if (message == WM_HSCROLL) heard->scrolls.emplace_back(static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16));
  return FALSE;
}

DialogTemplate ControlsForm() {
  DialogTemplate form;
  form.caption = u"Printing options";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 150;
  form.items = {
      {ControlClass::kComboBox, kColour, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 90, 60},
      {ControlClass::kTrackbar, kSpeed, u"", WS_TABSTOP, 10, 80, 180, 15},
      {ControlClass::kListView, kPrinters, u"", LVS_REPORT | WS_TABSTOP, 110, 10, 80, 60},
      {ControlClass::kComboBox, kFinish, u"", CBS_DROPDOWN | WS_TABSTOP, 10, 100, 90, 45},
  };
  return form;
}

// The options form on a thread of its own, mirrored on the test's display.
class OptionsOnTheDisplayTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner_ = std::make_unique<WindowThread>([this] {
      return CreateDialogIndirectParamW(nullptr, &form_, nullptr, &ControlsProcedure, reinterpret_cast<LPARAM>(&heard_));
    });
    ASSERT_NE(owner_->Window(), nullptr);
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
    window_ = server_->FindWindow("Printing options");
    ASSERT_TRUE(window_);
  }

  Heard heard_;
  const DialogTemplate form_ = ControlsForm();
  std::unique_ptr<WindowThread> owner_;  // ends after the host
  std::unique_ptr<zk::desktop::DesktopHost> host_;
  std::optional<zk::test::XWindow> window_;
};

TEST_F(OptionsOnTheDisplayTest, AComboBoxsListDropsDownAndTakesAClickOrTheKeys) {
  const DialogTemplate& form = form_;
  Heard& heard = heard_;
  const auto& window = window_;
  HWND dialog = owner_->Window();
  auto combo = [&] { return zk::windows::driver::ViewOf(dialog)->Control(kColour)->state; };
  const auto box = zk::windows::HitRect(form.items[0]);

  // A click on the closed box drops the list down, in a window of its own
  // under the box, showing the list as the renderer draws it.
  ASSERT_TRUE(server_->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  EXPECT_TRUE(Await([&] { return combo().dropped; }));
  const auto list = server_->FindWindow("Drop-down list");
  ASSERT_TRUE(list);
  const auto place = zk::windows::DropListRect(form.items[0]);
  const int width = place.right - place.left, height = place.bottom - place.top;
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*list);
    const auto drawn = zk::windows::RenderDropList(dialog, combo(), -1, width, height);
    return shot && drawn && shot->rgb == drawn->rgb;
  }));
  // A click on the third row chooses it and closes the list.
  ASSERT_TRUE(server_->Click(*list, width / 2, [] {
    int y = 0;
    while (zk::windows::DropRowAt(y) != 2) ++y;
    return y + 4;
  }()));
  EXPECT_TRUE(Await([&] { return !combo().dropped && combo().selection == 2; }));
  const std::vector<std::pair<int, WORD>> chosen{{kColour, CBN_DROPDOWN}, {kColour, CBN_SELCHANGE},
                                                 {kColour, CBN_CLOSEUP}};
  EXPECT_TRUE(Await([&] { return heard.Commands() == chosen; }));
  EXPECT_EQ(heard.Commands(), chosen);
  EXPECT_EQ(zk::windows::driver::ViewOf(dialog)->Text(kColour), u"Blue");

  // Opened again: the arrows move the choice through it and Enter closes
  // it; Escape closes it with the choice where the arrows left it.
  ASSERT_TRUE(server_->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  EXPECT_TRUE(Await([&] { return combo().dropped; }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Up", "Up", "Return"}));
  EXPECT_TRUE(Await([&] { return !combo().dropped && combo().selection == 0; }));
  // Elsewhere on the box: a move onto where the pointer is would never end.
  ASSERT_TRUE(server_->Click(*window, (box.left + box.right) / 2 + 3, (box.top + box.bottom) / 2));
  EXPECT_TRUE(Await([&] { return combo().dropped; }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Down", "Escape"}));
  EXPECT_TRUE(Await([&] { return !combo().dropped; }));
  EXPECT_EQ(combo().selection, 1);

  // A combo box with a field of its own drops down from its button, and
  // the item chosen fills its field.
  const auto field = zk::windows::HitRect(form.items[3]);
  ASSERT_TRUE(server_->Click(*window, field.right - 4, (field.top + field.bottom) / 2));
  const auto finishList = server_->FindWindow("Drop-down list");
  ASSERT_TRUE(finishList);
  const auto finishPlace = zk::windows::DropListRect(form.items[3]);
  ASSERT_TRUE(server_->Click(*finishList, (finishPlace.right - finishPlace.left) / 2, [] {
    int y = 0;
    while (zk::windows::DropRowAt(y) != 1) ++y;
    return y + 4;
  }()));
  EXPECT_TRUE(Await([&] {
    const auto view = zk::windows::driver::ViewOf(dialog);
    return view->Text(kFinish) == u"Matte" && !view->Control(kFinish)->state.dropped;
  }));
  // The item chosen comes selected whole, as an edit field's text after
  // Tab; after End the field takes typing after its text, a character at a
  // time, and shows its caret there.
  EXPECT_TRUE(Await([&] {
    const auto finish = *zk::windows::driver::ViewOf(dialog)->Control(kFinish);
    return finish.selectionStart == 0 && finish.selectionEnd == 5;
  }));
  ASSERT_TRUE(server_->XdoTool({"key", "End"}));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", " silk"}));
  ASSERT_TRUE(server_->XdoTool({"key", "BackSpace"}));
  EXPECT_TRUE(Await([&] { return zk::windows::driver::ViewOf(dialog)->Text(kFinish) == u"Matte sil"; }))
      << zk::text::Narrow(zk::windows::driver::ViewOf(dialog)->Text(kFinish));
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*window);
    const auto view = zk::windows::driver::ViewOf(dialog);
    const auto caret = zk::windows::CaretRect(dialog, *view->Control(kFinish), form.items[3], zk::windows::TopOrigin());
    if (!shot || !caret) return false;
    const auto at = (static_cast<std::size_t>(caret->top + 2) * shot->width + static_cast<std::size_t>(caret->left)) * 3;
    return shot->rgb[at] == 0 && shot->rgb[at + 1] == 0 && shot->rgb[at + 2] == 0 && caret->left > field.left + 20;
  }));
}

// The keys of a combo box on the display: F4 and Alt+Down drop its list
// and close it, the arrows in the open list move the choice and the field
// with it, Tab closes the list and moves on, and typing reaches a field
// whose list is open.
TEST_F(OptionsOnTheDisplayTest, AComboBoxsListOpensByTheKeysAndItsFieldFollowsTheArrows) {
  const DialogTemplate& form = form_;
  const auto& window = window_;
  HWND dialog = owner_->Window();
  auto view = [&] { return *zk::windows::driver::ViewOf(dialog); };
  auto combo = [&] { return view().Control(kColour)->state; };
  // The dialog opens with the focus on its first tab stop, the colours.
  ASSERT_TRUE(Await([&] { return view().Control(kColour)->focused; }));

  ASSERT_TRUE(server_->XdoTool({"key", "F4"}));
  EXPECT_TRUE(Await([&] { return combo().dropped; }));
  const auto list = server_->FindWindow("Drop-down list");
  ASSERT_TRUE(list);
  // The arrows move the choice while the list stays open; the closed box
  // shows it, and the list highlights it.
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Down", "Down"}));
  EXPECT_TRUE(Await([&] { return combo().selection == 1 && view().Text(kColour) == u"Green"; }));
  EXPECT_TRUE(combo().dropped);
  const auto place = zk::windows::DropListRect(form.items[0]);
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*list);
    const auto drawn =
        zk::windows::RenderDropList(dialog, combo(), 1, place.right - place.left, place.bottom - place.top);
    return shot && drawn && shot->rgb == drawn->rgb;
  }));
  ASSERT_TRUE(server_->XdoTool({"key", "F4"}));
  EXPECT_TRUE(Await([&] { return !combo().dropped; }));
  EXPECT_EQ(combo().selection, 1);
  // Alt+Down drops it again; Up, then Tab: the list closes with the choice
  // and the focus goes on to the trackbar.
  ASSERT_TRUE(server_->XdoTool({"key", "alt+Down"}));
  EXPECT_TRUE(Await([&] { return combo().dropped; }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Up", "Tab"}));
  EXPECT_TRUE(Await([&] { return !combo().dropped && view().Control(kSpeed)->focused; }));
  EXPECT_EQ(combo().selection, 0);
  EXPECT_EQ(view().Text(kColour), u"Red");

  // A box with a field: Alt+Down opens its list, Down fills the field,
  // typing replaces it there with the list open; Tab closes the list.
  const auto field = zk::windows::HitRect(form.items[3]);
  ASSERT_TRUE(server_->Click(*window, field.left + 6, (field.top + field.bottom) / 2));
  EXPECT_TRUE(Await([&] { return view().Control(kFinish)->focused; }));
  ASSERT_TRUE(server_->XdoTool({"key", "alt+Down"}));
  EXPECT_TRUE(Await([&] { return view().Control(kFinish)->state.dropped; }));
  ASSERT_TRUE(server_->XdoTool({"key", "Down"}));
  EXPECT_TRUE(Await([&] { return view().Text(kFinish) == u"Gloss"; }));
  ASSERT_TRUE(server_->XdoTool({"type", "--delay", "30", "Silk"}));
  EXPECT_TRUE(Await([&] { return view().Text(kFinish) == u"Silk"; })) << zk::text::Narrow(view().Text(kFinish));
  EXPECT_TRUE(view().Control(kFinish)->state.dropped);
  ASSERT_TRUE(server_->XdoTool({"key", "Tab"}));
  EXPECT_TRUE(Await([&] { return !view().Control(kFinish)->state.dropped && !view().Control(kFinish)->focused; }));
  EXPECT_EQ(view().Text(kFinish), u"Silk");
}

TEST_F(OptionsOnTheDisplayTest, ATrackbarTakesDragsAndPageClicksAndAListViewRowsChecks) {
  const DialogTemplate& form = form_;
  Heard& heard = heard_;
  const auto& window = window_;
  HWND dialog = owner_->Window();
  auto state = [&](int id) { return zk::windows::driver::ViewOf(dialog)->Control(id)->state; };
  const std::string id = std::to_string(*window);

  // The thumb dragged from 0 to where 7 lies.
  const auto thumb = zk::windows::TrackbarThumb(state(kSpeed), form.items[1], zk::windows::TopOrigin());
  const int y = (thumb.top + thumb.bottom) / 2;
  auto seven = state(kSpeed);
  seven.position = 7;
  const auto there = zk::windows::TrackbarThumb(seven, form.items[1], zk::windows::TopOrigin());
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string((thumb.left + thumb.right) / 2),
                                std::to_string(y), "mousedown", "1", "mousemove", "--sync", "--window", id,
                                std::to_string((there.left + there.right) / 2), std::to_string(y), "mouseup", "1"}));
  EXPECT_TRUE(Await([&] { return state(kSpeed).position == 7; }));
  // A click on the channel before the thumb goes a page back.
  ASSERT_TRUE(server_->Click(*window, there.left - 10, y));
  EXPECT_TRUE(Await([&] { return state(kSpeed).position == 5; }));
  const std::vector<std::pair<WORD, WORD>> told{{TB_THUMBTRACK, 7}, {TB_THUMBPOSITION, 7}, {TB_ENDTRACK, 0},
                                                {TB_PAGEUP, 0},     {TB_ENDTRACK, 0}};
  EXPECT_TRUE(Await([&] { return heard.Scrolls() == told; }));
  EXPECT_EQ(heard.Scrolls(), told);

  // A click on the second row's check box checks it; one on the third
  // row's name selects that row.
  const auto view = zk::windows::ItemRect(form.items[2]);
  auto rowAt = [&](int row, bool checkBox) {
    for (int py = view.top; py < view.bottom; ++py) {
      for (int px = view.left; px < view.right; ++px) {
        const auto hit = zk::windows::ListViewHitAt(state(kPrinters), form.items[2], zk::windows::TopOrigin(), px, py);
        if (hit.row == row && hit.checkBox == checkBox) return std::pair(px + 2, py + 2);
      }
    }
    return std::pair(-1, -1);
  };
  const auto [boxX, boxY] = rowAt(1, true);
  ASSERT_GE(boxX, 0);
  ASSERT_TRUE(server_->Click(*window, boxX, boxY));
  EXPECT_TRUE(Await([&] { return state(kPrinters).rowChecked == std::vector<bool>{false, true, false}; }));
  const auto [nameX, nameY] = rowAt(2, false);
  ASSERT_GE(nameX, 0);
  ASSERT_TRUE(server_->Click(*window, nameX + 10, nameY));
  EXPECT_TRUE(Await([&] { return state(kPrinters).rowSelected == std::vector<bool>{false, false, true}; }));
  EXPECT_EQ(state(kPrinters).rowChecked, (std::vector<bool>{false, true, false}));
}

// The icon's program shows its menu when the icon's button comes up, as
// programs do, and keeps what was chosen.
constexpr UINT kMenuIconId = 4;
constexpr UINT_PTR kOpen = 1, kPause = 2, kExit = 3;
std::atomic<int> menuChoice{-1};

LRESULT MenuOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kIconMessage && wParam == kMenuIconId && lParam == WM_RBUTTONUP) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpen, u"&Open status");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, kPause, u"&Pause printing");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, kExit, u"E&xit");
    SetMenuDefaultItem(menu, 0, TRUE);
    // At the pointer, as the status monitor puts it.
    POINT at{};
    GetCursorPos(&at);
    menuChoice.store(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, window, nullptr));
    DestroyMenu(menu);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DesktopTest, ARightClickOnTheDockedIconShowsItsMenuAndTheChoiceReachesTheProgram) {
  const auto trayer = zk::test::FindProgram("trayer");
  if (!trayer) GTEST_SKIP() << "no tray host installed (scripts/packages.txt)";
  ASSERT_TRUE(StartTray(*server_, *trayer));
  WindowThread owner([] { return IconWindow(u"MenuOwner", &MenuOwnerProcedure, kMenuIconId, u"Card printer"); });
  ASSERT_NE(owner.Window(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto icon = server_->FindWindow("Card printer");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(Await([&] { return server_->ParentOf(*icon).has_value(); }));
  // Each at a point of its own: a move onto where the pointer is would
  // never end.
  int clicks = 0;
  auto rightClick = [&] {
    const std::string x = std::to_string(4 + clicks++);
    return server_->XdoTool({"mousemove", "--sync", "--window", std::to_string(*icon), x, "4", "click", "3"})
        .has_value();
  };
  auto tracked = [] {
    const auto open = zk::windows::OpenMenus();
    return open.empty() ? std::optional<zk::windows::MenuView>() : open.front();
  };
  // The menu closed in the model and gone from the display: until then it
  // holds the pointer, and the next right click would be its.
  auto closed = [&] {
    return !tracked().has_value() && !server_->Shown("Menu");
  };

  // The menu shows where the model placed it, drawn as the renderer draws it.
  ASSERT_TRUE(rightClick());
  const auto menu = server_->FindWindow("Menu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(Await([&] { return tracked().has_value(); }));
  const auto view = *tracked();
  // Its corner is where the display had the pointer when it was clicked.
  const auto where = server_->XdoTool({"getmouselocation", "--shell"});
  ASSERT_TRUE(where);
  int pointerX = -1, pointerY = -1;
  ASSERT_EQ(std::sscanf(where->c_str(), "X=%d\nY=%d", &pointerX, &pointerY), 2) << *where;
  // The display is the model's screen: the menu, too wide for the room
  // right of the pointer, turns round it and stays on the display.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(view.rect.right, pointerX);
  EXPECT_EQ(view.rect.top, pointerY);
  EXPECT_TRUE(view.items[0].isDefault);
  // The host told the model where the tray is: the strip along the
  // display's top, its area holding the icon.
  const auto taskbar = zk::windows::Taskbar();
  EXPECT_EQ(taskbar.taskbar.left, 0);
  EXPECT_EQ(taskbar.taskbar.top, 0);
  EXPECT_EQ(taskbar.taskbar.right, 1024);
  EXPECT_EQ(taskbar.taskbar.bottom, taskbar.notifyArea.bottom);
  EXPECT_TRUE(pointerX >= taskbar.notifyArea.left && pointerX < taskbar.notifyArea.right &&
              pointerY >= taskbar.notifyArea.top && pointerY < taskbar.notifyArea.bottom);
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*menu);
    const auto drawn = zk::windows::RenderMenu(view, -1);
    return shot && drawn && shot->rgb == drawn->rgb;
  }));
  // A click on the greyed item chooses nothing; one on Pause chooses it.
  auto rowOf = [&](std::size_t index) {
    int y = 0;
    while (zk::windows::MenuItemAt(view, y) != static_cast<int>(index)) ++y;
    return y + zk::windows::kMenuItemHeight / 2;
  };
  ASSERT_TRUE(server_->Click(*menu, 40, rowOf(3)));
  ASSERT_TRUE(server_->Click(*menu, 40, rowOf(2)));
  EXPECT_TRUE(Await([] { return menuChoice.load() == static_cast<int>(kPause); }));
  EXPECT_TRUE(Await(closed));

  // The keys are the open menu's wherever the pointer is (here still on the
  // icon): the arrows pass over the separator, onto the greyed item (where
  // Enter chooses nothing) and round to the first, and Enter chooses;
  // Escape dismisses with no choice. The letter an item marks chooses it,
  // with Alt or without; a greyed item's only takes the highlight. Home and
  // End go to the first and the last item.
  const std::pair<std::vector<std::string>, int> rounds[] = {
      {{"Down", "Down", "Down", "Return", "Down", "Down", "Return"}, static_cast<int>(kPause)},
      {{"Escape"}, 0},
      {{"p"}, static_cast<int>(kPause)},
      {{"alt+o"}, static_cast<int>(kOpen)},
      {{"x", "Return", "Escape"}, 0},
      {{"End", "Return", "Up", "Return"}, static_cast<int>(kPause)},
      {{"End", "Home", "Return"}, static_cast<int>(kOpen)}};
  for (const auto& [keys, choice] : rounds) {
    SCOPED_TRACE(keys.back());
    menuChoice.store(-1);
    ASSERT_TRUE(rightClick());
    ASSERT_TRUE(server_->FindWindow("Menu"));
    std::vector<std::string> arguments{"key", "--delay", "40"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    ASSERT_TRUE(server_->XdoTool(arguments));
    const int chosen = choice;
    EXPECT_TRUE(Await([&] { return menuChoice.load() == chosen; }));
    EXPECT_TRUE(Await(closed));
  }
  // The greyed item its letter highlights shows lit, its text grey.
  menuChoice.store(-1);
  ASSERT_TRUE(rightClick());
  const auto greyed = server_->FindWindow("Menu");
  ASSERT_TRUE(greyed);
  ASSERT_TRUE(server_->XdoTool({"key", "x"}));
  ASSERT_TRUE(Await([&] { return tracked() && tracked()->highlighted == 3; }));
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*greyed);
    const auto drawn = zk::windows::RenderMenu(view, 3);
    return shot && drawn && shot->rgb == drawn->rgb;
  }));
  ASSERT_TRUE(server_->XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Await([] { return menuChoice.load() == 0; }));
  EXPECT_TRUE(Await(closed));
  // A press outside every window of the host (on the desktop's corner)
  // dismisses the menu with no choice.
  menuChoice.store(-1);
  ASSERT_TRUE(rightClick());
  ASSERT_TRUE(server_->FindWindow("Menu"));
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "3", "765", "click", "1"}));
  EXPECT_TRUE(Await([] { return menuChoice.load() == 0; }));
  EXPECT_TRUE(Await([&] { return !tracked().has_value(); }));
  // Without the host the model has its own screen and taskbar again.
  host.reset();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(zk::windows::Taskbar().taskbar.top, GetSystemMetrics(SM_CYSCREEN) - 40);
}

// A form of controls moved by clicks and drags: a scroll bar, an up-down
// control, a vertical trackbar and a list view.
constexpr int kOffset = 60, kCount = 61, kCountSpin = 62, kHeat = 63, kCards = 64;

struct Moves {
  std::mutex lock;
  std::vector<std::tuple<UINT, WORD, WORD>> told;  // (message, request, position)

  std::vector<std::tuple<UINT, WORD, WORD>> Take() {
    std::lock_guard guard(lock);
    return std::exchange(told, {});
  }
};
Moves moves;

INT_PTR MovesProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    const SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 40, 0};
    SetScrollInfo(GetDlgItem(dialog, kOffset), SB_CTL, &info, TRUE);
    SendDlgItemMessageW(dialog, kCountSpin, UDM_SETRANGE32, 0, 9);
    SendDlgItemMessageW(dialog, kCountSpin, UDM_SETPOS32, 0, 3);
    SendDlgItemMessageW(dialog, kHeat, TBM_SETRANGE, TRUE, MakeRange(0, 8));
    HWND view = GetDlgItem(dialog, kCards);
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    LVCOLUMNW column{LVCF_TEXT, 0, 80, const_cast<WCHAR*>(u"Card"), 0, 0};
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (const char16_t* name : {u"Front", u"Back", u"Both"}) {
      LVITEMW item{LVIF_TEXT, 99, 0, 0, 0, const_cast<WCHAR*>(name), 0, 0, 0};
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    return TRUE;
  }
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    std::lock_guard guard(moves.lock);
    moves.told.emplace_back(message, static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16));
  }
  return FALSE;
}

TEST_F(DesktopTest, ScrollBarsUpDownsAVerticalTrackbarAndAListsKeysTakeTheUsersMoves) {
  DialogTemplate form;
  form.caption = u"Card layout";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 130;
  form.items = {
      {ControlClass::kScrollBar, kOffset, u"", SBS_HORZ, 10, 10, 150, 10},
      {ControlClass::kEdit, kCount, u"", WS_TABSTOP, 10, 30, 30, 12},
      {ControlClass::kUpDown, kCountSpin, u"", UDS_SETBUDDYINT | UDS_AUTOBUDDY, 40, 30, 10, 12},
      {ControlClass::kTrackbar, kHeat, u"", TBS_VERT | WS_TABSTOP, 170, 10, 20, 110},
      {ControlClass::kListView, kCards, u"", LVS_REPORT | WS_TABSTOP, 10, 50, 100, 70},
  };
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &MovesProcedure, 0); });
  ASSERT_NE(owner.Window(), nullptr);
  HWND dialog = owner.Window();
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Card layout");
  ASSERT_TRUE(window);
  const std::string id = std::to_string(*window);
  auto control = [&](int item) { return *zk::windows::driver::ViewOf(dialog)->Control(item); };
  moves.Take();

  // The scroll bar's right arrow, then its track left of the thumb.
  const auto bar = zk::windows::ItemRect(form.items[0]);
  const int barY = (bar.top + bar.bottom) / 2;
  ASSERT_TRUE(server_->Click(*window, bar.right - 3, barY));
  using Told = std::vector<std::tuple<UINT, WORD, WORD>>;
  Told told;
  auto heard = [&](const Told& wanted) {
    return Await([&] {
      auto more = moves.Take();
      told.insert(told.end(), more.begin(), more.end());
      return told == wanted;
    });
  };
  EXPECT_TRUE(heard({{WM_HSCROLL, SB_LINEDOWN, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}));
  told.clear();
  ASSERT_TRUE(server_->Click(*window, bar.left + (bar.bottom - bar.top) + 2, barY));
  EXPECT_TRUE(heard({{WM_HSCROLL, SB_PAGEUP, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}));
  told.clear();

  // The up-down control's lower arrow, then its upper one twice.
  const auto spin = zk::windows::ItemRect(form.items[2]);
  ASSERT_TRUE(server_->Click(*window, (spin.left + spin.right) / 2, spin.bottom - 2));
  EXPECT_TRUE(Await([&] { return control(kCount).text == u"2"; })) << zk::text::Narrow(control(kCount).text);
  ASSERT_TRUE(server_->Click(*window, (spin.left + spin.right) / 2 + 1, spin.top + 2, 2));
  EXPECT_TRUE(Await([&] { return control(kCount).text == u"4"; })) << zk::text::Narrow(control(kCount).text);
  // Each arrow's click ends with SB_ENDSCROLL, told after the count shows:
  // the trackbar's moves below are heard once all three have come.
  EXPECT_TRUE(Await([&] {
    auto more = moves.Take();
    told.insert(told.end(), more.begin(), more.end());
    return std::count(told.begin(), told.end(), std::tuple<UINT, WORD, WORD>{WM_VSCROLL, SB_ENDSCROLL, 0}) == 3;
  }));
  told.clear();

  // The vertical trackbar's thumb dragged down: it follows the pointer,
  // tracked at each place, and stays where it is let go.
  auto thumbAt = [&](int position) {
    auto state = control(kHeat).state;
    state.position = position;
    const auto thumb = zk::windows::TrackbarThumb(state, form.items[3], zk::windows::TopOrigin());
    return std::pair((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  };
  const auto [fromX, fromY] = thumbAt(0);
  const auto [halfX, halfY] = thumbAt(3);
  const auto [toX, toY] = thumbAt(6);
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string(fromX), std::to_string(fromY),
                                "mousedown", "1", "mousemove", "--sync", "--window", id, std::to_string(halfX),
                                std::to_string(halfY)}));
  EXPECT_TRUE(Await([&] { return control(kHeat).state.position == 3; }));
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string(toX), std::to_string(toY),
                                "mouseup", "1"}));
  EXPECT_TRUE(Await([&] { return control(kHeat).state.position == 6; }));
  EXPECT_TRUE(Await([&] {
    auto more = moves.Take();
    told.insert(told.end(), more.begin(), more.end());
    return told.size() >= 2 && told.back() == std::tuple<UINT, WORD, WORD>{WM_VSCROLL, TB_ENDTRACK, 0};
  }));
  ASSERT_GE(told.size(), 4u);
  EXPECT_EQ(told.front(), (std::tuple<UINT, WORD, WORD>{WM_VSCROLL, TB_THUMBTRACK, 3}));
  EXPECT_EQ(told[told.size() - 3], (std::tuple<UINT, WORD, WORD>{WM_VSCROLL, TB_THUMBTRACK, 6}));
  EXPECT_EQ(told[told.size() - 2], (std::tuple<UINT, WORD, WORD>{WM_VSCROLL, TB_THUMBPOSITION, 6}));

  // A click on the list's first row, then Down and Space: the second row
  // is selected and checked.
  const auto view = zk::windows::ItemRect(form.items[4]);
  int rowY = view.top;
  while (rowY < view.bottom &&
         zk::windows::ListViewHitAt(control(kCards).state, form.items[4], zk::windows::TopOrigin(), view.left + 40,
                                    rowY).row != 0) {
    ++rowY;
  }
  ASSERT_LT(rowY, view.bottom);
  ASSERT_TRUE(server_->Click(*window, view.left + 40, rowY + 3));
  EXPECT_TRUE(Await([&] { return control(kCards).state.rowSelected == std::vector<bool>{true, false, false}; }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Down", "space"}));
  EXPECT_TRUE(Await([&] {
    const auto state = control(kCards).state;
    return state.rowSelected == std::vector<bool>{false, true, false} &&
           state.rowChecked == std::vector<bool>{false, true, false};
  }));
}

// A tab strip too narrow for its tabs: a click on its right arrow scrolls
// it without picking a tab, and a click then reaches a tab that was hidden.
TEST_F(DesktopTest, ATabStripsArrowScrollsItAndAHiddenTabThenTakesAClick) {
  constexpr int kPages = 12;
  DialogTemplate form;
  form.caption = u"Printer pages";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 180;
  form.cy = 60;
  form.items = {{ControlClass::kTab, kPages, u"", WS_TABSTOP, 10, 10, 160, 40}};
  const std::vector<std::u16string> titles{u"Status", u"Printer settings", u"Retransfer", u"Curl correction",
                                           u"Media", u"Properties", u"Printer selection", u"Other"};
  WindowThread owner([&] {
    HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &FormProcedure, 0);
    for (std::size_t i = 0; dialog != nullptr && i < titles.size(); ++i) {
      TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<WCHAR*>(titles[i].c_str()), 0, 0, 0};
      SendDlgItemMessageW(dialog, kPages, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
    }
    return dialog;
  });
  ASSERT_NE(owner.Window(), nullptr);
  HWND dialog = owner.Window();
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Printer pages");
  ASSERT_TRUE(window);
  auto tabs = [&] { return *zk::windows::driver::ViewOf(dialog)->Control(kPages); };
  const auto strip = zk::windows::ItemRect(form.items[0]);
  const int y = strip.top + 5;
  // Where along the strip the picture shows tab `tab` (-1: nowhere), or
  // with `step` the arrow that scrolls that way.
  auto whereIs = [&](int tab, int step = 0) {
    const auto view = tabs();
    for (int x = strip.left; x < strip.right; ++x) {
      const auto hit = zk::windows::TabHitAt(dialog, view, form.items[0], zk::windows::TopOrigin(), x, y);
      if (step == 0 ? hit.tab == tab : hit.step == step) return x;
    }
    return -1;
  };
  ASSERT_EQ(whereIs(7), -1);
  const int arrow = whereIs(-1, 1);
  ASSERT_GE(arrow, 0);
  for (int clicks = 1; whereIs(7) < 0; ++clicks) {
    ASSERT_LE(clicks, 8);
    ASSERT_TRUE(server_->Click(*window, arrow + 4, y));
    EXPECT_TRUE(Await([&] { return tabs().state.top == clicks; })) << clicks;
    EXPECT_EQ(tabs().state.selection, 0);
  }
  ASSERT_TRUE(server_->Click(*window, whereIs(7) + 4, y));
  EXPECT_TRUE(Await([&] { return tabs().state.selection == 7; }));
}

}  // namespace
