// Printers in a private sysroot, set up through the spooler stand-in, for the
// settings operations that talk to the spooler.
#pragma once

#include <gtest/gtest.h>

#include "driver/settings/devmode_codec.h"
#include "driver/settings/printer_access.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "settings_test_support.h"
#include "tests/support/printer_setup.h"
#include "tests/support/temp_sysroot.h"

namespace zk::settings::test {

// This is the default printer name for every helper in the fixture.
inline constexpr std::u16string_view kCardPrinter = u"Card Printer";

class SpoolerSettingsTest : public zk::test::TempSysrootTest {
 protected:
  // A printer; with a stored device mode and value when given.
  static void AddCardPrinter(std::optional<std::vector<std::uint8_t>> devmode = std::nullopt,
                             std::optional<std::vector<std::uint8_t>> value = std::nullopt,
                             DWORD attributes = PRINTER_ATTRIBUTE_LOCAL, std::u16string name = std::u16string(kCardPrinter)) {
    // Driver and port are fixed; only name, attributes and stored device mode vary. The value is
    // written only after the printer exists, because SetData must open the printer.
    spooler::PrinterSetup s;
    s.name = name;
    s.driver = u"ZK Card Driver";
    s.port = u"ZK-710N Port1";
    s.attributes = attributes;
    s.devmode = std::move(devmode);
    // An ASSERT inside a void helper returns from this helper only. The calling test keeps running
    // past a failed add.
    ASSERT_EQ(zk::test::AddPrinterAndDriver(s), ERROR_SUCCESS);
    if (value) SetData(name, u"Private DevMode", *value);
  }

  // A printer whose stored settings differ from the defaults: the front side
  // prints YMCK+UV and landscape turns the other way.
  static std::unique_ptr<DriverSettingsRecord> EditedRecord(std::u16string_view name = kCardPrinter) {
    // The record starts from the defaults for the name and carries this driver's signature.
    // printMode 19 and tray row 5 differ from the defaults 3 and 0 that the tools test reads.
    auto record = DefaultRecord(name);
    record->devmode.signature = kDevmodeSignature;
    record->devmode.front.printMode = 19;
    record->devmode.options.landscapeDirection = 1;
    record->privateData.tray1PaperRow = 5;
    return record;
  }

  static void AddEditedPrinter() {
    const auto stored = StoredPrinter::From(*EditedRecord());
    AddCardPrinter(stored.devmode, stored.value);
  }

  static void SetData(std::u16string_view printer, const std::u16string& name, const std::vector<std::uint8_t>& data,
                      DWORD type = REG_BINARY) {
    HANDLE h = Open(printer, PRINTER_ALL_ACCESS);
    ASSERT_EQ(SetPrinterDataW(h, name.c_str(), type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    ClosePrinter(h);
  }

  static std::optional<std::vector<std::uint8_t>> Data(std::u16string_view printer, const std::u16string& name) {
    HANDLE h = Open(printer, PRINTER_ACCESS_USE);
    // The value is read into a fixed 1024-byte buffer and trimmed to the size reported. Any
    // failure, including a value that does not exist, gives nullopt. The type is not asked for.
    std::vector<std::uint8_t> bytes(1024);
    DWORD needed = 0;
    const DWORD result = GetPrinterDataW(h, name.c_str(), nullptr, bytes.data(), 1024, &needed);
    ClosePrinter(h);
    if (result != ERROR_SUCCESS) return std::nullopt;
    bytes.resize(needed);
    return bytes;
  }

  static HANDLE Open(std::u16string_view printer, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    // A failed open is recorded, and the null handle is returned to the caller.
    EXPECT_TRUE(OpenPrinterW(std::u16string(printer).c_str(), &h, &defaults));
    return h;
  }
};

// An open printer for the length of a test step.
class OpenPrinter {
 public:
  // The handle is opened here and closed in the destructor. Copying is deleted so that each open
  // has exactly one close.
  explicit OpenPrinter(std::u16string_view name, ACCESS_MASK access = PRINTER_ACCESS_USE) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    EXPECT_TRUE(OpenPrinterW(std::u16string(name).c_str(), &handle_, &defaults));
  }
  ~OpenPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenPrinter(const OpenPrinter&) = delete;
  OpenPrinter& operator=(const OpenPrinter&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace zk::settings::test
