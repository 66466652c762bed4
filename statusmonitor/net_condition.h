// The network read and write of the printer-settings tab: its 15 setting
// items, then the magnetic encoder kind and the laminators' versions as
// property items on the same connection.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_record.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// A property reply of the read: the magnetic encoder kind and the two
// laminator versions; other items are skipped.
void ApplyConditionPropertyReply(std::span<const std::uint8_t> body, UnitVersions& versions, SettingsRecord& record);

// 0 when done, or when a reply carried another request number (nothing of
// it taken, no further request); else the failed send's or reply's result.
std::int32_t NetConditionRead(const Transfer& t);
// All 15 items whatever units are fitted: 0 when written, -16 for a reply
// of another request, else the library's result.
std::int32_t NetConditionWrite(const Transfer& t);

}  // namespace zk::statmon
