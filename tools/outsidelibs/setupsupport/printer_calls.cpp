// Printers and shares: ordinals 22 CheckPrinterName, 23 AddPrinter, 24
// AddPrinterWithProcessor, 71 IsShareNameUsed and 73 IsPrinterBusy. A share
// is the printer key's "Share Name" value with the shared attribute; the
// default printer is the spooler's (default_printer.h).
#include "platform/loader/ordinal_export.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "setup/wizard/setup_support_calls.h"
#include "tools/outsidelibs/setupsupport/print_processors.h"
#include "tools/outsidelibs/setupsupport/spooler_service.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

using namespace zk::setupsupport;
using zk::setup::PrinterSetupRecord;

namespace {

// The printer-key value that holds a share's name; ShareUsed reads it and Install writes it.
constexpr std::u16string_view kShareNameValue = u"Share Name";
// The longest printer name the spooler takes.
constexpr std::size_t kMaxPrinterName = 220;
constexpr std::u16string_view kInvalidShareCharacters = u"\"*/:<>?\\|,";

// Accepts 1 to 220 characters with no backslash or comma, so a 221-character name or "a,b" is
// refused.
bool ValidPrinterName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxPrinterName && name.find_first_of(u"\\,") == std::u16string_view::npos;
}

// Scans every printer the spooler lists and compares its Share Name value ignoring case. Printers
// whose key cannot be opened, or that have no share value, are skipped.
bool ShareUsed(std::u16string_view share) {
  for (const auto& printer : zk::spooler::ListPrinters()) {
    zk::registry::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, zk::spooler::PrinterKeyPath(printer)) != ERROR_SUCCESS) continue;
    std::u16string value;
    if (zk::registry::GetString(key.Get(), kShareNameValue, value) == ERROR_SUCCESS &&
        zk::text::EqualsNoCase(value, share)) {
      return true;
    }
  }
  return false;
}

// Views into the caller's strings, valid for one Install call. An empty dataType leaves the
// datatype unset, and an empty share leaves the printer unshared.
struct NewPrinter {
  std::u16string_view printer, driver, port, share, processor, dataType;
  std::uint32_t flags = 0;
};

// The checks run in a fixed order, so the first problem decides the error: spooler, name,
// duplicate, driver, port, processor, then share. The printer is added only after all of them
// pass.
std::int32_t Install(const NewPrinter& p) {
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (!ValidPrinterName(p.printer)) return Fail(ERROR_INVALID_PRINTER_NAME);
  // Same duplicate test and detail code as CheckPrinterName, so both report a taken name alike.
  if (zk::spooler::ReadPrinter(p.printer)) return Fail(ERROR_PRINTER_ALREADY_EXISTS, zk::setup::detail::kNameInUse);
  if (p.driver.empty() || !zk::spooler::ReadDriver(p.driver)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  if (p.port.empty() || !PortServed(p.port)) return Fail(ERROR_UNKNOWN_PORT);
  // Both callers pass a non-empty processor, winprint by default, so this test only fails on a
  // name with no registry entry.
  if (!PrintProcessorInstalled(p.processor)) return Fail(ERROR_UNKNOWN_PRINTPROCESSOR);
  if (!p.share.empty()) {
    if (p.share.find_first_of(kInvalidShareCharacters) != std::u16string_view::npos) return Fail(ERROR_INVALID_NAME);
    if (ShareUsed(p.share)) return Fail(ERROR_ALREADY_EXISTS);
  }
  zk::spooler::PrinterSetup setup;
  setup.name = p.printer;
  setup.driver = std::u16string(p.driver);
  setup.port = std::u16string(p.port);
  setup.printProcessor = std::u16string(p.processor);
  // An empty data type is passed as no value rather than as an empty string.
  if (p.dataType.empty()) {
    setup.datatype.reset();
  } else {
    setup.datatype = std::u16string(p.dataType);
  }
  // The shared attribute is set before AddPrinter, but the share's name is only written
  // afterwards.
  if (!p.share.empty()) setup.attributes |= PRINTER_ATTRIBUTE_SHARED;
  if (const DWORD result = zk::spooler::AddPrinter(setup); result != ERROR_SUCCESS) return Fail(result);
  // The key is opened by the printer's name, so this step can only run after AddPrinter succeeded.
  if (!p.share.empty()) {
    zk::registry::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, zk::spooler::PrinterKeyPath(p.printer), KEY_ALL_ACCESS) != ERROR_SUCCESS ||
        zk::registry::SetString(key.Get(), kShareNameValue, p.share) != ERROR_SUCCESS) {
      // If the share name cannot be recorded, the new printer is deleted again and the call
      // reports ERROR_ACCESS_DENIED, whatever the registry returned.
      zk::spooler::DeletePrinter(p.printer);
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  // Setting the default comes last; if it fails, the printer stays added even though the call
  // reports failure.
  if (p.flags & zk::setup::kPrinterMakeDefault) {
    if (const DWORD result = zk::spooler::SetDefaultPrinter(p.printer); result != ERROR_SUCCESS) return Fail(result);
  }
  return Succeed();
}

}  // namespace

