// The USB port monitor installed in the spooler stand-in beside the TCP/IP
// one, the emulated printer's USB front on the sysroot's device socket, and
// a quick clock for the monitor's waits.
#pragma once

#include <memory>
#include <string>

#include "emulator/usb_printer.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/support/quick_clock.h"

namespace zk::portmon::test {

// Used both to register the monitor in SetUp and after ",XcvMonitor " in every Xcv call of this
// fixture.
inline const std::u16string kUsbMonitorName(product::CurrentBuild().usb.monitorName);
inline const std::u16string kUsbMonitorLibrary =
    u"C:\\Windows\\System32\\" + std::u16string(product::CurrentBuild().files.usbMonitor) + u".DLL";

// Printer port type with the USB address; a port added with host adapter 1 and target 3 is kept
// under ScsiId as the single byte 0x13.
inline PortProperty UsbPortProperty(std::uint8_t hostAdapter, std::uint8_t target) {
  PortProperty p;
  p.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
  p.SetUsbAddress(hostAdapter, target);
  return p;
}

class UsbMonitorTest : public MonitorTest {
 protected:
  // The USB monitor is added only once the base fixture is set up, beside the TCP/IP one.
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_EQ(spooler::AddMonitor(kUsbMonitorName, kUsbMonitorLibrary), ERROR_SUCCESS);
  }
  void TearDown() override {
    MonitorTest::TearDown();
    // printer_ is null when a test never started the emulated printer.
    if (printer_) printer_->Stop();
  }

  static XcvAnswer UsbMonitorXcv(const std::u16string& command, std::vector<std::uint8_t> input,
                                 DWORD outputSize = 0) {
    return Xcv(u",XcvMonitor " + kUsbMonitorName, command, std::move(input), outputSize);
  }
  static DWORD AddUsbPort(std::u16string_view name, std::uint8_t hostAdapter = 0, std::uint8_t target = 0) {
    return UsbMonitorXcv(u"AddPort", ConfigBytes(name, UsbPortProperty(hostAdapter, target))).status;
  }

  void StartUsbPrinter(emu::UsbOptions options = {}) {
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
  }

  // clock_ is declared before quick_, so it exists when quick_ installs it and outlives it when
  // quick_ is destroyed, for the fixture's whole life.
  zk::test::QuickClock clock_;
  ScopedClock quick_{clock_};
  std::unique_ptr<emu::UsbPrinter> printer_;
};

}  // namespace zk::portmon::test
