// The library's export and its MONITORUI table: plain C entry points over
// the flows, no exception crossing them.
#include "platform/loader/loader.h"
#include "platform/spooler/monitor_ui.h"
#include "platform/windows/dialogs.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitorui/port_flows.h"
#include "portmon/monitorui/port_ui_build.h"
#include "portmon/monitorui/port_ui_resources.h"

#include <new>

namespace {

// Set on process attach; until then ModuleInstance returns null.
HMODULE gModule = nullptr;

// A null server becomes none, which the flows take to mean this computer.
std::optional<std::u16string> Optional(const WCHAR* text) {
  if (text == nullptr) return std::nullopt;
  return std::u16string(text);
}

// Keeps exceptions from crossing the C entry points. Out of memory becomes ERROR_NOT_ENOUGH_MEMORY
// and anything else ERROR_INVALID_PARAMETER, and both return FALSE.
template <class Flow>
BOOL Guarded(Flow flow) {
  try {
    return flow();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  return FALSE;
}

// The output port name is never written, so the caller gets no name back.
BOOL AddPortUI(const WCHAR* server, HWND window, const WCHAR* monitorName, WCHAR** /*portNameOut, not written*/) {
  if (monitorName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded([&] { return zk::portui::AddPortFlow(Optional(server), window, monitorName); });
}

BOOL ConfigurePortUI(const WCHAR* server, HWND window, const WCHAR* portName) {
  if (portName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded([&] { return zk::portui::ConfigurePortFlow(Optional(server), window, portName); });
}

BOOL DeletePortUI(const WCHAR* server, HWND /*window: the spooler has asked*/, const WCHAR* portName) {
  if (portName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded([&] { return zk::portui::DeletePortFlow(Optional(server), portName); });
}

// Size first, then the add, configure and delete entries, in the order of MONITORUI's fields.
constexpr MONITORUI kMonitorUi{sizeof(MONITORUI), &AddPortUI, &ConfigurePortUI, &DeletePortUI};

}  // namespace

HINSTANCE zk::portui::ModuleInstance() { return reinterpret_cast<HINSTANCE>(gModule); }

extern "C" __attribute__((visibility("default"))) const MONITORUI* InitializePrintMonitorUI() { return &kMonitorUi; }

// The library's images, for the window model.
extern "C" __attribute__((visibility("default"))) const BYTE* ZkImageResource(UINT type, WORD id, DWORD* size) {
  return zk::portui::UiImage(type, id, size);
}

// Keeps the module for ModuleInstance and registers the control classes on each process attach;
// every reason returns TRUE.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = module;
    zk::windows::RegisterControlClasses();
  }
  return TRUE;
}
