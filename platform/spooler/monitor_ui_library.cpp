/*
 * Asks a port monitor which user-interface library it uses, loads that library from the system
 * folder, and calls its port dialogs. MonitorUiFile sends the monitor's "MonitorUI" Xcv command
 * and accepts only a bare, NUL-terminated file name. Load joins that name to the system directory,
 * loads the library, and calls its InitializePrintMonitorUI export. It keeps the module only when
 * the returned table is large enough and has all three entry points. MonitorUiLibrary owns the
 * module and frees it on destruction; a move hands the ownership over. Adding a port starts from a
 * monitor name, while configuring or deleting starts from a port name and looks up the port's
 * monitor first.
 */
#include "platform/spooler/monitor_ui_library.h"

#include "platform/spooler/monitor_host.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <array>
#include <utility>

namespace zk::spooler {
namespace {

// Room for any file name the monitor may answer.
constexpr std::size_t kMonitorUiAnswerBytes = 2 * 260;

}  // namespace

std::optional<std::u16string> MonitorUiFile(std::u16string_view monitorName) {
  // The Xcv channel is addressed by the object name ",XcvMonitor <name>"; for a monitor "Local
  // Port" that is ",XcvMonitor Local Port".
  const std::u16string object = u",XcvMonitor " + std::u16string(monitorName);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  if (!OpenPrinterW(object.c_str(), &xcv, &defaults)) return std::nullopt;
  std::array<BYTE, kMonitorUiAnswerBytes> answer{};
  DWORD needed = 0;
  DWORD status = 0;
  const BOOL sent = XcvDataW(xcv, u"MonitorUI", nullptr, 0, answer.data(), static_cast<DWORD>(answer.size()),
                             &needed, &status);
  // The error is saved before ClosePrinter, which may overwrite it, so a failed XcvDataW reports
  // its own error.
  const DWORD error = GetLastError();
  ClosePrinter(xcv);
  if (!sent) {
    SetLastError(error);
    return std::nullopt;
  }
  // The call can succeed while the monitor refuses the command; that refusal comes back in
  // `status`.
  if (status != ERROR_SUCCESS) {
    SetLastError(status);
    return std::nullopt;
  }
  std::u16string file;
  bool terminated = false;
  // The answer is read as little-endian UTF-16, byte pairs low first. The 520 bytes hold at most
  // 260 units, and an answer with no zero unit inside the buffer is rejected as unterminated.
  for (std::size_t at = 0; at + 1 < answer.size(); at += 2) {
    const auto unit = static_cast<char16_t>(answer[at] | (answer[at + 1] << 8));
    if (unit == 0) {
      terminated = true;
      break;
    }
    file.push_back(unit);
  }
  // Only a library of the system folder is loaded: a path or a drive in the
  // answer is refused.
  if (!terminated || file.empty() || file.find_first_of(u"\\/:") != std::u16string::npos) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return file;
}

std::optional<MonitorUiLibrary> MonitorUiLibrary::Load(std::u16string_view monitorName) {
  const auto file = MonitorUiFile(monitorName);
  if (!file) return std::nullopt;
  // An answer such as "localui.dll" becomes the system directory, a backslash, then "localui.dll".
  std::u16string path = sysroot::SystemDirectory() + u"\\" + *file;
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return std::nullopt;
  const auto initialize = reinterpret_cast<PFN_InitializePrintMonitorUI>(
      GetProcAddress(module, kInitializePrintMonitorUIName));
  const MONITORUI* table = initialize != nullptr ? initialize() : nullptr;
  // The table must declare at least the size of the struct read here, which is 32 bytes, and it
  // must fill in every entry point.
  if (table == nullptr || table->dwMonitorUISize < sizeof(MONITORUI) || table->pfnAddPortUI == nullptr ||
      table->pfnConfigurePortUI == nullptr || table->pfnDeletePortUI == nullptr) {
    // A missing export keeps GetProcAddress's error, and a bad table reports ERROR_INVALID_DATA.
    // The error is restored after FreeLibrary because that call may change it.
    const DWORD error = initialize == nullptr ? GetLastError() : ERROR_INVALID_DATA;
    FreeLibrary(module);
    SetLastError(error);
    return std::nullopt;
  }
  return MonitorUiLibrary(module, table, std::move(path));
}

MonitorUiLibrary::MonitorUiLibrary(MonitorUiLibrary&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)), table_(other.table_), path_(std::move(other.path_)) {}

MonitorUiLibrary& MonitorUiLibrary::operator=(MonitorUiLibrary&& other) noexcept {
  if (this != &other) {
    // This object's own library is released before it takes the other's.
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = std::exchange(other.module_, nullptr);
    table_ = other.table_;
    path_ = std::move(other.path_);
  }
  return *this;
}

MonitorUiLibrary::~MonitorUiLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

namespace {

// The port as its monitor lists it (its own name's case).
std::optional<PortEntry> FindPort(std::u16string_view portName) {
  const auto ports = ListPorts();
  if (!ports) return std::nullopt;
  for (const auto& port : *ports) {
    // The match ignores case, but the returned entry keeps the monitor's own spelling.
    if (text::EqualsNoCase(port.name, portName)) return port;
  }
  // When ListPorts itself fails, its error is left as it stands.
  SetLastError(ERROR_UNKNOWN_PORT);
  return std::nullopt;
}

template <class Call>
BOOL OnPortsMonitor(std::u16string_view portName, Call call) {
  const auto port = FindPort(portName);
  if (!port) return FALSE;
  const auto library = MonitorUiLibrary::Load(port->monitor);
  if (!library) return FALSE;
  // `library` stays alive until the call returns, so the entry point is still loaded while it
  // runs.
  return call(library->Table(), port->name.c_str());
}

}  // namespace

BOOL AddPortThroughUi(HWND parent, std::u16string_view monitorName) {
  const auto library = MonitorUiLibrary::Load(monitorName);
  if (!library) return FALSE;
  const std::u16string name(monitorName);
  WCHAR* portName = nullptr;
  // A null server means the local machine.
  return library->Table().pfnAddPortUI(nullptr, parent, name.c_str(), &portName);
}

BOOL ConfigurePortThroughUi(HWND parent, std::u16string_view portName) {
  return OnPortsMonitor(portName, [parent](const MONITORUI& ui, const WCHAR* name) {
    return ui.pfnConfigurePortUI(nullptr, parent, name);
  });
}

BOOL DeletePortThroughUi(HWND parent, std::u16string_view portName) {
  return OnPortsMonitor(portName, [parent](const MONITORUI& ui, const WCHAR* name) {
    return ui.pfnDeletePortUI(nullptr, parent, name);
  });
}

}  // namespace zk::spooler
