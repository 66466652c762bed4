/*
 * Thin wrappers that turn the settings core's printer names and byte spans into the spooler's
 * wide-string calls, each reporting only success or failure.
 */
#include "driver/settings/printer_access.h"

#include <string>

#include "driver/settings/driver_settings.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"

namespace zk::settings {

bool OpenPrinterByName(PrinterName name, int mode, HANDLE& printer) {
  printer = nullptr;
  if (mode <= 0 || !name) return false;
  // Copied into an owned string because a string_view need not end in a NUL, and OpenPrinterW
  // reads up to one.
  const std::u16string text(*name);
  if (mode == kOpenWithAllAccess) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return OpenPrinterW(text.c_str(), &printer, &defaults) != FALSE;
  }
  // Any mode that passed the check other than 1 opens with no defaults.
  return OpenPrinterW(text.c_str(), &printer, nullptr) != FALSE;
}

bool ClosePrinterHandle(HANDLE printer) { return ClosePrinter(printer) != FALSE; }

bool ReadPrinterDataValue(HANDLE printer, PrinterName /*name*/, std::u16string_view valueName,
                          std::span<std::uint8_t> buffer, DWORD& reported) {
  // Copied for the same terminator reason; the data type the spooler reports is read and dropped.
  const std::u16string value(valueName);
  DWORD type = 0;
  reported = 0;
  return GetPrinterDataW(printer, value.c_str(), &type, buffer.data(), static_cast<DWORD>(buffer.size()),
                         &reported) == ERROR_SUCCESS;
}

bool WritePrinterDataValue(HANDLE printer, PrinterName /*name*/, std::u16string_view valueName, DWORD type,
                           std::span<const std::uint8_t> data) {
  const std::u16string value(valueName);
  return SetPrinterDataW(printer, value.c_str(), type, data.data(), static_cast<DWORD>(data.size())) ==
         ERROR_SUCCESS;
}

bool WriteUserModeDriverValue(HANDLE printer, PrinterName name, std::u16string_view text) {
  // The UTF-16 text goes over as raw bytes, so a 24-character name gives 48 bytes.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return WritePrinterDataValue(printer, name, kUserModeDriverValueName, REG_SZ,
                               std::span<const std::uint8_t>(bytes, text.size() * sizeof(char16_t)));
}

}  // namespace zk::settings
