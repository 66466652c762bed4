// The texts of the printer pages: a typed printer address, the list items
// and the default name of a USB port.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zk::portui {

// A typed IPv4 address, first octet in the most significant byte; 0 when
// the text is no address a port may use (loopback and multicast are not).
std::uint32_t ParseIpv4(std::u16string_view text);
// "A.B.C.D", first octet first.
std::u16string DottedText(std::uint32_t address);
// "NAME [A.B.C.D]".
std::u16string NetItemText(std::u16string_view name, std::uint32_t address);

// The 16 product-text bytes of the INQUIRY data as code page 1252 gives
// them; none when a byte is zero (the text is not a printer's).
std::optional<std::u16string> ProductText(std::span<const std::uint8_t, 16> bytes);
// "PRODUCT U<target + 1>".
std::u16string UsbItemText(std::u16string_view product, int target);
// The letters and digits of the text's first word (within 16 characters),
// then its last three characters without a leading space.
std::u16string DefaultUsbPortName(std::u16string_view itemText);

}  // namespace zk::portui
