/*
 * Reads the printer's port address from the spooler's registry keys for the port address block.
 * ReadPrinterPort takes the port name from the printer's key, and ReadPortValue reads a value
 * under a monitor's key for that port. ReadUsbPortAddress and ReadNetworkPortAddress turn USB or
 * TCP/IP values into an address. GetPortAddressBlock tries USB first, then network, and puts a
 * kind byte in front of the address.
 */
#include "driver/graphics/core/port_address.h"

#include <string>

#include "driver/graphics/core/escape_records.h"
#include "platform/registry/reg_key.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/spooler_store.h"
#include "platform/win32/errors.h"
#include "product/port_values.h"
#include "product/product_build.h"

namespace zk::graphics {

namespace {

// The largest "ScsiId" taken as an address: host adapter 0, any target the
// byte's low half can hold.
constexpr std::uint8_t kMaxScsiId = 14;
constexpr std::size_t kIpv4Bytes = 4;
constexpr std::size_t kIpv6Bytes = 16;

// A value's first kPortValueBytes bytes, zero-filled behind the data.
std::optional<std::vector<std::uint8_t>> ReadValue(HKEY key, std::u16string_view name) {
  // The buffer is zero-filled to its full size first, so bytes past a shorter value stay zero. A
  // longer value makes RegQueryValueExW fail, which gives nullopt.
  std::vector<std::uint8_t> data(kPortValueBytes, 0);
  DWORD size = static_cast<DWORD>(data.size());
  const std::u16string valueName(name);
  // The type is not asked for, so a value of any registry type is accepted.
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
  return data;
}

std::optional<std::vector<std::uint8_t>> ReadKeyValue(const std::u16string& path, std::u16string_view name) {
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) != ERROR_SUCCESS) return std::nullopt;
  return ReadValue(key.Get(), name);
}

// The printer's "Port" value as text, up to its first NUL.
std::optional<std::u16string> ReadPrinterPort(std::u16string_view printer) {
  // An empty printer name gives nullopt without opening a key.
  if (printer.empty()) return std::nullopt;
  const auto data = ReadKeyValue(std::u16string(spooler::kPrintersKey) + u"\\" + std::u16string(printer),
                                 spooler::value::kPort);
  if (!data) return std::nullopt;
  std::u16string port;
  // The data is read as little-endian UTF-16; with 255 bytes the last odd byte is never used, so a
  // port name holds at most 127 units.
  for (std::size_t i = 0; i + 1 < data->size(); i += 2) {
    // For example, the bytes 0x43, 0x00 give u'C'.
    const auto unit = static_cast<char16_t>((*data)[i] | ((*data)[i + 1] << 8));
    if (unit == 0) break;
    port.push_back(unit);
  }
  return port;
}

std::u16string PortsKeyOf(std::u16string_view monitorName) {
  return std::u16string(monitorName) + u"\\" + std::u16string(portvalues::kPortsKey);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadPortValue(std::u16string_view printer, std::u16string_view monitorKey,
                                                       std::u16string_view valueName) {
  const auto port = ReadPrinterPort(printer);
  if (!port) return std::nullopt;
  // The path is the monitors key, then monitorKey, then the port name; PortsKeyOf supplies the
  // monitor and ports part.
  return ReadKeyValue(std::u16string(spooler::kMonitorsKey) + u"\\" + std::u16string(monitorKey) + u"\\" + *port,
                      valueName);
}

std::optional<UsbPrinterAddress> ReadUsbPortAddress(std::u16string_view printer) {
  const auto value =
      ReadPortValue(printer, PortsKeyOf(product::CurrentBuild().usb.monitorName), portvalues::kScsiIdValue);
  // The value always holds kPortValueBytes bytes, so front() is its first byte. An id of 3 is
  // accepted and 15 is rejected.
  if (!value || value->front() > kMaxScsiId) return std::nullopt;
  return UsbPrinterAddress::FromScsiId(value->front());
}

std::optional<std::vector<std::uint8_t>> ReadNetworkPortAddress(std::u16string_view printer) {
  const std::u16string ports = PortsKeyOf(product::CurrentBuild().tcpIp.monitorName);
  const auto kind = ReadPortValue(printer, ports, portvalues::kAddressKindValue);
  if (!kind) return std::nullopt;
  const auto address = ReadPortValue(printer, ports, portvalues::kAddressValue);
  if (!address) return std::nullopt;
  // Only the first byte of the kind value counts: 0 means IPv4, and any other value means IPv6.
  const std::size_t length = kind->front() == 0 ? kIpv4Bytes : kIpv6Bytes;
  // The address value holds 255 bytes, so taking 4 or 16 stays in range; a shorter stored address
  // is padded with the zeros behind it.
  return std::vector<std::uint8_t>(address->begin(), address->begin() + static_cast<std::ptrdiff_t>(length));
}

std::vector<std::uint8_t> GetPortAddressBlock(std::u16string_view printer) {
  if (printer.empty()) return {};
  if (const auto usb = ReadUsbPortAddress(printer)) {
    // A USB block is three bytes: the kind, the host adapter and the target.
    return {kAddressUsb, static_cast<std::uint8_t>(usb->hostAdapter), static_cast<std::uint8_t>(usb->target)};
  }
  const auto network = ReadNetworkPortAddress(printer);
  if (!network) return {};
  // The size picks the kind, because ReadNetworkPortAddress returns only 4 or 16 bytes.
  std::vector<std::uint8_t> block{network->size() == kIpv4Bytes ? kAddressIpv4 : kAddressIpv6};
  block.insert(block.end(), network->begin(), network->end());
  return block;
}

}  // namespace zk::graphics
