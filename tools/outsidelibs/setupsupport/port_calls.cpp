// Port monitors and ports: ordinals 31 EnumPorts, 33 CreateMonitorPort, 41
// EnumPortMonitors, 42 GetPortMonitor, 43 IsMonitorInstalled, 44 AddMonitor,
// 45 DeleteMonitor, 81 QueryMonitorFile and 83 UpdateMonitorFile, over the
// spooler stand-in's monitor host. A monitor's files go to the system
// folder; its library is registered by that Windows path. A new port is
// made by the monitor's own user interface, which sends it "AddPort".
#include "platform/loader/ordinal_export.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/registry.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/monitor_ui_library.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/limits.h"
#include "setup/wizard/setup_support_calls.h"
#include "tools/outsidelibs/setupsupport/spooler_service.h"
#include "tools/outsidelibs/setupsupport/support_calls.h"
#include "tools/outsidelibs/setupsupport/support_files.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <algorithm>

using namespace zk::setupsupport;
using zk::setup::FileListRecord;
namespace text = zk::text;

namespace {

// A search of the spooler's monitor list with case ignored. AddMonitor, DeleteMonitor,
// CreateMonitorPort and UpdateMonitorFile rely on it to tell a new monitor from a known one.
bool MonitorInstalled(std::u16string_view name) {
  const auto monitors = zk::spooler::ListMonitors();
  return std::any_of(monitors.begin(), monitors.end(), [&](const auto& m) { return text::EqualsNoCase(m, name); });
}

// An empty monitor name matches every port, which is how EnumPorts lists them all. When ListPorts
// gives nothing, the answer is an empty list, not a failure.
std::vector<std::u16string> PortsOf(std::u16string_view monitor) {
  std::vector<std::u16string> names;
  if (const auto ports = zk::spooler::ListPorts()) {
    for (const auto& port : *ports) {
      if (monitor.empty() || text::EqualsNoCase(port.monitor, monitor)) names.push_back(port.name);
    }
  }
  return names;
}

// True when any readable printer's port equals one of the monitor's ports, case ignored. A monitor
// with no ports is never in use, and a printer without a port never counts.
bool MonitorPortsInUse(std::u16string_view monitor) {
  const auto ports = PortsOf(monitor);
  for (const auto& name : zk::spooler::ListPrinters()) {
    const auto printer = zk::spooler::ReadPrinter(name);
    if (!printer || !printer->port) continue;
    for (const auto& port : ports) {
      if (text::EqualsNoCase(port, *printer->port)) return true;
    }
  }
  return false;
}

// The library path registered for the monitor under the monitors key, returned as stored. Nothing
// is returned when the key or its driver value cannot be read.
std::optional<std::u16string> MonitorLibrary(std::u16string_view monitor) {
  zk::registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, std::u16string(zk::spooler::kMonitorsKey) + u"\\" + std::u16string(monitor)) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::u16string path;
  if (zk::registry::GetString(key.Get(), zk::spooler::kMonitorDriverValue, path) != ERROR_SUCCESS) return std::nullopt;
  return path;
}

// A language monitor that a driver names, with its file in the system folder.
std::optional<std::u16string> LanguageMonitorFile(std::u16string_view monitor, std::u16string_view file) {
  // Any one driver that names the monitor is enough, but the file must already be in the system
  // folder. The path is joined with a backslash, the same way AddMonitor builds a library path.
  for (const auto& driver : ListDrivers()) {
    const auto record = zk::spooler::ReadDriver(driver);
    if (record && record->monitor && text::EqualsNoCase(*record->monitor, monitor) &&
        FileExists(zk::sysroot::SystemDirectory(), file)) {
      return zk::sysroot::SystemDirectory() + u"\\" + std::u16string(file);
    }
  }
  return std::nullopt;
}

// Uses the same folder rule as the language monitor copy in AddDriver: the main file from the
// source folder, and depend files from the depend folder or else the source folder, all into the
// system folder. It stops at the first failed copy with `error` set and leaves earlier copies in
// place.
bool CopyMonitorFiles(const FileListRecord& record, unsigned long& error) {
  const std::u16string system = zk::sysroot::SystemDirectory();
  if (!CopyInto(View(record.sourceFolder), View(record.mainFile), system, error)) return false;
  const auto folder = View(record.dependFolder).empty() ? View(record.sourceFolder) : View(record.dependFolder);
  for (const auto& depend : Names(record.dependFiles)) {
    if (!CopyInto(folder, depend, system, error)) return false;
  }
  return true;
}

