// QueryPrinterInfo without the spooler: which piece of printer or driver
// information a code asks for, and how it is copied into the caller's buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/spooler/spooler_types.h"
#include "platform/win32/types.h"

namespace zk::settings {

// The PrinterInfoType code of the print processor's name.
inline constexpr int kPrinterInfoPrintProcessor = 4;
// And of the driver's and the printer's names.
inline constexpr int kPrinterInfoDriverName = 0;
inline constexpr int kPrinterInfoPrinterName = 14;

// What a PrinterInfoType code reads.
enum class PrinterInfoSource {
  kNone,                 // unknown code: the query fails
  kDriverName,           // level 2 pDriverName (codes 0, 11)
  kPrintProcessor,       // level 2 pPrintProcessor (4)
  kDevmode,              // level 2 pDevMode (10)
  kPortName,             // level 2 pPortName (12)
  kAttributes2,          // level 2 Attributes (13)
  kPrinterName,          // level 2 pPrinterName (14)
  kDriverDataDirectory,  // the local printer-driver directory + "\3" (1, 3, 100)
  kDriverDirectory,      // the local printer-driver directory (2)
  kAttributes4,          // level 4 Attributes (20)
  kAttributes5,          // level 5 Attributes (30)
  kHelpFile,             // driver information level 3 pHelpFile (110)
  kDataFile,             // driver information level 3 pDataFile (111)
};

PrinterInfoSource PrinterInfoSourceOf(int code);

// Each copy zero-fills the whole buffer first and answers whether the query
// succeeded.

// A string field, cut to the buffer and terminated; an absent field fails.
bool CopyInfoText(std::span<char16_t> buffer, std::optional<std::u16string_view> field);

// The driver directory; with the data suffix "\3" appended, which must fit
// with the terminator, else the query fails.
bool CopyDriverDirectory(std::span<char16_t> buffer, std::u16string_view directory, bool dataSuffix);

// An attributes word: needs a buffer of at least 4 bytes.
bool CopyInfoAttributes(std::span<std::uint8_t> buffer, DWORD attributes);

// A device mode: dmSize + dmDriverExtra bytes of it, at most the buffer; an
// absent device mode fails.
bool CopyInfoDevmode(std::span<std::uint8_t> buffer, std::optional<std::span<const std::uint8_t>> devmode);

}  // namespace zk::settings
