// The program on an X server of the test's own with a tray host: started
// hidden, its notification icon docks in the tray, and a double click on the
// icon through the display brings the real window up, as does the icon's
// menu item "開く(&O)" once the window was minimised.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator/usb_printer.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/remote_driver.h"
#include "platform/windows/render/dialog_render.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/grid_tabs.h"
#include "tests/statusmonitor/item_bytes.h"
#include "statusmonitor/admin_form.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/ipsec_forms.h"
#include "statusmonitor/maintenance_tab.h"
#include "statusmonitor/modal_form.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/property_tab.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/select_tab.h"
#include "statusmonitor/start_up.h"
#include "statusmonitor/status_tab.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using test::Await;

// Where the program's window shows an item of its template: in the units
// of the program's face, or where the template places it in pixels.
windows::PixelRect OnForm(DialogItem item) {
  if (!item.placed) item.placed = windows::PixelBoxOf(item, windows::DialogUnitsOf(std::u16string(kFormFace), kFormPoints));
  return windows::ItemRect(item);
}

// The main window's tab control as the form places it.
windows::PixelRect TabsOnForm() {
  return OnForm({ControlClass::kTab, form::kTabs, u"", 0, form::kTabsX, form::kTabsY, form::kTabsWidth, form::kTabsHeight});
}

constexpr const char* kDriverName = "statusmonitor-desktop";
constexpr const char* kCaption = "ZK-710ステータスモニタ";

class StatusMonitorDesktopTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    if (!test::FindProgram("Xvfb") || !test::FindProgram("xdotool") || !test::FindProgram("trayer")) {
      GTEST_SKIP() << "Xvfb, xdotool or trayer is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
  }

  // The windows the display shows with the program's caption: the icon,
  // and the main window once it is up.
  std::size_t ShownWithCaption() const { return WithCaption().size(); }
  std::vector<Window> WithCaption() const {
    std::vector<Window> found;
    Display* display = XOpenDisplay(server_->Name().c_str());
    if (display == nullptr) return found;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::vector<Window> pending{DefaultRootWindow(display)};
    while (!pending.empty()) {
      const Window window = pending.back();
      pending.pop_back();
      XWindowAttributes attributes{};
      unsigned char* name = nullptr;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
          XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                             &name) == Success &&
          name != nullptr) {
        if (std::string(reinterpret_cast<char*>(name), items) == kCaption) found.push_back(window);
      }
      if (name != nullptr) XFree(name);
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int childCount = 0;
      if (XQueryTree(display, window, &root, &parent, &children, &childCount) != 0) {
        pending.insert(pending.end(), children, children + childCount);
        if (children != nullptr) XFree(children);
      }
    }
    XCloseDisplay(display);
    return found;
  }

  // The printer, and the program started hidden against it with a tray on
  // the display and a driver for the test to act as the user.
  void StartHidden(emu::UsbOptions options = {}, const std::filesystem::path& program = ZK_STATUSMONITOR_PATH) {
    ASSERT_TRUE(server_->Launch(*test::FindProgram("trayer"),
                                {"--edge", "top", "--align", "right", "--SetDockType", "false", "--SetPartialStrut",
                                 "false", "--widthtype", "request", "--height", "24"}));
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    const std::filesystem::path libraries = UsbOnlyLibraries(sysroot_.Path(), ZK_LIBRARY_DIR);
    auto started = test::ChildProcess::Start(
        program, {"-s"},
        {.environment = {"ZK_DESKTOP=1", "DISPLAY=" + server_->Name(), "ZK_LIBDIR=" + libraries.string(),
                         std::string(driver::kRemoteDriverVariable) + "=" + kDriverName},
         .endsWithTest = true});
    ASSERT_TRUE(started);
    program_.emplace(std::move(*started));
    ASSERT_TRUE(Await([&] { return (user_ = driver::RemoteDriver::Connect(kDriverName)).has_value(); }));
  }
  void TearDown() override {
    if (printer_) printer_->Stop();
  }

  // The main window once it is up.
  std::optional<driver::DialogView> Main() {
    for (const auto& dialog : user_->OpenDialogs()) {
      // A user without administrator rights is asked first.
      if (dialog.Text(kMessageBoxTextId).find(u"権限") != std::u16string::npos) user_->Press(dialog.handle, IDOK);
      if (dialog.Control(form::kTabs) != nullptr) return dialog;
    }
    return std::nullopt;
  }

  // The icon's double click opens the window: its X window in `shown`.
  void OpenFromIcon(Window& shown) {
    const auto icon = server_->FindWindow(kCaption);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(Await([&] { return server_->ParentOf(*icon).has_value(); }));
    // A slow start (a sanitizer build) may take the icon's clicks before it
    // listens to them: the user clicks again.
    icon_ = *icon;
    ASSERT_TRUE(DoubleClickIcon());
    for (const Window window : WithCaption()) {
      if (window != *icon) shown = window;
    }
    ASSERT_NE(shown, 0u);
  }

  // The program copied into `folder`, so that its INI file is the test's,
  // and started hidden there.
  void StartCopiedTo(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ZK_STATUSMONITOR_PATH, folder / "ZK710StatusMonitor");
    ASSERT_NO_FATAL_FAILURE(StartHidden({}, folder / "ZK710StatusMonitor"));
  }
  // The window opened from the icon; the first tab takes the focus and the
  // arrow keys move on to the maintenance tab.
  void OpenOnMaintenanceTab(Window& shown) {
    ASSERT_NO_FATAL_FAILURE(OpenFromIcon(shown));
    ASSERT_NO_FATAL_FAILURE(KeysToTab(shown, form::kOtherTab));
  }
  // The tab in front; -1 while the window is not up.
  int TabInFront() {
    const auto main = Main();
    const auto* tabs = main ? main->Control(form::kTabs) : nullptr;
    return tabs != nullptr ? tabs->state.selection : -1;
  }
  // A click on the first tab gives the tabs the focus; Right, typed `tab`
  // times at once, moves on to tab `tab`. Each tab reads the printer before
  // the next key is taken, seconds under load: the wait is for each tab in
  // turn.
  void KeysToTab(Window shown, int tab) {
    const auto tabs = TabsOnForm();
    ASSERT_TRUE(server_->Click(shown, tabs.left + 8, tabs.top + 6));
    std::vector<std::string> keys{"key", "--delay", "40"};
    keys.insert(keys.end(), static_cast<std::size_t>(tab), "Right");
    ASSERT_TRUE(server_->XdoTool(keys));
    for (int reached = 1; reached <= tab; ++reached) {
      ASSERT_TRUE(Await([&] { return TabInFront() >= reached; })) << "tab " << reached << " never came to the front";
    }
  }

  // The text control `id` of the main window shows; "(hidden)" while it
  // or the window is not shown.
  std::u16string ShownText(int id) {
    const auto main = Main();
    const auto* control = main ? main->Control(id) : nullptr;
    return control != nullptr && control->visible ? control->text : std::u16string(u"(hidden)");
  }
  // An item of the printer-selection tab, its own or one the rights guard.
  static DialogItem SelectionTabItem(int id) {
    for (const DialogItem& i : SelectTabItems()) {
      if (i.id == id) return i;
    }
    for (const TabItem& place : RightsTabItems()) {
      if (place.item.id == id) return place.item;
    }
    return DialogItem{};
  }
  // The program in a folder of its own outside the sysroot's drives, whose
  // INI file (the sysroot's system folder's) grants the printer-selection
  // tab's right, its window open on that tab with the printer's name shown.
  void OpenSelectionTab(Window& shown, emu::UsbOptions options = {}) {
    const std::filesystem::path folder = sysroot_.Path() / "program";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ZK_STATUSMONITOR_PATH, folder / "ZK710StatusMonitor");
    std::ofstream(IniPathOf(ProgramSysrootFolder(folder))) << "[ADMIN]\nUSERTAB=7\n";
    ASSERT_NO_FATAL_FAILURE(StartHidden(std::move(options), folder / "ZK710StatusMonitor"));
    ASSERT_NO_FATAL_FAILURE(OpenFromIcon(shown));
    ASSERT_NO_FATAL_FAILURE(KeysToTab(shown, form::kSelectTab));
    ASSERT_TRUE(Await([&] { return ShownText(select_tab::kName) == u"ZK-710"; }))
        << text::Narrow(ShownText(select_tab::kName));
  }
  // The name box: a click after its text, the old name "ZK-710" taken back,
  // `name` typed.
  bool TypeName(Window shown, const std::string& name) {
    const auto box = OnForm(SelectionTabItem(select_tab::kName));
    return server_->Click(shown, box.right - 4, (box.top + box.bottom) / 2) &&
           server_->XdoTool({"key", "--delay", "20", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                             "BackSpace"}) &&
           server_->XdoTool({"type", "--delay", "30", name});
  }

  std::unique_ptr<test::XServer> server_;
  std::unique_ptr<emu::UsbPrinter> printer_;
  std::optional<test::ChildProcess> program_;
  std::optional<driver::RemoteDriver> user_;
  Window icon_ = 0;
  std::set<Window> answered_;  // the boxes KeysToBox gave keys to
  Window lastBox_ = 0;

  // Whether `done` holds within `limit` (a bound, not a delay).
  static bool Within(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The icon's double click opens the window. A slow start (a sanitizer
  // build) may take the icon's first clicks before it listens to them: the
  // user clicks again.
  bool DoubleClickIcon() {
    const auto opened = [&] { return Main().has_value() && ShownWithCaption() == 2; };
    for (int attempt = 0; attempt < 8; ++attempt) {
      // Each at another pixel than the last: a pointer moved to where it
      // is already keeps the synchronous move waiting, and the late click
      // may then reach the program after the test has gone on.
      if (!server_->Click(icon_, 4, 4 + 2 * (attempt % 2), 2)) return false;
      if (Within(opened, std::chrono::seconds(5))) return true;
    }
    return false;
  }
  // Keys for the box the program has just opened over `main`: once the host
  // shows it on the display, it is given the keyboard (keys sent before then
  // would go to the window behind it).
  // `again`: keys for the box given keys last, which did not take them.
  bool KeysToBox(Window main, const std::vector<std::string>& keys, bool again = false) {
    // One box on the display, not one given keys before: a box just
    // answered may still be going while the next one already shows.
    Window box = 0;
    const bool shown = Await([&] {
      std::vector<Window> boxes;
      for (const Window window : WithCaption()) {
        const bool answered = answered_.count(window) != 0 && !(again && window == lastBox_);
        if (window != main && window != icon_ && !answered) boxes.push_back(window);
      }
      box = boxes.size() == 1 ? boxes.front() : 0;
      return box != 0;
    });
    if (!shown || !server_->XdoTool({"windowfocus", "--sync", std::to_string(box)})) return false;
    answered_.insert(box);
    lastBox_ = box;
    std::vector<std::string> arguments{"key", "--delay", "40"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return server_->XdoTool(arguments).has_value();
  }
};

TEST_F(StatusMonitorDesktopTest, TheIconDocksAndItsDoubleClickAndItsMenuOpenTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartHidden());
  const auto mainShown = [&] { return Main().has_value(); };

  const auto icon = server_->FindWindow(kCaption);
  ASSERT_TRUE(icon);
  ASSERT_TRUE(Await([&] { return server_->ParentOf(*icon).has_value(); }));
  EXPECT_FALSE(mainShown());
  EXPECT_EQ(ShownWithCaption(), 1u);

  icon_ = *icon;
  ASSERT_TRUE(DoubleClickIcon());

  // Minimised, the window goes; the icon's menu item "開く(&O)" brings it back.
  const auto main = Main();
  ASSERT_TRUE(main);
  ASSERT_TRUE(user_->Press(main->handle, form::kMinimise));
  EXPECT_TRUE(Await([&] { return !mainShown() && ShownWithCaption() == 1; }));
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", std::to_string(*icon), "5", "4", "click", "3"}));
  const auto menu = server_->FindWindow("Menu");
  ASSERT_TRUE(menu);
  // It opens below the tray at the display's top, its right edge at the
  // tray's, on the display.
  const auto place = [&](Window window) {
    const auto shell = server_->XdoTool({"getwindowgeometry", "--shell", std::to_string(window)});
    int x = -1, y = -1, width = -1, height = -1;
    if (shell) std::sscanf(shell->c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &x, &y, &width, &height);
    return std::array<int, 4>{x, y, width, height};
  };
  const auto menuPlace = place(*menu), iconPlace = place(*icon);
  EXPECT_GE(menuPlace[1], iconPlace[1] + iconPlace[3]);
  EXPECT_LE(menuPlace[1], 30);
  EXPECT_EQ(menuPlace[0] + menuPlace[2], 1024);
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Down", "Return"}));
  EXPECT_TRUE(Await(mainShown));
  EXPECT_TRUE(Await([&] { return ShownWithCaption() == 2; }));
  // On the status tab, where the state caption stands (the version item
  // would show the last tab).
  bool onStatusTab = false;
  for (const auto& dialog : user_->OpenDialogs()) {
    if (const auto* state = dialog.Control(form::kStateLabel)) onStatusTab = state->visible;
  }
  EXPECT_TRUE(onStatusTab);
}

