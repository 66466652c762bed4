/*
 * Turns the raw bytes of a reply item into the record's value types and gives nothing when the
 * value is too short for the type.
 */
#include "statusmonitor/reply_items.h"

#include <algorithm>

#include "platform/codec/big_endian.h"
#include "statusmonitor/settings_pages.h"

namespace zk::statmon {

std::optional<std::int16_t> ByteItemValue(const printer::ItemView& item) {
  if (item.value.empty()) return std::nullopt;
  // Only the first byte is used and any bytes after it are ignored, so the result lies between 0
  // and 255.
  return item.value[0];
}

std::optional<std::int32_t> PrintsLeftItemValue(const printer::ItemView& item) {
  if (item.value.size() < sizeof(std::uint16_t)) return std::nullopt;
  return be::Load<std::uint16_t>(item.value, 0);
}

std::optional<std::int32_t> CounterItemValue(const printer::ItemView& item) {
  if (item.value.size() < sizeof(std::uint32_t)) return std::nullopt;
  // CounterValue receives the unsigned number read from the value's first four bytes.
  return CounterValue(be::Load<std::uint32_t>(item.value, 0));
}

std::string TextItemValue(const printer::ItemView& item, std::size_t limit) {
  // The value is cut to `limit` bytes before the search for a zero byte.
  return TextUpToNul(item.value.first(std::min(limit, item.value.size())));
}

}  // namespace zk::statmon
