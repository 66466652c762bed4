// A test in its own sysroot with the emulated printer's USB front on its
// device socket, and the port manager of the test's build loaded on the
// test's thread (which owns its device-change window).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/usb_printer.h"
#include "platform/loader/loader.h"
#include "tests/support/temp_sysroot.h"

namespace zk::test {

class UsbEmulatorTest : public TempSysrootTest {
 protected:
  void StartPrinter(emu::UsbOptions options = {}) {
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
  }

  // Loads a port manager by name and learns its adapter count.
  HMODULE LoadPortManager(const char16_t* name) {
    HMODULE module = LoadLibraryW(name);
    EXPECT_NE(module, nullptr);
    return module;
  }

  void TearDown() override {
    if (printer_) printer_->Stop();
  }

  std::unique_ptr<emu::UsbPrinter> printer_;
};

}  // namespace zk::test
