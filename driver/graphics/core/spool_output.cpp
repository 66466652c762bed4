/*
 * Turns the device's record calls into writes on its output buffer, building a new writer around
 * pdev.output for each call. A nonzero processorMismatch stops the job header, end-of-side and
 * end-of-job records, while WriteSpoolRecord and WritePrinterSettings write regardless.
 */
#include "driver/graphics/core/spool_output.h"

#include "driver/graphics/core/card_pages.h"
#include "driver/graphics/core/job_records.h"
#include "spoolstream/spool_writer.h"

namespace zk::graphics {

namespace {

// The writer holds pdev by reference, so it is used only within the call that made it.
spool::SpoolWriter WriterOf(DriverPdev& pdev) {
  return spool::SpoolWriter([&pdev](std::span<const std::uint8_t> bytes) { return pdev.output.Write(bytes); });
}

bool PageEndsSide(const DriverPdev& pdev) {
  return PositionOfPage(pdev.settings.devmode, pdev.pageNumber).lastOfSide;
}

}  // namespace

bool WriteSpoolRecord(DriverPdev& pdev, spool::SpoolRecordType type, std::span<const std::uint8_t> payload,
                      std::uint32_t parameter) {
  return WriterOf(pdev).WriteRecord(type, payload, parameter);
}

bool FlushOutput(DriverPdev& pdev) { return pdev.output.Flush(); }

void WriteJobHeader(DriverPdev& pdev) {
  if (pdev.processorMismatch != 0 || pdev.pageNumber != 1) return;
  WriterOf(pdev).WriteJobHeader(MakeJobParameters(pdev.settings.devmode));
}

bool WritePrinterSettings(DriverPdev& pdev) {
  const auto items = MakePrinterSettingItems(pdev.settings.devmode);
  if (items.empty()) return true;
  return WriterOf(pdev).WritePrinterSettings(items);
}

void WriteEndOfSide(DriverPdev& pdev) {
  if (pdev.processorMismatch != 0 || !PageEndsSide(pdev)) return;
  WriterOf(pdev).WriteEndOfSide();
}

void WriteEndOfJob(DriverPdev& pdev) {
  // Cleared before the mismatch check, so it is reset even when no record is written.
  pdev.settings.devmode.job.jobFailed = 0;
  if (pdev.processorMismatch != 0) return;
  auto writer = WriterOf(pdev);
  // A job whose last page did not end its side still gets that side closed before the job ends.
  if (!PageEndsSide(pdev)) writer.WriteEndOfSide();
  writer.WriteEndOfJob();
}

}  // namespace zk::graphics
