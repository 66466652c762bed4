// The printer's USB command set: operation codes, command-block fields,
// medium-control sub-functions and option bits, parameter-block layouts and
// the limits the USB library checks. One definition for the library, its
// callers, the emulator and the tests. Page, buffer and log-page layouts:
// mode_pages.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "printeraccess/netlib/magnetic_tracks.h"

namespace zk::usbcmd {

// Operation codes.
inline constexpr std::uint8_t kTestUnitReady = 0x00;
inline constexpr std::uint8_t kRezeroUnit = 0x01;
inline constexpr std::uint8_t kRequestSense = 0x03;
inline constexpr std::uint8_t kInquiry = 0x12;
inline constexpr std::uint8_t kModeSelect = 0x15;
inline constexpr std::uint8_t kModeSense = 0x1A;
inline constexpr std::uint8_t kSendDiagnostic = 0x1D;
inline constexpr std::uint8_t kDefineLut = 0x24;
inline constexpr std::uint8_t kImageOut = 0x2A;
inline constexpr std::uint8_t kReadTracks = 0x2C;
inline constexpr std::uint8_t kWriteTracks = 0x2D;
inline constexpr std::uint8_t kReadMagData = 0x2E;
inline constexpr std::uint8_t kWriteMagData = 0x2F;
inline constexpr std::uint8_t kMediumControl = 0x31;
inline constexpr std::uint8_t kIcControl = 0x32;
inline constexpr std::uint8_t kReadPosition = 0x34;
inline constexpr std::uint8_t kWriteBuffer = 0x3B;
inline constexpr std::uint8_t kReadBuffer = 0x3C;
inline constexpr std::uint8_t kPasswordControl = 0x3D;
inline constexpr std::uint8_t kReadPrintingStatus = 0x3E;
inline constexpr std::uint8_t kWritePrintingStatus = 0x3F;
inline constexpr std::uint8_t kLogSelect = 0x4C;
inline constexpr std::uint8_t kLogSense = 0x4D;

// The longest transfer a 24-bit length field of a command block can carry.
inline constexpr std::uint32_t kMaxTransferLength = 0xFFFFFF;

// MODE SELECT byte 1 and MODE SENSE byte 2.
inline constexpr std::uint8_t kModeSelectPageFormat = 0x10;
inline constexpr std::uint8_t kModeSelectSaveBit = 0x01;
inline constexpr std::uint8_t kModeSensePageControlBit = 0x40;
inline constexpr std::uint8_t kPageCodeMask = 0x3F;

// LOG SELECT bytes 1 and 2; LOG SENSE byte 2 is this base + the page.
inline constexpr std::uint8_t kLogSelectByte1 = 0x03;
inline constexpr std::uint8_t kLogSelectByte2 = 0xC0;
inline constexpr std::uint8_t kLogSensePageBase = 0x40;
constexpr bool LogResetTypeValid(std::int32_t type) { return (type >= 0 && type <= 4) || (type >= 253 && type <= 255); }

// SEND DIAGNOSTIC: type in byte 1, a 5-byte parameter list (0, pattern bit
// 4, pattern bits 0-3, count high, count low).
inline constexpr std::uint8_t kDiagnosticTypeMask = 0x07;
inline constexpr std::int32_t kDiagnosticTypeFirst = 1;
inline constexpr std::int32_t kDiagnosticTypeLast = 5;
inline constexpr std::int32_t kDiagnosticMaxCount = 500;
inline constexpr std::size_t kDiagnosticParameterSize = 5;
constexpr bool DiagnosticPatternValid(std::int32_t pattern) {
  const std::int32_t low = pattern & 0x0F;
  return low < 8 || low > 14;
}

// Medium control (0x31): sub-function in byte 1, option bits in bytes 2 and
// 4, the value in byte 7.
namespace medium {
inline constexpr std::uint8_t kLoadCard = 1;
inline constexpr std::uint8_t kPrint = 8;
inline constexpr std::uint8_t kRetransferAndEject = 9;
inline constexpr std::uint8_t kRetransferAndTurn = 10;
inline constexpr std::uint8_t kMoveCard = 11;
inline constexpr std::uint8_t kSecurityPrint = 12;
inline constexpr std::uint8_t kRetransfer = 13;
}  // namespace medium
inline constexpr std::size_t kMediumFunctionByte = 1;
inline constexpr std::size_t kMediumOptionByte = 2;
inline constexpr std::size_t kMediumOption2Byte = 4;
inline constexpr std::size_t kMediumValueByte = 7;
inline constexpr std::uint8_t kFinalBit = 0x01;          // byte 2
inline constexpr std::uint8_t kSecurityPanelBit = 0x04;  // byte 2 of a security print
inline constexpr std::uint8_t kSideBit = 0x01;           // byte 4 of a print
inline constexpr std::uint8_t kTurnBit = 0x02;           // byte 4 of a load or move
inline constexpr std::uint8_t kOptionBit = 0x04;         // byte 4 of a load or move
inline constexpr std::int32_t kMaxCardPosition = 4;
inline constexpr std::int32_t kSecurityPanelValue = 2;

// The panel argument of a print: bits 0-3 the panels, bits 4-5 the
// overlay's position code; the low 7 bits go to byte 2 shifted left by one.
inline constexpr std::uint8_t kPanelColours = 0x01;
inline constexpr std::uint8_t kPanelBlack = 0x02;
inline constexpr std::uint8_t kPanelOverlay = 0x04;
inline constexpr std::uint8_t kPanelMask = 0x08;
inline constexpr std::uint8_t kPanelBits = 0x0F;

// Image out (0x2A): plane in byte 2 bits 0-2, the side flag in bit 3.
namespace plane {
inline constexpr std::uint8_t kBlack = 0;  // also the security plane
inline constexpr std::uint8_t kCyan = 1;
inline constexpr std::uint8_t kMagenta = 2;
inline constexpr std::uint8_t kYellow = 3;
inline constexpr std::uint8_t kOverlay = 4;  // or UV
inline constexpr std::uint8_t kMask = 5;
}  // namespace plane
inline constexpr std::int32_t kMaxPlane = plane::kMask;
inline constexpr std::uint8_t kImagePlaneBits = 0x07;
inline constexpr std::uint8_t kImageSideBit = 0x08;

// IC control (0x32) byte 1.
inline constexpr std::uint8_t kIcStationBit = 0x04;
inline constexpr std::uint8_t kIcPhaseBit = 0x01;

// Look-up-table definition (0x24): byte 1 is 1; a 5-byte header (0, table
// number x 32, 0, length high, length low) precedes the table.
inline constexpr std::uint8_t kDefineLutByte1 = 1;
inline constexpr std::size_t kLutHeaderSize = 5;
inline constexpr std::uint8_t kLutTableShift = 5;
constexpr bool LutTableValid(std::int32_t table) { return table == 0 || table == 2 || table == 4 || table == 6; }
inline constexpr std::uint32_t kMaxLutLength = 0xFFFF;  // its length field is 16 bits

// Magnetic data of one record (0x2E, 0x2F): format 7 in byte 5; a 6-byte
// header (0, 0, 0, 0, format, count) precedes the characters written.
inline constexpr std::int32_t kMagFormat = 7;
inline constexpr std::size_t kMagFormatByte = 5;
inline constexpr std::size_t kMagDataSize = 69;
inline constexpr std::size_t kMagHeaderSize = 6;
inline constexpr std::uint8_t kMagNoData = 0xFF;  // ends the record read

// Magnetic tracks (0x2C, 0x2D): the three codes in bytes 3-5; the read
// asks each track's limit in bytes 6-8. The characters are coded as the
// network's tracks are.
inline constexpr std::size_t kTrackCodeByte = 3;
inline constexpr std::size_t kTrackLimitByte = 6;
inline constexpr std::uint8_t kTrackAbsent = 0;

// A USB track code is the network's code + 0x90; the network's single-record
// code has no USB track code (the record has commands of its own).
inline constexpr std::uint8_t kUsbTrackCodeOffset = 0x90;

constexpr std::uint8_t UsbTrackCodeOf(std::uint8_t netCode) {
  return static_cast<std::uint8_t>(netCode + kUsbTrackCodeOffset);
}
constexpr std::uint8_t NetTrackCode(std::uint8_t usbCode) {
  return static_cast<std::uint8_t>(usbCode - kUsbTrackCodeOffset);
}

struct UsbTrackCode {
  std::uint8_t code = 0;
  int track = 0;  // 1, 2 or 3
  net::TrackEncoding encoding = net::TrackEncoding::kSevenBit;
  std::size_t limit = 0;  // characters
};

inline constexpr std::array<UsbTrackCode, net::kTrackCodes.size() - 1> kUsbTrackCodes = [] {
  std::array<UsbTrackCode, net::kTrackCodes.size() - 1> codes{};
  std::size_t n = 0;
  for (const net::TrackCode& t : net::kTrackCodes) {
    if (t.code == net::kTrackSingleRecord) continue;
    codes[n++] = {UsbTrackCodeOf(t.code), t.track, t.encoding, t.maxCharacters};
  }
  return codes;
}();
static_assert(kUsbTrackCodes.back().code != 0, "the network has one single-record code");

constexpr const UsbTrackCode* FindUsbTrackCode(std::uint8_t code) {
  for (const auto& t : kUsbTrackCodes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// Whether `code` may stand for track `track` (1-3); 0 always may.
constexpr bool UsbTrackCodeFits(int track, std::int32_t code) {
  if (code == kTrackAbsent) return true;
  if (code < 0 || code > 0xFF) return false;
  const UsbTrackCode* t = FindUsbTrackCode(static_cast<std::uint8_t>(code));
  return t != nullptr && t->track == track;
}

constexpr std::size_t UsbTrackLimit(std::int32_t code) {
  if (code <= 0 || code > 0xFF) return 0;
  const UsbTrackCode* t = FindUsbTrackCode(static_cast<std::uint8_t>(code));
  return t == nullptr ? 0 : t->limit;
}

// The 0xFF byte stays 0xFF whatever the track's coding.
constexpr std::uint8_t DecodeUsbTrackByte(net::TrackEncoding encoding, std::uint8_t byte) {
  return byte == kMagNoData ? kMagNoData : net::DecodeTrackCharacter(encoding, byte);
}

// Password control (0x3D): type in byte 5, a 28-byte block: 0, the 8-byte
// value, 0, 0, the 16-byte value, 0.
inline constexpr std::size_t kPasswordTypeByte = 5;
inline constexpr std::size_t kPasswordBlockSize = 28;
inline constexpr std::size_t kPasswordShortOffset = 1;
inline constexpr std::size_t kPasswordShortSize = 8;
inline constexpr std::size_t kPasswordLongOffset = 11;
inline constexpr std::size_t kPasswordLongSize = 16;
constexpr bool PasswordTypeValid(std::int32_t type) {
  return type == 0 || type == 1 || type == 3 || type == 4 || type == 7;
}

// Printing status (0x3E, 0x3F): the 10-byte record in bytes 1-10 of a
// 12-byte block.
inline constexpr std::size_t kPrintingStatusSize = 10;
inline constexpr std::size_t kPrintingStatusBlockSize = 12;
inline constexpr std::size_t kPrintingStatusOffset = 1;

// Allocation or parameter length in byte 8 of the 10-byte blocks above.
inline constexpr std::size_t kShortLengthByte = 8;
// 24-bit lengths in bytes 6-8 (image out, buffers).
inline constexpr std::size_t kLongLengthByte = 6;
// Buffer commands: mode AND 7 in byte 1, buffer id in byte 2.
inline constexpr std::uint8_t kBufferModeMask = 0x07;

// Firmware download: WRITE BUFFER mode 5, buffer 0, blocks of a number
// byte (1, 2, ... and 0 for the last), a zero byte and up to 64,510 bytes.
inline constexpr std::size_t kFirmwareBlockHeader = 2;
inline constexpr std::size_t kFirmwareBlockData = 64'510;
inline constexpr std::uint8_t kFirmwareLastBlock = 0;
// Block numbers are one byte: a file of more blocks is refused whole.
inline constexpr std::size_t kMaxFirmwareBlocks = 255;
inline constexpr std::size_t kMaxFirmwareSize = kMaxFirmwareBlocks * kFirmwareBlockData;

// Project code: WRITE BUFFER mode 2, buffer 0x30, 4 bytes big-endian.
inline constexpr std::size_t kProjectCodeSize = 4;

// A printer of this family: the INQUIRY product text begins with one of these.
inline constexpr std::array<std::string_view, 4> kModelPrefixTable{"ZK", "SR", "QM", "VKT"};

}  // namespace zk::usbcmd
