// The request messages a computer sends a printer: the codes of the
// PrinterRequest class, the device-command layout and its ids, the image and
// look-up-table messages, the password-control message and the plane bits.
// Built by the library, read by the emulator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "printeraccess/netlib/message.h"

namespace zk::net {

// Codes of PrinterRequest.
inline constexpr std::uint16_t kRequestDeviceCommand = 1;
inline constexpr std::uint16_t kRequestImage = 2;
inline constexpr std::uint16_t kRequestLut = 3;
inline constexpr std::uint16_t kRequestSetting = 4;
inline constexpr std::uint16_t kRequestProperty = 5;
inline constexpr std::uint16_t kRequestStatus = 6;
inline constexpr std::uint16_t kRequestSettingValues = 8;
inline constexpr std::uint16_t kRequestPassword = 9;
inline constexpr std::uint16_t kRequestSettingSecondForm = 10;

// Flag bits of a request's flag byte (header byte 11).
inline constexpr std::uint8_t kFlag1 = 1;
inline constexpr std::uint8_t kFlagFinal = 2;
inline constexpr std::uint8_t kFlag4 = 4;

// DeviceCommandId.
enum class DeviceCommand : std::uint8_t {
  kTestUnitReady = 1,
  kReadPosition = 2,
  kRezeroUnit = 3,
  kLoadCard = 4,
  kMoveCard = 5,
  kPrintOnFilm = 6,
  kPrintOnCard = 7,
  kReadMagnetic = 8,
  kWriteMagnetic = 9,
  kIcControl = 10,
  kSecurityPrint = 11,
};

// Device-command layout.
inline constexpr std::size_t kCommandIdByte = 16;
inline constexpr std::size_t kCommandLengthByte = 17;  // message bytes after byte 17
inline constexpr std::size_t kCommandOptionByte = 18;
inline constexpr std::size_t kCommandParameterByte = 19;
inline constexpr std::size_t kCommandExtraOffset = 20;  // 24-byte commands, and the tracks
inline constexpr std::size_t kShortCommandSize = 20;
inline constexpr std::size_t kLongCommandSize = 24;

// Option bits of byte 18.
inline constexpr std::uint8_t kOptionOverlay1 = 0x01;
inline constexpr std::uint8_t kOptionOverlay2 = 0x02;
inline constexpr std::uint8_t kOptionTurn = 0x10;
inline constexpr std::uint8_t kOptionSecondSide = 0x20;  // film and security print; card print: option
inline constexpr std::uint8_t kOptionIcStation = 0x10;
inline constexpr std::uint8_t kOptionIcPhase = 0x40;
inline constexpr std::uint8_t kOptionCardOption = 0x80;  // load and move

inline constexpr std::uint8_t kMaxCardPosition = 5;
inline constexpr std::uint8_t kTransferRetransfer = 0;
inline constexpr std::uint8_t kTransferRetransferEject = 5;
inline constexpr std::uint8_t kSecurityPanelKind = 2;
inline constexpr std::uint8_t kSecurityPlane = 8;

// Plane bits of the image and table messages and the film-print panel byte.
inline constexpr std::uint8_t kPlaneYellow = 1;
inline constexpr std::uint8_t kPlaneMagenta = 2;
inline constexpr std::uint8_t kPlaneCyan = 4;
inline constexpr std::uint8_t kPlaneBlack = 8;
inline constexpr std::uint8_t kPlaneMask = 32;
inline constexpr std::uint8_t kPlaneOverlay = 64;
inline constexpr std::uint8_t kPanelColours = kPlaneYellow | kPlaneMagenta | kPlaneCyan;

constexpr bool IsImagePlane(std::uint32_t plane) {
  return plane == kPlaneYellow || plane == kPlaneMagenta || plane == kPlaneCyan || plane == kPlaneBlack ||
         plane == kPlaneMask || plane == kPlaneOverlay;
}
constexpr bool IsTablePlane(std::uint32_t plane) {
  return plane == kPlaneYellow || plane == kPlaneMagenta || plane == kPlaneCyan || plane == kPlaneBlack;
}

// The film-print call's four-bit panel mask as panel bits.
constexpr std::uint8_t PanelBits(std::uint32_t mask) {
  return static_cast<std::uint8_t>(((mask & 1) ? kPanelColours : 0) | ((mask & 2) ? kPlaneBlack : 0) |
                                   ((mask & 4) ? kPlaneOverlay : 0) | ((mask & 8) ? kPlaneMask : 0));
}

// Image and look-up-table messages: a 28-byte head, then the data, padded.
inline constexpr std::size_t kDataPlaneByte = 16;
inline constexpr std::size_t kDataSideByte = 17;
inline constexpr std::size_t kDataFollowingOffset = 20;  // N - 24
inline constexpr std::size_t kDataLengthOffset = 24;
inline constexpr std::size_t kDataHeadSize = 28;

// N: 28 + data length, rounded up to a multiple of 4.
constexpr std::uint64_t DataMessageLength(std::uint64_t dataLength) { return (dataLength + 31) / 4 * 4; }

// Password control.
inline constexpr std::size_t kPasswordMessageSize = 48;
inline constexpr std::size_t kPasswordOperationByte = 16;
inline constexpr std::size_t kPasswordShortValueOffset = 20;
inline constexpr std::size_t kPasswordShortValueSize = 8;
inline constexpr std::size_t kPasswordLongValueOffset = 30;
inline constexpr std::size_t kPasswordLongValueSize = 16;
inline constexpr std::uint8_t kPasswordFollowing = 30;
inline constexpr std::uint8_t kPasswordByte18 = 28;

constexpr bool PasswordOperationKnown(std::int32_t op) { return op == 0 || op == 1 || op == 3 || op == 4 || op == 7; }
constexpr bool PasswordTakesShortValue(std::int32_t op) { return op == 0 || op == 3; }
constexpr bool PasswordTakesLongValue(std::int32_t op) { return op == 7; }

// Request buffer: a header, then item-id entries or PrinterItems.
inline constexpr std::size_t kRequestBufferSize = 512;
inline constexpr std::size_t kItemIdEntrySize = 4;
inline constexpr std::uint32_t kMaxRequestWords = 124;  // words of items
inline constexpr std::uint32_t kEmptyRequestWordCount = 2;

// Queue-status reply body.
inline constexpr std::size_t kQueueEntriesOffset = 4;
inline constexpr std::size_t kQueueEntrySize = 108;
inline constexpr std::size_t kQueueUserUnits = 16;
inline constexpr std::size_t kQueueDocumentOffset = 32;
inline constexpr std::size_t kQueueDocumentUnits = 32;
inline constexpr std::size_t kMaxQueueEntriesPerReply = (kMaxReplyBody - kQueueEntriesOffset) / kQueueEntrySize;
static_assert(kMaxQueueEntriesPerReply == 4);

// Card-position reply body.
inline constexpr std::size_t kCardPositionReplyBody = 4;

}  // namespace zk::net
