// A printer added to the test's sysroot as a set-up adds one: its driver
// first, where the sysroot does not have it yet, since the spooler refuses
// a printer of a driver it does not know. The driver is a record of its
// name; what files it names is the test's own business.
#pragma once

#include "platform/registry/registry.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/win32/errors.h"

#include <string>
#include <string_view>

namespace zk::test {

inline DWORD AddPrinterAndDriver(const spooler::PrinterSetup& setup) {
  if (setup.driver && !spooler::ReadDriver(*setup.driver)) {
    spooler::DriverSetup driver;
    driver.name = *setup.driver;
    if (const DWORD error = spooler::AddPrinterDriver(driver)) return error;
  }
  return spooler::AddPrinter(setup);
}

// The driver's record gone from the store while its printers still name it,
// as a driver removed after them (or a store written so) leaves them.
inline LONG RemoveDriverRecord(std::u16string_view driver) {
  return RegDeleteTreeW(HKEY_LOCAL_MACHINE, spooler::DriverKeyPath(driver).c_str());
}

}  // namespace zk::test
