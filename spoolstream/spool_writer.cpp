/*
 * Builds each spool record from a type, a payload and an optional parameter, checks them against
 * the record-type table, and hands the sink the encoded header and then the payload in two calls.
 * The typed writers encode their structure and pass it through WriteRecord, so every record goes
 * through the same checks.
 */
#include "spoolstream/spool_writer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zk::spool {

SpoolWriter::SpoolWriter(ByteSink sink) : sink_(std::move(sink)) {}

bool SpoolWriter::WriteRecord(SpoolRecordType type, std::span<const std::uint8_t> payload,
                              std::uint32_t parameter) {
  const auto* info = FindSpoolRecordType(type);
  // An unknown type (no table entry) or a payload length the entry's rule rejects stops here,
  // before any byte reaches the sink.
  if (info == nullptr || !info->payload.Allows(payload.size())) return false;
  if (parameter != 0 && type != SpoolRecordType::REC_PLANE_OVERLAY) return false;

  const auto header = EncodeSpoolRecordHeader({
      .type = type,
      .payloadLength = static_cast<std::uint32_t>(payload.size()),
      .parameter = parameter,
  });
  // When the header is refused the payload is never offered.
  if (!sink_(header)) return false;
  // A record with no payload, such as end of side or end of job, makes only the header call.
  return payload.empty() || sink_(payload);
}

bool SpoolWriter::WriteJobHeader(const JobParameters& job) {
  return WriteRecord(SpoolRecordType::REC_JOB_HEADER, EncodeJobParameters(job));
}

bool SpoolWriter::WritePrinterSettings(std::span<const PrinterSettingItem> items) {
  if (items.size() > kMaxPrinterSettingItems) return false;
  // The buffer is sized for the largest allowed list, but only the first items.size() slots are
  // filled and sent. For example, 3 items send 3 * kPrinterSettingItemSize bytes, and zero items
  // send an empty payload, which the table then accepts or refuses.
  std::array<std::uint8_t, kPrinterSettingItemSize * kMaxPrinterSettingItems> bytes{};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto item = EncodePrinterSettingItem(items[i]);
    std::copy(item.begin(), item.end(), bytes.begin() + i * kPrinterSettingItemSize);
  }
  return WriteRecord(SpoolRecordType::REC_PRINTER_SETTINGS,
                     std::span(bytes).first(items.size() * kPrinterSettingItemSize));
}

bool SpoolWriter::WriteFileError(const FileErrorReport& report) {
  const auto bytes = EncodeFileErrorReport(report);
  // When the report cannot be encoded, the result is false and nothing is written.
  return bytes && WriteRecord(SpoolRecordType::REC_FILE_ERROR, *bytes);
}

bool SpoolWriter::WriteEndOfSide() { return WriteRecord(SpoolRecordType::REC_END_OF_SIDE, {}); }

bool SpoolWriter::WriteEndOfJob() { return WriteRecord(SpoolRecordType::REC_END_OF_JOB, {}); }

}  // namespace zk::spool
