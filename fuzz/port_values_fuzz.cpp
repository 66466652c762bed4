// Arbitrary bytes as the registry values the graphics driver reads its
// printer's port address from: the printer's "Port" value, the USB port's
// "ScsiId" and the TCP/IP port's "IPv4v6" and "IPaddr". Input: one choice
// byte (bit 0: the "Port" value comes from the input, else it names the
// port), then each value as a 16-bit little-endian length (up to 319, so
// values longer than the 255 bytes read occur) and its bytes, in that
// order; a value the input has no bytes for is not there. The address block
// must be the one the values give: a USB address for a "ScsiId" up to 14,
// else the network address, else none; a value longer than 255 bytes is not
// read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/graphics/core/escape_records.h"
#include "driver/graphics/core/port_address.h"
#include "fuzz/fuzz_sysroot.h"
#include "platform/registry/hive_store.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/spooler_store.h"
#include "platform/win32/errors.h"
#include "printeraccess/common/usb_printer_address.h"
#include "product/port_values.h"
#include "product/product_build.h"

namespace {

using namespace zk;

constexpr std::u16string_view kPrinter = u"ZK Card Printer";
constexpr std::u16string_view kPort = u"NET6";
constexpr std::size_t kMostValueBytes = 319;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

std::u16string PortKey(std::u16string_view monitor) {
  return std::u16string(spooler::kMonitorsKey) + u"\\" + std::u16string(monitor) + u"\\" +
         std::u16string(portvalues::kPortsKey) + u"\\" + std::u16string(kPort);
}

std::u16string PrinterKey() { return std::u16string(spooler::kPrintersKey) + u"\\" + std::u16string(kPrinter); }

// Sets the value, or deletes it when the input has none.
void Put(const std::u16string& path, std::u16string_view name, const std::optional<std::vector<std::uint8_t>>& value) {
  registry::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS) __builtin_trap();
  if (value) {
    if (registry::SetBinary(key.Get(), name, *value) != ERROR_SUCCESS) __builtin_trap();
  } else {
    const std::u16string text(name);
    RegDeleteValueW(key.Get(), text.c_str());
  }
}

// The next value of the input: a 16-bit length and that many bytes (fewer
// when the input ends first); nullopt once the input is used up.
std::optional<std::vector<std::uint8_t>> Next(std::span<const std::uint8_t>& input) {
  if (input.size() < 2) {
    input = {};
    return std::nullopt;
  }
  const std::size_t length = std::min<std::size_t>((input[0] | (input[1] << 8)) % (kMostValueBytes + 1), input.size() - 2);
  std::vector<std::uint8_t> value(input.begin() + 2, input.begin() + 2 + static_cast<std::ptrdiff_t>(length));
  input = input.subspan(2 + length);
  return value;
}

// What the driver may read of a value: at most 255 bytes, zero-filled.
std::optional<std::vector<std::uint8_t>> Readable(const std::optional<std::vector<std::uint8_t>>& value) {
  if (!value || value->size() > graphics::kPortValueBytes) return std::nullopt;
  std::vector<std::uint8_t> read(graphics::kPortValueBytes, 0);
  std::copy(value->begin(), value->end(), read.begin());
  return read;
}

// The port the "Port" value names: UTF-16LE up to its first NUL.
std::optional<std::u16string> PortNamed(const std::optional<std::vector<std::uint8_t>>& value) {
  const auto read = Readable(value);
  if (!read) return std::nullopt;
  std::u16string port;
  for (std::size_t i = 0; i + 1 < read->size(); i += 2) {
    const auto unit = static_cast<char16_t>((*read)[i] | ((*read)[i + 1] << 8));
    if (unit == 0) break;
    port.push_back(unit);
  }
  return port;
}

std::vector<std::uint8_t> PortNameBytes() {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : kPort) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

void UseMachine() {
  static const bool made = [] {
    registry::detail::KeepHivesInMemory();
    fuzz::UseFuzzSysroot("port-values");
    return true;
  }();
  (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  UseMachine();
  std::span<const std::uint8_t> input(data + 1, size - 1);
  const auto port = (data[0] & 1) != 0 ? Next(input) : std::optional(PortNameBytes());
  const auto scsiId = Next(input);
  const auto kind = Next(input);
  const auto address = Next(input);
  const std::u16string usbPort = PortKey(product::CurrentBuild().usb.monitorName);
  const std::u16string netPort = PortKey(product::CurrentBuild().tcpIp.monitorName);
  Put(PrinterKey(), spooler::value::kPort, port);
  Put(usbPort, portvalues::kScsiIdValue, scsiId);
  Put(netPort, portvalues::kAddressKindValue, kind);
  Put(netPort, portvalues::kAddressValue, address);

  const std::vector<std::uint8_t> block = graphics::GetPortAddressBlock(kPrinter);
  Require(graphics::GetPortAddressBlock(u"").empty());
  // Another text may still name the port's key (a trailing backslash does):
  // only the port's own name has a known answer.
  if (PortNamed(port) != kPort) return 0;

  std::vector<std::uint8_t> expected;
  const auto id = Readable(scsiId);
  const auto readKind = Readable(kind);
  const auto readAddress = Readable(address);
  if (id && id->front() <= 14) {
    const auto usb = UsbPrinterAddress::FromScsiId(id->front());
    expected = {graphics::kAddressUsb, static_cast<std::uint8_t>(usb.hostAdapter), static_cast<std::uint8_t>(usb.target)};
  } else if (readKind && readAddress) {
    const std::size_t length = readKind->front() == 0 ? 4 : 16;
    expected = {length == 4 ? graphics::kAddressIpv4 : graphics::kAddressIpv6};
    expected.insert(expected.end(), readAddress->begin(), readAddress->begin() + static_cast<std::ptrdiff_t>(length));
  }
  Require(block == expected);
  return 0;
}
