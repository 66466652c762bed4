// The device's side of the spool record stream: records go through the
// device's output buffer to WritePrinter on its printer handle, in the order
// the document flow calls for.
#pragma once

#include <cstdint>
#include <span>

#include "driver/graphics/core/pdev.h"
#include "spoolstream/spool_record.h"

namespace zk::graphics {

// One record through the output buffer. False when the writer refuses it
// (a payload its type does not allow) or when it went to the spooler
// directly and the document's output has failed. Data records of escapes
// and text, and the planes, are written through this.
bool WriteSpoolRecord(DriverPdev& pdev, spool::SpoolRecordType type, std::span<const std::uint8_t> payload,
                      std::uint32_t parameter = 0);

bool FlushOutput(DriverPdev& pdev);

// REC_JOB_HEADER, on the first page of the document only.
void WriteJobHeader(DriverPdev& pdev);
// REC_PRINTER_SETTINGS when the job's settings give any item; called by the
// page separation before the page's planes.
bool WritePrinterSettings(DriverPdev& pdev);
// REC_END_OF_SIDE after a page that ends its card side.
void WriteEndOfSide(DriverPdev& pdev);
// The end of the job's stream, from DrvEndDoc.
void WriteEndOfJob(DriverPdev& pdev);

}  // namespace zk::graphics