TEST_F(StatusMonitorDesktopTest, TheStateCaptionOfAnErrorIsRedOnTheDisplay) {
  emu::UsbOptions options;
  options.setup.doorOpen = true;
  ASSERT_NO_FATAL_FAILURE(StartHidden(std::move(options)));
  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFromIcon(shown));

  const auto items = StatusTabItems();
  const auto item = std::find_if(items.begin(), items.end(), [](const DialogItem& i) { return i.id == form::kStateLabel; });
  ASSERT_NE(item, items.end());
  const auto box = OnForm(*item);
  const auto redPixels = [&] {
    const auto shot = server_->Screenshot(shown);
    int count = 0;
    for (int y = box.top; shot && y < std::min<int>(box.bottom, shot->height); ++y) {
      for (int x = box.left; x < std::min<int>(box.right, shot->width); ++x) {
        const std::uint8_t* p = shot->rgb.data() + (static_cast<std::size_t>(y) * shot->width + x) * 3;
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++count;
      }
    }
    return count;
  };
  EXPECT_TRUE(Await([&] { return redPixels() > 20; })) << redPixels();
}

TEST_F(StatusMonitorDesktopTest, ThePropertiesTabChosenWithMouseAndKeysShowsThePrintersUnits) {
  emu::UsbOptions options;
  options.setup.firmwareVersion = "4.2";
  options.setup.configNumber = 0x1A;
  options.setup.laminator1 = true;
  options.setup.counters = {777, 0, 1555, 0};
  ASSERT_NO_FATAL_FAILURE(StartHidden(std::move(options)));

  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFromIcon(shown));

  ASSERT_NO_FATAL_FAILURE(KeysToTab(shown, form::kPropertiesTab));
  const auto label = [&](int index) {
    const auto dialog = Main();
    const auto* control = dialog ? dialog->Control(property_tab::Label(index)) : nullptr;
    return control != nullptr && control->visible ? control->text : std::u16string(u"(hidden)");
  };
  EXPECT_TRUE(Await([&] { return label(2) == u"4.2"; })) << text::Narrow(label(2));
  EXPECT_EQ(label(3), u"1A");
  EXPECT_EQ(label(11), u"あり");
  EXPECT_EQ(label(34), u"なし");
  EXPECT_EQ(label(12), u"777");
  EXPECT_EQ(label(13), u"1555");
  EXPECT_EQ(label(26), u"プリンタ発行枚数");
}

