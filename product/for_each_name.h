// Every name of a product build, one call per field, for checks and listings.
// A field added to ProductBuild without a line here fails to compile below.
#pragma once

#include "product/product_build.h"

#include <cstddef>
#include <string_view>

namespace zk::product {

// Calls f(label, name) for every name; name is a std::u16string_view or a
// std::string_view. The message languages are not names and are left out.
template <typename F>
constexpr void ForEachName(const ProductBuild& b, F&& f) {
  // The calls follow ProductBuild's member order, one per name field, each labelled with the
  // field's path; the six shown names are all UTF-16 views.
  f("shown.model", b.shown.model);
  f("shown.resellerModel", b.shown.resellerModel);
  f("shown.driverTitle", b.shown.driverTitle);
  f("shown.portUiTitle", b.shown.portUiTitle);
  f("shown.optionUiCaption", b.shown.optionUiCaption);
  f("shown.statusMonitorCaption", b.shown.statusMonitorCaption);

  // Both port monitors have the same four fields, so the TCP/IP block and the USB block differ
  // only in their prefix.
  f("tcpIp.monitorName", b.tcpIp.monitorName);
  f("tcpIp.portDescription", b.tcpIp.portDescription);
  f("tcpIp.tempFilePrefix", b.tcpIp.tempFilePrefix);
  f("tcpIp.optionUiServer", b.tcpIp.optionUiServer);
  f("usb.monitorName", b.usb.monitorName);
  f("usb.portDescription", b.usb.portDescription);
  f("usb.tempFilePrefix", b.usb.tempFilePrefix);
  f("usb.optionUiServer", b.usb.optionUiServer);

  f("runtime.serviceName", b.runtime.serviceName);
  f("runtime.registrationPipe", b.runtime.registrationPipe);
  f("runtime.serviceDisplayName", b.runtime.serviceDisplayName);
  f("runtime.initMutex", b.runtime.initMutex);
  f("runtime.kitName", b.runtime.kitName);
  f("runtime.printerDataKey", b.runtime.printerDataKey);

  // These two names are std::string_view, so any f given here must take both view types, as the
  // generic lambda in CountNames does.
  f("usbPortManager.windowClass", b.usbPortManager.windowClass);
  f("usbPortManager.deviceInterfaceClass", b.usbPortManager.deviceInterfaceClass);

  // The alias only shortens the 39 file-name visits; three of them, the x86 device layer, the
  // certificate program and the colour advisor, are std::string_view.
  const FileNames& n = b.files;
  f("files.networkLibraryX64", n.networkLibraryX64);
  f("files.networkLibraryX86", n.networkLibraryX86);
  f("files.usbLibraryX64", n.usbLibraryX64);
  f("files.usbLibraryX86", n.usbLibraryX86);
  f("files.usbPortManagerX64", n.usbPortManagerX64);
  f("files.usbPortManagerX86", n.usbPortManagerX86);
  f("files.certificateConverter", n.certificateConverter);
  f("files.graphicsDriver", n.graphicsDriver);
  f("files.driverUi", n.driverUi);
  f("files.runtimeX64", n.runtimeX64);
  f("files.runtimeX86", n.runtimeX86);
  f("files.usbMonitorRuntime", n.usbMonitorRuntime);
  f("files.optionUiRuntime", n.optionUiRuntime);
  f("files.tcpIpMonitor", n.tcpIpMonitor);
  f("files.usbMonitor", n.usbMonitor);
  f("files.tcpIpMonitorUi", n.tcpIpMonitorUi);
  f("files.usbMonitorUi", n.usbMonitorUi);
  f("files.optionUiListener", n.optionUiListener);
  f("files.statusMonitor", n.statusMonitor);
  f("files.setupWizardX64", n.setupWizardX64);
  f("files.setupWizardX86", n.setupWizardX86);
  f("files.installer", n.installer);
  f("files.managerProgramX64", n.managerProgramX64);
  f("files.managerProgramX86", n.managerProgramX86);
  f("files.tcpIpUserHook", n.tcpIpUserHook);
  f("files.tcpIpContactlessIc", n.tcpIpContactlessIc);
  f("files.tcpIpContactIc", n.tcpIpContactIc);
  f("files.usbUserHook", n.usbUserHook);
  f("files.usbContactlessIc", n.usbContactlessIc);
  f("files.usbContactIc", n.usbContactIc);
  f("files.setupSupportX64", n.setupSupportX64);
  f("files.setupSupportX86", n.setupSupportX86);
  f("files.usbDeviceLayerX86", n.usbDeviceLayerX86);
  f("files.usbDeviceLayerX64", n.usbDeviceLayerX64);
  f("files.certificateProgram", n.certificateProgram);
  f("files.colourAdvisor", n.colourAdvisor);
  f("files.helpFile", n.helpFile);
  f("files.securityPatternFile", n.securityPatternFile);
  f("files.setupInfoFile", n.setupInfoFile);

  f("certificateProgram.key", b.certificateProgram.key);
  f("certificateProgram.defaultPath", b.certificateProgram.defaultPath);
}

namespace detail {

// The count does not depend on the field values, so visiting kMakerBuild gives the same total as
// any build: 6 + 4 + 4 + 6 + 2 + 39 + 2 = 63 names.
constexpr std::size_t CountNames() {
  std::size_t count = 0;
  ForEachName(kMakerBuild, [&count](std::string_view, auto) { ++count; });
  return count;
}

// Integer division after adding alignment - 1 rounds up to the next multiple, e.g. RoundUp(15, 8)
// = 22 / 8 * 8 = 16.
constexpr std::size_t RoundUp(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

// Each visit is counted as one u16string_view's size, which is only right if both view kinds are
// the same size.
static_assert(sizeof(std::string_view) == sizeof(std::u16string_view));
// The two members that hold no names come last: seven one-byte languages plus the eight-byte
// identity make 15 bytes, rounded to ProductBuild's alignment. A name field added without a visit
// makes the struct larger than this sum, so compilation stops here.
static_assert(sizeof(ProductBuild) ==
                  CountNames() * sizeof(std::u16string_view) +
                      RoundUp(sizeof(MessageLanguages) + sizeof(PortMonitorSettings), alignof(ProductBuild)),
              "every name of ProductBuild must be visited by ForEachName");

}  // namespace detail

}  // namespace zk::product
