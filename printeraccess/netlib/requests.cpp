/*
 * Builds request messages and sends them over a PrinterConnection, reporting transport errors
 * through the caller's error slot. The Flush* calls send a buffer filled by the request-buffer
 * calls, stamping class, code, flags and the request number into its header first. Device commands
 * go through Command, which checks pointers, then session mode, then the arguments its lambda
 * builds. SendCommand then lays out a 20-byte or 24-byte command. Magnetic writes, image and table
 * data, identity, queue and password requests build their own messages. The request number is only
 * read here, never advanced.
 */
#include "printeraccess/netlib/requests.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "printeraccess/netlib/request_messages.h"
#include "platform/codec/secure_clear.h"

namespace zk::net {

namespace {

// Flush, WhoAreYou, QueryQueueStatus and PasswordSet accept either mode. Device commands, image
// and table output need kModeSession.
bool AnyMode(const PrinterConnection& c) { return c.mode == kModeSession || c.mode == kModeDatagram; }
// Only exactly 1 counts as set, so 2 or -1 leave a flag clear.
bool Flag(std::int32_t value) { return value == 1; }

// The word count written here comes from the span's size, so callers pass exactly the bytes that
// will be sent.
void WriteRequestHeader(std::span<std::uint8_t> message, std::uint8_t messageClass, std::uint16_t code,
                        std::uint8_t flags, std::uint32_t requestNumber) {
  WriteHeader(message, {messageClass, code, WordCountFor(message.size()), flags, requestNumber});
}

// Sends a buffer's 8 + 4 x word count bytes after writing class, code, flag
// byte and request number into it.
NetResult Flush(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::uint8_t* buffer,
                std::uint16_t code, std::uint8_t flags) {
  if (c == nullptr || error == nullptr || requestNumber == nullptr || buffer == nullptr) {
    return kLibraryInvalidArgument;
  }
  if (!AnyMode(*c)) return kNetWrongConnection;
  const auto message = std::span(buffer, kRequestBufferSize);
  const std::uint32_t words = be::Load<std::uint32_t>(message, kWordCountOffset);
  // This accepts counts from 2 to 126. With 3 words, for example, kShortHeaderSize + 12 bytes are
  // sent. The buffer itself is changed: its class, code, flag byte and request id are overwritten.
  if (words < kEmptyRequestWordCount || words - kEmptyRequestWordCount > kMaxRequestWords) {
    return kLibraryInvalidArgument;
  }
  message[kClassOffset] = kPrinterRequest;
  be::Store<std::uint16_t>(message, kCodeOffset, code);
  message[kFlagsOffset] = flags;
  be::Store<std::uint32_t>(message, kRequestIdOffset, *requestNumber);
  return SendPrinterMessage(*c, *error, message.first(kShortHeaderSize + 4 * words));
}

std::uint8_t Flag4(std::int32_t flag4) { return Flag(flag4) ? kFlag4 : 0; }
std::uint8_t FinalFlag(std::int32_t final) { return Flag(final) ? kFlagFinal : 0; }

// The presence of extra selects the 24-byte command form; without it the command is 20 bytes.
struct CommandArguments {
  DeviceCommand id;
  std::uint8_t option = 0;
  std::uint8_t parameter = 0;
  std::uint8_t flags = 0;
  std::optional<std::array<std::uint8_t, 4>> extra;  // 24-byte commands
};

NetResult SendCommand(PrinterConnection& c, std::int32_t& error, std::uint32_t requestNumber,
                      const CommandArguments& a) {
  std::array<std::uint8_t, kLongCommandSize> message{};
  const std::size_t length = a.extra ? kLongCommandSize : kShortCommandSize;
  const auto bytes = std::span(message).first(length);
  WriteRequestHeader(bytes, kPrinterRequest, kRequestDeviceCommand, a.flags, requestNumber);
  bytes[kCommandIdByte] = static_cast<std::uint8_t>(a.id);
  // The length byte counts the bytes after byte 17: 20 - 18 = 2 for a short command and 24 - 18 =
  // 6 for a long one.
  bytes[kCommandLengthByte] = static_cast<std::uint8_t>(length - kCommandOptionByte);
  bytes[kCommandOptionByte] = a.option;
  bytes[kCommandParameterByte] = a.parameter;
  if (a.extra) std::copy(a.extra->begin(), a.extra->end(), bytes.begin() + kCommandExtraOffset);
  return SendPrinterMessage(c, error, bytes);
}

bool SessionArguments(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber) {
  return c != nullptr && error != nullptr && requestNumber != nullptr;
}

// Pointers first, then the TCP session, then the command's own arguments.
template <class Build>
NetResult Command(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, Build build) {
  // Check order decides the result: a null pointer gives an invalid argument, then a non-session
  // mode gives wrong connection, and only then do the command's own arguments count. Nothing is
  // sent on any failure.
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  if (c->mode != kModeSession) return kNetWrongConnection;
  const std::optional<CommandArguments> arguments = build();
  if (!arguments) return kLibraryInvalidArgument;
  return SendCommand(*c, *error, *requestNumber, *arguments);
}

std::optional<CommandArguments> CardCommand(DeviceCommand id, std::int32_t position, std::int32_t turn,
                                            std::int32_t option, std::int32_t final) {
  // Positions 0 through kMaxCardPosition go into the parameter byte as they are. Turn sets 0x10
  // and option sets 0x80 in the option byte.
  if (position < 0 || position > kMaxCardPosition) return std::nullopt;
  return CommandArguments{id,
                          static_cast<std::uint8_t>((Flag(turn) ? kOptionTurn : 0) |
                                                    (Flag(option) ? kOptionCardOption : 0)),
                          static_cast<std::uint8_t>(position), FinalFlag(final), std::nullopt};
}

// Accepts only 0 or 1, for side, station and phase arguments alike.
bool SideFlag(std::int32_t side) { return side == 0 || side == 1; }

// One track of a WriteMagnetic call: the track's code, the caller's character count and its text.
struct TrackArgument {
  std::int32_t code;
  std::int32_t length;
  const char* text;
};

}  // namespace

NetResult FlushSettingReq(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                          std::uint8_t* buffer, std::int32_t selector, std::int32_t flag4) {
  // A nonzero selector sends kRequestSetting, and zero sends kRequestSettingSecondForm.
  return Flush(c, error, requestNumber, buffer, selector != 0 ? kRequestSetting : kRequestSettingSecondForm,
               Flag4(flag4));
}

NetResult FlushPropertyReq(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                           std::uint8_t* buffer, std::int32_t flag4) {
  return Flush(c, error, requestNumber, buffer, kRequestProperty, Flag4(flag4));
}

NetResult FlushStatusReq(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                         std::uint8_t* buffer, std::int32_t flag4) {
  return Flush(c, error, requestNumber, buffer, kRequestStatus, Flag4(flag4));
}

NetResult FlushSettingValue(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                            std::uint8_t* buffer, std::int32_t flag4, std::int32_t flag1) {
  // Both flags set give flag byte 4 | 1 = 5.
  return Flush(c, error, requestNumber, buffer, kRequestSettingValues,
               static_cast<std::uint8_t>(Flag4(flag4) | (Flag(flag1) ? kFlag1 : 0)));
}

NetResult TestUnitReady(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber) {
  return Command(c, error, requestNumber,
                 [] { return std::optional(CommandArguments{DeviceCommand::kTestUnitReady}); });
}

NetResult ReadPosition(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber) {
  return Command(c, error, requestNumber,
                 [] { return std::optional(CommandArguments{DeviceCommand::kReadPosition}); });
}

NetResult RezeroUnit(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber) {
  return Command(c, error, requestNumber,
                 [] { return std::optional(CommandArguments{DeviceCommand::kRezeroUnit}); });
}

NetResult LoadCard(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::int32_t position,
                   std::int32_t turn, std::int32_t option, std::int32_t final) {
  return Command(c, error, requestNumber,
                 [&] { return CardCommand(DeviceCommand::kLoadCard, position, turn, option, final); });
}

NetResult MoveCard(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::int32_t position,
                   std::int32_t turn, std::int32_t option, std::int32_t final) {
  return Command(c, error, requestNumber,
                 [&] { return CardCommand(DeviceCommand::kMoveCard, position, turn, option, final); });
}

NetResult PrintOnFilm(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t panelsAndPosition, std::int32_t side, std::int32_t final) {
  return Command(c, error, requestNumber, [&]() -> std::optional<CommandArguments> {
    // The low four bits are the panel mask and bits 4 to 5 the overlay position. Example: 0x23
    // gives mask 3, so PanelBits yields the three colours plus black, and position 2 yields
    // kOptionOverlay2. Position 0 or 3 sets no overlay bit, and higher bits are ignored.
    const auto mask = static_cast<std::uint32_t>(panelsAndPosition) & 0x0F;
    const auto overlayPosition = (static_cast<std::uint32_t>(panelsAndPosition) >> 4) & 0x03;
    if (mask == 0 || !SideFlag(side)) return std::nullopt;
    const std::uint8_t option = static_cast<std::uint8_t>(
        (side == 1 ? kOptionSecondSide : 0) |
        (overlayPosition == 1 ? kOptionOverlay1 : overlayPosition == 2 ? kOptionOverlay2 : 0));
    return CommandArguments{DeviceCommand::kPrintOnFilm, option, PanelBits(mask), FinalFlag(final), std::nullopt};
  });
}

NetResult PrintOnCard(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t transferMode, std::int32_t turn, std::int32_t value, std::int32_t option,
                      std::int32_t final) {
  return Command(c, error, requestNumber, [&]() -> std::optional<CommandArguments> {
    // Only transfer modes 0 and 5 are accepted. The low byte of value goes in the first extra
    // byte, which makes this a 24-byte command.
    if (transferMode != kTransferRetransfer && transferMode != kTransferRetransferEject) return std::nullopt;
    return CommandArguments{
        DeviceCommand::kPrintOnCard,
        static_cast<std::uint8_t>((Flag(turn) ? kOptionTurn : 0) | (Flag(option) ? kOptionSecondSide : 0)),
        static_cast<std::uint8_t>(transferMode), FinalFlag(final),
        std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(value), 0, 0, 0}};
  });
}

