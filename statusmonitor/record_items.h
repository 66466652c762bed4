// The one-byte settings of the record that the settings tabs exchange with
// a network printer as setting items, each tab's in the order its requests
// carry them, and the reads and writes of such a list.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_record.h"
#include "statusmonitor/settings_transfer.h"
#include "statusmonitor/tab_exchange.h"

namespace zk::statmon {

struct RecordByteItem {
  std::uint8_t id;
  std::int16_t SettingsRecord::*field;
};

// The printer-settings tab's 15 settings.
std::span<const RecordByteItem> ConditionItems();
// The re-transfer tab's three and the curl tab's two.
std::span<const RecordByteItem> RetransferItems();
std::span<const RecordByteItem> CurlItems();

// The items of a reply body that `items` names into their fields; others
// are skipped, and an item is used only when it lies wholly inside `body`.
void ApplyByteItems(std::span<const std::uint8_t> body, std::span<const RecordByteItem> items,
                    SettingsRecord& record);

// Reads `items` on `exchange` into the record when the reply carries the
// request's number.
TabReply ItemsReadOn(const Transfer& t, NetExchange& exchange, std::span<const RecordByteItem> items);
// One exchange reading `items` into the record: 0 when done or when the
// reply carried another request number (nothing taken); else the failed
// send's or reply's result.
std::int32_t NetItemsRead(const Transfer& t, std::span<const RecordByteItem> items);
// One exchange writing `items` from the record, one byte each: 0 when
// written; kReplyNumberMismatch when the reply carried another request number.
std::int32_t NetItemsWrite(const Transfer& t, std::span<const RecordByteItem> items);

// The re-transfer and curl tabs' network reads and writes.
std::int32_t NetRetransferRead(const Transfer& t);
std::int32_t NetRetransferWrite(const Transfer& t);
std::int32_t NetCurlRead(const Transfer& t);
std::int32_t NetCurlWrite(const Transfer& t);

}  // namespace zk::statmon