TEST_F(StatusMonitorDesktopTest, TheAdministratorDialogOpensFromTheMaintenanceTabAndTakesAClickAndEnter) {
  if (!UserIsAdministrator()) GTEST_SKIP() << "the administrator dialog is for administrators only";
  const std::filesystem::path folder = sysroot_.Path() / "program";
  ASSERT_NO_FATAL_FAILURE(StartCopiedTo(folder));
  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenOnMaintenanceTab(shown));
  const auto adminButton = [] {
    for (const TabItem& place : RightsTabItems()) {
      if (place.item.id == rights_controls::kAdminOpen) return place.item;
    }
    return DialogItem{};
  }();
  ASSERT_TRUE(Await([&] {
    const auto main = Main();
    const auto* button = main ? main->Control(rights_controls::kAdminOpen) : nullptr;
    return button != nullptr && button->visible;
  }));
  const auto button = OnForm(adminButton);
  ASSERT_TRUE(server_->Click(shown, button.left + 6, button.top + 4));

  const auto dialog = server_->FindWindow("管理者設定");
  ASSERT_TRUE(dialog) << "the administrator dialog did not show on the display";
  const DialogTemplate layout = AdminFormTemplate();
  const auto media = std::find_if(layout.items.begin(), layout.items.end(),
                                  [](const DialogItem& item) { return item.id == admin_form::Check(kRightMedia); });
  ASSERT_NE(media, layout.items.end());
  const auto box = OnForm(*media);
  ASSERT_TRUE(server_->Click(*dialog, box.left + 4, box.top + 4));
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  // The program lies outside the sysroot's drives: its file is the system folder's.
  const std::filesystem::path ini = IniPathOf(ProgramSysrootFolder(folder));
  EXPECT_EQ(ini.parent_path(), sysroot::HostPath(sysroot::SystemDirectory()).value());
  EXPECT_TRUE(Await([&] { return ReadProfileText(ini, "ADMIN", "USERTAB", 255) == "4"; }));
  EXPECT_TRUE(Await([&] {
    for (const auto& open : user_->OpenDialogs()) {
      if (open.caption == admin_form::kCaption) return false;
    }
    return true;
  }));
}

