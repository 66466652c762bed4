/*
 * Loads port monitors named under the Monitors key and answers questions about their ports.
 * LoadMonitor checks the name and the "Driver" value, then Load opens the monitor's own key, loads
 * the library and calls InitializePrintMonitor2 with a MONITORINIT that carries that key and
 * kMonitorReg, whose callbacks forward to the sysroot registry. Loaded monitors are cached in Host
 * under its mutex for the life of the process. ListMonitors feeds ListPorts and PortMonitor, which
 * ask each loaded monitor for its ports through MonitorPorts. AddMonitor writes the "Driver"
 * value, then proves it by loading, and undoes its registry change when that fails.
 */
#include "platform/spooler/monitor_host.h"

#include "platform/loader/loader.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace zk::spooler {
namespace {

// Monitors get registry keys as HANDLE; each callback casts them back before calling the registry.
HKEY Key(HANDLE key) { return reinterpret_cast<HKEY>(key); }

// The security attributes and the spooler handle are ignored. A null result pointer is refused
// before the registry is touched; otherwise *result is written even on failure, as null.
LONG CreateKeyCallback(HANDLE key, const WCHAR* subKey, DWORD options, ACCESS_MASK access, void*, HANDLE* result,
                       DWORD* disposition, HANDLE) {
  if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  HKEY opened = nullptr;
  const LONG error = RegCreateKeyExW(Key(key), subKey, options, access, &opened, disposition);
  *result = opened;
  return error;
}
// Opens with no options (0). The result rule is the same as in CreateKeyCallback.
LONG OpenKeyCallback(HANDLE key, const WCHAR* subKey, ACCESS_MASK access, HANDLE* result, HANDLE) {
  if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  HKEY opened = nullptr;
  const LONG error = RegOpenKeyExW(Key(key), subKey, 0, access, &opened);
  *result = opened;
  return error;
}
LONG CloseKeyCallback(HANDLE key, HANDLE) { return RegCloseKey(Key(key)); }
LONG DeleteKeyCallback(HANDLE key, const WCHAR* subKey, HANDLE) { return RegDeleteKeyW(Key(key), subKey); }
// The last-write-time pointer is ignored and left unwritten.
LONG EnumKeyCallback(HANDLE key, DWORD index, WCHAR* name, DWORD* nameLength, void*, HANDLE) {
  return RegEnumKeyExW(Key(key), index, name, nameLength);
}
LONG QueryInfoKeyCallback(HANDLE key, DWORD* subKeys, DWORD* maxSubKey, DWORD* values, DWORD* maxValueName,
                          DWORD* maxData, DWORD* securityDescriptor, void*, HANDLE) {
  // Reports 0 for the descriptor size, because RegQueryInfoKeyW here returns no descriptor size.
  if (securityDescriptor != nullptr) *securityDescriptor = 0;
  return RegQueryInfoKeyW(Key(key), subKeys, maxSubKey, values, maxValueName, maxData);
}
LONG SetValueCallback(HANDLE key, const WCHAR* name, DWORD type, const BYTE* data, DWORD size, HANDLE) {
  return RegSetValueExW(Key(key), name, type, data, size);
}
LONG DeleteValueCallback(HANDLE key, const WCHAR* name, HANDLE) { return RegDeleteValueW(Key(key), name); }
LONG EnumValueCallback(HANDLE key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* type, BYTE* data,
                       DWORD* size, HANDLE) {
  return RegEnumValueW(Key(key), index, name, nameLength, type, data, size);
}
LONG QueryValueCallback(HANDLE key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size, HANDLE) {
  return RegQueryValueExW(Key(key), name, type, data, size);
}

// The entries follow MONITORREG's declaration order, with cbSize first; a change to either must
// keep them in step.
const MONITORREG kMonitorReg{
    sizeof(MONITORREG), CreateKeyCallback,   OpenKeyCallback, CloseKeyCallback,  DeleteKeyCallback,
    EnumKeyCallback,    QueryInfoKeyCallback, SetValueCallback, DeleteValueCallback, EnumValueCallback,
    QueryValueCallback,
};

struct Host {
  std::mutex mutex;
  // The key is the sysroot root, "|", then the folded name, as LoadMonitor builds it. For example,
  // "Local Port" and "LOCAL PORT" on one sysroot share one entry.
  std::map<std::u16string, std::shared_ptr<detail::LoadedMonitor>> loaded;  // by folded name
};

Host& TheHost() {
  static Host host;
  return host;
}

// Starts true, so callers are administrators until SetCallerIsAdministrator(false). Atomic, so any
// thread may change it.
std::atomic<bool> gCallerIsAdministrator{true};

// A backslash would reach a subkey, so "A\B" is refused; an empty name would name the Monitors key
// itself.
bool ValidMonitorName(std::u16string_view name) {
  return !name.empty() && name.size() <= REG_MAX_KEY_NAME && name.find(u'\\') == std::u16string_view::npos;
}

// For example, "Local Port" gives kMonitorsKey followed by "\Local Port".
std::u16string MonitorKeyPath(std::u16string_view name) {
  return std::u16string(kMonitorsKey) + u"\\" + std::u16string(name);
}

std::shared_ptr<detail::LoadedMonitor> Load(std::u16string_view name, const std::u16string& library,
                                            DWORD& error) {
  auto monitor = std::make_shared<detail::LoadedMonitor>();
  monitor->name = std::u16string(name);
  registry::RegKey root;
  // The key is opened before the library is loaded, so a missing key fails with the registry's
  // error and nothing gets loaded.
  if (const LONG e = root.Open(HKEY_LOCAL_MACHINE, MonitorKeyPath(name), KEY_ALL_ACCESS)) {
    error = static_cast<DWORD>(e);
    return nullptr;
  }
  HMODULE module = LoadLibraryW(library.c_str());
  if (module == nullptr) {
    error = GetLastError();
    return nullptr;
  }
  // A library without this export is freed again and fails with ERROR_PROC_NOT_FOUND.
  const auto init = reinterpret_cast<InitializePrintMonitor2Proc>(GetProcAddress(module, "InitializePrintMonitor2"));
  if (init == nullptr) {
    error = ERROR_PROC_NOT_FOUND;
    FreeLibrary(module);
    return nullptr;
  }
  monitor->module = module;
  // The key moves into the shared object before init is built, so hckRegistryRoot and
  // &monitor->init stay valid as long as the monitor lives. hSpooler and the server name are null,
  // and bLocal is TRUE.
  monitor->root = std::move(root);
  monitor->init = MONITORINIT{sizeof(MONITORINIT), nullptr, monitor->root.Get(), &kMonitorReg, TRUE, nullptr};
  MONITOR2* table = nullptr;
  {
    // The scope makes the monitor's calls back during its start go into the event log.
    MonitorCallScope scope;
    // Clearing the error first tells a refusal that set no error apart: that case becomes
    // ERROR_DLL_INIT_FAILED.
    SetLastError(ERROR_SUCCESS);
    table = init(&monitor->init, &monitor->handle);
  }
  if (table == nullptr) {
    error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_DLL_INIT_FAILED;
    FreeLibrary(module);
    return nullptr;
  }
  // Only the entries the monitor's size covers are there.
  std::memcpy(&monitor->table, table, std::min<std::size_t>(table->cbSize, sizeof(MONITOR2)));
  return monitor;
}

}  // namespace

