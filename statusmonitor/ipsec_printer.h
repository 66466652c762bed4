// The small printer procedures of the IPsec set-up that other parts of the
// program call as well: the printer clock, one buffer write, and the IPsec
// mode written and read. All return 0 at once, touching nothing, without a
// printer; the USB ones try up to three times while the printer answers
// try again. None of them shows a message: their callers do.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/result_code.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

using PrinterClockBytes = std::array<std::uint8_t, printer::kPrinterClockSize>;

// The computer's local date and time at wall-clock `wallMs`, as one reading.
PrinterClockBytes PrinterClockAt(std::int64_t wallMs);

// The current local time to the printer: buffer 0xA1 over USB, setting
// item 10 in one exchange over the network; 0 for any other connection.
ResultCode ClockWrite(const Transfer& t);

// WRITE BUFFER mode 2 of `data` to buffer `id` of the USB printer.
ResultCode BufferWrite(const Transfer& t, std::span<const std::uint8_t> data, std::uint8_t id);

// The IPsec mode (0 off, 1 pre-shared key, 2 certificate) to buffer 0xA0.
ResultCode IpsecModeWrite(const Transfer& t, std::uint8_t mode);

// Buffer 0xA0 into the record's IPsec state and `ipsecOnPrinter`; a failed
// read changes nothing.
ResultCode IpsecModeRead(const Transfer& t);

}  // namespace zk::statmon
