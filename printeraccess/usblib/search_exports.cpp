// The exports of the combined operations: the printer search, the presence
// test and the status poll.
#include "printeraccess/common/usb_printer_address.h"
#include "printeraccess/usblib/export_guard.h"
#include "printeraccess/usblib/printer_search.h"
#include "printeraccess/usblib/usblib_exports.h"

#include <limits>

using namespace zk;
using namespace zk::usb;

// The search starts at adapter 0, target 0. The outputs are written only on success.
extern "C" INT ZKCMD_ScanPrinter(INT* hostAdapter, INT* target) {
  if (hostAdapter == nullptr || target == nullptr) return kLibraryInvalidArgument;
  return Guarded([&] {
    UsbPrinterAddress found;
    const ResultCode result = ScanFrom({0, 0}, found);
    if (result == kResultSuccess) {
      *hostAdapter = found.hostAdapter;
      *target = found.target;
    }
    return result;
  });
}

extern "C" INT ZKCMD_ScanPrinterNext(INT* hostAdapter, INT* target) {
  // The incoming pair names the last printer found, and a negative adapter is refused.
  if (hostAdapter == nullptr || target == nullptr || *hostAdapter < 0) return kLibraryInvalidArgument;
  return Guarded([&] {
    // After the last target the scan goes on at the next host adapter.
    UsbPrinterAddress from{*hostAdapter, 0};
    // From the last target on, the search resumes at target 0 of the next adapter, and a negative
    // target restarts the same adapter at 0. For example, {1, kMaxUsbTarget} resumes at {2, 0} and
    // {1, 2} at {1, 3}.
    if (*target >= kMaxUsbTarget) {
      // No adapter follows the largest INT value, so there is nothing left to search.
      if (*hostAdapter == std::numeric_limits<INT>::max()) return kLibraryNoPrinter;
      from.hostAdapter = *hostAdapter + 1;
    } else if (*target >= 0) {
      from.target = *target + 1;
    }
    UsbPrinterAddress found;
    const ResultCode result = ScanFrom(from, found);
    if (result == kResultSuccess) {
      *hostAdapter = found.hostAdapter;
      *target = found.target;
    }
    return result;
  });
}

extern "C" INT ZKCMD_CheckIfConnected(INT* hostAdapter, INT* target) {
  // Only the target is range-checked here. An adapter outside the count makes PrinterPresent
  // answer false.
  if (hostAdapter == nullptr || target == nullptr || *target < 0 || *target > kMaxUsbTarget) {
    return kLibraryInvalidArgument;
  }
  try {
    return PrinterPresent(*hostAdapter, *target) ? 1 : 0;
  } catch (...) {
    // Any exception reads as not connected.
    return 0;
  }
}

extern "C" INT ZKCMD_GetPrinterStatus(INT hostAdapter, INT target, INT* error, INT* condition) {
  // The outputs are zeroed first, so they hold defined values on every return.
  if (error != nullptr) *error = 0;
  if (condition != nullptr) *condition = 0;
  try {
    const StatusPoll poll = PollStatus(hostAdapter, target);
    if (error != nullptr) *error = poll.error;
    if (condition != nullptr) *condition = poll.condition;
    return poll.answered ? 1 : 0;
  } catch (...) {
    // An exception still counts as answered, and it is reported as kLibraryOutOfMemory.
    if (error != nullptr) *error = kLibraryOutOfMemory;
    return 1;
  }
}