namespace detail {

std::shared_ptr<LoadedMonitor> LoadMonitor(std::u16string_view name) {
  Host& host = TheHost();
  // Lookup and load run under one lock, so two threads never start the same monitor twice.
  // Failures are not cached, so the next call tries again.
  std::lock_guard lock(host.mutex);
  // Per sysroot: a process that switches sysroots (a test) starts the
  // monitor again on the new one.
  const std::u16string key = text::Widen(sysroot::Root().string()) + u"|" + text::FoldCase(name);
  if (const auto it = host.loaded.find(key); it != host.loaded.end()) return it->second;
  registry::RegKey monitorKey;
  std::u16string library;
  // An invalid name, a missing key and a missing "Driver" value all give
  // ERROR_UNKNOWN_PRINT_MONITOR.
  if (!ValidMonitorName(name) || monitorKey.Open(HKEY_LOCAL_MACHINE, MonitorKeyPath(name), KEY_QUERY_VALUE) != 0 ||
      registry::GetString(monitorKey.Get(), kMonitorDriverValue, library) != 0) {
    SetLastError(ERROR_UNKNOWN_PRINT_MONITOR);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  auto monitor = Load(name, library, error);
  if (!monitor) {
    SetLastError(error);
    return nullptr;
  }
  host.loaded[key] = monitor;
  return monitor;
}

std::optional<std::vector<PortEntry>> MonitorPorts(const LoadedMonitor& monitor) {
  // A monitor without EnumPorts has no ports, which is not a failure.
  if (monitor.table.pfnEnumPorts == nullptr) return std::vector<PortEntry>{};
  MonitorCallScope scope;
  DWORD needed = 0;
  DWORD returned = 0;
  std::vector<BYTE> buffer;
  // The list may grow between the size query and the fill; a few tries.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // The first try passes an empty buffer, expecting ERROR_INSUFFICIENT_BUFFER and *needed. The
    // buffer is then resized to needed. After four short answers the result is none, with
    // ERROR_INSUFFICIENT_BUFFER left as the last error.
    if (monitor.table.pfnEnumPorts(monitor.handle, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()),
                                   &needed, &returned)) {
      std::vector<PortEntry> ports;
      // The PORT_INFO_2W array sits at the start of the buffer, and its strings point into it.
      // They are copied out because the buffer dies on return; null strings become empty.
      const auto* info = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
      for (DWORD i = 0; i < returned; ++i) {
        ports.push_back({info[i].pPortName ? info[i].pPortName : u"",
                         info[i].pMonitorName ? info[i].pMonitorName : u"",
                         info[i].pDescription ? info[i].pDescription : u"", info[i].fPortType});
      }
      return ports;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    buffer.assign(needed, 0);
  }
  return std::nullopt;
}

std::shared_ptr<LoadedMonitor> PortMonitor(std::u16string_view port) {
  // Monitors that fail to load or enumerate are skipped, unlike in ListPorts. The first monitor in
  // ListMonitors order with a case-insensitive match wins.
  for (const auto& name : ListMonitors()) {
    auto monitor = LoadMonitor(name);
    if (!monitor) continue;
    const auto ports = MonitorPorts(*monitor);
    if (!ports) continue;
    for (const auto& entry : *ports) {
      if (text::EqualsNoCase(entry.name, port)) return monitor;
    }
  }
  SetLastError(ERROR_UNKNOWN_PORT);
  return nullptr;
}

}  // namespace detail

