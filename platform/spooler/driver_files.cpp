/*
 * Fetches a printer driver's level-3 information in two GetPrinterDriverW calls, a size query and
 * then a fill, and returns the driver path or configuration file it names.
 */
#include "platform/spooler/driver_files.h"

#include <cstdint>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler {

std::optional<std::u16string> PrinterDriverFile(HANDLE printer, DriverFileRole role) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  // Sized in whole 8-byte elements so the structure's pointers are aligned. For example, 61 bytes
  // gives 8 elements.
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
  if (!GetPrinterDriverW(printer, nullptr, 3, bytes, needed, &needed)) return std::nullopt;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(bytes);
  const WCHAR* file = role == DriverFileRole::kDriver ? info->pDriverPath : info->pConfigFile;
  if (file == nullptr || file[0] == 0) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return std::nullopt;
  }
  return std::u16string(file);
}

}  // namespace zk::spooler
