// PortUiContext, the working record of one add or configure call, handed to
// both pages of the sheet as their lParam.
#pragma once

#include "portmon/monitor/port_property.h"

#include <optional>
#include <string>

namespace zk::portui {

inline constexpr std::size_t kNewPortNameUnits = 256;

struct PortUiContext {
  std::optional<std::u16string> existingPortName;  // none while adding
  std::optional<std::u16string> serverName;        // none for this computer
  std::u16string newPortName;                      // set on apply, at most 255 units
  portmon::PortProperty property;

  bool IsNewPort() const { return !existingPortName.has_value(); }
  // The name the port goes by: the existing one, else the applied one.
  const std::u16string& PortName() const { return existingPortName ? *existingPortName : newPortName; }
};

// A new port's settings: no type, "ZOZ" and "PRN", the Windows folder's
// Temp, FILE output allowed from Windows XP's successors on.
portmon::PortProperty NewPortProperty();

}  // namespace zk::portui
