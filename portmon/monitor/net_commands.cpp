// The TCP/IP command layer over the network library's exports.
#include "portmon/monitor/net_commands.h"

#include "platform/clock/clock.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/request_messages.h"
#include "spoolstream/spool_record.h"

#include <algorithm>
#include <optional>
#include <string>

namespace zk::portmon {
namespace {

// Process-wide request counter; NextRequestNumber hands out the value after the increment, so the
// first request after load or ResetRequestNumber carries kFirstRequestNumberBase + 1.
std::atomic<std::uint32_t> gRequestNumber{kFirstRequestNumberBase};

// The not-ready sense words the callers repeat.
constexpr std::int32_t kSenseWordNotReadyD3 = 0x0002D300;
// These three words are compared exactly against the library's error output in FoldNetResult,
// ahead of the generic SenseError fallback.
constexpr std::int32_t kSenseWordNotReadyD4 = 0x0002D400;
constexpr std::int32_t kSenseWordNotReadyD5 = 0x0002D500;

// Keeps the low 20 bits of a library result's magnitude for NetLibraryError; socket and sense
// errors keep 24 bits instead.
constexpr std::uint32_t kNetLibraryCodeMask = 0xFFFFFu;
constexpr std::uint32_t kLow24 = 0xFFFFFFu;

// Reply kinds the layer checks (the library's ReplyKind numbers).
constexpr std::int32_t kKindSetting = static_cast<std::int32_t>(net::ReplyKind::kSetting);
constexpr std::int32_t kKindProperty = static_cast<std::int32_t>(net::ReplyKind::kProperty);
constexpr std::int32_t kKindStatus = static_cast<std::int32_t>(net::ReplyKind::kStatus);
constexpr std::int32_t kKindCardPosition = static_cast<std::int32_t>(net::ReplyKind::kCardPosition);

// The position reply must be exactly 4 bytes and the identity reply exactly 12, with the 8
// identity bytes starting at byte 3, so bytes 3 through 10.
constexpr std::size_t kCardPositionBody = 4;
constexpr std::size_t kIdentityBody = 12;
constexpr std::size_t kIdentityOffset = 3;

// P_CheckGoAhead's status output.
constexpr NetResult kGoAheadNothing = 0;

// Page bytes filled from the network.
constexpr std::size_t kRibbonKindByte = printer::kRibbonKindSenseByte;  // page 0x23
// Byte 21 of page 0x28 takes the magnetic encoder kind, 22 and 23 the contact and contactless IC
// encoder settings, each one byte.
constexpr std::size_t kMagneticKindByte = 21;                          // page 0x28
constexpr std::size_t kContactIcByte = 22;
constexpr std::size_t kContactlessIcByte = 23;
// The printer name lands at byte 21 of page 0x2D; the three page codes below are the only ones
// ReadPrinterPage accepts.
constexpr std::size_t kPrinterNameByte = 21;  // page 0x2D, printer::kNetworkNameSize bytes
constexpr std::uint8_t kPageRibbon = 0x23;
constexpr std::uint8_t kPageEncoders = 0x28;
constexpr std::uint8_t kPageNetwork = 0x2D;

// Sends one request with the next request number; then its reply.
template <class Send>
Reply Exchange(NetConnectionHandle c, Send send) {
  // The library may write back through both pointers; a failed send returns a Reply holding only
  // the folded result (kind 0, empty body) without waiting, and only a successful send goes on to
  // CheckReply.
  std::int32_t error = 0;
  std::uint32_t number = NextRequestNumber();
  const NetResult sent = send(&error, &number);
  if (sent != kNetSuccess) {
    Reply reply;
    reply.result = FoldNetResult(sent, error);
    return reply;
  }
  return CheckReply(c);
}

// For commands whose reply body is not needed: only the folded result survives.
ResultCode Command(NetConnectionHandle c, auto send) { return Exchange(c, send).result; }

// A transport failure passes through unchanged before any shape test; then a wrong kind or an
// empty body fails, and a nonzero bodyLength must match exactly, so a 3-byte position reply gives
// kBadReplyCode.
ResultCode ExpectShape(const Reply& reply, std::int32_t kind, std::size_t bodyLength = 0) {
  if (reply.result != 0) return reply.result;
  if (reply.kind != kind || reply.bodyLength == 0) return kBadReplyCode;
  if (bodyLength != 0 && reply.bodyLength != bodyLength) return kBadReplyCode;
  return 0;
}

std::uint8_t* Buffer(std::array<std::uint8_t, net::kRequestBufferSize>& b) { return b.data(); }

// Most significant byte first: 0x0A000002 becomes {10, 0, 0, 2}.
net::Ipv4Octets Octets(std::uint32_t ipv4) {
  return {static_cast<std::uint8_t>(ipv4 >> 24), static_cast<std::uint8_t>(ipv4 >> 16),
          static_cast<std::uint8_t>(ipv4 >> 8), static_cast<std::uint8_t>(ipv4)};
}

ResultCode OpenSession(NetConnectionHandle* connection, std::uint32_t ipv4, net::PrinterRecord* record) {
  const net::Ipv4Octets address = Octets(ipv4);
  net::PrinterRecord::Bytes bytes{};
  std::int32_t error = 0;
  const NetResult result = P_Connect(connection, 0, &error, address.data(), bytes.data(), kConnectTimeoutMs);
  // The record is written from the bytes whether or not the connect succeeded.
  if (record != nullptr) *record = net::PrinterRecord(bytes);
  // Only a refused session differs from ordinary folding, getting the monitor's own
  // kSessionRefusedCode.
  return FoldConnectResult(result, error);
}

// One item of the page read: request `itemId` with `flush`, check the kind
// and place its value.
template <class Flush>
ResultCode ReadItem(NetConnectionHandle c, std::uint8_t itemId, Flush flush, std::int32_t kind,
                    std::span<std::uint8_t> page, std::size_t offset, std::size_t length) {
  std::array<std::uint8_t, net::kRequestBufferSize> buffer{};
  // Builds the one-item request in the zeroed buffer; a utility failure returns before anything is
  // sent.
  const NetResult set = U_Set1stPrinterInfo(itemId, Buffer(buffer));
  if (set != kNetSuccess) return FoldUtilityResult(set);
  const Reply reply =
      Exchange(c, [&](std::int32_t* error, std::uint32_t* number) { return flush(error, number, Buffer(buffer)); });
  if (const ResultCode shape = ExpectShape(reply, kind); shape != 0) return shape;
  return PlaceItem(reply.Body(), itemId, page, offset, length);
}

}  // namespace

// fetch_add returns the old value, so concurrent callers each get a distinct number; the counter
// wraps after 2^32 requests.
std::uint32_t NextRequestNumber() { return gRequestNumber.fetch_add(1) + 1; }
void ResetRequestNumber() { gRequestNumber = kFirstRequestNumberBase; }

// Success is 0; socket errors keep the low 24 bits of the error output; printer errors map the
// three not-ready words to their try-again results and mask any other sense word to 24 bits; every
// other result becomes a library error from its magnitude.
ResultCode FoldNetResult(NetResult result, std::int32_t errorOutput) {
  switch (result) {
    case kNetSuccess: return 0;
    case kNetSocketError: return SocketError(static_cast<std::uint32_t>(errorOutput) & kLow24);
    case kNetPrinterError:
      switch (errorOutput) {
        case kSenseWordNotReadyD3: return kResultNotReadyD3;
        case kSenseWordNotReadyD4: return kResultNotReadyD4;
        case kSenseWordNotReadyD5: return kResultNotReadyD5;
        default: return SenseError(static_cast<std::uint32_t>(errorOutput) & kLow24);
      }
    default: return NetLibraryError(Magnitude(result) & kNetLibraryCodeMask);
  }
}

ResultCode FoldConnectResult(NetResult result, std::int32_t errorOutput) {
  return result == kNetSessionRefused ? kSessionRefusedCode : FoldNetResult(result, errorOutput);
}

// Any utility failure other than a duplicate item is reported as kRequestBufferCode.
ResultCode FoldUtilityResult(NetResult result) {
  if (result == kNetSuccess) return 0;
  return result == kNetDuplicateItem ? kDuplicateItemCode : kRequestBufferCode;
}

// The same code FoldNetResult gives a library time-out with zero error output, so a silent
// go-ahead wait reads like a time-out.
ResultCode GoAheadSilenceCode() { return FoldNetResult(kNetTimeout, 0); }

Reply CheckReply(NetConnectionHandle connection) {
  Reply reply;
  std::int32_t error = 0;
  std::uint32_t id = 0;
  std::int32_t length = 0;
  // The kind and body are written straight into the Reply; the reply id is read and discarded.
  const NetResult result =
      P_CheckReply(connection, &error, &id, &reply.kind, reply.body.data(), &length, kReplyTimeoutMs);
  reply.result = FoldNetResult(result, error);
  // A negative length becomes 0 and an overlong one 496, so Body() never runs past the array; the
  // length is set even when the result is a failure.
  reply.bodyLength = static_cast<std::size_t>(std::clamp<std::int32_t>(length, 0, reply.body.size()));
  return reply;
}

ResultCode CmdTestUnitReady(NetConnectionHandle c) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_TestUnitReady(c, e, n); });
}
ResultCode CmdRezeroUnit(NetConnectionHandle c) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_RezeroUnit(c, e, n); });
}
ResultCode CmdReadPosition(NetConnectionHandle c, std::span<std::uint8_t, 4> position) {
  const Reply reply = Exchange(c, [&](std::int32_t* e, std::uint32_t* n) { return P_ReadPosition(c, e, n); });
  if (const ResultCode shape = ExpectShape(reply, kKindCardPosition, kCardPositionBody); shape != 0) return shape;
  // Safe to copy four bytes because ExpectShape has already required a body of exactly that
  // length.
  std::copy_n(reply.body.begin(), kCardPositionBody, position.begin());
  return 0;
}
ResultCode CmdLoadCard(NetConnectionHandle c, std::int32_t position, std::int32_t turn, std::int32_t final) {
  // Unlike CmdMoveCard, the option argument is always passed as 0.
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_LoadCard(c, e, n, position, turn, 0, final); });
}
ResultCode CmdMoveCard(NetConnectionHandle c, std::int32_t position, std::int32_t turn, std::int32_t option,
                       std::int32_t final) {
  return Command(c,
                 [&](std::int32_t* e, std::uint32_t* n) { return P_MoveCard(c, e, n, position, turn, option, final); });
}
ResultCode CmdPrintOnFilm(NetConnectionHandle c, std::int32_t panels, std::int32_t side) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_PrintOnFilm(c, e, n, panels, side, 1); });
}
ResultCode CmdSecurityPrint(NetConnectionHandle c, std::int32_t side) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_SecurityPrint(c, e, n, 2, side, 1); });
}
ResultCode CmdRetransferAndTurn(NetConnectionHandle c) {
  // The three PrintOnCard wrappers differ only in their first two arguments: (0, 1) here, (5, 0)
  // for eject, (0, 0) for the plain retransfer.
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_PrintOnCard(c, e, n, 0, 1, 0, 0, 1); });
}
ResultCode CmdRetransferAndEject(NetConnectionHandle c) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_PrintOnCard(c, e, n, 5, 0, 0, 0, 1); });
}
ResultCode CmdRetransfer(NetConnectionHandle c) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_PrintOnCard(c, e, n, 0, 0, 0, 0, 1); });
}
ResultCode CmdImageOut(NetConnectionHandle c, std::span<const std::uint8_t> data, std::int32_t planeBit,
                       std::int32_t side) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) {
    return P_ImageOut(c, e, n, data.data(), static_cast<std::uint32_t>(data.size()), planeBit, side);
  });
}
ResultCode CmdICControl(NetConnectionHandle c, std::int32_t station, std::int32_t phase) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_ICControl(c, e, n, station, phase); });
}

