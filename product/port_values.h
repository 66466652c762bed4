// Where the port monitors keep a port: the key "Ports\<port name>" under the
// monitor's own key (the spooler's Monitors\<monitor name>), with its
// REG_BINARY values. The monitors write them; the graphics driver reads
// "ScsiId" and the network address values to report a port's address.
#pragma once

#include <string_view>

namespace zk::portvalues {

inline constexpr std::u16string_view kPortsKey = u"Ports";
inline constexpr std::u16string_view kPropertyValue = u"Property";  // PortProperty, 648 bytes
inline constexpr std::u16string_view kScsiIdValue = u"ScsiId";      // host adapter x 16 + target
inline constexpr std::u16string_view kIpValue = u"IP";              // IPv4, first octet last
// The network address as the driver reads it: "IPv4v6" (first byte 0: IPv4,
// else IPv6) and "IPaddr" (4 or 16 address bytes). The monitors of this
// system write neither.
inline constexpr std::u16string_view kAddressKindValue = u"IPv4v6";
inline constexpr std::u16string_view kAddressValue = u"IPaddr";

}  // namespace zk::portvalues
