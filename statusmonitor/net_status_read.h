// The status tab's network read: ribbon, levels and counters in a status
// request, the film kind in a setting request, and the printer's job queue,
// in three exchanges over one connection. A failed or foreign reply ends
// the read; what was read before stays, the rest keeps its old values.
#pragma once

#include <cstdint>
#include <span>

#include "statusmonitor/settings_record.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

// The status reply's items 13, 14, 10, 11, 12, 33 and 30 into the record;
// an item whose value is shorter than its field needs is passed over.
void ApplyStatusReply(std::span<const std::uint8_t> body, SettingsRecord& record);
// Setting item 51, the film kind.
void ApplyFilmKindReply(std::span<const std::uint8_t> body, SettingsRecord& record);
// The queue-status reply: the job count from byte 0 and a name pair per
// job; jobs the reply does not carry get empty names.
void ApplyQueueReply(std::span<const std::uint8_t> body, JobLists& jobs);

// 0 after the three exchanges, or when a reply carried another request
// number; else the failed send's or reply's result.
std::int32_t NetStatusRead(const Transfer& t);

}  // namespace zk::statmon