NetResult SecurityPrint(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                        std::int32_t panelKind, std::int32_t side, std::int32_t final) {
  return Command(c, error, requestNumber, [&]() -> std::optional<CommandArguments> {
    // Any panel kind other than kSecurityPanelKind is rejected, and the parameter byte is always
    // kSecurityPlane.
    if (panelKind != kSecurityPanelKind || !SideFlag(side)) return std::nullopt;
    return CommandArguments{DeviceCommand::kSecurityPrint, side == 1 ? kOptionSecondSide : std::uint8_t{0},
                            kSecurityPlane, FinalFlag(final), std::nullopt};
  });
}

NetResult IcControl(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::int32_t station,
                    std::int32_t phase) {
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  // The flags are checked before the connection's mode.
  if (!SideFlag(station) || !SideFlag(phase)) return kLibraryInvalidArgument;
  return Command(c, error, requestNumber, [&] {
    return std::optional(CommandArguments{
        DeviceCommand::kIcControl,
        static_cast<std::uint8_t>((station == 1 ? kOptionIcStation : 0) | (phase == 1 ? kOptionIcPhase : 0))});
  });
}

NetResult ReadMagnetic(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                       std::int32_t track1, std::int32_t track2, std::int32_t track3) {
  return Command(c, error, requestNumber, [&]() -> std::optional<CommandArguments> {
    const std::array<std::int32_t, 3> codes{track1, track2, track3};
    // Each code must be 0 to 255 and fit its track number, 1 to 3. At least one track must be
    // nonzero. Track 1's code goes in the parameter byte and tracks 2 and 3 in the extra bytes.
    for (int t = 0; t < 3; ++t) {
      if (codes[t] < 0 || codes[t] > 0xFF || !TrackCodeFits(t + 1, static_cast<std::uint8_t>(codes[t]))) {
        return std::nullopt;
      }
    }
    if (track1 == 0 && track2 == 0 && track3 == 0) return std::nullopt;
    return CommandArguments{DeviceCommand::kReadMagnetic, 0, static_cast<std::uint8_t>(track1), 0,
                            std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(track2),
                                                        static_cast<std::uint8_t>(track3), 0, 0}};
  });
}

