// The driver's printer escapes as an application sees them: their numbers,
// the record type each data escape writes, and the big-endian request and
// reply records of the device-setting and card-control escapes. One codec,
// shared by the driver and by applications and tests that call ExtEscape.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/codec/big_endian.h"
#include "spoolstream/spool_record.h"

namespace zk::graphics {

// Standard escapes the driver answers.
inline constexpr std::uint32_t QUERYESCSUPPORT = 8;
inline constexpr std::uint32_t SETCOPYCOUNT = 17;
inline constexpr std::uint32_t PASSTHROUGH = 19;
inline constexpr std::uint32_t GETTECHNOLOGY = 20;

// Private escapes.
inline constexpr std::uint32_t ESC_CONTACTLESS_IC = 9010;
inline constexpr std::uint32_t ESC_CONTACT_IC = 9011;
inline constexpr std::uint32_t ESC_MAG_JIS = 9020;
inline constexpr std::uint32_t ESC_MAG_TRACK1 = 9021;
inline constexpr std::uint32_t ESC_MAG_TRACK2 = 9022;
inline constexpr std::uint32_t ESC_MAG_TRACK3 = 9023;
inline constexpr std::uint32_t ESC_MAG_TRACK1_7 = 9024;
inline constexpr std::uint32_t ESC_MAG_TRACK3_7 = 9025;
inline constexpr std::uint32_t ESC_MAG_TRACK1_8 = 9026;
inline constexpr std::uint32_t ESC_MAG_TRACK3_6 = 9027;
inline constexpr std::uint32_t ESC_MAG_EXTRA = 9030;
inline constexpr std::uint32_t ESC_DEVICE_SETTING = 9100;
inline constexpr std::uint32_t ESC_CARD_CONTROL = 9200;
inline constexpr std::uint32_t ESC_USER_HOOK = 9300;

// The data escapes: the escape's input becomes one record of this type.
struct DataEscape {
  std::uint32_t escape;
  spool::SpoolRecordType type;
};

inline constexpr std::array<DataEscape, 12> kDataEscapes{{
    {ESC_CONTACTLESS_IC, spool::SpoolRecordType::REC_CONTACTLESS_IC},
    {ESC_CONTACT_IC, spool::SpoolRecordType::REC_CONTACT_IC},
    {ESC_MAG_JIS, spool::SpoolRecordType::REC_MAG_JIS},
    {ESC_MAG_TRACK1, spool::SpoolRecordType::REC_MAG_TRACK1},
    {ESC_MAG_TRACK2, spool::SpoolRecordType::REC_MAG_TRACK2},
    {ESC_MAG_TRACK3, spool::SpoolRecordType::REC_MAG_TRACK3},
    {ESC_MAG_TRACK1_7, spool::SpoolRecordType::REC_MAG_TRACK1_7},
    {ESC_MAG_TRACK3_7, spool::SpoolRecordType::REC_MAG_TRACK3_7},
    {ESC_MAG_TRACK1_8, spool::SpoolRecordType::REC_MAG_TRACK1_8},
    {ESC_MAG_TRACK3_6, spool::SpoolRecordType::REC_MAG_TRACK3_6},
    {ESC_MAG_EXTRA, spool::SpoolRecordType::REC_MAG_EXTRA},
    {ESC_USER_HOOK, spool::SpoolRecordType::REC_USER_HOOK},
}};

constexpr std::optional<spool::SpoolRecordType> DataEscapeRecord(std::uint32_t escape) {
  for (const auto& e : kDataEscapes) {
    if (e.escape == escape) return e.type;
  }
  return std::nullopt;
}

constexpr bool IsPrivateEscape(std::uint32_t escape) {
  return DataEscapeRecord(escape).has_value() || escape == ESC_DEVICE_SETTING || escape == ESC_CARD_CONTROL;
}

// ---------------------------------------------------------------------------
// Escape 9100: DeviceSettingRequest / DeviceSettingReply.

inline constexpr std::uint8_t kSettingGet = 'G';
inline constexpr std::uint8_t kSettingSet = 'S';

inline constexpr std::size_t kGetRequestMinSize = 3;
inline constexpr std::size_t kSetRequestMinSize = 9;

struct DeviceSettingRequest {
  static constexpr std::size_t kOperationOffset = 0;
  static constexpr std::size_t kItemOffset = 1;
  static constexpr std::size_t kValueOffset = 5;  // bytes 3-4 are not read

