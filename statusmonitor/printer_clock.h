// Setting the printer's clock to the computer's local time: buffer 0xA1
// over USB, setting item 10 over the network.
#pragma once

#include <array>
#include <cstdint>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/result_code.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// The current clock's local time, read once.
printer::PrinterClock LocalClockNow();

// Writes LocalClockNow(): under the retry rule over USB, in one exchange
// over the network (kReplyNumberMismatch for a reply of another request).
ResultCode ClockWrite(const Transfer& t);

}  // namespace zk::statmon
