/*
 * Answers printer-information queries through the spooler: each reads one information level into a
 * byte vector, copies the fixed structure out of it and follows its pointers only within that
 * vector, then hands the piece to printer_info's copy helpers. QueryPrinterInfo dispatches a code
 * to the level-2, level-4, level-5, driver-directory or driver-file reader, each of which clears
 * the caller's buffer. ReadPrintProcCaps needs a non-raw-only printer and a readable
 * print-processor name before it reads and decodes the capabilities value.
 */
#include "driver/settings/printer_query.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "driver/settings/printer_access.h"
#include "driver/settings/printer_info.h"
#include "platform/codec/little_endian.h"
#include "platform/spooler/spooler.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/limits.h"

namespace zk::settings {

namespace {

// The longest print-processor name the capability read asks for.
constexpr std::size_t kPrintProcessorNameChars = kMaxPathChars;

// A level's information as the spooler fills it: asked for its size first.
template <class Get>
std::optional<std::vector<std::uint8_t>> ReadLevel(Get get) {
  // The spooler's two-call protocol: a first call with no buffer must fail with
  // ERROR_INSUFFICIENT_BUFFER and report a nonzero size; a first call that succeeds, or fails for
  // another reason, gives nothing.
  DWORD needed = 0;
  if (get(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return std::nullopt;
  std::vector<std::uint8_t> info(needed);
  if (!get(info.data(), needed, &needed)) return std::nullopt;
  return info;
}

std::optional<std::vector<std::uint8_t>> PrinterLevel(HANDLE printer, DWORD level) {
  return ReadLevel([&](BYTE* b, DWORD size, DWORD* needed) { return GetPrinterW(printer, level, b, size, needed); });
}

template <class Info>
Info StructAt(const std::vector<std::uint8_t>& info) {
  // Copied out with memcpy so the structure is read without relying on the vector's alignment; a
  // vector shorter than the structure gives a zeroed one, whose null pointers and zero attributes
  // callers then see as absent or 0.
  Info out{};
  if (info.size() >= sizeof out) std::memcpy(&out, info.data(), sizeof out);
  return out;
}

// Bytes of `info` from `p` to its end; none for a pointer outside it.
std::optional<std::span<const std::uint8_t>> Tail(const std::vector<std::uint8_t>& info, const void* p) {
  if (p == nullptr) return std::nullopt;
  const auto* at = static_cast<const std::uint8_t*>(p);
  // The spooler places strings and the device mode inside the same buffer, so a pointer outside it
  // is refused; a pointer exactly at the end gives an empty span.
  if (at < info.data() || at > info.data() + info.size()) return std::nullopt;
  return std::span<const std::uint8_t>(at, info.data() + info.size());
}

// A text field of `info`, read within it.
std::optional<std::u16string> TextOf(const std::vector<std::uint8_t>& info, const WCHAR* field) {
  const auto bytes = Tail(info, field);
  if (!bytes) return std::nullopt;
  // Takes every whole UTF-16 unit to the end of the buffer, dropping an odd trailing byte, then
  // keeps only the text FieldText finds in it.
  std::u16string text(bytes->size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * sizeof(char16_t));
  text.resize(text::FieldText(text).size());
  return text;
}

// Text into the byte buffer: size / 2 units, cut and terminated.
bool CopyText(std::span<std::uint8_t> buffer, const std::optional<std::u16string>& text) {
  // Works through a char16_t vector and memcpy rather than viewing the bytes as char16_t; with an
  // odd buffer size the last byte stays zero.
  std::vector<char16_t> units(buffer.size() / sizeof(char16_t));
  const bool ok = CopyInfoText(units, text ? std::optional<std::u16string_view>(*text) : std::nullopt);
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  std::memcpy(buffer.data(), units.data(), units.size() * sizeof(char16_t));
  return ok;
}

bool Fail(std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  return false;
}

bool QueryAttributes(HANDLE printer, DWORD level, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  const auto info = PrinterLevel(printer, level);
  if (!info) return false;
  DWORD attributes = 0;
  // Levels 4 and 5 read their own structures; any other level reads Attributes from
  // PRINTER_INFO_2W.
  switch (level) {
    case 4:
      attributes = StructAt<PRINTER_INFO_4W>(*info).Attributes;
      break;
    case 5:
      attributes = StructAt<PRINTER_INFO_5W>(*info).Attributes;
      break;
    default:
      attributes = StructAt<PRINTER_INFO_2W>(*info).Attributes;
      break;
  }
  return CopyInfoAttributes(buffer, attributes);
}

std::optional<std::u16string> EnvironmentDirectory() {
  // With no server and no environment this asks for the local machine's driver directory; level 1
  // puts the path at the buffer's start, hence the read from info->data().
  const auto info = ReadLevel([](BYTE* b, DWORD size, DWORD* needed) {
    return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, size, needed);
  });
  if (!info) return std::nullopt;
  return TextOf(*info, reinterpret_cast<const WCHAR*>(info->data()));
}

bool CopyDirectory(std::span<char16_t> buffer, bool dataSuffix) {
  const auto directory = EnvironmentDirectory();
  if (!directory) {
    std::fill(buffer.begin(), buffer.end(), u'\0');
    return false;
  }
  return CopyDriverDirectory(buffer, *directory, dataSuffix);
}

// A char16_t view of a byte buffer, copied back by the caller.
bool DirectoryInto(std::span<std::uint8_t> buffer, bool dataSuffix) {
  std::vector<char16_t> units(buffer.size() / sizeof(char16_t));
  const bool ok = CopyDirectory(units, dataSuffix);
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  std::memcpy(buffer.data(), units.data(), units.size() * sizeof(char16_t));
  return ok;
}

}  // namespace

bool QueryPrinterInfo2Field(HANDLE printer, std::span<std::uint8_t> buffer, int code) {
  const PrinterInfoSource source = PrinterInfoSourceOf(code);
  // Level 2 is read for every code, including ones the switch then sends to the default case.
  const auto info = PrinterLevel(printer, 2);
  if (!info) return Fail(buffer);
  const auto p = StructAt<PRINTER_INFO_2W>(*info);
  switch (source) {
    case PrinterInfoSource::kDriverName:
      return CopyText(buffer, TextOf(*info, p.pDriverName));
    case PrinterInfoSource::kPrintProcessor:
      return CopyText(buffer, TextOf(*info, p.pPrintProcessor));
    case PrinterInfoSource::kPortName:
      return CopyText(buffer, TextOf(*info, p.pPortName));
    case PrinterInfoSource::kPrinterName:
      return CopyText(buffer, TextOf(*info, p.pPrinterName));
    case PrinterInfoSource::kDevmode:
      // The device mode is bounded by the rest of the level-2 buffer from pDevMode onward.
      return CopyInfoDevmode(buffer, Tail(*info, p.pDevMode));
    case PrinterInfoSource::kAttributes2:
      std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
      return CopyInfoAttributes(buffer, p.Attributes);
    default:
      return Fail(buffer);
  }
}

bool QueryPrinterAttributes4(HANDLE printer, std::span<std::uint8_t> buffer) {
  return QueryAttributes(printer, 4, buffer);
}

bool QueryPrinterAttributes5(HANDLE printer, std::span<std::uint8_t> buffer) {
  return QueryAttributes(printer, 5, buffer);
}

bool GetDriverDirectory(std::span<char16_t> buffer) { return CopyDirectory(buffer, false); }

bool GetDriverDataDirectory(std::span<char16_t> buffer) { return CopyDirectory(buffer, true); }

bool QueryDriverFile(HANDLE printer, std::span<char16_t> buffer, int code) {
  std::fill(buffer.begin(), buffer.end(), u'\0');
  const PrinterInfoSource source = PrinterInfoSourceOf(code);
  // Only codes 110 and 111 are served; the buffer is already cleared, so a rejected code leaves it
  // zeroed.
  if (source != PrinterInfoSource::kHelpFile && source != PrinterInfoSource::kDataFile) return false;
  const auto info = ReadLevel(
      [&](BYTE* b, DWORD size, DWORD* needed) { return GetPrinterDriverW(printer, nullptr, 3, b, size, needed); });
  if (!info) return false;
  const auto d = StructAt<DRIVER_INFO_3W>(*info);
  const auto file = TextOf(*info, source == PrinterInfoSource::kHelpFile ? d.pHelpFile : d.pDataFile);
  return CopyInfoText(buffer, file ? std::optional<std::u16string_view>(*file) : std::nullopt);
}

bool QueryPrinterInfo(HANDLE printer, PrinterName /*name*/, std::span<std::uint8_t> buffer, int code) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  switch (PrinterInfoSourceOf(code)) {
    case PrinterInfoSource::kDriverName:
    case PrinterInfoSource::kPrintProcessor:
    case PrinterInfoSource::kDevmode:
    case PrinterInfoSource::kPortName:
    case PrinterInfoSource::kAttributes2:
    case PrinterInfoSource::kPrinterName:
      return QueryPrinterInfo2Field(printer, buffer, code);
    case PrinterInfoSource::kAttributes4:
      return QueryPrinterAttributes4(printer, buffer);
    case PrinterInfoSource::kAttributes5:
      return QueryPrinterAttributes5(printer, buffer);
    case PrinterInfoSource::kDriverDirectory:
      return DirectoryInto(buffer, false);
    case PrinterInfoSource::kDriverDataDirectory:
      return DirectoryInto(buffer, true);
    case PrinterInfoSource::kHelpFile:
    // These paths work on units; an odd last byte keeps the zero from the fill above.
    case PrinterInfoSource::kDataFile: {
      std::vector<char16_t> units(buffer.size() / sizeof(char16_t));
      const bool ok = QueryDriverFile(printer, units, code);
      std::memcpy(buffer.data(), units.data(), units.size() * sizeof(char16_t));
      return ok;
    }
    case PrinterInfoSource::kNone:
      return false;
  }
  return false;
}

bool IsRawOnlyPrinter(HANDLE printer, PrinterName /*name*/, bool& rawOnly) {
  rawOnly = false;
  // Four bytes, the minimum CopyInfoAttributes accepts.
  std::array<std::uint8_t, sizeof(DWORD)> word{};
  if (!QueryPrinterAttributes5(printer, word)) return false;
  // rawOnly stays false when the attributes can't be read; only the return value says whether it
  // was set.
  rawOnly = (le::Load<DWORD>(word, 0) & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
  return true;
}

bool ReadPrintProcCaps(HANDLE printer, PrinterName name, std::u16string_view valueName, ProcCapsInfo& info) {
  info = ProcCapsInfo{};
  // IsRawOnlyPrinter overwrites this before the test, and a raw-only printer ends the read.
  bool rawOnly = true;
  if (!IsRawOnlyPrinter(printer, name, rawOnly) || rawOnly) return false;
  std::vector<std::uint8_t> processor(kPrintProcessorNameChars * sizeof(char16_t));
  // The print-processor name, up to kMaxPathChars units, must be readable before the capabilities
  // value is read.
  if (!QueryPrinterInfo(printer, name, processor, kPrinterInfoPrintProcessor)) return false;
  std::array<std::uint8_t, kPrintProcessorCaps1Size> caps{};
  DWORD reported = 0;
  if (!ReadPrinterDataValue(printer, name, valueName, caps, reported)) return false;
  // Only the bytes the spooler reported are decoded, capped at the array size: a report of 8
  // decodes caps[0] to caps[7].
  const auto decoded = DecodePrintProcessorCaps(std::span<const std::uint8_t>(caps).first(std::min<std::size_t>(reported, caps.size())));
  if (!decoded) return false;
  // info was reset at entry, so each failed step leaves it at its defaults.
  info = *decoded;
  return true;
}

}  // namespace zk::settings
