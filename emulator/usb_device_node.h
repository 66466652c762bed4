// The device node the machine makes for the emulated printer when it is
// plugged in: the product's USB hardware ids, so setup code finds it as it
// finds the real printer.
#pragma once

#include "platform/devices/device_database.h"

#include <cstdint>

namespace zk::emu {

// One node per place the printer is plugged in at.
devices::DeviceNode UsbDeviceNode(std::uint8_t hostAdapter, std::uint8_t target);

}  // namespace zk::emu