  std::uint8_t operation = 0;
  std::uint16_t item = 0;
  std::uint32_t value = 0;  // a set's new value
};

// Setting items.
inline constexpr std::uint16_t kItemCopies = 0x0101;
inline constexpr std::uint16_t kItemOrientation = 0x0102;
inline constexpr std::uint16_t kItemCardFlags = 0x0103;
inline constexpr std::uint16_t kItemSideMode = 0x0201;
inline constexpr std::uint16_t kItemPrintModeFront = 0x0202;
inline constexpr std::uint16_t kItemPrintModeBack = 0x0203;
inline constexpr std::uint16_t kItemResinKFront = 0x0204;
inline constexpr std::uint16_t kItemResinKBack = 0x0205;
inline constexpr std::uint16_t kItemRotateFront = 0x0206;
inline constexpr std::uint16_t kItemRotateBack = 0x0207;
inline constexpr std::uint16_t kItemMagneticOption = 0x0301;
inline constexpr std::uint16_t kItemIcOption = 0x0302;
inline constexpr std::uint16_t kItemPortAddress = 0x0901;

// Reply status and codes.
inline constexpr std::uint8_t kReplySuccess = 0x00;
inline constexpr std::uint8_t kReplyFailure = 0xFF;
inline constexpr std::uint16_t kCodeInvalidRequest = 0x0901;
inline constexpr std::uint16_t kCodeOutputTooSmall = 0x0902;
inline constexpr std::uint16_t kCodeNoPortAddress = 0x00FF;

inline constexpr std::size_t kSettingReplyHeaderSize = 5;
inline constexpr std::size_t kSettingValueSize = 4;

struct DeviceSettingReplyHeader {
  static constexpr std::size_t kStatusOffset = 0;
  static constexpr std::size_t kCodeOffset = 1;
  static constexpr std::size_t kLengthOffset = 3;

  std::uint8_t status = 0;
  std::uint16_t code = 0;
  std::uint16_t dataLength = 0;
  friend constexpr bool operator==(const DeviceSettingReplyHeader&, const DeviceSettingReplyHeader&) = default;
};

// PortAddressBlock: kind, then the address.
inline constexpr std::uint8_t kAddressUsb = 1;   // host adapter, target
inline constexpr std::uint8_t kAddressIpv4 = 2;  // 4 bytes
inline constexpr std::uint8_t kAddressIpv6 = 3;  // 16 bytes
inline constexpr std::size_t kUsbAddressBlockSize = 3;
inline constexpr std::size_t kIpv4AddressBlockSize = 5;
inline constexpr std::size_t kIpv6AddressBlockSize = 17;
inline constexpr std::size_t kMaxAddressBlockSize = kIpv6AddressBlockSize;

// nullopt for fewer than 3 bytes; a get needs no more.
std::optional<DeviceSettingRequest> DecodeDeviceSettingRequest(std::span<const std::uint8_t> bytes);
// The request's bytes (9, the value included).
std::array<std::uint8_t, kSetRequestMinSize> EncodeDeviceSettingRequest(const DeviceSettingRequest& request);

void EncodeDeviceSettingReplyHeader(const DeviceSettingReplyHeader& header,
                                    std::span<std::uint8_t, kSettingReplyHeaderSize> out);
DeviceSettingReplyHeader DecodeDeviceSettingReplyHeader(std::span<const std::uint8_t, kSettingReplyHeaderSize> bytes);

// ---------------------------------------------------------------------------
// Escape 9200: CardControlRequest and its reply.

inline constexpr std::size_t kCardControlRequestSize = 3;
inline constexpr std::size_t kCardControlReplySize = 5;

inline constexpr std::uint8_t kCardLoad = 1;
inline constexpr std::uint8_t kCardMove = 2;
inline constexpr std::uint8_t kCardMoveFromFour = 3;
inline constexpr std::uint8_t kIcStationOff = 4;
inline constexpr std::uint8_t kIcStationOn = 5;

struct CardControlRequest {
  std::uint8_t operation = 0;
  std::uint8_t parameter = 0;
  std::uint8_t option = 0;
  friend constexpr bool operator==(const CardControlRequest&, const CardControlRequest&) = default;
};

// Results of the card control besides 0 and the library's negative codes.
inline constexpr std::int32_t kCardBusy = 2;           // the printer stayed busy
inline constexpr std::int32_t kCardNoLibrary = 3;      // no USB library or no USB address
inline constexpr std::int32_t kCardCannotLoad = 4;     // no card can be loaded now

// The reply: kind 0 success, 1 a negative result, else the result itself;
// then the result's magnitude, big-endian.
std::array<std::uint8_t, kCardControlReplySize> EncodeCardControlReply(std::int32_t result);

}  // namespace zk::graphics
