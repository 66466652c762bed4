/*
 * Checks that the USB printer emulator appears to the setup API as a present device carrying the
 * product's hardware id. It is absent before Start, present while plugged, absent after Unplug,
 * present again after Plug, and absent once the emulator object is destroyed. PrinterPresent does
 * the lookup each time.
 */
#include "emulator/usb_printer.h"
#include "platform/setupapi/setupapi.h"
#include "platform/win32/last_error.h"
#include "product/usb_device.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::test {
namespace {

// Whether a present USB device carries the hardware id the package names,
// as the wizard asks: "USB\" + the id, or a longer id starting so.
bool PrinterPresent() {
  HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USB_DEVICE, nullptr, nullptr,
                                       DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  const std::u16string wanted = u"USB\\" + std::u16string(product::kUsbDeviceId);
  bool found = false;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(list, i, &data); ++i) {
    WCHAR ids[512] = {};
    // The size passed leaves the last WCHAR of the zeroed buffer untouched, so the multi-string
    // always ends in an extra NUL for the walk below.
    if (!SetupDiGetDeviceRegistryPropertyW(list, &data, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids),
                                           sizeof ids - sizeof(WCHAR), nullptr)) {
      continue;
    }
    // Each id ends at its NUL, and the empty string marks the end of the list; starts_with also
    // accepts the longer REV_ forms.
    for (const WCHAR* id = ids; *id != u'\0'; id += std::u16string_view(id).size() + 1) {
      if (std::u16string_view(id).starts_with(wanted)) found = true;
    }
  }
  SetupDiDestroyDeviceInfoList(list);
  return found;
}

TEST(EmulatedUsbDevice, PluggedPrinterIsAPresentNodeWithTheProductsHardwareId) {
  TempSysroot sysroot;
  EXPECT_FALSE(PrinterPresent());
  emu::UsbOptions options;
  options.socket = sysroot.Path() / "usb.sock";
  std::string problem;
  auto printer = emu::UsbPrinter::Start(std::move(options), problem);
  ASSERT_TRUE(printer) << problem;
  EXPECT_TRUE(PrinterPresent());
  printer->Unplug();
  EXPECT_FALSE(PrinterPresent());
  printer->Plug(1);
  EXPECT_TRUE(PrinterPresent());
  printer.reset();
  EXPECT_FALSE(PrinterPresent());
}

}  // namespace
}  // namespace zk::test
