// The spool record stream: the one definition of its record types, layouts,
// payload lengths and codes, shared by the graphics driver that writes it,
// the port monitors that parse it, the emulator and the tools.
//
// The stream is a plain sequence of records, each a 20-byte little-endian
// header followed directly by its payload; there is no stream header, gap or
// checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/little_endian.h"
#include "printeraccess/common/printer_items.h"
#include "platform/win32/limits.h"
#include "printeraccess/common/result_code.h"

namespace zk::spool {

// ---------------------------------------------------------------------------
// Planes: one byte per printer dot, 0 no ink, 255 full ink, row after row.

inline constexpr std::size_t kPlaneRows = 664;
inline constexpr std::size_t kPlaneRowBytes = 1036;
inline constexpr std::size_t kPlaneBytes = kPlaneRows * kPlaneRowBytes;
static_assert(kPlaneBytes == 687'904);

// ---------------------------------------------------------------------------
// Record types.

enum class SpoolRecordType : std::uint32_t {
  REC_JOB_HEADER = 0x01,
  REC_CONTACT_IC = 0x20,
  REC_CONTACTLESS_IC = 0x21,
  REC_MAG_JIS = 0x40,
  REC_MAG_TRACK1 = 0x41,
  REC_MAG_TRACK2 = 0x42,
  REC_MAG_TRACK3 = 0x43,
  REC_MAG_TRACK1_7 = 0x44,
  REC_MAG_TRACK3_7 = 0x45,
  REC_MAG_TRACK1_8 = 0x46,
  REC_MAG_TRACK3_6 = 0x47,
  REC_USER_HOOK = 0x60,
  REC_MAG_EXTRA = 0x70,
  REC_PLANE_Y = 0x81,
  REC_PLANE_M = 0x82,
  REC_PLANE_C = 0x83,
  REC_PLANE_K = 0x84,
  REC_PLANE_MASK = 0x86,
  REC_PLANE_OVERLAY = 0x87,
  REC_PLANE_SECURITY = 0x88,
  REC_PRINTER_SETTINGS = 0xC0,
  REC_FILE_ERROR = 0xD0,
  REC_END_OF_SIDE = 0xF3,
  REC_END_OF_JOB = 0xF5,
};

enum class RecordKind : std::uint8_t {
  kJobHeader,        // JobParameters
  kData,             // IC, magnetic and user-hook data, passed through unchanged
  kPlane,            // kPlaneBytes of plane
  kPrinterSettings,  // PrinterSettingItem list
  kFileError,        // FileErrorReport
  kEnd,              // no payload
};

// Allowed payload lengths: min <= length <= max and a multiple of step.
struct PayloadRule {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t step = 1;

  constexpr bool Allows(std::uint64_t length) const {
    return length >= min && length <= max && length % step == 0;
  }
};

// Payload layouts (codecs below).
inline constexpr std::size_t kJobParametersSize = 20;
inline constexpr std::size_t kPrinterSettingItemSize = printer::kSettingItemSize;
inline constexpr std::size_t kMaxPrinterSettingItems = 23;
inline constexpr std::size_t kFileErrorReportSize = 1028;

// The driver copies an escape's input into a data record whole, so data
// records carry no length limit of their own (the magnetic maxima bound only
// the text forms). A reader still needs a bound before it buffers a record;
// no data record comes near the size of a plane.
inline constexpr std::size_t kMaxDataPayload = kPlaneBytes;

inline constexpr PayloadRule kJobHeaderPayload{kJobParametersSize, kJobParametersSize, 1};
inline constexpr PayloadRule kDataPayload{0, kMaxDataPayload, 1};
inline constexpr PayloadRule kPlanePayload{kPlaneBytes, kPlaneBytes, 1};
inline constexpr PayloadRule kPrinterSettingsPayload{
    kPrinterSettingItemSize, kPrinterSettingItemSize * kMaxPrinterSettingItems,
    kPrinterSettingItemSize};
inline constexpr PayloadRule kFileErrorPayload{kFileErrorReportSize, kFileErrorReportSize, 1};
inline constexpr PayloadRule kNoPayload{0, 0, 1};

struct SpoolRecordTypeInfo {
  SpoolRecordType type;
  std::string_view name;
  RecordKind kind;
  PayloadRule payload;
};

inline constexpr std::array<SpoolRecordTypeInfo, 24> kSpoolRecordTypes{{
    {SpoolRecordType::REC_JOB_HEADER, "REC_JOB_HEADER", RecordKind::kJobHeader, kJobHeaderPayload},
    {SpoolRecordType::REC_CONTACT_IC, "REC_CONTACT_IC", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_CONTACTLESS_IC, "REC_CONTACTLESS_IC", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_JIS, "REC_MAG_JIS", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK1, "REC_MAG_TRACK1", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK2, "REC_MAG_TRACK2", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK3, "REC_MAG_TRACK3", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK1_7, "REC_MAG_TRACK1_7", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK3_7, "REC_MAG_TRACK3_7", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK1_8, "REC_MAG_TRACK1_8", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_TRACK3_6, "REC_MAG_TRACK3_6", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_USER_HOOK, "REC_USER_HOOK", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_MAG_EXTRA, "REC_MAG_EXTRA", RecordKind::kData, kDataPayload},
    {SpoolRecordType::REC_PLANE_Y, "REC_PLANE_Y", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PLANE_M, "REC_PLANE_M", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PLANE_C, "REC_PLANE_C", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PLANE_K, "REC_PLANE_K", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PLANE_MASK, "REC_PLANE_MASK", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PLANE_OVERLAY, "REC_PLANE_OVERLAY", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PLANE_SECURITY, "REC_PLANE_SECURITY", RecordKind::kPlane, kPlanePayload},
    {SpoolRecordType::REC_PRINTER_SETTINGS, "REC_PRINTER_SETTINGS", RecordKind::kPrinterSettings,
     kPrinterSettingsPayload},
    {SpoolRecordType::REC_FILE_ERROR, "REC_FILE_ERROR", RecordKind::kFileError, kFileErrorPayload},
    {SpoolRecordType::REC_END_OF_SIDE, "REC_END_OF_SIDE", RecordKind::kEnd, kNoPayload},
    {SpoolRecordType::REC_END_OF_JOB, "REC_END_OF_JOB", RecordKind::kEnd, kNoPayload},
}};

// The largest payload any record may carry: the most a reader ever buffers.
inline constexpr std::size_t kMaxSpoolPayload = [] {
  std::size_t most = 0;
  for (const auto& info : kSpoolRecordTypes) most = info.payload.max > most ? info.payload.max : most;
  return most;
}();
static_assert(kMaxSpoolPayload == kPlaneBytes);

// The table row of a type; nullptr for a value that is no record type.
constexpr const SpoolRecordTypeInfo* FindSpoolRecordType(SpoolRecordType type) {
  for (const auto& info : kSpoolRecordTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

// The type's name, or an empty view for an unknown value.
constexpr std::string_view SpoolRecordTypeName(SpoolRecordType type) {
  const auto* info = FindSpoolRecordType(type);
  return info ? info->name : std::string_view{};
}

// ---------------------------------------------------------------------------
// SpoolRecordHeader: 20 bytes, little-endian.

inline constexpr std::size_t kSpoolRecordHeaderSize = 20;

struct SpoolRecordHeader {
  static constexpr std::size_t kTypeOffset = 0;
  static constexpr std::size_t kPayloadLengthOffset = 4;
  static constexpr std::size_t kReserved1Offset = 8;
  static constexpr std::size_t kReserved2Offset = 12;
  static constexpr std::size_t kParameterOffset = 16;

  SpoolRecordType type{};          // may hold a value outside the table when read
  std::uint32_t payloadLength = 0;
  std::uint32_t reserved1 = 0;     // written as 0
  std::uint32_t reserved2 = 0;     // written as 0
  std::uint32_t parameter = 0;     // REC_PLANE_OVERLAY only, 0 in every other record

  friend constexpr bool operator==(const SpoolRecordHeader&, const SpoolRecordHeader&) = default;
};
static_assert(SpoolRecordHeader::kParameterOffset + 4 == kSpoolRecordHeaderSize);

using SpoolRecordHeaderBytes = std::array<std::uint8_t, kSpoolRecordHeaderSize>;

SpoolRecordHeaderBytes EncodeSpoolRecordHeader(const SpoolRecordHeader& header);
SpoolRecordHeader DecodeSpoolRecordHeader(std::span<const std::uint8_t, kSpoolRecordHeaderSize> bytes);

// The parameter word of REC_PLANE_OVERLAY: film-panel mode in bits 0-7,
// position code in bits 8-15.
struct OverlayParameter {
  std::uint8_t filmPanelMode = 0;
  std::uint8_t positionCode = 0;

  friend constexpr bool operator==(const OverlayParameter&, const OverlayParameter&) = default;
};

constexpr std::uint32_t EncodeOverlayParameter(OverlayParameter p) {
  return std::uint32_t{p.filmPanelMode} | (std::uint32_t{p.positionCode} << 8);
}

constexpr OverlayParameter DecodeOverlayParameter(std::uint32_t parameter) {
  return {static_cast<std::uint8_t>(parameter), static_cast<std::uint8_t>(parameter >> 8)};
}

// ---------------------------------------------------------------------------
// JobParameters: the payload of REC_JOB_HEADER.

// sideMode values; the driver adds kSideModeReverseBeforeEject to them.
inline constexpr std::uint8_t kSideModeNoPrinting = 0;
inline constexpr std::uint8_t kSideModeOneSide = 16;
inline constexpr std::uint8_t kSideModeBothSides = 32;
inline constexpr std::uint8_t kSideModeReverseBeforeEject = 0x01;

// flags bits.
inline constexpr std::uint32_t kJobFlagTurnOverAfterLoad = 0x1;
inline constexpr std::uint32_t kJobFlagBackSideFirst = 0x1000;

// The copies a job may ask for: the driver's range.
inline constexpr std::uint32_t kMinJobCopies = 1;
inline constexpr std::uint32_t kMaxJobCopies = 999;

struct JobParameters {
  static constexpr std::size_t kCopiesOffset = 0;
  static constexpr std::size_t kSideModeOffset = 4;
  static constexpr std::size_t kJobHeaderByteOffset = 5;
  static constexpr std::size_t kMagneticOptionOffset = 6;
  static constexpr std::size_t kIcOptionOffset = 7;
  static constexpr std::size_t kFlagsOffset = 8;
  static constexpr std::size_t kReserved1Offset = 12;
  static constexpr std::size_t kReserved2Offset = 16;

  std::uint32_t copies = 0;
  std::uint8_t sideMode = 0;
  std::uint8_t jobHeaderByte = 0;
  std::uint8_t magneticOption = 0;
  std::uint8_t icOption = 0;
  std::uint32_t flags = 0;
  std::uint32_t reserved1 = 0;  // written as 0, kept as read
  std::uint32_t reserved2 = 0;

  friend constexpr bool operator==(const JobParameters&, const JobParameters&) = default;
};
static_assert(JobParameters::kReserved2Offset + 4 == kJobParametersSize);

using JobParametersBytes = std::array<std::uint8_t, kJobParametersSize>;

JobParametersBytes EncodeJobParameters(const JobParameters& job);
JobParameters DecodeJobParameters(std::span<const std::uint8_t, kJobParametersSize> bytes);

// ---------------------------------------------------------------------------
// PrinterSettingItem: one item of REC_PRINTER_SETTINGS, an item of the
// network protocol's form (item number, length 2, value length 1, value).

inline constexpr std::uint8_t kPrinterSettingItemLength = printer::kSettingItemSize - 2;
inline constexpr std::uint8_t kPrinterSettingValueLength = 1;

struct PrinterSettingItem {
  static constexpr std::size_t kItemNumberOffset = printer::kItemIdOffset;
  static constexpr std::size_t kItemLengthOffset = printer::kItemSizeOffset;
  static constexpr std::size_t kValueLengthOffset = printer::kItemValueLengthOffset;
  static constexpr std::size_t kValueOffset = printer::kItemValueOffset;

  std::uint8_t itemNumber = 0;  // the network protocol's setting item number
  std::uint8_t value = 0;

  friend constexpr bool operator==(const PrinterSettingItem&, const PrinterSettingItem&) = default;
};
static_assert(PrinterSettingItem::kValueOffset + 1 == kPrinterSettingItemSize);

using PrinterSettingItemBytes = std::array<std::uint8_t, kPrinterSettingItemSize>;

PrinterSettingItemBytes EncodePrinterSettingItem(const PrinterSettingItem& item);
// nullopt when the two length bytes are not 2 and 1.
std::optional<PrinterSettingItem> DecodePrinterSettingItem(
    std::span<const std::uint8_t, kPrinterSettingItemSize> bytes);

// The whole payload; nullopt when its length breaks kPrinterSettingsPayload
// or an item is malformed.
std::optional<std::vector<PrinterSettingItem>> DecodePrinterSettings(
    std::span<const std::uint8_t> payload);

// ---------------------------------------------------------------------------
// FileErrorReport: the payload of REC_FILE_ERROR.

// The graphics driver's look-up-table and overlay-file failures, in the port
// monitors' own error family.
inline constexpr ResultCode ERR_LUT_OPEN = MonitorError(0x3000);
inline constexpr ResultCode ERR_LUT_FORMAT = MonitorError(0x3001);
inline constexpr ResultCode ERR_LUT_READ = MonitorError(0x3002);
inline constexpr ResultCode ERR_LUT_MEMORY = MonitorError(0x3003);
inline constexpr ResultCode ERR_UV_OPEN = MonitorError(0x3004);
inline constexpr ResultCode ERR_UV_FORMAT = MonitorError(0x3005);
inline constexpr ResultCode ERR_UV_READ = MonitorError(0x3006);
inline constexpr ResultCode ERR_UV_MEMORY = MonitorError(0x3007);

struct FileErrorCodeInfo {
  ResultCode code;
  std::string_view name;
};

inline constexpr std::array<FileErrorCodeInfo, 8> kFileErrorCodes{{
    {ERR_LUT_OPEN, "ERR_LUT_OPEN"},
    {ERR_LUT_FORMAT, "ERR_LUT_FORMAT"},
    {ERR_LUT_READ, "ERR_LUT_READ"},
    {ERR_LUT_MEMORY, "ERR_LUT_MEMORY"},
    {ERR_UV_OPEN, "ERR_UV_OPEN"},
    {ERR_UV_FORMAT, "ERR_UV_FORMAT"},
    {ERR_UV_READ, "ERR_UV_READ"},
    {ERR_UV_MEMORY, "ERR_UV_MEMORY"},
}};

// The code's name, or an empty view for any other value.
constexpr std::string_view FileErrorCodeName(ResultCode code) {
  for (const auto& info : kFileErrorCodes) {
    if (info.code == code) return info.name;
  }
  return {};
}

inline constexpr std::size_t kFileErrorPathUnits = 260;
static_assert(kFileErrorPathUnits == kMaxPathChars);

struct FileErrorReport {
  static constexpr std::size_t kErrorCodeOffset = 0;
  static constexpr std::size_t kPathOffset = 4;
  static constexpr std::size_t kPaddingOffset = kPathOffset + 2 * kFileErrorPathUnits;  // 504 zero bytes

  ResultCode errorCode = 0;
  std::u16string path;  // at most kFileErrorPathUnits units; the field may be unterminated

  friend bool operator==(const FileErrorReport&, const FileErrorReport&) = default;
};
static_assert(FileErrorReport::kPaddingOffset == 524);
static_assert(FileErrorReport::kPaddingOffset + 504 == kFileErrorReportSize);

using FileErrorReportBytes = std::array<std::uint8_t, kFileErrorReportSize>;

// nullopt when the path does not fit in its field.
std::optional<FileErrorReportBytes> EncodeFileErrorReport(const FileErrorReport& report);
// The path is read up to its first NUL within the field.
FileErrorReport DecodeFileErrorReport(std::span<const std::uint8_t, kFileErrorReportSize> bytes);

// ---------------------------------------------------------------------------
// The first-record rule: a port monitor refuses a stream that does not begin
// with REC_JOB_HEADER, deciding on the first bytes it is handed: the type word
// when at least 4 bytes came, the first byte alone otherwise. nullopt when no
// byte came yet.
constexpr std::optional<bool> StartsWithJobHeader(std::span<const std::uint8_t> firstBytes) {
  constexpr auto kJobHeader = static_cast<std::uint32_t>(SpoolRecordType::REC_JOB_HEADER);
  if (firstBytes.empty()) return std::nullopt;
  if (firstBytes.size() < 4) return firstBytes[0] == kJobHeader;
  return le::Load<std::uint32_t>(firstBytes, 0) == kJobHeader;
}

}  // namespace zk::spool