extern "C" {

std::int32_t CheckPrinterName(Text name) {
  // A non-zero result from Enter ends the call with 0 before any check runs.
  if (const auto fault = Enter(22)) return 0;
  if (!ValidPrinterName(View(name))) return Fail(ERROR_INVALID_PRINTER_NAME);
  if (zk::spooler::ReadPrinter(View(name))) return Fail(ERROR_PRINTER_ALREADY_EXISTS, zk::setup::detail::kNameInUse);
  return Succeed();
}
ZK_ORDINAL_EXPORT(22, CheckPrinterName);

// The data type follows the flags: RAW (0x1000000) or "NT EMF 1.008"
// (0x2000000); the print processor is "winprint".
std::int32_t AddPrinter(Text printer, Text driver, Text port, Text /*reserved1*/, Text share, Text /*reserved2*/,
                        std::uint32_t flags) {
  if (const auto fault = Enter(23)) return 0;
  std::u16string_view dataType;
  // If both flags are set, EMF wins because it is assigned second; with neither flag the data type
  // stays empty and is left unset.
  if (flags & zk::setup::kPrinterDataRaw) dataType = u"RAW";
  if (flags & zk::setup::kPrinterDataEmf) dataType = kEmfDataType;
  return Install({View(printer), View(driver), View(port), View(share), kWinPrint, dataType, flags});
}
ZK_ORDINAL_EXPORT(23, AddPrinter);

std::int32_t AddPrinterWithProcessor(Text printer, const PrinterSetupRecord* record, std::int32_t /*reserved*/,
                                     std::uint32_t flags) {
  if (const auto fault = Enter(24)) return 0;
  if (record == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // An empty processor in the record falls back to winprint.
  const std::u16string_view processor = View(record->printProcessor).empty() ? kWinPrint : View(record->printProcessor);
  return Install({View(printer), View(record->driverName), View(record->portName), View(record->shareName), processor,
                  View(record->dataType), flags});
}
ZK_ORDINAL_EXPORT(24, AddPrinterWithProcessor);

// 1 when a printer is shared under that name, ignoring case; 0 otherwise.
std::int32_t IsShareNameUsed(Text share, std::int32_t /*reserved*/) {
  if (const auto fault = Enter(71)) return 0;
  // An empty share is reported unused without scanning the printers.
  if (View(share).empty()) return 0;
  return ShareUsed(View(share)) ? 1 : 0;
}
ZK_ORDINAL_EXPORT(71, IsShareNameUsed);

std::int32_t IsPrinterBusy(Text printer, std::int32_t* busy) {
  if (const auto fault = Enter(73)) return 0;
  // A null out-pointer is reported as an invalid printer name, the same error an unknown printer
  // gets.
  if (busy == nullptr || !zk::spooler::ReadPrinter(View(printer))) return Fail(ERROR_INVALID_PRINTER_NAME);
  *busy = PrinterBusy(View(printer)) ? 1 : 0;
  return Succeed();
}
ZK_ORDINAL_EXPORT(73, IsPrinterBusy);

}  // extern "C"