const MONITORREG& MonitorRegistryCallbacks() { return kMonitorReg; }

namespace {

// Whether a monitor's key names its library.
bool HasLibrary(HKEY monitor) {
  std::u16string library;
  return registry::GetString(monitor, kMonitorDriverValue, library) == 0 && !library.empty();
}

}  // namespace

DWORD AddMonitor(std::u16string_view name, std::u16string_view libraryPath) {
  // Only a drive path passes: "C:\mon.dll" is accepted, while "mon.dll" and "\\server\mon.dll" are
  // refused.
  if (!ValidMonitorName(name) || libraryPath.size() < 3 || libraryPath[1] != u':' || libraryPath[2] != u'\\') {
    return ERROR_INVALID_PARAMETER;
  }
  registry::RegKey key;
  DWORD disposition = 0;
  if (const LONG e = key.Create(HKEY_LOCAL_MACHINE, MonitorKeyPath(name), KEY_ALL_ACCESS, &disposition)) {
    return static_cast<DWORD>(e);
  }
  // A key that names no library is no monitor (one left behind by a removal
  // cut short): it is taken over, its other values kept.
  const bool takenOver = disposition != REG_CREATED_NEW_KEY;
  // A key with a non-empty "Driver" value is left untouched.
  if (takenOver && HasLibrary(key.Get())) return ERROR_PRINT_MONITOR_ALREADY_INSTALLED;
  const LONG written = registry::SetString(key.Get(), kMonitorDriverValue, libraryPath);
  // The load also fills the cache, so the monitor stays loaded after a successful install.
  if (written == 0 && detail::LoadMonitor(name)) return ERROR_SUCCESS;
  // On failure, the error is the write's code if the write failed, else the last error that
  // LoadMonitor set.
  const DWORD error = written != 0 ? static_cast<DWORD>(written) : GetLastError();
  if (takenOver) {
    // On a taken-over key only the "Driver" value is removed, so its other values stay as they
    // were found.
    RegDeleteValueW(key.Get(), std::u16string(kMonitorDriverValue).c_str());
    return error;
  }
  // Our handle is closed first, then the whole tree is deleted, including subkeys the monitor may
  // have made during its start.
  key.Close();
  registry::RegKey monitors;
  if (monitors.Open(HKEY_LOCAL_MACHINE, kMonitorsKey, KEY_ALL_ACCESS) == 0) {
    RegDeleteTreeW(monitors.Get(), std::u16string(name).c_str());
  }
  return error;
}

