// The ports in the registry, through the monitor's registry callbacks and
// below its own key: "Ports\<port name>" with the REG_BINARY values
// "Property" (648 bytes), "ScsiId" (1 byte) and "IP" (4 bytes).
#pragma once

#include "platform/spooler/monitor_types.h"
#include "portmon/monitor/port_property.h"
#include "product/port_values.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk::portmon {

using portvalues::kIpValue;
using portvalues::kPortsKey;
using portvalues::kPropertyValue;
using portvalues::kScsiIdValue;
inline constexpr std::size_t kMaxPortKeyChars = 256;

struct StoredPort {
  std::u16string name;
  PortProperty property;
};

// Every port: none with `error` set when a key or value cannot be read; a
// missing "Ports" key is no port at all.
std::optional<std::vector<StoredPort>> ReadStoredPorts(const MONITORINIT& init, DWORD& error);
// Creates the port's key when needed and writes its three values.
DWORD WritePortValues(const MONITORINIT& init, std::u16string_view name, const PortProperty& property);
DWORD DeletePortKey(const MONITORINIT& init, std::u16string_view name);

}  // namespace zk::portmon
