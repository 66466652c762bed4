// The USB port user interface against the real monitor and the emulated
// printer's USB front: the name proposed from the scan, the printer stored
// as host adapter and target, and "no printer".
#include "tests/portmon/monitorui/port_ui_fixture.h"

namespace zk::portmon::test {
namespace {

// Fixture only; each test drives the USB build's sheet through the shared port-UI helpers and
// reads back what the monitor stored.
class UsbPortUiTest : public PortUiTest {};

TEST_F(UsbPortUiTest, TheScannedPrinterGivesTheProposedNameAndIsStored) {
  StartUsbPrinter();
  auto added = AddPortUi(UsbUi(), kUsbMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(driver::ViewOf(sheet)->caption, kUsbMonitorName);
  const auto page = PageView(sheet);
  // The proposed name is the scanned entry "ZK-710           U1" with its hyphen and spaces
  // dropped, and it stays editable until stored.
  EXPECT_EQ(page.Text(portui::kNameEdit), u"ZK710U1");
  EXPECT_FALSE(page.Control(portui::kNameEdit)->readOnly);
  const auto* combo = page.Control(portui::kPrinterCombo);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->state.items, std::vector<std::u16string>{u"ZK-710           U1"});
  EXPECT_EQ(combo->state.selection, 0);
  const auto* find = page.Control(portui::kFindButton);
  ASSERT_NE(find, nullptr);
  EXPECT_FALSE(find->enabled);
  // The USB build neither shows nor enables the find button.
  EXPECT_FALSE(find->visible);
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  // Read only after OK has answered the sheet the add call is waiting on.
  const UiOutcome outcome = added.get();
  ASSERT_TRUE(outcome.ok) << outcome.error;

  const auto property = StoredProperty(kUsbMonitorName, u"ZK710U1");
  ASSERT_TRUE(property);
  EXPECT_EQ(property->PortTypeValue(), 3u);
  EXPECT_EQ(property->UsbHostAdapter(), 0);
  EXPECT_EQ(property->UsbTarget(), 0);
  ExpectCreationValues(*property);
  // The single byte carries the host adapter in its high nibble and the target in its low one:
  // adapter 0, target 0 gives 0x00.
  EXPECT_EQ(StoredValue(kUsbMonitorName, u"ZK710U1", u"ScsiId"), std::vector<BYTE>{0x00});
}

// No printer started, so the scan finds nothing and the name box starts empty.
TEST_F(UsbPortUiTest, NoDeviceStoresNoPrinter) {
  auto added = AddPortUi(UsbUi(), kUsbMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const auto page = PageView(sheet);
  EXPECT_EQ(page.Text(portui::kNameEdit), u"");
  const auto* combo = page.Control(portui::kPrinterCombo);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->state.items, std::vector<std::u16string>{u"No Device"});
  ASSERT_TRUE(driver::Type(page.handle, portui::kNameEdit, u"USB001"));
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(added.get().ok);
  const auto property = StoredProperty(kUsbMonitorName, u"USB001");
  ASSERT_TRUE(property);
  EXPECT_EQ(property->PortTypeValue(), 3u);
  // "No printer" is stored as adapter 8, target 7, which packs to 0x87 below.
  EXPECT_EQ(property->UsbHostAdapter(), 8);
  EXPECT_EQ(property->UsbTarget(), 7);
  EXPECT_EQ(StoredValue(kUsbMonitorName, u"USB001", u"ScsiId"), std::vector<BYTE>{0x87});
}

TEST_F(UsbPortUiTest, ANameStoredAtApplyIsTheOneThePortIsMadeUnder) {
  auto added = AddPortUi(UsbUi(), kUsbMonitorName);
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = PageView(sheet).handle;
  ASSERT_TRUE(driver::Type(page, portui::kNameEdit, u"USBFIRST"));
  // Apply stores the name before OK; afterwards the box refuses any other typed name.
  ASSERT_TRUE(driver::Press(sheet, ID_APPLY_NOW));
  // Stored: the box shows it and takes no other.
  EXPECT_TRUE(PageView(sheet).Control(portui::kNameEdit)->readOnly);
  EXPECT_FALSE(driver::Type(page, portui::kNameEdit, u"USBSECOND"));
  EXPECT_EQ(PageView(sheet).Text(portui::kNameEdit), u"USBFIRST");
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(added.get().ok);
  EXPECT_TRUE(StoredProperty(kUsbMonitorName, u"USBFIRST"));
  EXPECT_FALSE(StoredProperty(kUsbMonitorName, u"USBSECOND"));
  // Apply followed by OK still makes one port, under the name stored at Apply.
  EXPECT_EQ(PortCount(), 1u);
}

TEST_F(UsbPortUiTest, ConfiguringAPortOfNoPrinterOffersTheScannedOne) {
  // Created as "no printer" (adapter 8, target 7) before the printer appears, so the stored pair
  // matches no scanned entry.
  ASSERT_EQ(AddUsbPort(u"USB002", 8, 7), ERROR_SUCCESS);
  StartUsbPrinter({.target = 2});
  auto configured = ConfigurePortUi(UsbUi(), u"USB002");
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  const auto page = PageView(sheet);
  EXPECT_EQ(page.Text(portui::kNameEdit), u"USB002");
  EXPECT_TRUE(page.Control(portui::kNameEdit)->readOnly);
  const auto* combo = page.Control(portui::kPrinterCombo);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->state.items, (std::vector<std::u16string>{u"ZK-710           U3", u"No Selection"}));
  // "No Selection" stays selected because the port's stored pair matches no scanned printer.
  EXPECT_EQ(combo->state.selection, 1);
  ASSERT_TRUE(driver::Select(page.handle, portui::kPrinterCombo, 0));
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_TRUE(configured.get().ok);
  // Choosing the scanned printer at target 2 on adapter 0 stores 0x02.
  EXPECT_EQ(StoredValue(kUsbMonitorName, u"USB002", u"ScsiId"), std::vector<BYTE>{0x02});
}

TEST_F(UsbPortUiTest, DeletingRemovesThePortAndItsValues) {
  ASSERT_EQ(AddUsbPort(u"USB003"), ERROR_SUCCESS);
  // Null window and server; on failure the last error is shown.
  ASSERT_TRUE(UsbUi().pfnDeletePortUI(nullptr, nullptr, u"USB003")) << GetLastError();
  EXPECT_EQ(PortCount(), 0u);
  EXPECT_FALSE(StoredValue(kUsbMonitorName, u"USB003", u"Property"));
  // The port is already gone, so a second delete fails with ERROR_UNKNOWN_PORT.
  EXPECT_FALSE(UsbUi().pfnDeletePortUI(nullptr, nullptr, u"USB003"));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
}

}  // namespace
}  // namespace zk::portmon::test
