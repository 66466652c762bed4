// A printer added to the test's sysroot as a set-up adds one: its driver
// first, where the sysroot does not have it yet, since the spooler refuses
// a printer of a driver it does not know. The driver is a record of its
// name; what files it names is the test's own business.
#pragma once

#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/win32/errors.h"

namespace zk::test {

inline DWORD AddPrinterAndDriver(const spooler::PrinterSetup& setup) {
  if (setup.driver && !spooler::ReadDriver(*setup.driver)) {
    spooler::DriverSetup driver;
    driver.name = *setup.driver;
    if (const DWORD error = spooler::AddPrinterDriver(driver)) return error;
  }
  return spooler::AddPrinter(setup);
}

}  // namespace zk::test
