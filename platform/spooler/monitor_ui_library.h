// The spooler's user-interface side: a monitor's user-interface library,
// named by the monitor's "MonitorUI" Xcv command and loaded from the system
// folder by absolute path, with the MONITORUI table its export returns.
#pragma once

#include "platform/loader/loader.h"
#include "platform/spooler/monitor_ui.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::spooler {

// The file name the monitor's "MonitorUI" command answers; none with the
// last error when the channel cannot be opened or the monitor refuses, and
// with ERROR_INVALID_DATA for an answer that is no bare file name.
std::optional<std::u16string> MonitorUiFile(std::u16string_view monitorName);

class MonitorUiLibrary {
 public:
  // None with the last error set when the monitor names no library, it
  // cannot be loaded or has no usable table.
  static std::optional<MonitorUiLibrary> Load(std::u16string_view monitorName);
  MonitorUiLibrary(MonitorUiLibrary&& other) noexcept;
  MonitorUiLibrary& operator=(MonitorUiLibrary&& other) noexcept;
  ~MonitorUiLibrary();

  const MONITORUI& Table() const { return *table_; }
  // The Windows path it was loaded from.
  const std::u16string& Path() const { return path_; }

 private:
  MonitorUiLibrary(HMODULE module, const MONITORUI* table, std::u16string path)
      : module_(module), table_(table), path_(std::move(path)) {}
  HMODULE module_ = nullptr;
  const MONITORUI* table_ = nullptr;
  std::u16string path_;
};

// The printers folder's port actions: each loads the user interface of the
// monitor concerned and calls its entry point. FALSE with the last error
// set when the library cannot be loaded or the entry point fails
// (ERROR_CANCELLED when the user cancelled); ERROR_UNKNOWN_PORT for a port
// no installed monitor has.
BOOL AddPortThroughUi(HWND parent, std::u16string_view monitorName);
BOOL ConfigurePortThroughUi(HWND parent, std::u16string_view portName);
// The caller has asked the user.
BOOL DeletePortThroughUi(HWND parent, std::u16string_view portName);

}  // namespace zk::spooler