namespace {
constexpr std::int32_t kJisTrackCode = 7;
constexpr std::int32_t kTrackCodeBase = 0x90;
// Code 0 marks an unused track: it goes out with code 0, length 0 and a null text pointer; any
// other code is sent less 0x90, so 0x91 goes as 1.
std::int32_t WireTrackCode(const TrackData& track) {
  return track.code == 0 ? 0 : static_cast<std::int32_t>(track.code) - kTrackCodeBase;
}
std::int32_t WireTrackLength(const TrackData& track) {
  return track.code == 0 ? 0 : static_cast<std::int32_t>(track.text.size());
}
}  // namespace

ResultCode CmdWriteJisMagnetic(NetConnectionHandle c, std::string_view data) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) {
    // The JIS data fills the first slot under code 7; the other two slots are sent empty.
    return P_WriteMG(c, e, n, kJisTrackCode, static_cast<std::int32_t>(data.size()), data.data(), 0, 0, nullptr, 0,
                     0, nullptr);
  });
}

ResultCode CmdWriteTracks(NetConnectionHandle c, const TrackData& t1, const TrackData& t2, const TrackData& t3) {
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) {
    return P_WriteMG(c, e, n, WireTrackCode(t1), WireTrackLength(t1), t1.code ? t1.text.data() : nullptr,
                     WireTrackCode(t2), WireTrackLength(t2), t2.code ? t2.text.data() : nullptr, WireTrackCode(t3),
                     WireTrackLength(t3), t3.code ? t3.text.data() : nullptr);
  });
}

