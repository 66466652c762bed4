/*
 * Converts the record header and three payload structures to and from fixed-size little-endian
 * byte arrays, placing each field at the offset constant its struct declares. Encoders start from
 * zeroed arrays, so bytes no field covers stay zero. Header and job decoders accept any bytes. The
 * printer-settings decoders reject wrong length bytes, and the file-error decoder reads the path
 * up to its first zero unit. DecodePrinterSettings relies on the payload rule to keep every item
 * read within the payload.
 */
#include "spoolstream/spool_record.h"

#include "platform/codec/little_endian.h"

namespace zk::spool {

SpoolRecordHeaderBytes EncodeSpoolRecordHeader(const SpoolRecordHeader& header) {
  SpoolRecordHeaderBytes bytes{};
  // Every field is written, so decoding the result returns an equal header.
  le::Store<std::uint32_t>(bytes, SpoolRecordHeader::kTypeOffset, static_cast<std::uint32_t>(header.type));
  le::Store<std::uint32_t>(bytes, SpoolRecordHeader::kPayloadLengthOffset, header.payloadLength);
  le::Store<std::uint32_t>(bytes, SpoolRecordHeader::kReserved1Offset, header.reserved1);
  le::Store<std::uint32_t>(bytes, SpoolRecordHeader::kReserved2Offset, header.reserved2);
  le::Store<std::uint32_t>(bytes, SpoolRecordHeader::kParameterOffset, header.parameter);
  return bytes;
}

SpoolRecordHeader DecodeSpoolRecordHeader(std::span<const std::uint8_t, kSpoolRecordHeaderSize> bytes) {
  return {
      .type = static_cast<SpoolRecordType>(le::Load<std::uint32_t>(bytes, SpoolRecordHeader::kTypeOffset)),
      .payloadLength = le::Load<std::uint32_t>(bytes, SpoolRecordHeader::kPayloadLengthOffset),
      .reserved1 = le::Load<std::uint32_t>(bytes, SpoolRecordHeader::kReserved1Offset),
      .reserved2 = le::Load<std::uint32_t>(bytes, SpoolRecordHeader::kReserved2Offset),
      .parameter = le::Load<std::uint32_t>(bytes, SpoolRecordHeader::kParameterOffset),
  };
}

JobParametersBytes EncodeJobParameters(const JobParameters& job) {
  JobParametersBytes bytes{};
  le::Store<std::uint32_t>(bytes, JobParameters::kCopiesOffset, job.copies);
  // The one-byte fields go in unconverted. The reserved words are stored as given, so a decoded
  // header re-encodes unchanged.
  bytes[JobParameters::kSideModeOffset] = job.sideMode;
  bytes[JobParameters::kJobHeaderByteOffset] = job.jobHeaderByte;
  bytes[JobParameters::kMagneticOptionOffset] = job.magneticOption;
  bytes[JobParameters::kIcOptionOffset] = job.icOption;
  le::Store<std::uint32_t>(bytes, JobParameters::kFlagsOffset, job.flags);
  le::Store<std::uint32_t>(bytes, JobParameters::kReserved1Offset, job.reserved1);
  le::Store<std::uint32_t>(bytes, JobParameters::kReserved2Offset, job.reserved2);
  return bytes;
}

JobParameters DecodeJobParameters(std::span<const std::uint8_t, kJobParametersSize> bytes) {
  return {
      .copies = le::Load<std::uint32_t>(bytes, JobParameters::kCopiesOffset),
      .sideMode = bytes[JobParameters::kSideModeOffset],
      .jobHeaderByte = bytes[JobParameters::kJobHeaderByteOffset],
      .magneticOption = bytes[JobParameters::kMagneticOptionOffset],
      .icOption = bytes[JobParameters::kIcOptionOffset],
      .flags = le::Load<std::uint32_t>(bytes, JobParameters::kFlagsOffset),
      .reserved1 = le::Load<std::uint32_t>(bytes, JobParameters::kReserved1Offset),
      .reserved2 = le::Load<std::uint32_t>(bytes, JobParameters::kReserved2Offset),
  };
}

PrinterSettingItemBytes EncodePrinterSettingItem(const PrinterSettingItem& item) {
  PrinterSettingItemBytes bytes{};
  bytes[PrinterSettingItem::kItemNumberOffset] = item.itemNumber;
  // The two length bytes are always the fixed constants whatever the item holds, so every encoded
  // item passes DecodePrinterSettingItem.
  bytes[PrinterSettingItem::kItemLengthOffset] = kPrinterSettingItemLength;
  bytes[PrinterSettingItem::kValueLengthOffset] = kPrinterSettingValueLength;
  bytes[PrinterSettingItem::kValueOffset] = item.value;
  return bytes;
}

std::optional<PrinterSettingItem> DecodePrinterSettingItem(
    std::span<const std::uint8_t, kPrinterSettingItemSize> bytes) {
  // Only the length bytes are checked; any item number or value is accepted.
  if (bytes[PrinterSettingItem::kItemLengthOffset] != kPrinterSettingItemLength ||
      bytes[PrinterSettingItem::kValueLengthOffset] != kPrinterSettingValueLength) {
    return std::nullopt;
  }
  return PrinterSettingItem{bytes[PrinterSettingItem::kItemNumberOffset],
                            bytes[PrinterSettingItem::kValueOffset]};
}

std::optional<std::vector<PrinterSettingItem>> DecodePrinterSettings(
    std::span<const std::uint8_t> payload) {
  // The rule guarantees a length that is a whole multiple of the item size, holds at least one and
  // at most 23 items, and is never empty. This keeps subspan(at).first<N>() within the payload on
  // every pass.
  if (!kPrinterSettingsPayload.Allows(payload.size())) return std::nullopt;
  std::vector<PrinterSettingItem> items;
  items.reserve(payload.size() / kPrinterSettingItemSize);
  for (std::size_t at = 0; at < payload.size(); at += kPrinterSettingItemSize) {
    const auto item = DecodePrinterSettingItem(payload.subspan(at).first<kPrinterSettingItemSize>());
    // One malformed item rejects the whole list rather than skipping it.
    if (!item) return std::nullopt;
    items.push_back(*item);
  }
  return items;
}

std::optional<FileErrorReportBytes> EncodeFileErrorReport(const FileErrorReport& report) {
  // A path of exactly 260 units fits, filling the field with no terminating zero.
  if (report.path.size() > kFileErrorPathUnits) return std::nullopt;
  FileErrorReportBytes bytes{};
  le::Store<std::uint32_t>(bytes, FileErrorReport::kErrorCodeOffset, static_cast<std::uint32_t>(report.errorCode));
  // Unit i lands at byte 4 + 2i, so the last possible unit, 259, occupies bytes 522–523. The
  // remaining units and the 504 padding bytes stay zero from the value-initialised array.
  for (std::size_t i = 0; i < report.path.size(); ++i) {
    le::Store<std::uint16_t>(bytes, FileErrorReport::kPathOffset + 2 * i, report.path[i]);
  }
  return bytes;
}

FileErrorReport DecodeFileErrorReport(std::span<const std::uint8_t, kFileErrorReportSize> bytes) {
  FileErrorReport report;
  report.errorCode = static_cast<ResultCode>(le::Load<std::uint32_t>(bytes, FileErrorReport::kErrorCodeOffset));
  // Stops at the first zero unit, or after all 260 when the field is unterminated. The padding
  // bytes from 524 onward are never read.
  for (std::size_t i = 0; i < kFileErrorPathUnits; ++i) {
    const char16_t unit = le::Load<std::uint16_t>(bytes, FileErrorReport::kPathOffset + 2 * i);
    if (unit == 0) break;
    report.path.push_back(unit);
  }
  return report;
}

}  // namespace zk::spool
