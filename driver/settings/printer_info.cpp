/*
 * Maps QueryPrinterInfo codes to the piece of information they read and copies such pieces into
 * caller buffers, making no spooler calls itself. Each copy clears the buffer before any check, so
 * a failed query leaves all zeros and a successful one never writes a terminator.
 */
#include "driver/settings/printer_info.h"

#include <algorithm>

#include "driver/settings/devmode_layout.h"
#include "platform/text/fixed_field.h"
#include "driver/settings/header_check.h"
#include "driver/settings/le_fields.h"

namespace zk::settings {

namespace {
constexpr std::u16string_view kDataDirectorySuffix = u"\\3";
}

// Several codes share one source; any code not listed maps to kNone.
PrinterInfoSource PrinterInfoSourceOf(int code) {
  switch (code) {
    case 0:
    case 11:
      return PrinterInfoSource::kDriverName;
    case kPrinterInfoPrintProcessor:
      return PrinterInfoSource::kPrintProcessor;
    case 10:
      return PrinterInfoSource::kDevmode;
    case 12:
      return PrinterInfoSource::kPortName;
    case 13:
      return PrinterInfoSource::kAttributes2;
    case 14:
      return PrinterInfoSource::kPrinterName;
    case 1:
    case 3:
    case 100:
      return PrinterInfoSource::kDriverDataDirectory;
    case 2:
      return PrinterInfoSource::kDriverDirectory;
    case 20:
      return PrinterInfoSource::kAttributes4;
    case 30:
      return PrinterInfoSource::kAttributes5;
    case 110:
      return PrinterInfoSource::kHelpFile;
    case 111:
      return PrinterInfoSource::kDataFile;
    default:
      return PrinterInfoSource::kNone;
  }
}

bool CopyInfoText(std::span<char16_t> buffer, std::optional<std::u16string_view> field) {
  std::fill(buffer.begin(), buffer.end(), u'\0');
  // An empty buffer fails even when the field is present, since it has no room for a terminator.
  if (!field || buffer.empty()) return false;
  text::CopyToField(buffer, *field);
  return true;
}

bool CopyDriverDirectory(std::span<char16_t> buffer, std::u16string_view directory, bool dataSuffix) {
  std::fill(buffer.begin(), buffer.end(), u'\0');
  // Example: a 40-character directory with the suffix needs 40 + 2 + 1 = 43 units, so a 42-unit
  // buffer fails and stays zeroed; the terminator itself comes from the earlier fill.
  const std::size_t needed = directory.size() + (dataSuffix ? kDataDirectorySuffix.size() : 0) + 1;
  if (buffer.size() < needed) return false;
  auto end = std::copy(directory.begin(), directory.end(), buffer.begin());
  if (dataSuffix) std::copy(kDataDirectorySuffix.begin(), kDataDirectorySuffix.end(), end);
  return true;
}

bool CopyInfoAttributes(std::span<std::uint8_t> buffer, DWORD attributes) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (buffer.size() < sizeof(DWORD)) return false;
  // Stored little-endian at offset 0; bytes past the first four stay zero.
  le::Store<DWORD>(buffer, 0, attributes);
  return true;
}

bool CopyInfoDevmode(std::span<std::uint8_t> buffer, std::optional<std::span<const std::uint8_t>> devmode) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (!devmode) return false;
  const CallerDevmode dm(*devmode);
  const std::size_t claimed = std::size_t{dm.Size()} + dm.DriverExtra();
  // Bounded three ways, so the copy reads no more than the device mode span holds and writes no
  // more than the buffer holds: dmSize 220 with dmDriverExtra 1000, a 512-byte buffer and a
  // 1220-byte device mode copy 512 bytes.
  const std::size_t n = std::min({claimed, buffer.size(), devmode->size()});
  std::copy_n(devmode->begin(), n, buffer.begin());
  return true;
}

}  // namespace zk::settings
