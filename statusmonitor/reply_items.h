// Values of the items of a network reply as the record holds them. An item
// comes from printer::ItemWalker, so its value lies inside the reply; a
// value shorter than the field needs gives nothing and the field keeps its
// value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "printeraccess/common/printer_items.h"

namespace zk::statmon {

// A one-byte value.
std::optional<std::int16_t> ByteItemValue(const printer::ItemView& item);
// A ribbon's prints left (2 bytes, big-endian, without sign).
std::optional<std::int32_t> PrintsLeftItemValue(const printer::ItemView& item);
// A big-endian 4-byte counter; values that do not fit a signed 32-bit
// number count as 0.
std::optional<std::int32_t> CounterItemValue(const printer::ItemView& item);
// A text of at most `limit` characters, up to its first zero byte.
std::string TextItemValue(const printer::ItemView& item, std::size_t limit);

}  // namespace zk::statmon
