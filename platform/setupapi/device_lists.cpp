// Device information lists over the device database.
#include "platform/devices/device_database.h"
#include "platform/registry/registry.h"
#include "platform/registry/typed_value.h"
#include "platform/setupapi/setupapi.h"
#include "platform/text/case_fold.h"
#include "platform/win32/last_error.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using zk::devices::DeviceNode;

// A snapshot of the nodes that matched when SetupDiGetClassDevsW ran.
class DeviceList final : public zk::sync::KernelObject {
 public:
  explicit DeviceList(std::vector<DeviceNode> nodes) : nodes_(std::move(nodes)) {}
  const std::vector<DeviceNode>& Nodes() const { return nodes_; }

 private:
  std::vector<DeviceNode> nodes_;
};

// Filters in order: presence, enumerator (null or empty means any), all classes, the device
// interface case, then setup class.
bool Wanted(const DeviceNode& node, const GUID* classGuid, const WCHAR* enumerator, DWORD flags) {
  if ((flags & DIGCF_PRESENT) != 0 && !node.present) return false;
  if (enumerator != nullptr && *enumerator != u'\0' &&
      !zk::text::EqualsNoCase(zk::devices::EnumeratorOf(node.instanceId), enumerator)) {
    return false;
  }
  if ((flags & DIGCF_ALLCLASSES) != 0) return true;
  // Only the USB device interface is known; any other interface GUID matches no node.
  if ((flags & DIGCF_DEVICEINTERFACE) != 0) {
    // The USB hub gives every device it enumerates the USB device interface.
    return *classGuid == GUID_DEVINTERFACE_USB_DEVICE &&
           zk::text::EqualsNoCase(zk::devices::EnumeratorOf(node.instanceId), zk::devices::kUsbEnumerator);
  }
  // A node whose class GUID does not parse never matches.
  const auto nodeClass = zk::win32::ParseGuid(node.classGuid);
  return nodeClass && *nodeClass == *classGuid;
}

// The node a caller's record names in this list; null with the last error.
const DeviceNode* NodeOf(HDEVINFO list, const SP_DEVINFO_DATA* data, std::shared_ptr<DeviceList>& holder) {
  holder = zk::sync::ObjectAs<DeviceList>(list);
  if (!holder) return nullptr;
  if (data == nullptr || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return nullptr;
  }
  if (data->DevInst == 0 || data->DevInst > holder->Nodes().size() ||
      data->Reserved != reinterpret_cast<ULONG_PTR>(list)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &holder->Nodes()[data->DevInst - 1];
}

std::vector<BYTE> TextBytes(std::u16string_view text) {
  // UTF-16 code units plus a terminating NUL; "abc" gives 8 bytes.
  std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return bytes;
}

// The property's type and bytes; false when the node has none.
bool Property(const DeviceNode& node, DWORD property, DWORD& type, std::vector<BYTE>& bytes) {
  const auto text = [&](const std::u16string& value) {
    // An empty value counts as no property, as does an empty list below.
    if (value.empty()) return false;
    type = REG_SZ;
    bytes = TextBytes(value);
    return true;
  };
  const auto list = [&](const std::vector<std::u16string>& value) {
    if (value.empty()) return false;
    type = REG_MULTI_SZ;
    bytes = zk::registry::MultiStringBytes(value);
    return true;
  };
  switch (property) {
    case SPDRP_DEVICEDESC: return text(node.description);
    case SPDRP_HARDWAREID: return list(node.hardwareIds);
    case SPDRP_COMPATIBLEIDS: return list(node.compatibleIds);
    case SPDRP_SERVICE: return text(node.service);
    case SPDRP_CLASS: return text(node.className);
    case SPDRP_CLASSGUID: return text(node.classGuid);
    case SPDRP_DRIVER: return text(node.driver);
    case SPDRP_MFG: return text(node.manufacturer);
    default: return false;
  }
}

}  // namespace

extern "C" {

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const WCHAR* enumerator, HWND__*, DWORD flags) {
  // A null class GUID is allowed only together with DIGCF_ALLCLASSES.
  if (classGuid == nullptr && (flags & DIGCF_ALLCLASSES) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<DeviceNode> nodes;
  for (auto& node : zk::devices::Nodes()) {
    if (Wanted(node, classGuid, enumerator, flags)) nodes.push_back(std::move(node));
  }
  HANDLE list = zk::sync::OpenHandle(std::make_shared<DeviceList>(std::move(nodes)));
  return list != nullptr ? list : INVALID_HANDLE_VALUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO list, DWORD index, SP_DEVINFO_DATA* data) {
  const auto devices = zk::sync::ObjectAs<DeviceList>(list);
  if (!devices) return FALSE;
  if (data == nullptr || data->cbSize != sizeof(SP_DEVINFO_DATA)) return FailWith(ERROR_INVALID_USER_BUFFER);
  if (index >= devices->Nodes().size()) return FailWith(ERROR_NO_MORE_ITEMS);
  const DeviceNode& node = devices->Nodes()[index];
  // A class GUID that does not parse is reported as the zero GUID.
  data->ClassGuid = zk::win32::ParseGuid(node.classGuid).value_or(GUID{});
  // DevInst is index + 1, so 0 never names a node.
  data->DevInst = index + 1;
  data->Reserved = reinterpret_cast<ULONG_PTR>(list);
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO list, SP_DEVINFO_DATA* data, DWORD property, DWORD* type,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize) {
  std::shared_ptr<DeviceList> holder;
  const DeviceNode* listed = NodeOf(list, data, holder);
  if (listed == nullptr) return FALSE;
  if (property > SPDRP_FRIENDLYNAME) return FailWith(ERROR_INVALID_REG_PROPERTY);
  // The property comes from the current database entry with the same instance id, not from the
  // snapshot, so a device removed since gives ERROR_NO_SUCH_DEVINST.
  const auto current = zk::devices::Find(listed->instanceId);
  if (!current) return FailWith(ERROR_NO_SUCH_DEVINST);
  DWORD valueType = 0;
  std::vector<BYTE> bytes;
  if (!Property(*current, property, valueType, bytes)) return FailWith(ERROR_INVALID_DATA);
  // Size and type are set even when the buffer is too small, so a caller can size a second call.
  if (requiredSize != nullptr) *requiredSize = static_cast<DWORD>(bytes.size());
  if (type != nullptr) *type = valueType;
  if (buffer == nullptr || bufferSize < bytes.size()) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, bytes.data(), bytes.size());
  return TRUE;
}

BOOL SetupDiRemoveDevice(HDEVINFO list, SP_DEVINFO_DATA* data) {
  std::shared_ptr<DeviceList> holder;
  const DeviceNode* node = NodeOf(list, data, holder);
  if (node == nullptr) return FALSE;
  // Removes the device from the database; the list's snapshot still holds the node.
  if (!zk::devices::Remove(node->instanceId)) return FailWith(ERROR_NO_SUCH_DEVINST);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO list) {
  // Only device list handles are closed here.
  if (!zk::sync::ObjectAs<DeviceList>(list)) return FALSE;
  return CloseHandle(list);
}

}  // extern "C"
