/*
 * Keeps the printer list as one malloc'd block whose first 8 bytes hold the capacity and the
 * count, little-endian, followed by 56-byte record slots, and fills it from the answers to a
 * broadcast. RefreshPrinterList starts the socket library, opens a broadcast datagram socket bound
 * to the shared local port, and hands it to Search. Search broadcasts a who-are-you request and
 * passes each datagram it receives to TakeSearchAnswer until its deadlines pass. TakeSearchAnswer
 * drops duplicates, grows the block through realloc and appends the record. The caller owns the
 * block through its pointer variable, which Grow and FreePrinterList may clear.
 */
#include "printeraccess/netlib/printer_list.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/clock/clock.h"
#include "platform/codec/little_endian.h"
#include "platform/net/net_settings.h"
#include "platform/net/socket.h"
#include "platform/net/socket_library.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/connection.h"
#include "printeraccess/netlib/message.h"

namespace zk::net {

namespace {

// Bytes 14 up to 28: the 10 name bytes run straight into the 4 address bytes at 24, so one
// comparison covers both.
constexpr std::size_t kIdentityFirst = kPrinterRecordNameOffset;  // name and address identify a printer
constexpr std::size_t kIdentityLast = kPrinterRecordAddressOffset + kPrinterRecordAddressSize;

// The 8-byte header view keeps each load of the capacity at 0 and the count at 4 in range.
std::span<std::uint8_t> Header(void* block) {
  return std::span(static_cast<std::uint8_t*>(block), kListRecordsOffset);
}
std::uint32_t Capacity(void* block) { return le::Load<std::uint32_t>(Header(block), kListCapacityOffset); }
std::uint32_t Count(void* block) { return le::Load<std::uint32_t>(Header(block), kListCountOffset); }
// Slot 2 starts at 8 + 2 x 56 = 120; an index must stay below the capacity for the pointer to fall
// inside the block.
std::uint8_t* Slot(void* block, std::uint32_t index) {
  return static_cast<std::uint8_t*>(block) + kListRecordsOffset + std::size_t{index} * kPrinterRecordSize;
}

// Two records with the same name and address are the same printer here, even when their other
// bytes differ.
bool Listed(void* block, std::span<const std::uint8_t> record) {
  const std::uint32_t count = Count(block);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (std::equal(record.begin() + kIdentityFirst, record.begin() + kIdentityLast, Slot(block, i) + kIdentityFirst)) {
      return true;
    }
  }
  return false;
}

// Grows the block by kListGrowth zero slots. False when it cannot: the old
// block is then freed and the caller's variable cleared.
bool Grow(void** list) {
  // 10 slots grow to 20, that is 8 + 20 x 56 = 1128 bytes; the count does not change.
  const std::uint32_t capacity = Capacity(*list);
  const std::uint32_t grown = capacity + kListGrowth;
  void* moved = std::realloc(*list, PrinterListSize(grown));
  // A failed realloc leaves the old block allocated, so it is freed here before the variable is
  // cleared.
  if (moved == nullptr) {
    std::free(*list);
    *list = nullptr;
    return false;
  }
  // realloc leaves the added bytes unset, so the new slots are zeroed from the old capacity
  // onward.
  std::memset(Slot(moved, capacity), 0, std::size_t{kListGrowth} * kPrinterRecordSize);
  le::Store<std::uint32_t>(Header(moved), kListCapacityOffset, grown);
  *list = moved;
  return true;
}

NetResult Search(void** list, std::int32_t& error, std::uint32_t timeMs, const SearchLimits& limits,
                 Socket& s, const NetSettings& settings) {
  std::array<std::uint8_t, kHeaderSize> broadcast{};
  // The request is a bare 16-byte header: word count (16 - 8) / 4 = 2, with the search request id.
  WriteHeader(broadcast, {kSessionRequest, kWhoAreYou, WordCountFor(kHeaderSize), 0, kSearchRequestId});
  if (const SocketErrorCode sent = s.SendTo(broadcast, {settings.broadcast, settings.printerUdpPort});
      sent != kWsaOk) {
    error = sent;
    return kNetSocketError;
  }
  Clock& clock = CurrentClock();
  // For timeMs 500 with the default limits, the deadline is now + 1500 and the hard end is now +
  // 11500; later extensions never move the hard end.
  std::uint64_t deadline = clock.TickMs() + std::max(timeMs, limits.minimumMs);
  const std::uint64_t hardEnd = deadline + limits.hardExtraMs;
  bool answered = false;
  NetResult added = 0;
  std::array<std::uint8_t, kMaxReplySize> buffer{};
  for (;;) {
    const std::uint64_t now = clock.TickMs();
    if (now >= hardEnd) break;
    // Before the deadline the wait runs to the deadline. After it, each datagram restarts a 50 ms
    // window, so steady traffic keeps the search going until the hard end.
    const std::uint64_t waitUntil = std::min(hardEnd, now < deadline ? deadline : now + limits.pastDeadlineWaitMs);
    SocketErrorCode socketError = kWsaOk;
    const Socket::Wait wait = s.WaitReadable(waitUntil, socketError);
    if (wait == Socket::Wait::kTimedOut) break;
    // The count found so far is still returned, and error holds the socket code.
    if (wait == Socket::Wait::kFailed) {
      error = socketError;
      break;
    }
    Ipv4Endpoint from;
    bool truncated = false;
    const long got = s.ReceiveDatagram(buffer, from, truncated, socketError);
    if (got < 0) {
      if (socketError == WSAEWOULDBLOCK) continue;
      error = socketError;
      break;
    }
    const auto message = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(got));
    // The 16-byte broadcast, which the socket may also receive, fails the 72-byte size test.
    if (truncated || !IsSearchAnswer(message)) continue;  // our own broadcast among them
    if (!answered) {
      answered = true;
      // Only the first answer extends the deadline, to at least 1500 ms after that answer.
      deadline = std::max(deadline, clock.TickMs() + limits.afterFirstAnswerMs);
    }
    const NetResult taken = TakeSearchAnswer(list, message, limits.maxRecords);
    // A negative result means the list was freed and the variable cleared, so the search stops at
    // once.
    if (taken < 0) return taken;
    added += taken;
  }
  // Only the records added by this search are counted, not the list's total.
  return added;
}

}  // namespace

