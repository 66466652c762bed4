// The printer list (one block the library allocates and the caller owns
// through a pointer variable: capacity, count, then PrinterRecords) and the
// printer search that fills it by broadcast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/printer_record.h"

namespace zk::net {

inline constexpr std::size_t kListCapacityOffset = 0;  // 32-bit, host order
inline constexpr std::size_t kListCountOffset = 4;
inline constexpr std::size_t kListRecordsOffset = 8;
inline constexpr std::uint32_t kListGrowth = 10;  // slots at the start and per growth

constexpr std::size_t PrinterListSize(std::uint32_t capacity) {
  return kListRecordsOffset + std::size_t{capacity} * kPrinterRecordSize;
}

// Bounds of one search. A printer that keeps answering keeps a search
// going, so a hard end and a list cap bound what a chatty network can cost.
struct SearchLimits {
  std::uint32_t minimumMs = 1500;         // the least a search lasts
  std::uint32_t afterFirstAnswerMs = 1500;
  std::uint32_t pastDeadlineWaitMs = 50;  // silence that ends a search past its deadline
  std::uint32_t hardExtraMs = 10'000;     // the search ends this long after its first deadline
  std::uint32_t maxRecords = 1000;        // the list grows no further
};

NetResult OpenPrinterList(void** list);
NetResult FreePrinterList(void** list);
NetResult GetPrinterListSize(void** list, std::uint32_t* size);
NetResult GetPrinterListData(void** list, std::uint8_t* out, std::uint32_t length);
NetResult RefreshPrinterList(void** list, std::int32_t* error, std::uint32_t timeMs,
                             const SearchLimits& limits = {});

// Whether a search may take `message` as a printer's answer: exactly 72
// bytes, an identity reply of word count 16.
bool IsSearchAnswer(std::span<const std::uint8_t> message);

// What a search does with one datagram it received: skips it (no answer, a
// printer already listed, or a list at `maxRecords`) with 0, or appends its
// record with 1, growing the list as needed; kLibraryOutOfMemory when the
// list cannot grow (it is then freed and the caller's variable cleared).
NetResult TakeSearchAnswer(void** list, std::span<const std::uint8_t> datagram, std::uint32_t maxRecords);

}  // namespace zk::net
