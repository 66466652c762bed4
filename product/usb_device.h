// The printer's identity on USB (vendor 7A10, product 0710, revision 0100):
// the hardware ids its device node carries, the ids the package's USB
// device-driver entry (WDMIDs in ZKSetup.ini) names.
#pragma once

#include <string_view>

namespace zk::product {

// The id the package names (matched as "USB\" + this id, or a longer id
// that starts so), and the node's hardware ids, most specific first.
inline constexpr std::u16string_view kUsbDeviceId = u"VID_7A10&PID_0710";
inline constexpr std::u16string_view kUsbHardwareIdWithRevision = u"USB\\VID_7A10&PID_0710&REV_0100";
inline constexpr std::u16string_view kUsbHardwareId = u"USB\\VID_7A10&PID_0710";
// What the device reports as its product before a driver names it.
inline constexpr std::u16string_view kUsbDeviceDescription = u"ZK-710";

}  // namespace zk::product
