// The sysroot's device database: one node per device the machine has seen,
// kept in the registry under SYSTEM\CurrentControlSet\Enum\<instance id>
// (DeviceDesc, HardwareID, CompatibleIDs, ClassGUID, Class, Mfg, Service,
// Driver, InfPath), and whether it is connected now. A node is present while
// some process holds its presence (DevicePresence), so a device whose
// process ended is no longer present and no stale flag is ever left behind.
#pragma once

#include "platform/posix/unique_fd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::devices {

inline constexpr std::u16string_view kEnumKey = u"SYSTEM\\CurrentControlSet\\Enum";
// The enumerator of USB devices, the first component of their instance ids.
inline constexpr std::u16string_view kUsbEnumerator = u"USB";

struct DeviceNode {
  // "<enumerator>\<device id>\<instance>", e.g. USB\VID_7A10&PID_0710\1;
  // three components, none empty, no "/" and no "." or ".." component.
  std::u16string instanceId;
  std::u16string description;  // DeviceDesc
  std::vector<std::u16string> hardwareIds;
  std::vector<std::u16string> compatibleIds;
  std::u16string classGuid;  // setup class, "{...}"
  std::u16string className;
  std::u16string manufacturer;
  std::u16string service;  // the bound driver's service, empty while unbound
  std::u16string driver;   // the bound driver's key, "{class}\NNNN"
  std::u16string infPath;  // the driver store's INF it was bound from (bare oemNN.inf)
  bool present = false;    // read only: filled in by Nodes()/Find()
};

// Whether `instanceId` is a well-formed id (see DeviceNode::instanceId).
bool ValidInstanceId(std::u16string_view instanceId);
// The enumerator part of an instance id ("USB").
std::u16string_view EnumeratorOf(std::u16string_view instanceId);

// Every node, in the order of their instance ids compared without case.
std::vector<DeviceNode> Nodes();
std::optional<DeviceNode> Find(std::u16string_view instanceId);

// Writes the node (creates it or replaces its values). False for an invalid
// instance id or a registry failure.
bool Store(const DeviceNode& node);
// Deletes the node's key. False when there is none.
bool Remove(std::u16string_view instanceId);

// Binds a node to a driver from the store: sets Service, Driver, InfPath and,
// when `description` is not empty, DeviceDesc. False when the node is missing.
bool BindDriver(std::u16string_view instanceId, std::u16string_view infName, std::u16string_view service,
                std::u16string_view description);
// The nodes bound to `infName` (a bare oemNN.inf, case ignored).
std::vector<DeviceNode> NodesBoundTo(std::u16string_view infName);

// A device connected to the machine: while this lives, its node (written on
// arrival when missing, kept as it is otherwise) is present. Moving keeps
// the presence; destroying it is the device's removal.
class DevicePresence {
 public:
  // Nullopt when the node cannot be written or its presence not taken
  // (another holder has it).
  static std::optional<DevicePresence> Arrive(const DeviceNode& node);
  const std::u16string& InstanceId() const { return instanceId_; }

 private:
  DevicePresence(std::u16string instanceId, posix::UniqueFd fd)
      : instanceId_(std::move(instanceId)), fd_(std::move(fd)) {}
  std::u16string instanceId_;
  posix::UniqueFd fd_;  // holds the presence lock
};

// The file whose lock is a node's presence (under the sysroot's run folder).
std::filesystem::path PresenceFile(std::u16string_view instanceId);

}  // namespace zk::devices
