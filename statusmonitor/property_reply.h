// The replies of the properties tab's network read, item by item into the
// unit versions and the record. Ids not named are skipped; an item is used
// only when it lies wholly inside the reply.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_record.h"

namespace zk::statmon {

// Property reply: the unit versions and the magnetic encoder kind.
void ApplyPropertyReply(std::span<const std::uint8_t> body, UnitVersions& versions, SettingsRecord& record);
// Setting reply: the two IC encoders.
void ApplyEncoderReply(std::span<const std::uint8_t> body, SettingsRecord& record);
// Status reply: the total card count and the head print count.
void ApplyLifetimeCounterReply(std::span<const std::uint8_t> body, SettingsRecord& record);

}  // namespace zk::statmon
