// The program on an X server of the test's own with a tray host: started
// hidden, its notification icon docks in the tray, and a double click on the
// icon through the display brings the real window up, as does the icon's
// menu item "開く(&O)" once the window was minimised.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/usb_printer.h"
#include "platform/windows/remote_driver.h"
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
  std::size_t ShownWithCaption() const {
    Display* display = XOpenDisplay(server_->Name().c_str());
    if (display == nullptr) return 0;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::size_t count = 0;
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
        count += std::string(reinterpret_cast<char*>(name), items) == kCaption ? 1 : 0;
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
    return count;
  }

  std::unique_ptr<test::XServer> server_;
};

TEST_F(StatusMonitorDesktopTest, TheIconDocksAndItsDoubleClickAndItsMenuOpenTheWindow) {
  ASSERT_TRUE(server_->Launch(*test::FindProgram("trayer"),
                              {"--edge", "top", "--align", "right", "--SetDockType", "false", "--SetPartialStrut",
                               "false", "--widthtype", "request", "--height", "24"}));
  std::string problem;
  auto printer = emu::UsbPrinter::Start({}, problem);
  ASSERT_TRUE(printer) << problem;
  const std::filesystem::path libraries = UsbOnlyLibraries(sysroot_.Path(), ZK_LIBRARY_DIR);
  auto program = test::ChildProcess::Start(
      ZK_STATUSMONITOR_PATH, {"-s"},
      {.environment = {"ZK_DESKTOP=1", "DISPLAY=" + server_->Name(), "ZK_LIBDIR=" + libraries.string(),
                       std::string(driver::kRemoteDriverVariable) + "=" + kDriverName}});
  ASSERT_TRUE(program);

  std::optional<driver::RemoteDriver> user;
  ASSERT_TRUE(Await([&] { return (user = driver::RemoteDriver::Connect(kDriverName)).has_value(); }));
  const auto mainShown = [&] {
    for (const auto& dialog : user->OpenDialogs()) {
      // A user without administrator rights is asked first.
      if (dialog.Text(kMessageBoxTextId).find(u"権限") != std::u16string::npos) user->Press(dialog.handle, IDOK);
      if (dialog.Control(1000) != nullptr) return true;
    }
    return false;
  };

  const auto icon = server_->FindWindow(kCaption);
  ASSERT_TRUE(icon);
  ASSERT_TRUE(Await([&] { return server_->ParentOf(*icon).has_value(); }));
  EXPECT_FALSE(mainShown());
  EXPECT_EQ(ShownWithCaption(), 1u);

  ASSERT_TRUE(server_->Click(*icon, 4, 4, 2));
  EXPECT_TRUE(Await(mainShown));
  EXPECT_TRUE(Await([&] { return ShownWithCaption() == 2; }));

  // Minimised, the window goes; the icon's menu item "開く(&O)" brings it back.
  std::optional<driver::DialogView> main;
  for (const auto& dialog : user->OpenDialogs()) {
    if (dialog.Control(1000) != nullptr) main = dialog;
  }
  ASSERT_TRUE(main);
  ASSERT_TRUE(user->Press(main->handle, 1001));
  EXPECT_TRUE(Await([&] { return !mainShown() && ShownWithCaption() == 1; }));
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", std::to_string(*icon), "5", "4", "click", "3"}));
  ASSERT_TRUE(server_->FindWindow("Menu"));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Down", "Return"}));
  EXPECT_TRUE(Await(mainShown));
  EXPECT_TRUE(Await([&] { return ShownWithCaption() == 2; }));
  // On the status tab, where the state caption stands (the version item
  // would show the last tab).
  bool onStatusTab = false;
  for (const auto& dialog : user->OpenDialogs()) {
    if (const auto* state = dialog.Control(1100)) onStatusTab = state->visible;
  }
  EXPECT_TRUE(onStatusTab);
  printer->Stop();
}

}  // namespace
}  // namespace zk::statmon
