// The properties tab's network read: unit versions and magnetic encoder,
// the two IC encoders, and the two lifetime counters, in three exchanges
// over one connection.
#pragma once

#include <cstdint>

#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// 0 when done or when a reply carried another request number (the later
// exchanges are then not made); else the failed send's or reply's result.
std::int32_t NetPropertyRead(const Transfer& t);

}  // namespace zk::statmon
