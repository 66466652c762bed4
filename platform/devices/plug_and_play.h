// What the machine does when a device arrives: a node without a driver is
// bound to a driver package of the driver store (C:\Windows\Inf\oemNN.inf)
// whose models name one of its hardware ids, as plug and play installs a
// staged driver by itself.
#pragma once

#include "platform/devices/device_database.h"

#include <optional>
#include <string>

namespace zk::devices {

struct StagedDriver {
  std::u16string infName;      // bare oemNN.inf
  std::u16string description;  // the model's device description
  std::u16string service;      // the install section's first AddService
};

// The first stored package (in the order of their names) that fits one of
// the node's hardware ids, compared without case.
std::optional<StagedDriver> FindStagedDriver(const DeviceNode& node);

// Binds an unbound node to the staged driver that fits it; false when it
// is bound already or none fits.
bool BindStagedDriver(const DeviceNode& node);

}  // namespace zk::devices