NetResult WriteMagnetic(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                        std::int32_t code1, std::int32_t length1, const char* text1, std::int32_t code2,
                        std::int32_t length2, const char* text2, std::int32_t code3, std::int32_t length3,
                        const char* text3) {
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  if (c->mode != kModeSession) return kNetWrongConnection;
  const std::array<TrackArgument, 3> tracks{{{code1, length1, text1}, {code2, length2, text2}, {code3, length3, text3}}};
  std::size_t given = 0;
  std::size_t characters = 0;
  std::array<std::size_t, 3> lengths{};
  for (int t = 0; t < 3; ++t) {
    const TrackArgument& a = tracks[t];
    // Tracks marked kTrackNotWanted take no room and are not counted. Each other track's character
    // count is capped at its code's maxCharacters, so a longer length sends fewer characters.
    if (a.code == kTrackNotWanted) continue;
    if (a.code < 0 || a.code > 0xFF || !TrackCodeFits(t + 1, static_cast<std::uint8_t>(a.code))) {
      return kLibraryInvalidArgument;
    }
    if (a.text == nullptr || a.length <= 0) return kLibraryInvalidArgument;
    lengths[t] = std::min<std::size_t>(static_cast<std::size_t>(a.length),
                                       FindTrackCode(static_cast<std::uint8_t>(a.code))->maxCharacters);
    characters += lengths[t];
    ++given;
  }
  if (given == 0) return kLibraryInvalidArgument;

  // This is the 20-byte command head, plus 2 bytes per track, plus the characters, rounded up to a
  // multiple of 4. Example: two tracks of 10 and 5 characters give 20 + 4 + 15 = 39, which rounds
  // up to 40.
  const std::size_t length = (2 * given + characters + 23) / 4 * 4;
  std::vector<std::uint8_t> message(length, 0);
  WriteRequestHeader(message, kPrinterRequest, kRequestDeviceCommand, 0, *requestNumber);
  message[kCommandIdByte] = static_cast<std::uint8_t>(DeviceCommand::kWriteMagnetic);
  message[kCommandLengthByte] = static_cast<std::uint8_t>(length - kCommandOptionByte);
  // The parameter byte holds the number of tracks that follow. Each track is written as code,
  // length and encoded characters, in track order.
  message[kCommandParameterByte] = static_cast<std::uint8_t>(given);
  std::size_t at = kCommandExtraOffset;
  for (int t = 0; t < 3; ++t) {
    const TrackArgument& a = tracks[t];
    if (a.code == kTrackNotWanted) continue;
    const auto code = static_cast<std::uint8_t>(a.code);
    message[at++] = code;
    message[at++] = static_cast<std::uint8_t>(lengths[t]);
    for (std::size_t i = 0; i < lengths[t]; ++i) {
      message[at++] = EncodeTrackCharacter(EncodingOf(code), static_cast<std::uint8_t>(a.text[i]));
    }
  }
  return SendPrinterMessage(*c, *error, message);
}