TEST_F(StatusMonitorDesktopTest, AFirmwareFileChosenInTheBrowserGoesToThePrinter) {
  // The program in a folder of a drive, its INI file granting the test
  // print, the firmware download and no start warning to every user; the
  // firmware in another folder the user goes to.
  const std::filesystem::path folder = sysroot_.Path() / "c" / "ZK";
  std::filesystem::create_directories(folder);
  std::ofstream(IniPathOf(folder)) << "[ADMIN]\nUSERTAB=ABC\n";
  std::filesystem::create_directories(sysroot_.Path() / "c" / "0firmware");
  std::vector<std::uint8_t> firmware(64'511);
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<std::uint8_t>(i * 31 + 7);
  std::ofstream(sysroot_.Path() / "c" / "0firmware" / "NEW.PRF", std::ios::binary)
      .write(reinterpret_cast<const char*>(firmware.data()), static_cast<std::streamsize>(firmware.size()));
  ASSERT_NO_FATAL_FAILURE(StartCopiedTo(folder));
  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenOnMaintenanceTab(shown));
  const auto control = [&](int id) -> std::optional<driver::ControlView> {
    const auto main = Main();
    const auto* found = main ? main->Control(id) : nullptr;
    if (found == nullptr || !found->visible) return std::nullopt;
    return *found;
  };
  const auto& browser = maintenance_tab::kBrowser;
  // The path box's text; each look asks the program again, and the box may
  // be gone from a look (the window not up yet, or not answering in time).
  const auto path = [&] {
    const auto box = control(browser.path);
    return box ? box->text : std::u16string(u"(hidden)");
  };
  // No firmware in the program's folder.
  ASSERT_TRUE(Await([&] { return path() == u"C:\\ZK\\"; })) << text::Narrow(path());

  const auto place = [](int id) {
    for (const DialogItem& item : MaintenanceTabItems()) {
      if (item.id == id) return OnForm(item);
    }
    for (const TabItem& item : RightsTabItems()) {
      if (item.item.id == id) return OnForm(item.item);
    }
    return windows::PixelRect{};
  };
  // The scroll bar's right arrow slides the folder list 10 pixels left in
  // its frame a click; the drive's root is still the first row where the
  // frame shows it, and Down goes into the first folder under it.
  const auto scroll = place(browser.scroll);
  for (int clicks = 1; clicks <= 3; ++clicks) {
    // Each at another pixel of the arrow: a pointer moved to where it is
    // already would keep the synchronous move waiting.
    ASSERT_TRUE(server_->Click(shown, scroll.right - 2 - clicks, (scroll.top + scroll.bottom) / 2));
    ASSERT_TRUE(Await([&] {
      const auto bar = control(browser.scroll);
      return bar && bar->state.position == clicks;
    }));
  }
  const BrowserArea frame = FolderFrameArea(maintenance_tab::kBrowserArea);
  const auto folders =
      OnForm({ControlClass::kListBox, browser.folders, u"", 0, frame.x, frame.y, frame.cx, frame.cy});
  ASSERT_TRUE(server_->Click(shown, folders.left + 3, folders.top + 6));
  ASSERT_TRUE(Await([&] { return path() == u"C:\\"; })) << text::Narrow(path());
  ASSERT_TRUE(server_->XdoTool({"key", "Down"}));
  ASSERT_TRUE(Await([&] { return path() == u"C:\\0firmware\\NEW.PRF"; })) << text::Narrow(path());
  EXPECT_TRUE(Await([&] {
    const auto files = control(browser.files);
    return files && files->state.items == std::vector<std::u16string>{u"NEW.PRF"};
  }));

  const auto start = place(rights_controls::kFirmwareStart);
  ASSERT_TRUE(server_->Click(shown, start.left + 10, start.top + 5));
  const auto boxSaying = [&](std::u16string_view text) {
    for (const auto& dialog : user_->OpenDialogs()) {
      if (dialog.Text(kMessageBoxTextId) == text) return true;
    }
    return false;
  };
  ASSERT_TRUE(Await([&] { return boxSaying(maintenance_tab::kFirmwareQuestion); }));
  ASSERT_TRUE(KeysToBox(shown, {"Return"}));
  ASSERT_TRUE(Await([&] { return boxSaying(maintenance_tab::kFirmwareDone); }));
  EXPECT_EQ(printer_->State().FirmwareBlockNumbers(), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(printer_->State().Firmware(), firmware);
  // Enter closes the box (pressed again if it came before the box took keys).
  bool closed = false;
  for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
    if (boxSaying(maintenance_tab::kFirmwareDone)) KeysToBox(shown, {"Return"}, attempt > 0);
    closed = Within([&] { return !boxSaying(maintenance_tab::kFirmwareDone); }, std::chrono::seconds(4));
  }
  EXPECT_TRUE(closed);
}

