// Both port monitors in the spooler stand-in and their user-interface
// libraries loaded as the spooler's user-interface side loads them; the
// test acts as the user on the sheets they show.
#pragma once

#include "platform/codec/little_endian.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_ui_library.h"
#include "platform/win32/last_error.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/portmon/monitor/usb_monitor_fixture.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/ui_user.h"

#include <functional>
#include <future>

namespace zk::portmon::test {

namespace driver = windows::driver;

// Loads the TCP/IP and USB monitors' user-interface libraries on demand on top of the USB monitor
// fixture, and starts an emulated network printer when a test asks for one. It calls the
// libraries' add and configure entries on a worker thread while the test thread finds the sheet
// they open and drives its printer page. A call's future yields a UiOutcome only after the sheet
// has closed, so a test presses OK or Cancel before calling get. Registry helpers read back what
// the monitor stored under a port's key, and ExpectCreationValues checks the fixed part of each
// created port's property.
struct UiOutcome {
  BOOL ok = FALSE;
  DWORD error = 0;
};

class PortUiTest : public UsbMonitorTest {
 protected:
  void TearDown() override {
    UsbMonitorTest::TearDown();
    netUi_.reset();
    usbUi_.reset();
    if (network_) network_->Stop();
  }

  // The emulated printer on the network, the sysroot's search finding it.
  void StartNetworkPrinter() {
    std::string problem;
    network_ = zk::test::StartSettingsPrinter({}, problem);
    ASSERT_TRUE(network_) << problem;
  }

  // Loads the library on first use and keeps it for the rest of the test, so later calls return
  // the same table; a failed load reports the last error of that load.
  const MONITORUI& NetUi() {
    if (!netUi_) netUi_ = spooler::MonitorUiLibrary::Load(kMonitorName);
    EXPECT_TRUE(netUi_) << "the TCP/IP user interface did not load: " << GetLastError();
    return netUi_->Table();
  }
  const MONITORUI& UsbUi() {
    if (!usbUi_) usbUi_ = spooler::MonitorUiLibrary::Load(kUsbMonitorName);
    EXPECT_TRUE(usbUi_) << "the USB user interface did not load: " << GetLastError();
    return usbUi_->Table();
  }

  // The call on a thread of its own, as the user-interface side makes it.
  static std::future<UiOutcome> Run(std::function<BOOL()> call) {
    // The last error is read on the worker thread right after the call, because it is kept per
    // thread and would be lost once that thread ends.
    return std::async(std::launch::async, [call = std::move(call)] {
      const BOOL ok = call();
      return UiOutcome{ok, GetLastError()};
    });
  }
  std::future<UiOutcome> AddPortUi(const MONITORUI& ui, const std::u16string& monitor) {
    // The table is captured by reference, so it must outlive the call, which netUi_ and usbUi_
    // ensure for the whole test; the name is copied in so its characters stay valid on the worker
    // thread.
    return Run([&ui, monitor] { return ui.pfnAddPortUI(nullptr, nullptr, monitor.c_str(), nullptr); });
  }
  std::future<UiOutcome> ConfigurePortUi(const MONITORUI& ui, const std::u16string& port) {
    return Run([&ui, port] { return ui.pfnConfigurePortUI(nullptr, nullptr, port.c_str()); });
  }

  // The sheet once it is shown, and its printer page.
  static HWND AwaitSheet() {
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    // Exactly one open dialog is expected; none or several gives nullptr.
    if (open.size() != 1) return nullptr;
    // Its first page fills its list while it opens.
    const HWND sheet = open[0].handle;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (driver::ShownPage(sheet) == nullptr && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    // Both a shown page and an idle sheet are needed; after the 20 second bound, a sheet still
    // without a page gives nullptr.
    return windows::AwaitIdle(sheet) && driver::ShownPage(sheet) != nullptr ? sheet : nullptr;
  }
  static driver::DialogView PageView(HWND sheet) {
    const auto view = driver::ViewOf(driver::ShownPage(sheet));
    return view ? *view : driver::DialogView{};
  }
  static int ItemEndingWith(const driver::DialogView& page, std::u16string_view end) {
    const auto* combo = page.Control(portui::kPrinterCombo);
    if (combo == nullptr) return -1;
    for (std::size_t i = 0; i < combo->state.items.size(); ++i) {
      if (combo->state.items[i].ends_with(end)) return static_cast<int>(i);
    }
    return -1;
  }
  // Keys typed into the combo box's edit field, over what it shows.
  static void TypeIntoCombo(HWND page, std::u16string_view text) {
    const HWND combo = GetDlgItem(page, portui::kPrinterCombo);
    // The buffer holds 256 characters, so at most 255 shown characters are counted and erased,
    // with one backspace each.
    std::vector<WCHAR> shown(256, 0);
    const int length = GetWindowTextW(combo, shown.data(), static_cast<int>(shown.size()));
    // Messages are posted, not sent, so they queue in order on the page's own thread; AwaitIdle
    // then waits until they are handled.
    for (int i = 0; i < length; ++i) PostMessageW(combo, WM_CHAR, VK_BACK, 0);
    for (const char16_t c : text) PostMessageW(combo, WM_CHAR, c, 0);
    windows::AwaitIdle(page);
  }

  static std::u16string PortKey(const std::u16string& monitor, std::u16string_view port) {
    return std::u16string(spooler::kMonitorsKey) + u"\\" + monitor + u"\\Ports\\" + std::u16string(port);
  }
  static std::optional<std::vector<BYTE>> StoredValue(const std::u16string& monitor, std::u16string_view port,
                                                      std::u16string_view value) {
    registry::RegKey key;
    // Both a missing key and a missing value give nullopt, which the tests read as the port being
    // gone.
    if (key.Open(HKEY_LOCAL_MACHINE, PortKey(monitor, port), KEY_READ) != 0) return std::nullopt;
    std::vector<BYTE> bytes;
    if (registry::GetBinary(key.Get(), value, bytes) != 0) return std::nullopt;
    return bytes;
  }
  static std::optional<PortProperty> StoredProperty(const std::u16string& monitor, std::u16string_view port) {
    const auto bytes = StoredValue(monitor, port, u"Property");
    return bytes ? PortProperty::FromBytes(*bytes) : std::nullopt;
  }
  static std::size_t PortCount() {
    const auto ports = spooler::ListPorts();
    // A failed listing also counts as zero ports.
    return ports ? ports->size() : 0;
  }

  std::unique_ptr<emu::NetworkPrinter> network_;
  std::optional<spooler::MonitorUiLibrary> netUi_;
  std::optional<spooler::MonitorUiLibrary> usbUi_;
};

// What every created port carries beside the page's choice.
inline void ExpectCreationValues(const PortProperty& property) {
  const auto& b = property.bytes();
  EXPECT_EQ(le::Load<std::uint32_t>(b, PortProperty::kCreationValueOffset), 5000u);
  EXPECT_EQ(le::Load<std::uint32_t>(b, PortProperty::kCreationLimitOffset), 24u);
  EXPECT_EQ(le::Load<std::uint16_t>(b, PortProperty::kCreationFlagOffset), 0u);
  EXPECT_EQ(property.FilePrefix(), u"ZOZ");
  EXPECT_EQ(property.FileExtension(), u"PRN");
}

}  // namespace zk::portmon::test