// Items go in the fixed kNetworkJobItemOrder, not the record's order; ids the record lacks are
// skipped and record items outside that order are never sent. The first found item starts the
// request, later ones append, each as a one-byte value.
ResultCode CmdSendSettingItems(NetConnectionHandle c, std::span<const std::uint8_t> settingsPayload,
                               bool hasRecord) {
  std::array<std::uint8_t, net::kRequestBufferSize> buffer{};
  bool started = false;
  if (hasRecord) {
    const auto items = spool::DecodePrinterSettings(settingsPayload);
    for (const std::uint8_t id : printer::kNetworkJobItemOrder) {
      // A payload that fails to decode leaves the loop on its first pass, so only the empty
      // request is sent.
      if (!items) break;
      const auto it = std::find_if(items->begin(), items->end(), [&](const auto& i) { return i.itemNumber == id; });
      if (it == items->end()) continue;
      const std::uint8_t value = it->value;
      const NetResult r = started ? U_SetNextSettingValue(id, 1, &value, Buffer(buffer))
                                  : U_Set1stSettingValue(id, 1, &value, Buffer(buffer));
      if (r != kNetSuccess) return FoldUtilityResult(r);
      started = true;
    }
  }
  // A record holding none of the items sends the empty request as well.
  if (!started) {
    const NetResult r = U_InitializeSettingValue(Buffer(buffer));
    if (r != kNetSuccess) return FoldUtilityResult(r);
  }
  return Command(c, [&](std::int32_t* e, std::uint32_t* n) { return P_FlushSettingValue(c, e, n, Buffer(buffer), 1, 0); });
}