NetResult TakeSearchAnswer(void** list, std::span<const std::uint8_t> datagram, std::uint32_t maxRecords) {
  if (!IsSearchAnswer(datagram)) return 0;
  // The record fills bytes 16 to 72 of the answer, exactly its end.
  const auto record = datagram.subspan(kConnectReplyRecordOffset, kPrinterRecordSize);
  // Duplicates and a full list are rejected before any growth.
  if (Listed(*list, record) || Count(*list) >= maxRecords) return 0;
  if (Count(*list) == Capacity(*list) && !Grow(list)) return kLibraryOutOfMemory;
  const std::uint32_t count = Count(*list);
  std::copy(record.begin(), record.end(), Slot(*list, count));
  le::Store<std::uint32_t>(Header(*list), kListCountOffset, count + 1);
  return 1;
}

// The size test comes first, so ReadHeader can read bytes 8-15; word count (72 - 8) / 4 = 16.
bool IsSearchAnswer(std::span<const std::uint8_t> message) {
  if (message.size() != kIdentityReplySize) return false;
  const MessageHeader header = ReadHeader(message);
  return header.messageClass == kSessionReply && header.code == kIdentityReply &&
         header.wordCount == WordCountFor(kIdentityReplySize);
}

NetResult OpenPrinterList(void** list) {
  if (list == nullptr) return kLibraryInvalidArgument;
  // calloc leaves the count and every slot at zero, so only the capacity needs storing: 10 slots,
  // 568 bytes.
  void* block = std::calloc(1, PrinterListSize(kListGrowth));
  if (block == nullptr) return kLibraryOutOfMemory;
  le::Store<std::uint32_t>(Header(block), kListCapacityOffset, kListGrowth);
  *list = block;
  return kNetSuccess;
}

NetResult FreePrinterList(void** list) {
  if (list == nullptr || *list == nullptr) return kLibraryInvalidArgument;
  // After this the variable is null, so a second call returns kLibraryInvalidArgument.
  std::free(*list);
  *list = nullptr;
  return kNetSuccess;
}

// The size follows the capacity, not the count: 3 printers in 10 slots still report 568 bytes.
NetResult GetPrinterListSize(void** list, std::uint32_t* size) {
  if (list == nullptr || *list == nullptr || size == nullptr) return kLibraryInvalidArgument;
  *size = static_cast<std::uint32_t>(PrinterListSize(Capacity(*list)));
  return kNetSuccess;
}

// A shorter length copies a prefix; the count at byte 4 tells how many slots are filled.
NetResult GetPrinterListData(void** list, std::uint8_t* out, std::uint32_t length) {
  if (list == nullptr || *list == nullptr || out == nullptr) return kLibraryInvalidArgument;
  if (length > PrinterListSize(Capacity(*list))) return kLibraryInvalidArgument;
  std::memcpy(out, *list, length);
  return kNetSuccess;
}

NetResult RefreshPrinterList(void** list, std::int32_t* error, std::uint32_t timeMs, const SearchLimits& limits) {
  if (list == nullptr || *list == nullptr || error == nullptr) return kLibraryInvalidArgument;
  SocketLibraryStart library;
  if (const SocketErrorCode started = library.Start(kSocketLibraryVersion2); started != kWsaOk) {
    *error = started;
    return kNetSocketError;
  }
  SocketErrorCode socketError = kWsaOk;
  Socket socket = Socket::Create(SocketKind::kDatagram, socketError);
  // The socket must allow broadcast before SendTo can reach the broadcast address.
  if (!socket.Valid() || (socketError = socket.AllowBroadcast()) != kWsaOk) {
    *error = socketError;
    return kNetSocketError;
  }
  const NetSettings settings = CurrentNetSettings();
  // The local port is one per computer, shared with datagram exchanges.
  for (int attempt = 0;; ++attempt) {
    // The bind is tried kBindRetries + 1 times in all, with a pause between tries; a failure code
    // stays in error even when a later try succeeds.
    socketError = socket.Bind({{0, 0, 0, 0}, settings.localUdpPort});
    if (socketError == kWsaOk) break;
    *error = socketError;
    if (attempt == kBindRetries) return kNetSocketError;
    CurrentClock().Sleep(kBindRetryPauseMs);
  }
  return Search(list, *error, timeMs, limits, socket, settings);
}

}  // namespace zk::net
