// The media tab's network transfer: the ribbon from a status request and
// the film and card thickness from a setting request on one connection;
// the film and thickness written together.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_record.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// Status items 13, 14 and 15: the ribbon's kind (or its tag's state),
// prints left and lot text.
void ApplyRibbonReply(std::span<const std::uint8_t> body, SettingsRecord& record);
// Setting items 51 and 20: film kind and card thickness.
void ApplyMediaSettingReply(std::span<const std::uint8_t> body, SettingsRecord& record);

// 0 after both exchanges, or when a reply carried another request number;
// else the failed send's or reply's result. What was read before a failure
// stays.
std::int32_t NetMediaRead(const Transfer& t);
// The film and the thickness as setting items 51 and 20.
std::int32_t NetMediaWrite(const Transfer& t);

}  // namespace zk::statmon
