// The names that differ between the TCP/IP and the USB build of the monitor.
// The build is chosen when the library is compiled: ZK_MONITOR_USB set for
// the USB build, the TCP/IP build otherwise.
#pragma once

#include "product/product_build.h"

#include <string_view>

namespace zk::portmon {

struct MonitorBuild {
  const product::PortMonitorNames& names;
  std::u16string_view libraryFile;
  std::u16string_view monitorUiFile;  // without ".dll"
  // The outside libraries a card may call (without ".DLL").
  std::u16string_view userHookFile;
  std::u16string_view contactlessIcFile;
  std::u16string_view contactIcFile;
};

#if defined(ZK_MONITOR_USB)
inline constexpr MonitorBuild kBuild{product::CurrentBuild().usb,
                                     product::CurrentBuild().files.usbMonitor,
                                     product::CurrentBuild().files.usbMonitorUi,
                                     product::CurrentBuild().files.usbUserHook,
                                     product::CurrentBuild().files.usbContactlessIc,
                                     product::CurrentBuild().files.usbContactIc};
#else
inline constexpr MonitorBuild kBuild{product::CurrentBuild().tcpIp,
                                     product::CurrentBuild().files.tcpIpMonitor,
                                     product::CurrentBuild().files.tcpIpMonitorUi,
                                     product::CurrentBuild().files.tcpIpUserHook,
                                     product::CurrentBuild().files.tcpIpContactlessIc,
                                     product::CurrentBuild().files.tcpIpContactIc};
#endif

// String resources of the monitor library.
inline constexpr unsigned kStringNullPort = 1;
inline constexpr unsigned kStringFilePort = 2;
inline constexpr unsigned kStringPrinterPort = 4;

}  // namespace zk::portmon
