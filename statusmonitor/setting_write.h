// One write of setting values to the selected network printer: a
// connection of its own, one request with the next request number, its
// reply, never repeated.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

struct SettingValue {
  std::uint8_t id = 0;
  std::span<const std::uint8_t> value;
};

// Writes `values` (at least one). The send's result when it is not 0, else
// the reply call's, and kReplyNumberMismatch for a reply that carries
// another request number.
std::int32_t NetSettingWrite(const Transfer& t, std::span<const SettingValue> values);

}  // namespace zk::statmon
