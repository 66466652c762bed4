// What differs between the TCP/IP and the USB build of the port user
// interface, chosen when the library is compiled: ZK_PORT_UI_USB set for the
// USB build (TKW09PMUI64), the TCP/IP build (TKW10PMUI64) otherwise.
#pragma once

#include "platform/windows/dialogs.h"
#include "product/product_build.h"

#include <string_view>

namespace zk::portui {

#if defined(ZK_PORT_UI_USB)
inline constexpr bool kUsbBuild = true;
#else
inline constexpr bool kUsbBuild = false;
#endif

// The monitor's name, also the caption of the sheet and of every message.
inline std::u16string_view BuildCaption() {
  return kUsbBuild ? product::CurrentBuild().usb.monitorName : product::CurrentBuild().tcpIp.monitorName;
}

// The build's printer page (page 1 of the sheet).
INT_PTR PrinterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The library's own instance, whose images the sheet's pages show.
HINSTANCE ModuleInstance();

}  // namespace zk::portui
