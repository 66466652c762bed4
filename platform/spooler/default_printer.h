// The user's default printer, kept where Windows keeps it:
//
//   HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\Windows
//     "Device" (REG_SZ): "<printer>,winspool,<port>"
//
// The printer named there also carries PRINTER_ATTRIBUTE_DEFAULT.
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::spooler {

inline constexpr std::u16string_view kUserWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
inline constexpr std::u16string_view kDefaultDeviceValue = u"Device";

// The "Device" value's text for a printer on a port.
std::u16string DefaultDeviceText(std::u16string_view printer, std::u16string_view port);
// Names the printer and its port in the "Device" value. A registry error.
DWORD WriteDefaultDevice(std::u16string_view printer, std::u16string_view port);
// The printer the "Device" value names; none when it names none.
std::optional<std::u16string> DefaultPrinterName();

}  // namespace zk::spooler
