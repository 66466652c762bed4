// The combined operations on printer addresses: the model check of one
// address, the search over every adapter and target, the presence test and
// the status poll.
#pragma once

#include <cstdint>
#include <optional>

#include "printeraccess/common/result_code.h"
#include "printeraccess/common/usb_printer_address.h"

namespace zk::usb {

// The host adapters the port manager knows; nullopt when it is not ready
// (its status byte is not 1, or it cannot be loaded).
std::optional<std::int32_t> AdapterCount();

// 1 when a printer of this family answers at the address, 0 when another
// device does, 3 when a card command holds the target, else the INQUIRY's
// result (unit attention is asked again, a bounded number of times).
ResultCode CheckPrinterModel(std::int32_t hostAdapter, std::int32_t target);

// The first address from `from` on (targets 0..6 of each adapter, adapter
// after adapter) whose model check answers a positive value; -0x09000002
// when there is none, -0x02000006 when the port manager is not ready.
ResultCode ScanFrom(UsbPrinterAddress from, UsbPrinterAddress& found);

// Whether a printer answers at the address (a held target counts as one).
bool PrinterPresent(std::int32_t hostAdapter, std::int32_t target);

struct StatusPoll {
  bool answered = false;
  ResultCode error = kResultSuccess;
  std::int32_t condition = 0;
};
StatusPoll PollStatus(std::int32_t hostAdapter, std::int32_t target);

}  // namespace zk::usb