TEST_F(StatusMonitorDesktopTest, APresharedKeyChosenInTheIpsecWindowsOnTheDisplayGoesToThePrinter) {
  // The program in a folder of a drive beside a key file, its INI file
  // granting the printer-selection tab and no start warning to every user.
  const std::filesystem::path folder = sysroot_.Path() / "c" / "ZK";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(ZK_STATUSMONITOR_PATH, folder / "ZK710StatusMonitor");
  std::ofstream(IniPathOf(folder)) << "[ADMIN]\nUSERTAB=7C\n";
  std::ofstream(folder / "site.key") << "0123456789abcdef";
  // IPsec on with certificates: the tab opens the set-up only with IPsec on.
  emu::UsbOptions options;
  options.state = std::make_shared<emu::PrinterState>(options.setup);
  options.state->WriteBuffer(printer::kBufferModeData, printer::buffer::kIpsecMode, std::vector<std::uint8_t>{2, 0, 0, 0});
  ASSERT_NO_FATAL_FAILURE(StartHidden(std::move(options), folder / "ZK710StatusMonitor"));

  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFromIcon(shown));
  ASSERT_NO_FATAL_FAILURE(KeysToTab(shown, form::kSelectTab));
  const auto setupButton = [] {
    for (const TabItem& place : RightsTabItems()) {
      if (place.item.id == rights_controls::kIpsecSetup) return OnForm(place.item);
    }
    return windows::PixelRect{};
  }();
  ASSERT_TRUE(Await([&] {
    const auto main = Main();
    const auto* button = main ? main->Control(rights_controls::kIpsecSetup) : nullptr;
    return button != nullptr && button->visible && button->enabled;
  }));
  ASSERT_TRUE(server_->Click(shown, setupButton.left + 6, setupButton.top + 4));

  // IPsecForm: the first kind is chosen; its "選択..." opens the file window
  // on the key beside the program.
  const auto form = server_->FindWindow("IP Sec設定");
  ASSERT_TRUE(form) << "IPsecForm did not show on the display";
  const auto pressOnForm = [&](int id) {
    const DialogTemplate layout = IpsecFormTemplate();
    for (const DialogItem& item : layout.items) {
      const auto box = OnForm(item);
      if (item.id == id) return server_->Click(*form, box.left + 6, box.top + 4);
    }
    return false;
  };
  ASSERT_TRUE(pressOnForm(ipsec_form::kChoose));
  ASSERT_TRUE(server_->FindWindow("証明書ファイルの選択")) << "the file window did not show on the display";
  const auto pathText = [&] {
    for (const auto& dialog : user_->OpenDialogs()) {
      if (dialog.caption == ipsec_sub_form::kCaption) return dialog.Text(file_dialog::kBrowser.path);
    }
    return std::u16string(u"(no window)");
  };
  ASSERT_TRUE(Await([&] { return pathText() == u"C:\\ZK\\site.key"; })) << text::Narrow(pathText());

  // Enter takes the default "設定": the key goes with its zero byte, then the
  // mode; the file window closes and IPsecForm stays until "閉じる".
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  ASSERT_TRUE(Await([&] { return printer_->State().MaterialLength(printer::buffer::kPresharedKey) == 17u; }));
  ASSERT_TRUE(Await([&] { return pathText() == u"(no window)"; }));
  EXPECT_EQ(printer_->State().Setting(printer::setting::kIpsecMode, emu::SettingSet::kSaved),
            std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1}));
  const auto formOpen = [&] {
    for (const auto& dialog : user_->OpenDialogs()) {
      if (dialog.caption == ipsec_form::kCaption) return true;
    }
    return false;
  };
  EXPECT_TRUE(formOpen());
  // "閉じる" closes it (clicked again if the click came before the window
  // took input again after the file window).
  bool closed = false;
  for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
    if (formOpen()) pressOnForm(ipsec_form::kClose);
    closed = Within([&] { return !formOpen(); }, std::chrono::seconds(4));
  }
  EXPECT_TRUE(closed);
}

