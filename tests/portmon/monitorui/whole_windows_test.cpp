// Every window of both port user interfaces shows its texts whole: the
// printer page with the printers found, the version page, and the page's
// message for a port name it refuses.
#include "tests/portmon/monitorui/port_ui_fixture.h"

#include "tests/support/ui_user.h"
#include "tests/support/whole_window.h"

namespace zk::portmon::test {
namespace {

class PortWindowsTest : public PortUiTest {
 protected:
  void CheckSheet(const MONITORUI& ui, const std::u16string& monitor, const std::string& name) {
    auto added = AddPortUi(ui, monitor);
    const HWND sheet = AwaitSheet();
    ASSERT_NE(sheet, nullptr);
    zk::test::ExpectWholeWindow(sheet, name + " printer page");
    // A name the page refuses: its message.
    zk::test::UiUser user;
    user.Expect(monitor, [&](const driver::DialogView& box) {
      zk::test::ExpectWholeWindow(box.handle, name + " refused name");
      EXPECT_TRUE(driver::Press(box.handle, IDOK));
    });
    ASSERT_TRUE(driver::Type(PageView(sheet).handle, portui::kNameEdit, u"ZK:NET"));
    ASSERT_TRUE(driver::Press(sheet, IDOK));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(sheet));
    ASSERT_TRUE(driver::Select(sheet, kSheetTabId, 1));
    ASSERT_TRUE(windows::AwaitIdle(sheet));
    zk::test::ExpectWholeWindow(sheet, name + " version page");
    ASSERT_TRUE(driver::Press(sheet, IDCANCEL));
    EXPECT_FALSE(added.get().ok);
  }
};

TEST_F(PortWindowsTest, BothBuildsSheetsAndMessages) {
  StartNetworkPrinter();
  CheckSheet(NetUi(), kMonitorName, "TCP/IP");
  CheckSheet(UsbUi(), kUsbMonitorName, "USB");
}

}  // namespace
}  // namespace zk::portmon::test
