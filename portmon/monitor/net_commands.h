// The TCP/IP build's layer over the network library: one wrapper per printer
// command (send, then wait for the reply), the folding of the library's
// results into ResultCodes, the printer data read onto the mode-page bytes the
// print sequence reads, the card's printer settings, and the connection with
// its job announcement and go-ahead.
#pragma once

#include "portmon/monitor/command_layer.h"
#include "portmon/monitor/port_record.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/netlib_exports.h"
#include "printeraccess/netlib/printer_record.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

namespace zk::portmon {

// The monitor's own codes of the command layer.
inline constexpr ResultCode kSessionRefusedCode = NegativeCode(0x04100001u);  // 0xFBEFFFFF
inline constexpr ResultCode kDuplicateItemCode = NegativeCode(0x04100011u);   // 0xFBEFFFEF
inline constexpr ResultCode kRequestBufferCode = NegativeCode(0x04100012u);   // 0xFBEFFFEE

// Every reply is waited for this long.
inline constexpr std::uint32_t kReplyTimeoutMs = 60000;
// The session's connect time-out handed to the library.
inline constexpr std::int32_t kConnectTimeoutMs = 2000;
// Between go-ahead polls that found nothing.
inline constexpr std::uint32_t kGoAheadPollMs = 100;
// How long the job start waits while the printer sends nothing at all.
inline constexpr std::uint64_t kGoAheadSilenceLimitMs = 300000;
// The folded library time-out the job start fails with at that limit.
ResultCode GoAheadSilenceCode();

// The process-wide request number: every request takes the next one.
inline constexpr std::uint32_t kFirstRequestNumberBase = 0x12340000u;
std::uint32_t NextRequestNumber();
// Tests: back to the value the monitor is loaded with.
void ResetRequestNumber();

// The card sequence's view: the document's connection is the link.
using PrinterLink = NetConnectionHandle;
inline PrinterLink LinkOf(const PortRecord& port) { return port.connection; }
// What the outside libraries get as their printer: the connection.
inline void* OutsideArgument(PrinterLink& link) { return link; }
// The plane bits of the send-plane request; the security plane goes as black.
inline constexpr PlaneIds kPlaneIds{1, 2, 4, 8, 64, 32, 8};
// The card's printer settings are one setting-values request.
inline constexpr std::size_t kSettingsCommands = 1;
ResultCode CmdSendSettings(NetConnectionHandle c, std::span<const std::uint8_t> settingsPayload, bool hasRecord,
                           std::size_t index);
// The card's place from the position reply.
ResultCode ReadCardPlace(NetConnectionHandle c, CardPlace& place);

// Folding.
ResultCode FoldNetResult(NetResult result, std::int32_t errorOutput);
ResultCode FoldConnectResult(NetResult result, std::int32_t errorOutput);
ResultCode FoldUtilityResult(NetResult result);

// Waits for the reply of the request just sent. `expectedKind` (when >= 0)
// and `expectedBodyLength` (when > 0) are checked; a mismatch is
// kBadReplyCode. `body` receives up to its size.
struct Reply {
  ResultCode result = 0;
  std::int32_t kind = 0;
  std::array<std::uint8_t, 496> body{};
  std::size_t bodyLength = 0;
  std::span<const std::uint8_t> Body() const { return std::span(body).first(bodyLength); }
};
Reply CheckReply(NetConnectionHandle connection);

// The command wrappers: 0, a try-again value (2, 4, 5) or a negative code.
ResultCode CmdTestUnitReady(NetConnectionHandle c);
ResultCode CmdRezeroUnit(NetConnectionHandle c);
// The card position's 4-byte body when `position` is given.
ResultCode CmdReadPosition(NetConnectionHandle c, std::span<std::uint8_t, 4> position);
ResultCode CmdLoadCard(NetConnectionHandle c, std::int32_t position, std::int32_t turn, std::int32_t final);
ResultCode CmdMoveCard(NetConnectionHandle c, std::int32_t position, std::int32_t turn, std::int32_t option,
                       std::int32_t final);
ResultCode CmdPrintOnFilm(NetConnectionHandle c, std::int32_t panels, std::int32_t side);
ResultCode CmdSecurityPrint(NetConnectionHandle c, std::int32_t side);
ResultCode CmdRetransferAndTurn(NetConnectionHandle c);
ResultCode CmdRetransferAndEject(NetConnectionHandle c);
ResultCode CmdRetransfer(NetConnectionHandle c);
ResultCode CmdImageOut(NetConnectionHandle c, std::span<const std::uint8_t> data, std::int32_t planeBit,
                       std::int32_t side);
ResultCode CmdICControl(NetConnectionHandle c, std::int32_t station, std::int32_t phase);
ResultCode CmdWriteJisMagnetic(NetConnectionHandle c, std::string_view data);

ResultCode CmdWriteTracks(NetConnectionHandle c, const TrackData& track1, const TrackData& track2,
                          const TrackData& track3);

// The printer-settings record's payload (PrinterSettingItems), or empty for a
// card without one: an empty setting-values request is still sent.
ResultCode CmdSendSettingItems(NetConnectionHandle c, std::span<const std::uint8_t> settingsPayload,
                               bool hasRecord);

// Reads the page's printer data onto the bytes of the USB mode page (0x23,
// 0x28 or 0x2D); `page` must hold at least kPrinterPageBytes.
ResultCode ReadPrinterPage(NetConnectionHandle c, std::uint8_t pageCode, std::span<std::uint8_t> page);
// The item mapping on a reply body alone (no I/O): kBadReplyCode when the
// body lacks the item or an item runs past the body's end.
ResultCode PlaceItem(std::span<const std::uint8_t> body, std::uint8_t itemId, std::span<std::uint8_t> page,
                     std::size_t pageOffset, std::size_t length);

// Connects, announces the job and waits for the go-ahead. On failure the
// connection, when one was opened, is left in `connection` for the caller
// to close.
ResultCode ConnectPrinter(NetConnectionHandle* connection, std::uint32_t ipv4, net::PrinterRecord* record,
                          std::u16string_view userName, std::u16string_view documentName);
// Opens a session of its own and closes it at once.
ResultCode ProbeConnect(std::uint32_t ipv4);
ResultCode CloseConnection(NetConnectionHandle& connection);

// The identity test: 0 when the printer's 8-byte identity differs from
// `refused`; kPrinterNotFoundCode otherwise (any failure included).
ResultCode CheckPrinterIdentity(NetConnectionHandle c, std::span<const std::uint8_t, 8> refused);

}  // namespace zk::portmon
static_assert(static_cast<std::uint32_t>(zk::portmon::kPrinterNotFoundCode) == 0xEFFFE000u);