TEST_F(StatusMonitorDesktopTest, AReTransferCellClickedAndSetPressedReachThePrinterAsItsItems) {
  // The program in a folder of its own outside the sysroot's drives, whose
  // INI file (the sysroot's system folder's) grants the re-transfer tab's
  // apply button to a user without administrator rights.
  const std::filesystem::path folder = sysroot_.Path() / "program";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(ZK_STATUSMONITOR_PATH, folder / "ZK710StatusMonitor");
  std::ofstream(IniPathOf(ProgramSysrootFolder(folder))) << "[ADMIN]\r\nUSERTAB=2\r\n";
  emu::UsbOptions options;
  options.state = std::make_shared<emu::PrinterState>(options.setup);
  std::vector<std::uint8_t> items;
  for (const auto& [id, value] : {std::pair{76, 5}, std::pair{77, 2}, std::pair{78, 7}}) {
    const auto item = ItemBytes(static_cast<std::uint8_t>(id), {static_cast<std::uint8_t>(value)});
    items.insert(items.end(), item.begin(), item.end());
  }
  ASSERT_EQ(options.state->WriteSettings(items, true), 0u);
  const auto printerState = options.state;
  ASSERT_NO_FATAL_FAILURE(StartHidden(std::move(options), folder / "ZK710StatusMonitor"));
  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFromIcon(shown));

  ASSERT_NO_FATAL_FAILURE(KeysToTab(shown, form::kRetransferTab));
  const auto caption = [&](int id) {
    const auto dialog = Main();
    const auto* control = dialog ? dialog->Control(id) : nullptr;
    return control != nullptr && control->visible ? control->text : std::u16string(u"(hidden)");
  };
  ASSERT_TRUE(Await([&] { return caption(grid_tabs::FrontCell(75)) == u"*"; }));
  EXPECT_TRUE(Await([&] { return caption(grid_tabs::BackCell(70)) == u"*"; })) << text::Narrow(caption(grid_tabs::BackCell(70)));

  const auto place = [](const std::vector<DialogItem>& layout, int id) {
    const auto found = std::find_if(layout.begin(), layout.end(), [&](const DialogItem& i) { return i.id == id; });
    return found != layout.end() ? OnForm(*found) : windows::PixelRect{};
  };
  const auto cell = place(GridTabs::RetransferItems(), grid_tabs::FrontCell(40));
  ASSERT_TRUE(server_->Click(shown, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ASSERT_TRUE(Await([&] { return caption(grid_tabs::BackCell(44)) == u"*"; }));
  EXPECT_EQ(caption(grid_tabs::FrontCell(40)), u"*");
  EXPECT_EQ(caption(grid_tabs::FrontCell(75)), u"");

  std::vector<DialogItem> guarded;
  for (const TabItem& t : RightsTabItems()) guarded.push_back(t.item);
  const auto apply = place(guarded, rights_controls::kRetransferApply);
  ASSERT_TRUE(server_->Click(shown, (apply.left + apply.right) / 2, (apply.top + apply.bottom) / 2));
  ASSERT_TRUE(Await([&] {
    for (const auto& dialog : user_->OpenDialogs()) {
      if (dialog.Text(kMessageBoxTextId) == u"プリンタの設定を変更します。") return true;
    }
    return false;
  }));
  ASSERT_TRUE(KeysToBox(shown, {"Return"}));
  // A setting's saved value; -1 while the printer has none.
  const auto setting = [&](std::uint8_t id) {
    const auto saved = printerState->Setting(id, emu::SettingSet::kSaved);
    return saved && !saved->empty() ? int{saved->front()} : -1;
  };
  EXPECT_TRUE(Await([&] { return setting(76) == 3; }));
  EXPECT_EQ(setting(77), 11);
  EXPECT_EQ(setting(78), 7);
}

TEST_F(StatusMonitorDesktopTest, ThePrinterNameTypedOnTheSelectionTabAndTheClockReachThePrinter) {
  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenSelectionTab(shown, {.keepReceived = true}));
  const auto received = [&](std::uint8_t opcode, int bufferId) {
    std::vector<std::vector<std::uint8_t>> data;
    for (const auto& command : printer_->Received()) {
      if (command.cdb[0] == opcode && (bufferId < 0 || command.cdb[2] == bufferId)) data.push_back(command.dataOut);
    }
    return data;
  };
  ASSERT_TRUE(TypeName(shown, "DESK 7"));
  ASSERT_TRUE(Await([&] { return ShownText(select_tab::kName) == u"DESK 7"; }))
      << text::Narrow(ShownText(select_tab::kName));

  const auto apply = OnForm(SelectionTabItem(select_tab::kApply));
  ASSERT_TRUE(server_->Click(shown, apply.left + 6, apply.top + 4));
  ASSERT_TRUE(Await([&] {
    for (const auto& open : user_->OpenDialogs()) {
      if (open.Text(kMessageBoxTextId) == u"プリンタの設定を変更します。") return true;
    }
    return false;
  }));
  ASSERT_TRUE(KeysToBox(shown, {"Return"}));
  ASSERT_TRUE(Await([&] { return received(usbcmd::kModeSelect, -1).size() == 1; }));
  const auto page = received(usbcmd::kModeSelect, -1)[0];
  ASSERT_EQ(page.size(), 80u);
  EXPECT_EQ(page[0], printer::kNetworkPageCode);
  EXPECT_EQ(std::string(page.begin() + 17, page.begin() + 24), std::string("DESK 7\0", 7));

  const auto clock = OnForm(SelectionTabItem(select_tab::kClock));
  ASSERT_TRUE(server_->Click(shown, clock.left + 6, clock.top + 4));
  ASSERT_TRUE(Await([&] { return received(usbcmd::kWriteBuffer, printer::buffer::kClock).size() == 1; }));
  EXPECT_EQ(received(usbcmd::kWriteBuffer, printer::buffer::kClock)[0].size(), printer::kPrinterClockSize);
}

