// The printer's IPsec mode over USB (buffer 0xA0): off, pre-shared key or
// certificate. The network printer reports it as setting items 8 and 9 but
// takes no write of it.
#pragma once

#include <cstdint>

#include "printeraccess/common/result_code.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

inline constexpr std::uint8_t kIpsecOff = 0;

// Reads the mode under the retry rule; on success the record's IPsec state
// and `ipsecOnPrinter` follow it, else nothing changes.
ResultCode IpsecModeRead(const Transfer& t);
// Writes the mode {mode, 0, 0, 0} under the retry rule.
ResultCode IpsecModeWrite(const Transfer& t, std::uint8_t mode);

}  // namespace zk::statmon
