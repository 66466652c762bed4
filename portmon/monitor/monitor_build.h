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
};

#if defined(ZK_MONITOR_USB)
inline constexpr MonitorBuild kBuild{product::CurrentBuild().usb, product::CurrentBuild().files.usbMonitor,
                                     product::CurrentBuild().files.usbMonitorUi};
#else
inline constexpr MonitorBuild kBuild{product::CurrentBuild().tcpIp, product::CurrentBuild().files.tcpIpMonitor,
                                     product::CurrentBuild().files.tcpIpMonitorUi};
#endif

// String resources of the monitor library.
inline constexpr unsigned kStringNullPort = 1;
inline constexpr unsigned kStringFilePort = 2;
inline constexpr unsigned kStringPrinterPort = 4;

}  // namespace zk::portmon
