/*
 * Fills the caller's request buffer in one of two forms. The first form is a list of one-word
 * item-id entries, begun by SetFirstPrinterInfo and extended by SetNextPrinterInfo. The second is
 * a list of PrinterItems, begun by InitializeSettingValue or SetFirstSettingValue and extended by
 * SetNextSettingValue. The header's word count is the only record of how far the buffer is filled.
 * Each Next call reads it to find the append point and to scan earlier entries for a duplicate id.
 * A count below kEmptyRequestWordCount means the buffer was never started.
 */
#include "printeraccess/netlib/request_buffer.h"

#include <algorithm>
#include <span>

#include "printeraccess/common/printer_items.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::net {

namespace {

// Only this low byte of the count is written. That works because the count stays below 256 and the
// first call zeroed the count's other bytes.
constexpr std::size_t kWordCountByte = 7;  // the count never exceeds 126

std::uint32_t WordCount(const std::uint8_t* buffer) {
  return be::Load<std::uint32_t>(std::span(buffer, kHeaderSize), kWordCountOffset);
}

// A value length the item's length and size bytes can both carry: 0-253.
// Longer items that would not fit at all are "buffer full" instead.
NetResult CheckValueLength(std::int32_t valueLength, const std::uint8_t* value) {
  if (valueLength < 0) return kLibraryInvalidArgument;
  if (valueLength > 0 && value == nullptr) return kLibraryInvalidArgument;
  return kNetSuccess;
}

bool LengthFitsItem(std::int32_t valueLength) {
  return static_cast<std::size_t>(valueLength) <= printer::kMaxItemValueLength;
}

// The size byte holds the item length less 2. The bytes from the end of the value to the end of
// the item are zeroed, so the padding never carries stale buffer contents.
void WriteItem(std::uint8_t* at, std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value) {
  const auto length = static_cast<std::size_t>(valueLength);
  const std::size_t itemLength = printer::ItemLength(length);
  at[printer::kItemIdOffset] = static_cast<std::uint8_t>(itemId);
  at[printer::kItemSizeOffset] = static_cast<std::uint8_t>(itemLength - 2);
  at[printer::kItemValueLengthOffset] = static_cast<std::uint8_t>(length);
  if (length > 0) std::copy_n(value, length, at + printer::kItemValueOffset);
  std::fill(at + printer::kItemValueOffset + length, at + itemLength, std::uint8_t{0});
}

}  // namespace

NetResult SetFirstPrinterInfo(std::int32_t itemId, std::uint8_t* buffer) {
  if (buffer == nullptr) return kLibraryInvalidArgument;
  // The whole buffer is zeroed, not just the header, so each later id entry starts with zero
  // padding. The count becomes kEmptyRequestWordCount + 1 = 3, one word for this first entry.
  std::fill_n(buffer, kRequestBufferSize, std::uint8_t{0});
  buffer[kWordCountByte] = kEmptyRequestWordCount + 1;
  buffer[kHeaderSize] = static_cast<std::uint8_t>(itemId);
  return kNetSuccess;
}

NetResult SetNextPrinterInfo(std::int32_t itemId, std::uint8_t* buffer) {
  if (buffer == nullptr) return kLibraryInvalidArgument;
  const std::uint32_t words = WordCount(buffer);
  if (words < kEmptyRequestWordCount) return kLibraryInvalidArgument;  // never started
  // Each id entry is one 4-byte word, so entries equals the number of ids held. The 124th entry
  // fills the buffer, and the next call returns kNetBufferFull.
  const std::uint32_t entries = words - kEmptyRequestWordCount;
  if (entries >= kMaxRequestWords) return kNetBufferFull;
  const auto id = static_cast<std::uint8_t>(itemId);
  for (std::uint32_t i = 0; i < entries; ++i) {
    if (buffer[kHeaderSize + i * kItemIdEntrySize] == id) return kNetDuplicateItem;
  }
  std::uint8_t* entry = buffer + kHeaderSize + entries * kItemIdEntrySize;
  std::fill_n(entry, kItemIdEntrySize, std::uint8_t{0});
  entry[0] = id;
  buffer[kWordCountByte] = static_cast<std::uint8_t>(words + 1);
  return kNetSuccess;
}

NetResult InitializeSettingValue(std::uint8_t* buffer) {
  if (buffer == nullptr) return kLibraryInvalidArgument;
  // A count of kEmptyRequestWordCount with no items is a valid start for SetNextSettingValue,
  // which then appends right after the header.
  std::fill_n(buffer, kHeaderSize, std::uint8_t{0});
  buffer[kWordCountByte] = kEmptyRequestWordCount;
  return kNetSuccess;
}

NetResult SetFirstSettingValue(std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value,
                               std::uint8_t* buffer) {
  if (buffer == nullptr) return kLibraryInvalidArgument;
  if (const NetResult bad = CheckValueLength(valueLength, value); bad != kNetSuccess) return bad;
  // Example: a 5-byte value gives (5 + 6) / 4 = 2 words, so the count becomes 4. The word-count
  // check comes before LengthFitsItem, so an oversized value is reported as buffer full rather
  // than as an invalid argument.
  const std::uint32_t itemWords = (static_cast<std::uint32_t>(valueLength) + 6) / 4;
  if (itemWords > kMaxRequestWords) return kNetBufferFull;
  if (!LengthFitsItem(valueLength)) return kLibraryInvalidArgument;
  std::fill_n(buffer, kHeaderSize, std::uint8_t{0});
  WriteItem(buffer + kHeaderSize, itemId, valueLength, value);
  buffer[kWordCountByte] = static_cast<std::uint8_t>(kEmptyRequestWordCount + itemWords);
  return kNetSuccess;
}

NetResult SetNextSettingValue(std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value,
                              std::uint8_t* buffer) {
  if (buffer == nullptr) return kLibraryInvalidArgument;
  if (const NetResult bad = CheckValueLength(valueLength, value); bad != kNetSuccess) return bad;
  const std::uint32_t words = WordCount(buffer);
  if (words < kEmptyRequestWordCount) return kLibraryInvalidArgument;  // never started
  // end is the byte offset just past the filled part, and newWords is the count after appending
  // there. The 64-bit arithmetic keeps a large valueLength from wrapping before the
  // kMaxRequestWords check.
  const std::uint64_t end = kShortHeaderSize + 4ull * words;
  const std::uint64_t newWords = (end + static_cast<std::uint64_t>(valueLength) + 6) / 4 - 2;
  if (newWords > kMaxRequestWords) return kNetBufferFull;
  if (!LengthFitsItem(valueLength)) return kLibraryInvalidArgument;
  // Walk the items written so far; an item claiming to run past them ends it.
  const auto id = static_cast<std::uint8_t>(itemId);
  printer::ItemWalker walker(std::span<const std::uint8_t>(buffer + kHeaderSize, end - kHeaderSize));
  while (const auto item = walker.Next()) {
    if (item->id == id) return kNetDuplicateItem;
  }
  WriteItem(buffer + end, itemId, valueLength, value);
  buffer[kWordCountByte] = static_cast<std::uint8_t>(newWords);
  return kNetSuccess;
}

}  // namespace zk::net