// The index is ignored because the settings are a single request.
ResultCode CmdSendSettings(NetConnectionHandle c, std::span<const std::uint8_t> settingsPayload, bool hasRecord,
                           std::size_t) {
  return CmdSendSettingItems(c, settingsPayload, hasRecord);
}

ResultCode ReadCardPlace(NetConnectionHandle c, CardPlace& place) {
  // The position body: its status byte and bits, then the position byte.
  constexpr std::size_t kStatusByte = 2, kPositionByte = 3;
  constexpr std::uint8_t kNoCard = 0x04, kKindBCard = 0x01;
  std::array<std::uint8_t, kCardPositionBody> body{};
  if (const ResultCode r = CmdReadPosition(c, body); r != 0) return r;
  place.noCard = (body[kStatusByte] & kNoCard) != 0;
  // The second bit counts only when no card is present: a status byte of 0x05 gives noCard and
  // kindB, while 0x01 gives neither.
  place.kindB = place.noCard && (body[kStatusByte] & kKindBCard) != 0;
  place.position = body[kPositionByte];
  return 0;
}

ResultCode PlaceItem(std::span<const std::uint8_t> body, std::uint8_t itemId, std::span<std::uint8_t> page,
                     std::size_t pageOffset, std::size_t length) {
  const auto value = printer::FindItem(body, itemId);
  // A missing or empty value, or a page too short for offset plus length, is kBadReplyCode before
  // anything is copied.
  if (!value || value->empty()) return kBadReplyCode;
  if (page.size() < pageOffset + length) return kBadReplyCode;
  // A shorter value leaves the rest of the slot untouched and a longer one is cut at `length`: a
  // 5-byte name writes only 5 bytes of the name slot.
  const std::size_t n = std::min(length, value->size());
  std::copy_n(value->begin(), n, page.begin() + static_cast<std::ptrdiff_t>(pageOffset));
  return 0;
}

