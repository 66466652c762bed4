// The printer's port address, read from the spooler's registry keys: the
// printer's "Port" value names the port, and the port monitor keeps the
// port's values under its own key. Read-only; any key or value that cannot
// be read means no address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "printeraccess/common/usb_printer_address.h"

namespace zk::graphics {

// At most this many bytes of a value are read.
inline constexpr std::size_t kPortValueBytes = 255;

// Monitors\<monitorKey>\Ports\<the printer's port>, value `valueName`: its
// first kPortValueBytes bytes, zero-filled behind the data; nullopt when not
// found (no local printer key, no port value, no such port of that monitor,
// a longer value).
std::optional<std::vector<std::uint8_t>> ReadPortValue(std::u16string_view printer, std::u16string_view monitorKey,
                                                       std::u16string_view valueName);

// The USB port's "ScsiId": an address only when it is at most 14 (host
// adapter 0).
std::optional<UsbPrinterAddress> ReadUsbPortAddress(std::u16string_view printer);

// The network address from "IPv4v6" and "IPaddr" of a TCP/IP port: 4 bytes
// (IPv4) or 16 (IPv6).
std::optional<std::vector<std::uint8_t>> ReadNetworkPortAddress(std::u16string_view printer);

// The PortAddressBlock of the printer's port: a USB address, else a network
// address; empty for no address (and for an empty printer name).
std::vector<std::uint8_t> GetPortAddressBlock(std::u16string_view printer);

}  // namespace zk::graphics
