// The printers the tests talk to: the emulated USB printer found by a real
// scan, a network printer entered as the search would list it, and a
// library folder with only the USB side installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "statusmonitor/printer_list.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {

// Scans with the USB library and selects the first printer found.
inline void SelectScannedUsbPrinter(PrinterAccess& access, MonitorState& state) {
  state.usbLibraryPresent = true;
  ASSERT_EQ(BuildPrinterList(access, state), ListBuild::kBuilt);
  ASSERT_GE(state.printerCount, 1);
  SelectEntry(state, 0);
}

inline void SelectNetPrinter(MonitorState& state, const emu::NetworkPrinter& printer) {
  state.entries = {{.displayName = u"NET:ZK-710", .isNetwork = true, .netAddress = printer.Address()}};
  state.printerCount = 1;
  SelectEntry(state, 0);
}

// What the status tab's tests give the printer: a YMCKK ribbon with 321
// prints left, cards low, ink and film half full, 750-frame film, 17 cards
// since the reset and a cleaning count just below the reminder.
inline emu::PrinterSetup StatusSetup() {
  emu::PrinterSetup setup;
  setup.ribbonKind = 4;
  setup.ribbonRemaining = 321;
  setup.supplyState = 1;
  setup.cardLevel = 25;
  setup.filmKind = 2;
  setup.counters = {900, 17, 5000, 999};
  return setup;
}

// A test with one emulated printer, USB or network, selected for the
// printer procedures.
template <typename Printer, typename Options>
class PrinterTest : public zk::test::TempSysrootTest {
 protected:
  void Start(Options options = {}) {
    std::string problem;
    if constexpr (std::is_same_v<Printer, emu::UsbPrinter>) {
      printer_ = emu::UsbPrinter::Start(std::move(options), problem);
      ASSERT_TRUE(printer_) << problem;
      SelectScannedUsbPrinter(access_, state_);
    } else {
      printer_ = zk::test::StartSettingsPrinter(std::move(options), problem);
      ASSERT_TRUE(printer_) << problem;
      SelectNetPrinter(state_, *printer_);
    }
  }
  void TearDown() override {
    if (printer_) printer_->Stop();
  }

  std::unique_ptr<Printer> printer_;
  ClockWaiter waiter_;
  PrinterAccess access_{waiter_};
  MonitorState state_;
};
using UsbPrinterTest = PrinterTest<emu::UsbPrinter, emu::UsbOptions>;
using NetPrinterTest = PrinterTest<emu::NetworkPrinter, emu::PrinterOptions>;

// A library folder under `root` holding the USB library, its port manager
// and device layer from `built`: no network search holds a start up.
inline std::filesystem::path UsbOnlyLibraries(const std::filesystem::path& root, const std::filesystem::path& built) {
  const std::filesystem::path libraries = root / "usb-only";
  std::filesystem::create_directories(libraries);
  for (const char* file : {"libGMN08CT.so", "libTKW08UA.so", "libTKW08UD.so"}) {
    std::filesystem::create_symlink(built / file, libraries / file);
  }
  return libraries;
}

}  // namespace zk::statmon
