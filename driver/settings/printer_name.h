// Printer names as the settings core compares and stores them. A printer name
// may carry a server part ("\\server\name") and a comma-separated suffix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zk::settings {

// A printer name as passed across the spooler's interfaces: absent or text.
using PrinterName = std::optional<std::u16string_view>;

// A nullable NUL-terminated name from a C caller.
PrinterName PrinterNameArg(const char16_t* name);

inline constexpr int kShortNameWhole = 1;      // keep the server part
inline constexpr int kShortNameAfterServer = 2;  // start after the last backslash
inline constexpr std::size_t kShortNameMaxChars = 259;

// The name up to its first comma, at most 259 characters; in mode 2 starting
// after its last backslash. No name gives none.
std::optional<std::u16string> GetPrinterShortName(PrinterName name, int mode);

// The device-name test: both names reduced with mode 2 agree, case-sensitively,
// over the shorter length. An absent or empty name passes.
bool DeviceNameMatches(PrinterName printerName, std::u16string_view deviceName);

// What dmDeviceName receives: the name up to its first comma, server part kept
// (the caller cuts it to the field).
std::u16string_view DeviceNameForRecord(std::u16string_view printerName);

}  // namespace zk::settings
