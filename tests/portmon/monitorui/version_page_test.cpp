// The port sheet's Version page in both builds: the library's own icon 121
// beside the title, the version and the notice.
#include "tests/portmon/monitorui/port_ui_fixture.h"

#include "platform/windows/images.h"

namespace zk::portmon::test {
namespace {

class PortVersionPageTest : public PortUiTest {};

TEST_F(PortVersionPageTest, TheVersionPageShowsTheLibrarysIcon) {
  for (const bool usb : {false, true}) {
    SCOPED_TRACE(usb ? "USB" : "TCP/IP");
    const auto& ui = usb ? UsbUi() : NetUi();
    const auto& path = usb ? usbUi_->Path() : netUi_->Path();
    // The library as loaded, its instance the one its pages were made with.
    const HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    const HICON own = LoadIconW(reinterpret_cast<HINSTANCE>(module), MAKEINTRESOURCEW(portui::kVersionIcon));
    ASSERT_NE(own, nullptr);

    auto added = AddPortUi(ui, usb ? kUsbMonitorName : kMonitorName);
    const HWND sheet = AwaitSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(driver::Select(sheet, kSheetTabId, 1));
    const auto page = PageView(sheet);
    EXPECT_EQ(page.Text(portui::kVersionText), u"Version: 8.0.0.0");
    const auto icon = std::find_if(page.controls.begin(), page.controls.end(), [](const driver::ControlView& c) {
      return c.controlClass == ControlClass::kStatic && (c.style & SS_TYPEMASK) == SS_ICON;
    });
    ASSERT_NE(icon, page.controls.end());
    EXPECT_EQ(windows::ShownIcon(icon->handle), own);
    ASSERT_TRUE(driver::Press(sheet, IDCANCEL));
    EXPECT_EQ(added.get().error, ERROR_CANCELLED);
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace zk::portmon::test