NetResult ImageOut(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                   const std::uint8_t* data, std::uint32_t length, std::int32_t plane, std::int32_t side) {
  // Here the arguments are checked before the mode, unlike LutOut, so a null data pointer on a
  // datagram connection gives an invalid argument.
  if (!SessionArguments(c, error, requestNumber) || data == nullptr || length == 0 ||
      !IsImagePlane(static_cast<std::uint32_t>(plane)) || !SideFlag(side)) {
    return kLibraryInvalidArgument;
  }
  if (c->mode != kModeSession) return kNetWrongConnection;
  // Example: 5 data bytes give total 36, so the word count is 36 / 4 - 2 = 7, the following field
  // is 36 - 24 = 12, and 36 - 28 - 5 = 3 padding bytes are sent.
  const std::uint64_t total = DataMessageLength(length);
  std::array<std::uint8_t, kDataHeadSize> head{};
  WriteRequestHeader(head, kPrinterRequest, kRequestImage, 0, *requestNumber);
  // This overwrites the count WriteRequestHeader took from the 28-byte head alone, since the
  // message sent is total bytes long.
  be::Store<std::uint32_t>(head, kWordCountOffset, static_cast<std::uint32_t>(total / 4 - 2));
  head[kDataPlaneByte] = static_cast<std::uint8_t>(plane);
  head[kDataSideByte] = side == 1 ? kOptionSecondSide : 0;
  be::Store<std::uint32_t>(head, kDataFollowingOffset, static_cast<std::uint32_t>(total - kLongCommandSize));
  be::Store<std::uint32_t>(head, kDataLengthOffset, length);
  // The plane goes out from the caller's memory: head, data, padding.
  constexpr std::array<std::uint8_t, 4> kPadding{};
  const std::size_t padding = static_cast<std::size_t>(total - kDataHeadSize - length);
  return SendPrinterMessageParts(*c, *error,
                                 {std::span<const std::uint8_t>(head), std::span(data, length),
                                  std::span<const std::uint8_t>(kPadding).first(padding)});
}

