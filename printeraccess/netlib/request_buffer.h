// The caller's 512-byte request buffer and the five calls that fill it: item
// ids for the setting, property and status requests, or PrinterItems for a
// setting-values request. The word count in header byte 7 says how much of
// the buffer is filled. Buffers are unchanged by any call that fails.
#pragma once

#include <cstdint>

#include "printeraccess/common/net_result.h"

namespace zk::net {

NetResult SetFirstPrinterInfo(std::int32_t itemId, std::uint8_t* buffer);
NetResult SetNextPrinterInfo(std::int32_t itemId, std::uint8_t* buffer);
NetResult InitializeSettingValue(std::uint8_t* buffer);
NetResult SetFirstSettingValue(std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value,
                               std::uint8_t* buffer);
NetResult SetNextSettingValue(std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value,
                              std::uint8_t* buffer);

}  // namespace zk::net
