/*
 * Builds the device node that announces the emulated printer to the machine. It fills in the
 * instance id, the description, the hardware and compatible ids and the setup class from the
 * product's USB constants.
 */
#include "emulator/usb_device_node.h"

#include "platform/text/utf.h"
#include "product/usb_device.h"

#include <string>

namespace zk::emu {

namespace {
// The setup class of USB devices without a class of their own.
constexpr std::u16string_view kUsbSetupClass = u"{36FC9E60-C465-11CF-8056-444553540000}";
}  // namespace

devices::DeviceNode UsbDeviceNode(std::uint8_t hostAdapter, std::uint8_t target) {
  devices::DeviceNode node;
  // The instance id ends in the host adapter and target numbers in decimal, so each plugged-in
  // place gets its own node: adapter 1, target 3 ends in 1T3.
  node.instanceId = std::u16string(product::kUsbHardwareId) + u"\\ZK710A" +
                    text::Widen(std::to_string(hostAdapter)) + u"T" + text::Widen(std::to_string(target));
  node.description = product::kUsbDeviceDescription;
  node.hardwareIds = {std::u16string(product::kUsbHardwareIdWithRevision), std::u16string(product::kUsbHardwareId)};
  node.compatibleIds = {u"USB\\Class_FF&SubClass_00&Prot_00", u"USB\\Class_FF&SubClass_00", u"USB\\Class_FF"};
  node.classGuid = kUsbSetupClass;
  node.className = u"USB";
  return node;
}

}  // namespace zk::emu
