// The body of a queue-status reply: the number of jobs the printer holds and
// the entries that came with it (at most four fit one reply). Names are
// UTF-16 little-endian, ended by a zero unit or by their field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/codec/little_endian.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::net {

struct QueueEntry {
  std::u16string user;
  std::u16string document;
};

struct QueueStatus {
  std::uint8_t count = 0;             // jobs the printer reports
  std::vector<QueueEntry> entries;    // those whose entry lies wholly in the body
};

inline std::u16string QueueText(std::span<const std::uint8_t> field, std::size_t units) {
  std::u16string text;
  for (std::size_t i = 0; i < units; ++i) {
    const auto unit = static_cast<char16_t>(le::Load<std::uint16_t>(field, 2 * i));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

inline QueueStatus ParseQueueStatus(std::span<const std::uint8_t> body) {
  QueueStatus status;
  if (body.empty()) return status;
  status.count = body[0];
  for (std::size_t i = 0; i < status.count; ++i) {
    const std::size_t at = kQueueEntriesOffset + i * kQueueEntrySize;
    if (body.size() < at + kQueueEntrySize) break;
    const auto entry = body.subspan(at, kQueueEntrySize);
    status.entries.push_back({QueueText(entry, kQueueUserUnits),
                              QueueText(entry.subspan(kQueueDocumentOffset), kQueueDocumentUnits)});
  }
  return status;
}

}  // namespace zk::net
