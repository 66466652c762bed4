// Serialises spool records into a byte sink. The sink sees each record as its
// 20 header bytes and then, in a second call, its payload as given, so a plane
// reaches the sink without being copied.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "spoolstream/spool_record.h"

namespace zk::spool {

// Takes the next bytes of the stream; false when they could not be written.
// The bytes are valid only during the call.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

class SpoolWriter {
 public:
  explicit SpoolWriter(ByteSink sink);

  // Writes one record. Refuses (false, nothing written) a type outside the
  // table, a payload length its type does not allow, and a non-zero parameter
  // on any record but REC_PLANE_OVERLAY, so that the driver never writes a
  // record a reader rejects. False too when the sink fails.
  bool WriteRecord(SpoolRecordType type, std::span<const std::uint8_t> payload,
                   std::uint32_t parameter = 0);

  bool WriteJobHeader(const JobParameters& job);
  bool WritePrinterSettings(std::span<const PrinterSettingItem> items);
  bool WriteFileError(const FileErrorReport& report);
  bool WriteEndOfSide();
  bool WriteEndOfJob();

 private:
  ByteSink sink_;
};

}  // namespace zk::spool
