// The monitor host's loaded monitors, for the spooler's Xcv and despool parts.
#pragma once

#include "platform/loader/loader.h"
#include "platform/registry/reg_key.h"
#include "platform/spooler/monitor_host.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk::spooler::detail {

// A monitor loaded in this process; it stays loaded until the process ends.
struct LoadedMonitor {
  std::u16string name;
  HMODULE module = nullptr;
  registry::RegKey root;  // the monitor's own key, handed to it
  MONITORINIT init{};
  MONITOR2 table{};
  HANDLE handle = nullptr;  // the monitor handle it returned
};

// The installed monitor, loaded at its first use; null with the last error
// set (ERROR_UNKNOWN_PRINT_MONITOR when it is not installed).
std::shared_ptr<LoadedMonitor> LoadMonitor(std::u16string_view name);
// Its ports at level 2; none with the last error set.
std::optional<std::vector<PortEntry>> MonitorPorts(const LoadedMonitor& monitor);
// The installed monitor that has the port; null with ERROR_UNKNOWN_PORT.
std::shared_ptr<LoadedMonitor> PortMonitor(std::u16string_view port);

// OpenPrinterW's Xcv names: ",XcvMonitor NAME" and ",XcvPort NAME" (after any
// server part). Returns false when `name` is no Xcv name; else opens the
// channel and sets *handle (null with the last error set on failure).
bool OpenXcv(std::u16string_view name, ACCESS_MASK desired, HANDLE* handle);

}  // namespace zk::spooler::detail

namespace zk::spooler::detail {
bool IsXcvHandle(HANDLE handle);
}  // namespace zk::spooler::detail