// Returns the text after the last backslash, or the whole path when there is none. Example:
// "C:\a\b.dll" gives "b.dll", which QueryMonitorFile compares with the caller's file name.
std::u16string_view FileNameOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

extern "C" {

// A null or empty monitor lists every port.
std::int32_t EnumPorts(Text monitor, char16_t* buffer, std::uint32_t* size) {
  if (const auto fault = Enter(31)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  // The spooler check comes first, so a stopped spooler fails even when the monitor argument is
  // fine.
  return AnswerList(PortsOf(View(monitor)), buffer, size);
}
ZK_ORDINAL_EXPORT(31, EnumPorts);

std::int32_t CreateMonitorPort(void* window, Text monitor, char16_t* port) {
  if (const auto fault = Enter(33)) return 0;
  if (port == nullptr || View(monitor).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // The output is emptied first, so any failure after this point leaves an empty string behind.
  // `port` must hold MAX_PATH characters.
  port[0] = u'\0';
  if (!MonitorInstalled(View(monitor))) return Fail(ERROR_UNKNOWN_PORT);
  // The new port is found by difference. The monitor's ports are remembered before the user
  // interface runs, and the first port listed afterwards that was not there before is returned. If
  // the interface succeeds but no new port appears, the call fails with ERROR_NOT_FOUND.
  const auto before = PortsOf(View(monitor));
  // A failure from the interface passes on the last error it set.
  if (!zk::spooler::AddPortThroughUi(static_cast<HWND>(window), View(monitor))) return Fail(GetLastError());
  for (const auto& name : PortsOf(View(monitor))) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    if (!CopyOut(name, port, MAX_PATH)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return Succeed();
  }
  return Fail(ERROR_NOT_FOUND);
}
ZK_ORDINAL_EXPORT(33, CreateMonitorPort);

std::int32_t EnumPortMonitors(char16_t* buffer, std::uint32_t* size) {
  if (const auto fault = Enter(41)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  // The monitor names are passed to AnswerList exactly as ListMonitors gives them.
  return AnswerList(zk::spooler::ListMonitors(), buffer, size);
}
ZK_ORDINAL_EXPORT(41, EnumPortMonitors);

std::int32_t GetPortMonitor(Text port, char16_t* buffer, std::uint32_t* size) {
  if (const auto fault = Enter(42)) return 0;
  if (const auto ports = zk::spooler::ListPorts()) {
    for (const auto& entry : *ports) {
      // The port name is matched with case ignored. The answer is a list holding one name, that
      // port's monitor. An unknown port, or a port list that cannot be read, gives
      // ERROR_UNKNOWN_PORT.
      if (!text::EqualsNoCase(entry.name, View(port))) continue;
      return AnswerList({entry.monitor}, buffer, size);
    }
  }
  return Fail(ERROR_UNKNOWN_PORT);
}
ZK_ORDINAL_EXPORT(42, GetPortMonitor);

std::int32_t IsMonitorInstalled(Text name, std::int32_t /*reserved*/) {
  if (const auto fault = Enter(43)) return 0;
  // An unknown monitor gives ERROR_UNKNOWN_PORT, the same code the other monitor calls here use.
  return MonitorInstalled(View(name)) ? Succeed() : Fail(ERROR_UNKNOWN_PORT);
}
ZK_ORDINAL_EXPORT(43, IsMonitorInstalled);

// Copies the monitor's files into the system folder and registers it. A
// monitor already installed keeps running its old library until Windows
// restarts: its files are replaced and *restart becomes 1.
std::int32_t AddMonitor(Text name, const FileListRecord* record, std::int32_t /*flags*/, std::int32_t* restart) {
  // *restart is cleared before Enter, so the caller's flag reads 0 on every early return, a fault
  // included.
  if (restart != nullptr) *restart = 0;
  if (const auto fault = Enter(44)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (View(name).empty() || record == nullptr || View(record->mainFile).empty()) return Fail(ERROR_INVALID_PARAMETER);
  unsigned long error = 0;
  // Files are copied before the installed check, so a reinstall replaces them in place and sets
  // the restart flag. Only a monitor not yet installed is registered.
  if (!CopyMonitorFiles(*record, error)) return Fail(error);
  if (MonitorInstalled(View(name))) {
    if (restart != nullptr) *restart = 1;
    return Succeed();
  }
  // Example: a mainFile of "zkmon.dll" registers SystemDirectory() followed by "\zkmon.dll", which
  // is the path that MonitorLibrary later reads back.
  const std::u16string library = zk::sysroot::SystemDirectory() + u"\\" + std::u16string(View(record->mainFile));
  if (const DWORD result = zk::spooler::AddMonitor(View(name), library); result != ERROR_SUCCESS) return Fail(result);
  return Succeed();
}
ZK_ORDINAL_EXPORT(44, AddMonitor);

std::int32_t DeleteMonitor(Text name, const FileListRecord* record, std::uint32_t flags) {
  if (const auto fault = Enter(45)) return 0;
  if (!SpoolerRunning()) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (!MonitorInstalled(View(name))) return Fail(ERROR_UNKNOWN_PORT);
  // With kDeleteMonitorInUse set, the in-use check is skipped, and the registration is removed
  // even while a printer uses one of the monitor's ports.
  if ((flags & zk::setup::kDeleteMonitorInUse) == 0 && MonitorPortsInUse(View(name))) return Fail(ERROR_PRINT_MONITOR_IN_USE);
  // The monitor's key is removed before any file. File deletion needs both kDeleteMonitorFiles and
  // a record. Each DeleteFrom result is ignored, so a file that stays behind does not fail the
  // call.
  if (const DWORD removed = DeleteKeyTree(zk::spooler::kMonitorsKey, View(name)); removed != ERROR_SUCCESS) {
    return Fail(removed);
  }
  if ((flags & zk::setup::kDeleteMonitorFiles) && record != nullptr) {
    const std::u16string system = zk::sysroot::SystemDirectory();
    for (Text file : {record->mainFile, record->infFile}) {
      if (!View(file).empty()) DeleteFrom(system, View(file));
    }
    for (const auto& depend : Names(record->dependFiles)) DeleteFrom(system, depend);
  }
  return Succeed();
}
ZK_ORDINAL_EXPORT(45, DeleteMonitor);

// Mode 1: the monitor (a port monitor, or a language monitor a driver
// names) is installed with that file; `path` gets the installed file's
// Windows path. Mode 3: a printer uses one of the monitor's ports.
std::int32_t QueryMonitorFile(Text monitor, std::int32_t mode, Text file, char16_t* path) {
  if (const auto fault = Enter(81)) return 0;
  if (View(monitor).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // This mode ignores `file` and `path`, and answers only whether a printer uses one of the
  // monitor's ports.
  if (mode == zk::setup::kMonitorFileInUse) {
    return MonitorPortsInUse(View(monitor)) ? Succeed() : Fail(ERROR_NOT_FOUND);
  }
  if (mode != zk::setup::kMonitorFileInstalled) return Fail(ERROR_INVALID_PARAMETER);
  // If a port monitor's registered library has a different file name from `file`, it is dropped,
  // and the language monitors are tried instead. An empty `file` accepts the registered library
  // whatever its name and never looks for a language monitor. Example: library "C:\x\a.dll" with
  // file "b.dll" succeeds only if a driver names the monitor and b.dll is in the system folder.
  std::optional<std::u16string> installed = MonitorLibrary(View(monitor));
  if (installed && !View(file).empty() && !text::EqualsNoCase(FileNameOf(*installed), View(file))) installed.reset();
  if (!installed && !View(file).empty()) installed = LanguageMonitorFile(View(monitor), View(file));
  if (!installed) return Fail(ERROR_UNKNOWN_PORT);
  // A null `path` only asks whether the monitor is installed. Otherwise `path` must hold MAX_PATH
  // characters.
  if (path != nullptr && !CopyOut(*installed, path, MAX_PATH)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return Succeed();
}
ZK_ORDINAL_EXPORT(81, QueryMonitorFile);

// Replaces an installed monitor's files with the record's; refused while
// a printer uses one of its ports.
std::int32_t UpdateMonitorFile(Text monitor, const FileListRecord* record, std::uint32_t /*flags*/) {
  if (const auto fault = Enter(83)) return 0;
  // The checks run in this order: the record, then whether the monitor is installed, then whether
  // it is in use. Only after all three pass are files copied.
  if (record == nullptr || View(record->mainFile).empty()) return Fail(ERROR_INVALID_PARAMETER);
  if (!MonitorInstalled(View(monitor))) return Fail(ERROR_UNKNOWN_PORT);
  if (MonitorPortsInUse(View(monitor))) return Fail(ERROR_PRINT_MONITOR_IN_USE);
  unsigned long error = 0;
  // The registry is left alone, so the library path registered for the monitor stays as it was. A
  // copy that fails stops the call, and files copied before it stay replaced.
  if (!CopyMonitorFiles(*record, error)) return Fail(error);
  return Succeed();
}
ZK_ORDINAL_EXPORT(83, UpdateMonitorFile);

}  // extern "C"
