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

}  // namespace zk::spooler
