// The printer's data as the USB transport carries it: mode pages with their
// MODE SENSE and MODE SELECT lengths and byte places, the two log pages, the
// INQUIRY fields, the card-position data, the numbered buffers and the
// printer clock. Item numbers and their places: printer_items.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "printeraccess/common/printer_items.h"

namespace zk::printer {

// MODE SENSE data starts with a 4-byte header; the page follows.
inline constexpr std::size_t kModeSenseHeaderSize = 4;
inline constexpr std::size_t kSensePageCodeByte = 4;
inline constexpr std::size_t kSelectPageCodeByte = 0;
inline constexpr std::size_t kSelectPageLengthByte = 1;

struct ModePageDefinition {
  std::uint8_t code = 0;
  std::size_t senseLength = 0;
  std::size_t selectLength = 0;  // 0: not written
};

inline constexpr std::uint8_t kPage2E = 0x2E;
inline constexpr std::uint8_t kAllPages = 0x3F;

inline constexpr std::array<ModePageDefinition, 7> kModePages{{
    {kRibbonPageCode, 44, 0},
    {kPrintSettingsPageCode, 54, 23},
    {kMagneticPageCode, 14, 10},
    {kLaminatorPageCode, 28, 24},
    {kNetworkPageCode, 84, 80},
    {kPage2E, 20, 16},
    {kAllPages, 224, 0},
}};

constexpr const ModePageDefinition* FindModePage(std::uint8_t code) {
  for (const auto& page : kModePages) {
    if (page.code == code) return &page;
  }
  return nullptr;
}

// The page length byte of a MODE SELECT page: the bytes after byte 1.
constexpr std::uint8_t SelectPageLength(const ModePageDefinition& page) {
  return static_cast<std::uint8_t>(page.selectLength - 2);
}

inline constexpr std::size_t kPrintSettingsSelectReserved = 20;  // always written as 255
inline constexpr std::size_t kRibbonKindSenseByte = 6;
inline constexpr std::size_t kRibbonRemainingSenseByte = 8;
inline constexpr std::size_t kRibbonBatchSenseByte = 12;
inline constexpr std::size_t kRibbonBatchSize = 6;
inline constexpr std::size_t kPrintSettingsRibbonKindSenseByte = 25;  // same value as the ribbon page's
inline constexpr std::size_t kNetworkNameSize = 10;
// The network page's bytes after the printer name, which no item names:
// the first of them (in the MODE SELECT data, and in the page MODE SENSE
// answers past its header) and how many there are.
inline constexpr std::size_t kNetworkPageRestFirst =
    static_cast<std::size_t>(FindDefinition(kSettingItems, setting::kPrinterName)->usb.selectByte) + kNetworkNameSize;
inline constexpr std::size_t kNetworkPageRestSize = FindModePage(kNetworkPageCode)->selectLength - kNetworkPageRestFirst;

// Log pages.
inline constexpr std::size_t kCounterLogPageSize = 36;
inline constexpr std::size_t kStatusLogPageSize = 44;
inline constexpr std::size_t kConditionLogByte = 32;  // then sense key, ASC, ASCQ
inline constexpr std::uint8_t kCounterResetType = 0;  // LOG SELECT: the counter of status 30
inline constexpr std::uint8_t kConditionError = 255;

// INQUIRY data.
inline constexpr std::size_t kInquirySize = 96;
inline constexpr std::size_t kInquiryProductOffset = 16;
inline constexpr std::size_t kInquiryProductSize = 16;
inline constexpr std::size_t kVersionTextSize = 4;
// A version text beginning with this says the unit is not fitted.
inline constexpr std::array<char, 3> kUnitNotFitted{'?', '?', '?'};

// CardPositionData (8 bytes, READ POSITION).
inline constexpr std::size_t kCardPositionSize = 8;
inline constexpr std::uint8_t kNoCardBit = 0x04;        // byte 0
inline constexpr std::uint8_t kNoCardKindBit = 0x01;    // byte 1, with no card
inline constexpr std::size_t kCardPositionCodeByte = 7;

struct CardPosition {
  bool noCard = false;
  std::uint8_t noCardKind = 0;    // byte 1 bit 0, with no card
  std::uint8_t positionCode = 0;  // byte 7, with a card
};

constexpr std::array<std::uint8_t, kCardPositionSize> EncodeCardPosition(const CardPosition& p) {
  std::array<std::uint8_t, kCardPositionSize> bytes{};
  if (p.noCard) {
    bytes[0] = kNoCardBit;
    bytes[1] = static_cast<std::uint8_t>(p.noCardKind & kNoCardKindBit);
  } else {
    bytes[kCardPositionCodeByte] = p.positionCode;
  }
  return bytes;
}

constexpr CardPosition DecodeCardPosition(std::span<const std::uint8_t, kCardPositionSize> bytes) {
  CardPosition p;
  p.noCard = (bytes[0] & kNoCardBit) != 0;
  if (p.noCard) {
    p.noCardKind = static_cast<std::uint8_t>(bytes[1] & kNoCardKindBit);
  } else {
    p.positionCode = bytes[kCardPositionCodeByte];
  }
  return p;
}

// BufferId.
namespace buffer {
inline constexpr std::uint8_t kFirmware = 0x00;  // write mode 5
inline constexpr std::uint8_t kProjectCode = 0x30;
inline constexpr std::uint8_t kJobInfo = 0x60;
inline constexpr std::uint8_t kMacAddress = 0x70;
inline constexpr std::uint8_t kPresharedKey = 0x80;
inline constexpr std::uint8_t kCertificate = 0x81;
inline constexpr std::uint8_t kPrivateKey = 0x82;
inline constexpr std::uint8_t kCertificatePassword = 0x83;
inline constexpr std::uint8_t kAuthorityCertificate = 0x84;
inline constexpr std::uint8_t kIpsecMode = 0xA0;
inline constexpr std::uint8_t kClock = 0xA1;
inline constexpr std::uint8_t kIdentity = 0xB0;
}  // namespace buffer

inline constexpr std::uint8_t kBufferModeData = 2;
inline constexpr std::uint8_t kBufferModeDownload = 5;
inline constexpr std::size_t kFirmwareBlockLimit = 64'512;
inline constexpr std::size_t kCertificatePasswordLimit = 256;
// IPsec material: the pre-shared key buffer (the key file's bytes and their
// 0 byte), and the PEM text behind a certificate or key buffer's 2-byte
// length.
inline constexpr std::size_t kPresharedKeyBufferLimit = 8193;
inline constexpr std::size_t kIpsecPemLimit = 8190;

struct BufferDefinition {
  std::uint8_t id = 0;
  bool readable = false;
  bool writable = false;
  std::size_t length = 0;  // 0: the data's own length (texts, PEM, firmware)
  bool secret = false;     // never logged or shown
};

inline constexpr std::array<BufferDefinition, 12> kBuffers{{
    {buffer::kFirmware, false, true, 0, false},
    {buffer::kProjectCode, false, true, 4, false},
    {buffer::kJobInfo, true, true, 96, false},
    {buffer::kMacAddress, true, false, 6, false},
    {buffer::kPresharedKey, false, true, 0, true},
    {buffer::kCertificate, false, true, 0, false},
    {buffer::kPrivateKey, false, true, 0, true},
    {buffer::kCertificatePassword, false, true, 0, true},
    {buffer::kAuthorityCertificate, false, true, 0, false},
    {buffer::kIpsecMode, true, true, 4, false},
    {buffer::kClock, false, true, 8, false},
    {buffer::kIdentity, true, false, 8, false},
}};

constexpr const BufferDefinition* FindBuffer(std::uint8_t id) {
  for (const auto& b : kBuffers) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

// PrinterClock (buffer 0xA1, setting 10).
inline constexpr std::size_t kPrinterClockSize = 8;

struct PrinterClock {
  int year = 1900;  // full year
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend constexpr bool operator==(const PrinterClock&, const PrinterClock&) = default;
};

constexpr std::array<std::uint8_t, kPrinterClockSize> EncodePrinterClock(const PrinterClock& c) {
  return {static_cast<std::uint8_t>(c.year - 1900), static_cast<std::uint8_t>(c.month - 1),
          static_cast<std::uint8_t>(c.day - 1),    static_cast<std::uint8_t>(c.hour),
          static_cast<std::uint8_t>(c.minute),     static_cast<std::uint8_t>(c.second), 0, 0};
}

constexpr PrinterClock DecodePrinterClock(std::span<const std::uint8_t, kPrinterClockSize> b) {
  return {b[0] + 1900, b[1] + 1, b[2] + 1, b[3], b[4], b[5]};
}

}  // namespace zk::printer
