/*
 * Reads printer facts for a device through the spooler: name, attributes, port and print processor
 * through settings::QueryPrinterInfo by info code, the processor's capabilities value, and the
 * job's document name through GetJobW. It also connects the output buffer to WritePrinter. Each
 * device query uses pdev.printer together with pdev.printerName.
 */
#include "driver/graphics/core/printer_access.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "driver/settings/printer_access.h"
#include "driver/settings/printer_info.h"
#include "driver/settings/printer_query.h"
#include "platform/codec/little_endian.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/limits.h"

namespace zk::graphics {

namespace {

// Printer information codes.
constexpr int kInfoPortName = 12;
constexpr int kInfoPrinterName = 14;
constexpr int kInfoAttributes5 = 30;

// Room for a spooler name: a path's worth of characters and the terminator.
constexpr std::size_t kNameBufferChars = kMaxPathChars + 1;

// Reads the raw bytes for an info code and decodes them as UTF-16; the text field FieldText
// returns is cut to maxChars.
std::optional<std::u16string> QueryText(HANDLE printer, settings::PrinterName name, int code, std::size_t maxChars) {
  std::array<char16_t, kNameBufferChars> text{};
  std::array<std::uint8_t, kNameBufferChars * 2> bytes{};
  if (!settings::QueryPrinterInfo(printer, name, bytes, code)) return std::nullopt;
  // Each byte pair is little-endian, so 0x41, 0x00 give u'A'.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = le::Load<char16_t>(bytes, 2 * i);
  const auto field = text::FieldText(text);
  return std::u16string(field.substr(0, std::min(field.size(), maxChars)));
}

settings::PrinterName NameOf(const DriverPdev& pdev) { return std::u16string_view(pdev.printerName); }

}  // namespace

std::optional<std::u16string> QueryPrinterName(HANDLE printer) {
  // No printer name is passed here; the handle is the only input.
  return QueryText(printer, std::nullopt, kInfoPrinterName, kPrinterNameChars);
}

std::optional<DWORD> QueryPrinterAttributes5(const DriverPdev& pdev) {
  std::array<std::uint8_t, sizeof(DWORD)> bytes{};
  if (!settings::QueryPrinterInfo(pdev.printer, NameOf(pdev), bytes, kInfoAttributes5)) return std::nullopt;
  return le::Load<DWORD>(bytes, 0);
}

std::optional<std::u16string> QueryPortName(const DriverPdev& pdev) {
  // kNameBufferChars - 1 is kMaxPathChars, the same limit as the processor name.
  return QueryText(pdev.printer, NameOf(pdev), kInfoPortName, kNameBufferChars - 1);
}

std::optional<std::u16string> QueryPrintProcessorName(const DriverPdev& pdev) {
  return QueryText(pdev.printer, NameOf(pdev), settings::kPrinterInfoPrintProcessor, kNameBufferChars - 1);
}

bool ProcessorCapsValueReadable(const DriverPdev& pdev) {
  std::array<std::uint8_t, settings::kPrintProcessorCaps1Size> value{};
  DWORD reported = 0;
  if (!settings::ReadPrinterDataValue(pdev.printer, NameOf(pdev), settings::kPrintProcCapsValueName, value,
                                      reported)) {
    return false;
  }
  // The value must be exactly kPrintProcessorCaps1Size bytes long and decode; any other reported
  // size fails.
  return reported == value.size() && settings::DecodePrintProcessorCaps(value).has_value();
}

bool ReadProcessorCaps(DriverPdev& pdev) {
  return settings::ReadPrintProcCaps(pdev.printer, NameOf(pdev), settings::kPrintProcCapsValueName, pdev.procCaps);
}

std::u16string JobDocumentName(const DriverPdev& pdev) {
  DWORD needed = 0;
  // The first call, with no buffer, is made only to learn the size needed; its result is not
  // checked.
  GetJobW(pdev.printer, pdev.jobId, 1, nullptr, 0, &needed);
  // A size smaller than the record means the call failed or there is no job, and an empty name is
  // returned.
  if (needed < sizeof(JOB_INFO_1W)) return {};
  std::vector<std::uint8_t> buffer(needed);
  if (!GetJobW(pdev.printer, pdev.jobId, 1, buffer.data(), needed, &needed)) return {};
  JOB_INFO_1W info{};
  // Copying the record out avoids reading a JOB_INFO_1W in place from a byte buffer.
  std::memcpy(&info, buffer.data(), sizeof info);
  // The name lies in the buffer behind the record; it is read within it.
  const auto* first = reinterpret_cast<const std::uint8_t*>(info.pDocument);
  // The document pointer must lie behind the record and inside the buffer; otherwise an empty name
  // is returned.
  if (first < buffer.data() + sizeof info || first >= buffer.data() + buffer.size()) return {};
  // The room is counted in characters up to the buffer's end, and the name length is bounded by it
  // and by kDocumentNameChars.
  const std::size_t room = static_cast<std::size_t>(buffer.data() + buffer.size() - first) / sizeof(char16_t);
  return std::u16string(info.pDocument, text::BoundedLength(info.pDocument, std::min(room, kDocumentNameChars)));
}

void ConnectOutput(DriverPdev& pdev) {
  // The lambda holds a reference to the record that owns the output buffer, so it reads
  // pdev.printer when it writes, not when it is connected.
  pdev.output.SetWriter([&pdev](std::span<const std::uint8_t> bytes, DWORD* written) {
    // WritePrinter takes a non-const pointer, hence the const_cast.
    return WritePrinter(pdev.printer, const_cast<std::uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), written);
  });
}

}  // namespace zk::graphics
