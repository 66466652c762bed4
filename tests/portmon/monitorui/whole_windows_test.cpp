// Every window of both port user interfaces shows its texts whole: the
// printer page with the printers found, the version page, and the page's
// messages for a port name or a printer address it refuses and for a port
// that stays busy.
#include "portmon/monitorui/port_ui_resources.h"
#include "tests/portmon/monitorui/port_ui_fixture.h"

#include "tests/support/ui_user.h"
#include "tests/support/whole_window.h"

#include <functional>
#include <thread>

namespace zk::portmon::test {
namespace {

class PortWindowsTest : public PortUiTest {
 protected:
  void CheckSheet(const MONITORUI& ui, const std::u16string& monitor, const std::string& name) {
    auto added = AddPortUi(ui, monitor);
    const HWND sheet = AwaitSheet();
    ASSERT_NE(sheet, nullptr);
    zk::test::ExpectWholeWindow(sheet, name + " printer page");
    // A name the page refuses, and no name: their messages.
    for (const std::u16string_view typed : {u"ZK:NET", u""}) {
      Refused(sheet, monitor, name + " refused name \"" + text::Narrow(std::u16string(typed)) + "\"", [&] {
        return driver::Type(PageView(sheet).handle, portui::kNameEdit, typed);
      });
    }
    ASSERT_TRUE(driver::Type(PageView(sheet).handle, portui::kNameEdit, u"ZK_PORT1"));
    if (monitor == kMonitorName) {
      // A printer typed by a name that is no address.
      Refused(sheet, monitor, name + " refused address",
              [&] { return driver::Type(PageView(sheet).handle, portui::kPrinterCombo, u"reception-printer"); });
    }
    ASSERT_TRUE(driver::Select(sheet, kSheetTabId, 1));
    ASSERT_TRUE(windows::AwaitIdle(sheet));
    zk::test::ExpectWholeWindow(sheet, name + " version page");
    ASSERT_TRUE(driver::Press(sheet, IDCANCEL));
    EXPECT_FALSE(added.get().ok);
  }
  // `enter` done on the page, then OK: the page's message, checked whole.
  void Refused(HWND sheet, const std::u16string& monitor, const std::string& what, const std::function<bool()>& enter) {
    zk::test::UiUser user;
    user.Expect(monitor, [&](const driver::DialogView& box) {
      zk::test::ExpectWholeWindow(box.handle, what);
      EXPECT_TRUE(driver::Press(box.handle, IDOK));
    });
    ASSERT_TRUE(enter());
    ASSERT_TRUE(driver::Press(sheet, IDOK));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(sheet));
  }
};

TEST_F(PortWindowsTest, BothBuildsSheetsAndMessages) {
  StartNetworkPrinter();
  CheckSheet(NetUi(), kMonitorName, "TCP/IP");
  CheckSheet(UsbUi(), kUsbMonitorName, "USB");
}

// Configuring a port that prints on and on ends with this message.
TEST_F(PortWindowsTest, TheBusyPortsMessage) {
  for (const std::u16string& monitor : {std::u16string(kMonitorName), std::u16string(kUsbMonitorName)}) {
    zk::test::UiUser user;
    user.Expect(monitor, [&](const driver::DialogView& box) {
      zk::test::ExpectWholeWindow(box.handle, "busy port");
      EXPECT_TRUE(driver::Press(box.handle, IDOK));
    });
    std::thread shown([&] { MessageBoxW(nullptr, portui::UiString(portui::kStringPortBusy).c_str(), monitor.c_str(), MB_OK); });
    EXPECT_TRUE(user.AnswerAll());
    shown.join();
  }
}

}  // namespace
}  // namespace zk::portmon::test
