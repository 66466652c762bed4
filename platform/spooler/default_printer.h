// The user's default printer, kept where Windows keeps it:
//
//   HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\Windows
//     "Device" (REG_SZ): "<printer>,winspool,<port>"
//
// The printer named there, and it alone, carries PRINTER_ATTRIBUTE_DEFAULT.
// The printers that were the default before it are remembered, most recent
// first, in "Former Devices" (REG_MULTI_SZ, printer names) of the same key,
// so that when the default printer goes the one the user had before takes
// its place again.
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::spooler {

inline constexpr std::u16string_view kUserWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
inline constexpr std::u16string_view kDefaultDeviceValue = u"Device";
inline constexpr std::u16string_view kFormerDefaultsValue = u"Former Devices";

// The "Device" value's text for a printer on a port.
std::u16string DefaultDeviceText(std::u16string_view printer, std::u16string_view port);
// Names the printer and its port in the "Device" value, nothing else. A
// registry error.
DWORD WriteDefaultDevice(std::u16string_view printer, std::u16string_view port);
// The printer the "Device" value names; none when it names none.
std::optional<std::u16string> DefaultPrinterName();

// Makes the printer the default: the "Device" value names it, it carries
// the default attribute and no other printer does; the former default is
// remembered. ERROR_INVALID_PRINTER_NAME for an unknown printer, else a
// registry error.
DWORD SetDefaultPrinter(std::u16string_view printer);

namespace detail {
// The printer is gone (deleted, or renamed to `renamed`): when it was the
// default, the former default still there takes its place, else the first
// printer left, else there is none; a renamed default stays the default.
void OnPrinterGone(std::u16string_view printer, std::optional<std::u16string_view> renamed = std::nullopt);
}  // namespace detail

}  // namespace zk::spooler