std::vector<std::u16string> ListMonitors() {
  std::vector<std::u16string> names;
  registry::RegKey monitors;
  if (monitors.Open(HKEY_LOCAL_MACHINE, kMonitorsKey, KEY_READ) != 0) return names;
  // Keys are read by index until the registry returns an error, whether that is the end or a
  // failure. length goes in as the buffer size and comes back as the name's length.
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    if (RegEnumKeyExW(monitors.Get(), i, name, &length) != 0) break;
    registry::RegKey monitor;
    if (monitor.Open(monitors.Get(), std::u16string_view(name, length), KEY_READ) != 0 || !HasLibrary(monitor.Get())) {
      continue;  // no monitor: nothing to load
    }
    names.emplace_back(name, length);
  }
  return names;
}

std::optional<std::vector<PortEntry>> ListPorts() {
  std::vector<PortEntry> all;
  for (const auto& name : ListMonitors()) {
    const auto monitor = detail::LoadMonitor(name);
    // A single monitor that fails makes the whole list fail, with the last error left as it was
    // set.
    if (!monitor) return std::nullopt;
    auto ports = detail::MonitorPorts(*monitor);
    if (!ports) return std::nullopt;
    all.insert(all.end(), ports->begin(), ports->end());
  }
  return all;
}

DWORD SetPrinterPort(std::u16string_view printer, std::u16string_view port) {
  // The printer is found through its own name; the key uses the stored record's name.
  const auto record = ReadPrinter(PrinterOwnName(printer));
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  // The port must belong to a monitor that loads and enumerates.
  if (!detail::PortMonitor(port)) return ERROR_UNKNOWN_PORT;
  registry::RegKey key;
  if (const LONG e = key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(record->name), KEY_SET_VALUE)) {
    return static_cast<DWORD>(e);
  }
  // Returns 0 on success, else the registry's error.
  return static_cast<DWORD>(registry::SetString(key.Get(), value::kPort, port));
}

void SetCallerIsAdministrator(bool administrator) { gCallerIsAdministrator = administrator; }
bool CallerIsAdministrator() { return gCallerIsAdministrator; }

}  // namespace zk::spooler