ResultCode ReadPrinterPage(NetConnectionHandle c, std::uint8_t pageCode, std::span<std::uint8_t> page) {
  // Checked before any request so an undersized page never reaches PlaceItem.
  if (page.size() < kPrinterPageBytes) return FoldNetResult(kLibraryInvalidArgument, 0);
  const auto setting = [&](std::int32_t* e, std::uint32_t* n, std::uint8_t* b) { return P_FlushSettingReq(c, e, n, b, 0, 1); };
  const auto property = [&](std::int32_t* e, std::uint32_t* n, std::uint8_t* b) { return P_FlushPropertyReq(c, e, n, b, 1); };
  const auto status = [&](std::int32_t* e, std::uint32_t* n, std::uint8_t* b) { return P_FlushStatusReq(c, e, n, b, 1); };
  switch (pageCode) {
    case kPageNetwork:
      return ReadItem(c, printer::setting::kPrinterName, setting, kKindSetting, page, kPrinterNameByte,
                      printer::kNetworkNameSize);
    case kPageRibbon:
      return ReadItem(c, printer::status::kRibbonKind, status, kKindStatus, page, kRibbonKindByte, 1);
    // The three items are read in order and stop at the first failure; bytes already placed stay
    // in the page.
    case kPageEncoders: {
      ResultCode r = ReadItem(c, printer::property::kMagneticEncoderKind, property, kKindProperty, page,
                              kMagneticKindByte, 1);
      if (r == 0) r = ReadItem(c, printer::setting::kContactIcEncoder, setting, kKindSetting, page, kContactIcByte, 1);
      if (r == 0) {
        r = ReadItem(c, printer::setting::kContactlessIcEncoder, setting, kKindSetting, page, kContactlessIcByte, 1);
      }
      return r;
    }
    default: return FoldNetResult(kLibraryInvalidArgument, 0);
  }
}

ResultCode ConnectPrinter(NetConnectionHandle* connection, std::uint32_t ipv4, net::PrinterRecord* record,
                          std::u16string_view userName, std::u16string_view documentName) {
  if (const ResultCode opened = OpenSession(connection, ipv4, record); opened != 0) return opened;
  // Copied into owned strings so the library receives NUL-terminated text.
  const std::u16string user(userName), document(documentName);
  std::int32_t error = 0;
  if (const NetResult r = P_SendPrintJob(*connection, &error, user.c_str(), document.c_str()); r != kNetSuccess) {
    return FoldNetResult(r, error);
  }
  Clock& clock = CurrentClock();
  std::uint64_t quietSince = clock.TickMs();
  for (;;) {
    std::int32_t status = 0;
    // Three outcomes are handled: go-ahead ends the wait, wait sends a keep-alive and restarts the
    // silence timer, and nothing sleeps 100 ms; anything else is a failure folded with the error
    // output.
    const NetResult r = P_CheckGoAhead(*connection, &error, &status);
    if (r == kNetGo) return 0;
    if (r == kNetWait) {
      if (const NetResult k = P_KeepAlive(*connection, &error); k != kNetSuccess) return FoldNetResult(k, error);
      quietSince = clock.TickMs();
      continue;
    }
    if (r != kGoAheadNothing) return FoldNetResult(r, error);
    // Only uninterrupted silence counts: 300000 ms with no wait answer fails with
    // GoAheadSilenceCode, while each wait answer starts the count again.
    if (clock.TickMs() - quietSince >= kGoAheadSilenceLimitMs) return GoAheadSilenceCode();
    clock.Sleep(kGoAheadPollMs);
  }
}

ResultCode ProbeConnect(std::uint32_t ipv4) {
  NetConnectionHandle connection = nullptr;
  // The open result is returned; the close result is dropped, and a null connection left by a
  // failed open makes the close a no-op.
  const ResultCode result = OpenSession(&connection, ipv4, nullptr);
  CloseConnection(connection);
  return result;
}

ResultCode CloseConnection(NetConnectionHandle& connection) {
  if (connection == nullptr) return 0;
  std::int32_t error = 0;
  const NetResult r = P_Close(connection, &error);
  // Cleared even when P_Close fails, so closing twice makes one library call and the second
  // returns 0.
  connection = nullptr;
  return FoldNetResult(r, error);
}

ResultCode CheckPrinterIdentity(NetConnectionHandle c, std::span<const std::uint8_t, 8> refused) {
  std::array<std::uint8_t, net::kRequestBufferSize> buffer{};
  // Every failure along the way, from building the request to a misshapen reply, collapses into
  // kPrinterNotFoundCode, the same as a matching identity.
  if (U_Set1stPrinterInfo(printer::property::kIdentity, Buffer(buffer)) != kNetSuccess) return kPrinterNotFoundCode;
  const Reply reply = Exchange(
      c, [&](std::int32_t* e, std::uint32_t* n) { return P_FlushPropertyReq(c, e, n, Buffer(buffer), 1); });
  if (ExpectShape(reply, kKindProperty, kIdentityBody) != 0) return kPrinterNotFoundCode;
  const auto identity = reply.Body().subspan(kIdentityOffset, refused.size());
  if (std::equal(identity.begin(), identity.end(), refused.begin())) return kPrinterNotFoundCode;
  return 0;
}

}  // namespace zk::portmon
