// A PrinterItem as a printer's reply or a setting-values request carries it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "printeraccess/common/printer_items.h"

namespace zk::statmon {

inline std::vector<std::uint8_t> ItemBytes(std::uint8_t id, const std::vector<std::uint8_t>& value) {
  std::vector<std::uint8_t> item(printer::ItemLength(value.size()), 0);
  item[printer::kItemIdOffset] = id;
  item[printer::kItemSizeOffset] = static_cast<std::uint8_t>(item.size() - 2);
  item[printer::kItemValueLengthOffset] = static_cast<std::uint8_t>(value.size());
  std::copy(value.begin(), value.end(), item.begin() + printer::kItemValueOffset);
  return item;
}

}  // namespace zk::statmon
