// The printer-selection tab's network transfer: setting items 1 to 9 and
// the MAC address (property item 3) read on one connection; only the
// printer name is written.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_record.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// Setting items 1 to 9 into the record; other ids are passed over.
void ApplySelectReply(std::span<const std::uint8_t> body, SettingsRecord& record);
// The MAC address, when the reply's first item is property item 3 with its
// six bytes.
void ApplyMacReply(std::span<const std::uint8_t> body, SettingsRecord& record);

// 0 after both exchanges or when a reply carried another request number
// (nothing of that reply is taken); else the failed send's or reply's
// result.
std::int32_t NetSelectRead(const Transfer& t);
// The printer name as setting item 1 (10 bytes, zero-padded).
std::int32_t NetSelectWrite(const Transfer& t);

}  // namespace zk::statmon