NetResult LutOut(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, const std::uint8_t* data,
                 std::uint32_t length, std::int32_t plane) {
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  if (c->mode != kModeSession) return kNetWrongConnection;
  if (data == nullptr || !IsTablePlane(static_cast<std::uint32_t>(plane))) return kLibraryInvalidArgument;
  // A zero length is accepted and sends just the 28-byte head. The vector starts zeroed, so the
  // padding after the copied data is zero.
  const auto total = static_cast<std::size_t>(DataMessageLength(length));
  std::vector<std::uint8_t> message(total, 0);
  WriteRequestHeader(message, kPrinterRequest, kRequestLut, 0, *requestNumber);
  message[kDataPlaneByte] = static_cast<std::uint8_t>(plane);
  be::Store<std::uint32_t>(message, kDataFollowingOffset, static_cast<std::uint32_t>(total - kLongCommandSize));
  be::Store<std::uint32_t>(message, kDataLengthOffset, length);
  std::copy_n(data, length, message.begin() + kDataHeadSize);
  return SendPrinterMessage(*c, *error, message);
}

NetResult WhoAreYou(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber) {
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  if (!AnyMode(*c)) return kNetWrongConnection;
  std::array<std::uint8_t, kHeaderSize> message{};
  // Identity and queue-status queries are header-only session requests.
  WriteRequestHeader(message, kSessionRequest, kWhoAreYou, 0, *requestNumber);
  return SendPrinterMessage(*c, *error, message);
}

NetResult QueryQueueStatus(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber) {
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  if (!AnyMode(*c)) return kNetWrongConnection;
  std::array<std::uint8_t, kHeaderSize> message{};
  WriteRequestHeader(message, kSessionRequest, kQueueStatusQuery, 0, *requestNumber);
  return SendPrinterMessage(*c, *error, message);
}

NetResult PasswordSet(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t operation, const std::uint8_t* shortValue, const std::uint8_t* longValue) {
  if (!SessionArguments(c, error, requestNumber)) return kLibraryInvalidArgument;
  if (!AnyMode(*c)) return kNetWrongConnection;
  // An unknown operation, or a missing value the operation needs, is reported as
  // kNetWrongConnection, the same result as a wrong mode.
  if (!PasswordOperationKnown(operation) || (PasswordTakesShortValue(operation) && shortValue == nullptr) ||
      (PasswordTakesLongValue(operation) && longValue == nullptr)) {
    return kNetWrongConnection;
  }
  std::array<std::uint8_t, kPasswordMessageSize> message{};
  WriteRequestHeader(message, kPrinterRequest, kRequestPassword, 0, *requestNumber);
  message[kPasswordOperationByte] = static_cast<std::uint8_t>(operation);
  message[kCommandLengthByte] = kPasswordFollowing;
  message[kCommandOptionByte] = kPasswordByte18;
  // Operations 0 and 3 copy 8 bytes from shortValue, and operation 7 copies 16 bytes from
  // longValue, so those pointers must cover that many bytes. Operations 1 and 4 send zeros there.
  if (PasswordTakesShortValue(operation)) {
    std::copy_n(shortValue, kPasswordShortValueSize, message.begin() + kPasswordShortValueOffset);
  }
  if (PasswordTakesLongValue(operation)) {
    std::copy_n(longValue, kPasswordLongValueSize, message.begin() + kPasswordLongValueOffset);
  }
  const NetResult result = SendPrinterMessage(*c, *error, message);
  // The clear runs whatever the send returned.
  SecureClear(message);  // it held a password
  return result;
}

}  // namespace zk::net
