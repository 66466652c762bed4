/*
 * Reads, writes and deletes the per-port registry keys through the registry callbacks in
 * MONITORINIT. ReadStoredPorts first counts the subkeys of the ports key. For each index it then
 * reopens that key to get the name and reads the port's Property value. WritePortValues derives
 * ScsiId and IP from the property and writes all three values. CallbackKey closes each opened key
 * through the same callbacks at scope end.
 */
#include "portmon/monitor/port_registry.h"

#include "platform/registry/registry.h"
#include "platform/win32/errors.h"

namespace zk::portmon {
namespace {

std::u16string PortKeyPath(std::u16string_view name) {
  return std::u16string(kPortsKey) + u"\\" + std::u16string(name);
}

// Closes a key of the callbacks when it goes.
class CallbackKey {
 public:
  explicit CallbackKey(const MONITORINIT& init) : init_(init) {}
  ~CallbackKey() {
    // Closes through the callback table with the spooler handle, the same way the key was opened.
    if (key_ != nullptr) init_.pMonitorReg->fpCloseKey(key_, init_.hSpooler);
  }
  CallbackKey(const CallbackKey&) = delete;
  CallbackKey& operator=(const CallbackKey&) = delete;
  HANDLE* Out() { return &key_; }
  HANDLE Get() const { return key_; }

 private:
  const MONITORINIT& init_;
  HANDLE key_ = nullptr;
};

}  // namespace

std::optional<std::vector<StoredPort>> ReadStoredPorts(const MONITORINIT& init, DWORD& error) {
  const MONITORREG& reg = *init.pMonitorReg;
  std::vector<StoredPort> ports;
  DWORD count = 0;
  {
    CallbackKey ports_key(init);
    const LONG opened = reg.fpOpenKey(init.hckRegistryRoot, std::u16string(kPortsKey).c_str(), KEY_ALL_ACCESS,
                                      ports_key.Out(), init.hSpooler);
    // A missing ports key means no ports, not an error.
    if (opened == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return ports;
    if (opened != 0) {
      error = static_cast<DWORD>(opened);
      return std::nullopt;
    }
    // Counts subkeys until the end marker; ERROR_MORE_DATA for an overlong name still counts that
    // key.
    for (;; ++count) {
      WCHAR name[kMaxPortKeyChars];
      DWORD length = kMaxPortKeyChars;
      const LONG e = reg.fpEnumKey(ports_key.Get(), count, name, &length, nullptr, init.hSpooler);
      if (e == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
      if (e != 0 && e != static_cast<LONG>(ERROR_MORE_DATA)) {
        error = static_cast<DWORD>(e);
        return std::nullopt;
      }
    }
  }
  // Each name is read through a freshly opened ports key, which is closed before the port's own
  // key is opened.
  for (DWORD index = 0; index < count; ++index) {
    StoredPort port;
    {
      CallbackKey ports_key(init);
      LONG e = reg.fpOpenKey(init.hckRegistryRoot, std::u16string(kPortsKey).c_str(), KEY_ALL_ACCESS,
                             ports_key.Out(), init.hSpooler);
      WCHAR name[kMaxPortKeyChars];
      DWORD length = kMaxPortKeyChars;
      if (e == 0) e = reg.fpEnumKey(ports_key.Get(), index, name, &length, nullptr, init.hSpooler);
      // An empty name is treated as invalid data, so no key path ends in a bare backslash.
      if (e == 0 && length == 0) e = static_cast<LONG>(ERROR_INVALID_DATA);
      // Unlike the counting pass, only 0 passes here, so an overlong name fails the read.
      if (e != 0) {
        error = static_cast<DWORD>(e);
        return std::nullopt;
      }
      port.name.assign(name, length);
    }
    CallbackKey key(init);
    LONG e = reg.fpOpenKey(init.hckRegistryRoot, PortKeyPath(port.name).c_str(), KEY_READ, key.Out(), init.hSpooler);
    // The buffer starts zeroed and size limits the read to 648 bytes. The value's type is not
    // checked.
    PortProperty::Bytes bytes{};
    DWORD size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    if (e == 0) {
      e = reg.fpQueryValue(key.Get(), std::u16string(kPropertyValue).c_str(), &type, bytes.data(), &size,
                           init.hSpooler);
    }
    // Any failure ends the whole read, and ports gathered so far are dropped.
    if (e != 0) {
      error = static_cast<DWORD>(e);
      return std::nullopt;
    }
    port.property = PortProperty(bytes);
    ports.push_back(std::move(port));
  }
  return ports;
}

DWORD WritePortValues(const MONITORINIT& init, std::u16string_view name, const PortProperty& property) {
  const MONITORREG& reg = *init.pMonitorReg;
  CallbackKey key(init);
  DWORD disposition = 0;
  // fpCreateKey also opens an existing key, so the same call serves adding and updating a port.
  LONG e = reg.fpCreateKey(init.hckRegistryRoot, PortKeyPath(name).c_str(), 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                           &disposition, init.hSpooler);
  if (e != 0) return static_cast<DWORD>(e);
  const auto scsi = property.ScsiId();
  const auto ip = property.IpValue();
  e = reg.fpSetValue(key.Get(), std::u16string(kPropertyValue).c_str(), REG_BINARY, property.bytes().data(),
                     static_cast<DWORD>(property.bytes().size()), init.hSpooler);
  // Each later write runs only if the earlier ones succeeded. The first error is returned, and
  // values already written stay.
  if (e == 0) e = reg.fpSetValue(key.Get(), std::u16string(kScsiIdValue).c_str(), REG_BINARY, &scsi, 1, init.hSpooler);
  if (e == 0) {
    e = reg.fpSetValue(key.Get(), std::u16string(kIpValue).c_str(), REG_BINARY, ip.data(),
                       static_cast<DWORD>(ip.size()), init.hSpooler);
  }
  return static_cast<DWORD>(e);
}

DWORD DeletePortKey(const MONITORINIT& init, std::u16string_view name) {
  return static_cast<DWORD>(
      init.pMonitorReg->fpDeleteKey(init.hckRegistryRoot, PortKeyPath(name).c_str(), init.hSpooler));
}

}  // namespace zk::portmon
