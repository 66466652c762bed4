// One WRITE BUFFER (mode 2) of the selected USB printer under the retry
// rule: up to three tries while the printer answers try again, a second's
// wait after each. 0 at once, touching nothing, without a printer.
#pragma once

#include <cstdint>
#include <span>

#include "printeraccess/common/result_code.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

ResultCode BufferWrite(const Transfer& t, std::span<const std::uint8_t> data, std::uint8_t id);

}  // namespace zk::statmon