// Keys typed while the program is busy (stopped here) are handled in turn
// once it runs again: the click into the box takes the typing after it,
// though a button, which takes no typing, had the keyboard when the keys
// came.
TEST_F(StatusMonitorDesktopTest, ANameTypedWhileTheProgramIsBusyReachesTheBoxWhole) {
  Window shown = 0;
  ASSERT_NO_FATAL_FAILURE(OpenSelectionTab(shown));
  // The box has had the typing, and a radio button, clicked next, has
  // taken it from there (the startup option not chosen yet: the click
  // shows).
  const auto checked = [&](int id) {
    const auto main = Main();
    const auto* button = main ? main->Control(id) : nullptr;
    return button != nullptr && button->state.checked == BST_CHECKED;
  };
  const int option = checked(select_tab::StartupOption(0)) ? select_tab::StartupOption(1) : select_tab::StartupOption(0);
  const auto name = OnForm(SelectionTabItem(select_tab::kName));
  const auto radio = OnForm(SelectionTabItem(option));
  ASSERT_TRUE(server_->Click(shown, name.right - 4, (name.top + name.bottom) / 2));
  ASSERT_TRUE(server_->Click(shown, radio.left + 4, (radio.top + radio.bottom) / 2));
  ASSERT_TRUE(Await([&] { return checked(option); }));
  ASSERT_TRUE(program_->Signal(SIGSTOP));
  const bool typed = TypeName(shown, "DESK 7");
  ASSERT_TRUE(program_->Signal(SIGCONT));
  ASSERT_TRUE(typed);
  EXPECT_TRUE(Await([&] { return ShownText(select_tab::kName) == u"DESK 7"; }))
      << text::Narrow(ShownText(select_tab::kName));
}

}  // namespace
}  // namespace zk::statmon
